// Natives of the test class com.vexilon.HostSupport: what a Java test needs to see of
// the native side (the registered configuration, the log, the admission count) and
// fixed native results to convert.
#include <jni.h>

#include <sstream>
#include <thread>

#include "AndroidHost.h"
#include "core/CharsetService.h"
#include "engine/Admission.h"
#include "jni/AsyncDecoding.h"
#include "jni/JniStrings.h"
#include "jni/JniSupport.h"
#include "jni/ResultConversion.h"
#include "records/Config.h"

namespace {

// Writes one key=value pair per line so that a Java test can look values up by key. The stream has
// no boolalpha, so a bool prints as 1 or 0.
std::string Describe(const NSVexilon::Config& c) {
    std::ostringstream out;
    out << "handle=" << c.handle << "\n"
        << "decodingSpeed=" << c.decodingSpeed << "\n"
        << "encodingCharacterSet=" << c.encodingCharacterSet << "\n"
        << "maximumResultsCount=" << c.maximumResultsCount << "\n"
        << "duplicatesDelayMs=" << c.duplicatesDelayMs << "\n"
        << "upcEanDeblur=" << c.upcEanDeblur << "\n"
        << "enableMisshaped1D=" << c.enableMisshaped1D << "\n"
        << "enableVINRestrictions=" << c.enableVINRestrictions << "\n"
        << "formattingType=" << c.formattingType << "\n"
        << "regionOfInterest=" << c.regionOfInterest[0] << "," << c.regionOfInterest[1] << ","
        << c.regionOfInterest[2] << "," << c.regionOfInterest[3] << "\n"
        << "QR.multiPartMerge=" << c.qrConfig.multiPartMerge << "\n"
        << "Datamatrix.dpmMode=" << c.datamatrixConfig.dpmMode << "\n"
        << "UpcE.expandToUPCA=" << c.upcEConfig.expandToUPCA << "\n"
        << "UpcE1.expandToUPCA=" << c.upcE1Config.expandToUPCA << "\n";
// The parameter list must match what VX_SYMBOLOGIES passes for an entry, although only Name and
// member are used here. #Name turns the entry's name into a literal that joins the text after it,
// so an entry named Foo would print Foo.enabled=, Foo.expectedCount= and so on.
#define VX_DESCRIBE(number, Name, member, display, family, scan, traits, minLength, fields)                \
    out << #Name ".enabled=" << c.member.enabled << "\n"                                                  \
        << #Name ".expectedCount=" << c.member.expectedCount << "\n"                                      \
        << #Name ".minimumLength=" << c.member.minimumLength << "\n"                                      \
        << #Name ".maximumLength=" << c.member.maximumLength << "\n"                                      \
        << #Name ".type=" << c.member.type << "\n";
    // Expands the macro once per entry of the list, so a symbology added there is described here
    // without an edit. Checksum types are not part of the macro and are listed by hand below.
    VX_SYMBOLOGIES(VX_DESCRIBE)
#undef VX_DESCRIBE
    const std::pair<const char*, int> checksums[] = {
        {"Code39", c.code39Config.checksumType},   {"Code11", c.code11Config.checksumType},
        {"Msi", c.msiConfig.checksumType},         {"Code25", c.code25Config.checksumType},
        {"Interleaved25", c.interleaved25Config.checksumType}, {"IATA25", c.iata25Config.checksumType},
        {"Matrix25", c.matrix25Config.checksumType}, {"Datalogic25", c.datalogic25Config.checksumType},
        {"COOP25", c.coop25Config.checksumType},
    };
    for (const auto& [name, value] : checksums) out << name << ".checksumType=" << value << "\n";
    return out.str();
}

// Hands the bytes over as a byte array and not as a string, so NULs and sequences that are not
// modified UTF-8 reach Java unchanged.
jbyteArray ToJava(JNIEnv* env, const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

// Builds one result with the same number as barcode type and decoder type, and a fixed character
// set. The strings, bytes and extras are taken by value and moved in, so callers can pass
// temporaries.
BaseResult Sample(int type, const char* name, std::string text, std::vector<uint8_t> bytes,
                  std::map<std::string, std::string> extra) {
    BaseResult r;
    r.barcodeType = r.decoderType = type;
    r.barcodeTypeName = name;
    r.textualData = std::move(text);
    r.binaryData = std::move(bytes);
    r.characterSet = "ISO8859_1";
    r.extra = std::move(extra);
    // Gives the four corners different coordinates, so a swapped corner or axis shows up: k = 0 is
    // (10.5, 0) and k = 3 is (13.5, 60.75). These values are exact in a float and can be compared
    // for equality.
    for (int k = 0; k < 4; ++k) r.location[k] = VXPoint{10.5f + k, 20.25f * k};
    return r;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vexilon_HostSupport_nativeConfig(JNIEnv* env, jclass, jint handle) {
    const NSVexilon::Config* config = NSVexilon::Config::GetByHandle(handle);
    // An unknown handle becomes a Java null, which a test can tell from a described configuration.
    if (config == nullptr) return nullptr;
    return env->NewStringUTF(Describe(*config).c_str());
}

JNIEXPORT jobjectArray JNICALL Java_com_vexilon_HostSupport_takeLog(JNIEnv* env, jclass) {
    // Taking the lines also empties the log, so a test can call this first to drop what earlier
    // work logged, and a second call returns only newer lines.
    const std::vector<std::string> lines = VXHostTakeLogLines();
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring line = env->NewStringUTF(lines[i].c_str());
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        // Freed in the loop because local references otherwise last until the native method
        // returns, and a long log could fill the local reference table.
        env->DeleteLocalRef(line);
    }
    return array;
}

JNIEXPORT jboolean JNICALL Java_com_vexilon_HostSupport_takeAdmissionPlace(JNIEnv*, jclass) {
    // Zero from the admission call is reported as true, a place granted; the test gives it back
    // through releaseAdmissionPlace.
    return VXIsDecoderBusyWithAdd() == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexilon_HostSupport_releaseAdmissionPlace(JNIEnv*, jclass) { VXRemoveCPUTask(); }

JNIEXPORT jint JNICALL Java_com_vexilon_HostSupport_requestsInFlight(JNIEnv*, jclass) {
    return VXProcessingTasksCount();
}

// The sizes of the asynchronous request registries: callbacks, images, pixel copies.
JNIEXPORT jintArray JNICALL Java_com_vexilon_HostSupport_pendingAsyncRequests(JNIEnv* env, jclass) {
    const VXAsyncRegistrySizes sizes = VXAsyncPendingRequests();
    // The array carries no names, so the order of these values is what the Java test relies on.
    const jint values[3] = {static_cast<jint>(sizes.callbacks), static_cast<jint>(sizes.inputImages),
                            static_cast<jint>(sizes.pixels)};
    jintArray array = env->NewIntArray(3);
    env->SetIntArrayRegion(array, 0, 3, values);
    return array;
}

// The engine's character-set conversion as a decoder calls it; on a thread of its own
// when asked, which must be detached again afterwards (null otherwise).
JNIEXPORT jbyteArray JNICALL Java_com_vexilon_HostSupport_convert(JNIEnv* env, jclass, jbyteArray bytes,
                                                                 jstring charset, jboolean onNativeThread) {
    const jsize n = env->GetArrayLength(bytes);
    std::vector<uint8_t> input(static_cast<size_t>(n));
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(input.data()));
    const char* chars = env->GetStringUTFChars(charset, nullptr);
    // Copied into a string of its own because chars may not be used after the release on the next
    // line.
    const std::string name = chars;
    env->ReleaseStringUTFChars(charset, chars);
    if (!onNativeThread) return ToJava(env, byteArrayToStingUsingEncoding(input.data(), n, name));

    std::string text;
    bool detachedAfterwards = false;
    // The worker captures the locals by reference, so it has to be joined before they are read or
    // go out of scope. It does not use env, which is valid only on the thread that entered this
    // method.
    std::thread worker([&] {
        text = byteArrayToStingUsingEncoding(input.data(), n, name);
        void* unused = nullptr;
        // GetEnv answers for the thread that calls it, so the check has to run on the worker,
        // after the conversion. JNI_EDETACHED means that the conversion left no attachment behind.
        detachedAfterwards = savedVM.load()->GetEnv(&unused, JNI_VERSION_1_6) == JNI_EDETACHED;
    });
    worker.join();
    // Back on the calling thread, where env may be used to build the array.
    return detachedAfterwards ? ToJava(env, text) : nullptr;
}

// Fixed results: none for count 0; else a result with three extras, one without extras
// or payload bytes, and one whose texts are not modified UTF-8.
JNIEXPORT jobjectArray JNICALL Java_com_vexilon_HostSupport_sampleResults(JNIEnv* env, jclass, jint count) {
    std::vector<BaseResult> results;
    // Only the sign of count matters: 1 and 5 both give the same three results.
    if (count > 0) {
        results.push_back(Sample(4, "Code 128", "Hello", {'H', 'e', 'l', 'l', 'o'},
                                 {{"sequence_size", "3"}, {"formattedText", "AI 01"}, {"gs1", "1"}}));
        results.push_back(Sample(2, "QR", "", {}, {}));
        // A character outside the basic plane (four UTF-8 bytes), a NUL, and a stray
        // continuation byte that no decoder should hand over but one might.
        const std::string odd = std::string("a\xF0\x9F\x98\x80") + '\0' + "b\x80";
        // The odd text is eight bytes long: a, four for the character, the NUL, b and the stray
        // byte. It is used as the text and as an extra's value, so both conversions meet it. The
        // NUL was added as a char because a literal converted to a string would end there.
        results.push_back(Sample(17, "Data Matrix", odd, {0x00, 0xFF}, {{"formattedJSON", odd}}));
    }
    // With nothing added, the conversion is given an empty vector and not a null.
    return NativeResultToJava(env, results);
}

JNIEXPORT jboolean JNICALL Java_com_vexilon_HostSupport_isModifiedUtf8(JNIEnv* env, jclass, jbyteArray bytes) {
    const jsize n = env->GetArrayLength(bytes);
    // Sized first and then filled in place. Taking a byte array lets a test pass malformed
    // sequences that a Java string could not carry. For an empty array &text[0] is still valid, as
    // it refers to the terminator.
    std::string text(static_cast<size_t>(n), '\0');
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(&text[0]));
    return VXIsModifiedUtf8(text) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
