/*
 * Copies settings field by field between a Java configuration object and the native configuration
 * its handle names. The kSubConfigs table drives both directions: GetCPPConfig reads the Java tree
 * into the registered native object, and GetJavaConfig builds a new tree from a native one. Both
 * work through small typed readers and setters, which find their field with Locate inside a local
 * frame of their own and skip it when it cannot be reached. GetCPPConfig takes no lock itself;
 * VXMapConfigForRequest and VXWithMappedConfig hold the shared mapping mutex around it and around
 * their use of the result.
 */
#include "jni/ConfigMapping.h"

#include <mutex>

#include "jni/JniStrings.h"
#include "jni/JniSupport.h"

namespace {

using NSVexilon::DecoderType;

// JNI writes class names with slashes and joins a nested class to its outer one with a dollar
// sign, so ClassName("VXRect") gives com/vexilon/Vexilon$VXRect.
constexpr char kPackage[] = "com/vexilon/Vexilon$";

// Which length limits travel between the two trees.
enum class Lengths { None, Both, MaximumToJava };

// One row describes a symbology for both directions. A row that names a checksumEnum also needs a
// case in ChecksumField, because both directions dereference that result without a test.
struct SubConfigRow {
    const char* name;  // Java field, and Vexilon$<name>Config its class
    DecoderType type;
    // Both moves the two limits each way and None moves neither. MaximumToJava writes
    // maximumLength to the Java object but does not read it back, so the native limit stays in
    // force whatever Java stores there.
    Lengths lengths;
    const char* checksumEnum;  // enumeration of checksumType, null when there is none
};

// The sub-configurations in the order both directions visit them.
constexpr SubConfigRow kSubConfigs[] = {
    {"Aztec", NSVexilon::Aztec, Lengths::None, nullptr},
    {"AztecCompact", NSVexilon::AztecCompact, Lengths::None, nullptr},
    {"QR", NSVexilon::QR, Lengths::None, nullptr},
    {"QRMicro", NSVexilon::QRMicro, Lengths::None, nullptr},
    {"Code128", NSVexilon::Code128, Lengths::Both, nullptr},
    {"Code93", NSVexilon::Code93, Lengths::Both, nullptr},
    {"Code39", NSVexilon::Code39, Lengths::Both, "Code39ChecksumType"},
    {"Code32", NSVexilon::Code32, Lengths::Both, nullptr},
    {"Telepen", NSVexilon::Telepen, Lengths::Both, nullptr},
    {"Dotcode", NSVexilon::Dotcode, Lengths::None, nullptr},
    {"Codabar", NSVexilon::Codabar, Lengths::Both, nullptr},
    {"Code11", NSVexilon::Code11, Lengths::Both, "Code11ChecksumType"},
    {"Msi", NSVexilon::Msi, Lengths::Both, "MsiChecksumType"},
    {"UpcA", NSVexilon::UpcA, Lengths::None, nullptr},
    {"UpcE", NSVexilon::UpcE, Lengths::None, nullptr},
    {"UpcE1", NSVexilon::UpcE1, Lengths::None, nullptr},
    {"Ean13", NSVexilon::Ean13, Lengths::None, nullptr},
    {"Ean8", NSVexilon::Ean8, Lengths::None, nullptr},
    {"PDF417", NSVexilon::PDF417, Lengths::None, nullptr},
    {"PDF417Micro", NSVexilon::PDF417Micro, Lengths::None, nullptr},
    {"Datamatrix", NSVexilon::Datamatrix, Lengths::None, nullptr},
    {"Code25", NSVexilon::Code25, Lengths::Both, "StandardChecksumType"},
    {"Interleaved25", NSVexilon::Interleaved25, Lengths::Both, "StandardChecksumType"},
    {"ITF14", NSVexilon::ITF14, Lengths::MaximumToJava, nullptr},
    {"IATA25", NSVexilon::IATA25, Lengths::Both, "StandardChecksumType"},
    {"Matrix25", NSVexilon::Matrix25, Lengths::Both, "StandardChecksumType"},
    {"Datalogic25", NSVexilon::Datalogic25, Lengths::Both, "StandardChecksumType"},
    {"COOP25", NSVexilon::COOP25, Lengths::Both, "StandardChecksumType"},
};

// Points into c itself, so the same lookup serves for reading the number and for overwriting it.
// Types without a checksum setting give null.
int* ChecksumField(NSVexilon::Config& c, DecoderType type) {
    switch (type) {
        case NSVexilon::Code39: return &c.code39Config.checksumType;
        case NSVexilon::Code11: return &c.code11Config.checksumType;
        case NSVexilon::Msi: return &c.msiConfig.checksumType;
        case NSVexilon::Code25: return &c.code25Config.checksumType;
        case NSVexilon::Interleaved25: return &c.interleaved25Config.checksumType;
        case NSVexilon::IATA25: return &c.iata25Config.checksumType;
        case NSVexilon::Matrix25: return &c.matrix25Config.checksumType;
        case NSVexilon::Datalogic25: return &c.datalogic25Config.checksumType;
        case NSVexilon::COOP25: return &c.coop25Config.checksumType;
        default: return nullptr;
    }
}

std::string ClassName(const char* simpleName) { return std::string(kPackage) + simpleName; }
// The JNI type signature of an object field: com/vexilon/Vexilon$VXRect becomes
// Lcom/vexilon/Vexilon$VXRect; with the closing semicolon included.
std::string Signature(const std::string& className) { return "L" + className + ";"; }
// For "QR" this gives Lcom/vexilon/Vexilon$QRConfig; which must match the declared type of the
// field QR, or the lookup fails.
std::string SubConfigSignature(const char* sub) { return Signature(ClassName(sub) + "Config"); }

// The object that holds a field (the configuration or one of its sub-configurations)
// and the field's id, as local references of the caller's frame.
struct FieldSlot {
    jobject holder = nullptr;
    jfieldID id = nullptr;
};

// Finds a field in two steps: with sub set, the holder is the object stored in that field of the
// configuration; with sub null, it is the configuration itself. The slot is filled only on
// success. The class and holder references are not released here, so callers open a VXLocalFrame
// first and use the slot before it closes.
bool Locate(JNIEnv* env, jobject config, const char* sub, const char* field, const std::string& signature,
            FieldSlot& slot) {
    if (config == nullptr) return false;
    jobject holder = config;
    if (sub != nullptr) {
        jclass configClass = env->GetObjectClass(config);
        jfieldID subId = env->GetFieldID(configClass, sub, SubConfigSignature(sub).c_str());
        // A failed GetFieldID leaves a Java exception pending, and most JNI calls are not allowed
        // in that state, so each lookup is checked before the next call.
        if (VXJniThrew(env) || subId == nullptr) return false;
        holder = env->GetObjectField(config, subId);
        // A sub-configuration that is null in Java ends the search here. The readers then leave
        // the native value alone and the setters write nothing.
        if (VXJniThrew(env) || holder == nullptr) return false;
    }
    jclass holderClass = env->GetObjectClass(holder);
    jfieldID id = env->GetFieldID(holderClass, field, signature.c_str());
    if (VXJniThrew(env) || id == nullptr) return false;
    slot.holder = holder;
    slot.id = id;
    return true;
}

// The enumeration constant for a native number, from the enumeration's valueOf(int).
jobject EnumConstant(JNIEnv* env, const std::string& enumClass, int value) {
    jclass cls = env->FindClass(enumClass.c_str());
    if (VXJniThrew(env) || cls == nullptr) return nullptr;
    // For DecodingSpeed the signature is (I)Lcom/vexilon/Vexilon$DecodingSpeed; which is a static
    // method taking an int and returning the enumeration's own type.
    jmethodID valueOf = env->GetStaticMethodID(cls, "valueOf", ("(I)" + Signature(enumClass)).c_str());
    if (VXJniThrew(env) || valueOf == nullptr) return nullptr;
    jobject constant = env->CallStaticObjectMethod(cls, valueOf, static_cast<jint>(value));
    if (VXJniThrew(env)) return nullptr;
    return constant;
}

// Reads the region of interest object and hands its four values to the native setter,
// which clamps them.
void ReadRegionOfInterest(JNIEnv* env, jobject javaConfig, NSVexilon::Config& native) {
    // References made below belong to this frame and go with it on each early return, so they do
    // not pile up in the caller's frame.
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, javaConfig, nullptr, "regionOfInterest", Signature(ClassName("VXRect")), slot))
        return;
    jobject rect = env->GetObjectField(slot.holder, slot.id);
    if (VXJniThrew(env) || rect == nullptr) return;
    jclass rectClass = env->GetObjectClass(rect);
    float v[4];
    const char* names[4] = {"left", "top", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        jfieldID id = env->GetFieldID(rectClass, names[i], "F");
        if (VXJniThrew(env) || id == nullptr) return;
        v[i] = env->GetFloatField(rect, id);
    }
    // The setter runs only after all four values were read, so a missing field leaves the whole
    // native region as it was instead of mixing old and new sides.
    native.SetRegionOfInterest(v[0], v[1], v[2], v[3]);
}

// Writes the native region into the VXRect the Java configuration holds (made by its
// ConfigInit); a configuration without one gets a new one.
void WriteRegionOfInterest(JNIEnv* env, jobject javaConfig, NSVexilon::Config& native) {
    VXLocalFrame frame(env, 16);
    const std::string rectClassName = ClassName("VXRect");
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, javaConfig, nullptr, "regionOfInterest", Signature(rectClassName), slot)) return;
    jobject rect = env->GetObjectField(slot.holder, slot.id);
    if (VXJniThrew(env)) return;
    if (rect == nullptr) {
        jclass cls = env->FindClass(rectClassName.c_str());
        if (VXJniThrew(env) || cls == nullptr) return;
        jmethodID constructor = env->GetMethodID(cls, "<init>", "()V");
        if (VXJniThrew(env) || constructor == nullptr) return;
        rect = env->NewObject(cls, constructor);
        if (VXJniThrew(env) || rect == nullptr) return;
        // The new rectangle is attached to the configuration before its sides are written; the
        // loop below then fills it through the same reference.
        env->SetObjectField(slot.holder, slot.id, rect);
    }
    jclass rectClass = env->GetObjectClass(rect);
    const float* v = native.RegionOfInterest();
    // The order of the names must match the order of the values in RegionOfInterest(), and the one
    // in which ReadRegionOfInterest passes them to the setter.
    const char* names[4] = {"left", "top", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        jfieldID id = env->GetFieldID(rectClass, names[i], "F");
        if (VXJniThrew(env) || id == nullptr) return;
        env->SetFloatField(rect, id, v[i]);
    }
}

// Carries a Java boolean into a native int flag, and leaves target alone when the field cannot be
// read. The way out turns nonzero into true, so only 0 and 1 survive a round trip: a native 2
// reaches Java as true and comes back as 1.
void ReadIntFlag(JNIEnv* env, jobject config, const char* sub, const char* field, int& target) {
    bool value = false;
    if (GetJavaConfigBool(env, config, sub, field, value)) target = value ? 1 : 0;
}

// The mutex is created on first use and not destroyed, so a thread that is still mapping while the
// process shuts down finds it valid.
std::mutex& MappingMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

}  // namespace

// The signature is part of the lookup: a field of the right name but another type, such as an int,
// counts as missing and value keeps its content.
bool GetJavaConfigBool(JNIEnv* env, jobject config, const char* sub, const char* field, bool& value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, "Z", slot)) return false;
    value = env->GetBooleanField(slot.holder, slot.id) == JNI_TRUE;
    return true;
}

bool GetJavaConfigInt(JNIEnv* env, jobject config, const char* sub, const char* field, int& value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, "I", slot)) return false;
    value = env->GetIntField(slot.holder, slot.id);
    return true;
}

// A null Java string counts as read and returns true with an empty text, unlike GetJavaConfigEnum,
// which returns false for a null constant.
bool GetJavaConfigString(JNIEnv* env, jobject config, const char* sub, const char* field, std::string& value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, "Ljava/lang/String;", slot)) return false;
    auto string = static_cast<jstring>(env->GetObjectField(slot.holder, slot.id));
    if (VXJniThrew(env)) return false;
    value = jstring2string(env, string);  // null reads as ""
    return true;
}

bool GetJavaConfigEnum(JNIEnv* env, jobject config, const char* sub, const char* enumName, const char* field,
                       int& value) {
    VXLocalFrame frame(env, 16);
    const std::string enumClass = ClassName(enumName);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, Signature(enumClass), slot)) return false;
    jobject constant = env->GetObjectField(slot.holder, slot.id);
    if (VXJniThrew(env) || constant == nullptr) return false;
    // The number comes from the constant's own value field, not from its ordinal, so the order in
    // which Java declares the constants does not matter.
    jfieldID valueId = env->GetFieldID(env->GetObjectClass(constant), "value", "I");
    if (VXJniThrew(env) || valueId == nullptr) return false;
    value = env->GetIntField(constant, valueId);
    return true;
}

void SetJavaConfigBool(JNIEnv* env, jobject config, const char* sub, const char* field, unsigned char value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (frame.Ok() && Locate(env, config, sub, field, "Z", slot))
        env->SetBooleanField(slot.holder, slot.id, value != 0 ? JNI_TRUE : JNI_FALSE);
}

void SetJavaConfigInt(JNIEnv* env, jobject config, const char* sub, const char* field, int value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (frame.Ok() && Locate(env, config, sub, field, "I", slot)) env->SetIntField(slot.holder, slot.id, value);
}

void SetJavaConfigString(JNIEnv* env, jobject config, const char* sub, const char* field, const std::string& value) {
    VXLocalFrame frame(env, 16);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, "Ljava/lang/String;", slot)) return;
    jstring string = VXNewJavaString(env, value);
    // When no Java string could be made, the field keeps what it held rather than being set to
    // null.
    if (string != nullptr) env->SetObjectField(slot.holder, slot.id, string);
}

void SetJavaConfigEnum(JNIEnv* env, jobject config, const char* sub, const char* enumName, const char* field,
                       int value) {
    VXLocalFrame frame(env, 16);
    const std::string enumClass = ClassName(enumName);
    FieldSlot slot;
    if (!frame.Ok() || !Locate(env, config, sub, field, Signature(enumClass), slot)) return;
    jobject constant = EnumConstant(env, enumClass, value);
    // EnumConstant gives null when valueOf throws or finds no constant, and that null is stored
    // too. GetJavaConfigEnum returns false for such a field, so a later read keeps the native
    // number.
    env->SetObjectField(slot.holder, slot.id, constant);
}

// Creates the object with its no-argument constructor and stores it last, so a failure at an
// earlier step leaves the field with its previous content.
void AddJavaSubconfig(JNIEnv* env, jobject config, const char* name) {
    VXLocalFrame frame(env, 16);
    if (!frame.Ok() || config == nullptr) return;
    const std::string subClass = ClassName(name) + "Config";
    jclass cls = env->FindClass(subClass.c_str());
    if (VXJniThrew(env) || cls == nullptr) return;
    jmethodID constructor = env->GetMethodID(cls, "<init>", "()V");
    if (VXJniThrew(env) || constructor == nullptr) return;
    jobject sub = env->NewObject(cls, constructor);
    if (VXJniThrew(env) || sub == nullptr) return;
    jfieldID id = env->GetFieldID(env->GetObjectClass(config), name, Signature(subClass).c_str());
    if (VXJniThrew(env) || id == nullptr) return;
    env->SetObjectField(config, id, sub);
}

// Writes straight into the registered configuration, so users of the same handle see the change.
// The caller has to hold MappingMutex when other threads may map or copy it at the same time.
NSVexilon::Config* GetCPPConfig(JNIEnv* env, jobject javaConfig) {
    int handle = 0;
    if (javaConfig == nullptr || !GetJavaConfigInt(env, javaConfig, nullptr, "handle", handle)) return nullptr;
    NSVexilon::Config* native = NSVexilon::Config::GetByHandle(handle);
    if (native == nullptr) return nullptr;

    for (const SubConfigRow& row : kSubConfigs) {
        NSVexilon::SpecificConfig* sub = native->GetConfigForDecoder(row.type);
        if (sub == nullptr) continue;
        // The readers' results are ignored here and below: a field that cannot be read keeps its
        // native value, and the remaining fields are still copied.
        GetJavaConfigBool(env, javaConfig, row.name, "enabled", sub->enabled);
        GetJavaConfigInt(env, javaConfig, row.name, "expectedCount", sub->expectedCount);
        // ITF14 is marked MaximumToJava and so skips this block; its limits are not taken from
        // Java.
        if (row.lengths == Lengths::Both) {
            GetJavaConfigInt(env, javaConfig, row.name, "minimumLength", sub->minimumLength);
            GetJavaConfigInt(env, javaConfig, row.name, "maximumLength", sub->maximumLength);
        }
        if (row.checksumEnum != nullptr)
            GetJavaConfigEnum(env, javaConfig, row.name, row.checksumEnum, "checksumType",
                              *ChecksumField(*native, row.type));
    }
    GetJavaConfigBool(env, javaConfig, "QR", "multiPartMerge", native->qrConfig.multiPartMerge);
    // dpmMode is a boolean in Java but an int natively, so it goes through ReadIntFlag, as the
    // three top-level flags below do.
    ReadIntFlag(env, javaConfig, "Datamatrix", "dpmMode", native->datamatrixConfig.dpmMode);
    GetJavaConfigBool(env, javaConfig, "UpcE", "expandToUPCA", native->upcEConfig.expandToUPCA);
    GetJavaConfigBool(env, javaConfig, "UpcE1", "expandToUPCA", native->upcE1Config.expandToUPCA);

    GetJavaConfigInt(env, javaConfig, nullptr, "maximumResultsCount", native->maximumResultsCount);
    GetJavaConfigInt(env, javaConfig, nullptr, "duplicatesDelayMs", native->duplicatesDelayMs);
    ReadIntFlag(env, javaConfig, nullptr, "upcEanDeblur", native->upcEanDeblur);
    ReadIntFlag(env, javaConfig, nullptr, "enableMisshaped1D", native->enableMisshaped1D);
    ReadIntFlag(env, javaConfig, nullptr, "enableVINRestrictions", native->enableVINRestrictions);
    GetJavaConfigEnum(env, javaConfig, nullptr, "FormattingType", "formattingType", native->formattingType);
    GetJavaConfigEnum(env, javaConfig, nullptr, "DecodingSpeed", "decodingSpeed", native->decodingSpeed);
    // A name the platform does not know is refused by the setter, which keeps the set
    // in use before, as the region's setter keeps the region.
    std::string characterSet;
    if (GetJavaConfigString(env, javaConfig, nullptr, "encodingCharacterSet", characterSet))
        native->SetEncodingCharacterSet(characterSet);
    ReadRegionOfInterest(env, javaConfig, *native);
    return native;
}

// Returns null only while the configuration object itself cannot be created and initialised. After
// that, a setter that fails skips its own field and the tree is still returned.
jobject GetJavaConfig(JNIEnv* env, NSVexilon::Config* native) {
    if (native == nullptr) return nullptr;
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return nullptr;
    jclass cls = env->FindClass("com/vexilon/Vexilon$Config");
    if (VXJniThrew(env) || cls == nullptr) return nullptr;
    jmethodID constructor = env->GetMethodID(cls, "<init>", "()V");
    if (VXJniThrew(env) || constructor == nullptr) return nullptr;
    jobject config = env->NewObject(cls, constructor);
    if (VXJniThrew(env) || config == nullptr) return nullptr;
    jmethodID init = env->GetMethodID(cls, "ConfigInit", "()V");
    if (VXJniThrew(env) || init == nullptr) return nullptr;
    // ConfigInit has to run before the setters, so that the native values written below replace
    // whatever it assigns.
    env->CallVoidMethod(config, init);
    if (VXJniThrew(env)) return nullptr;

    // The handle ties the new tree to its native configuration: GetCPPConfig reads it back to find
    // the object to update.
    SetJavaConfigInt(env, config, nullptr, "handle", native->handle);
    // The sub-configuration objects must exist before the next loop, because a setter aimed at a
    // null sub-configuration does nothing.
    for (const SubConfigRow& row : kSubConfigs) AddJavaSubconfig(env, config, row.name);
    for (const SubConfigRow& row : kSubConfigs) {
        const NSVexilon::SpecificConfig* sub = native->GetConfigForDecoder(row.type);
        if (sub == nullptr) continue;
        SetJavaConfigBool(env, config, row.name, "enabled", sub->enabled ? 1 : 0);
        SetJavaConfigInt(env, config, row.name, "expectedCount", sub->expectedCount);
        // typeName and decoderType travel to Java only; GetCPPConfig does not read them, so
        // changing them there has no effect on the native side.
        SetJavaConfigString(env, config, row.name, "typeName", native->GetTypeName(row.type));
        SetJavaConfigEnum(env, config, row.name, "DecoderType", "decoderType", sub->type);
        if (row.lengths == Lengths::Both)
            SetJavaConfigInt(env, config, row.name, "minimumLength", sub->minimumLength);
        // This test differs from the one above so that ITF14 gets its maximum without its minimum.
        if (row.lengths != Lengths::None)
            SetJavaConfigInt(env, config, row.name, "maximumLength", sub->maximumLength);
        if (row.checksumEnum != nullptr)
            SetJavaConfigEnum(env, config, row.name, row.checksumEnum, "checksumType",
                              *ChecksumField(*native, row.type));
    }
    SetJavaConfigBool(env, config, "QR", "multiPartMerge", native->qrConfig.multiPartMerge ? 1 : 0);
    SetJavaConfigBool(env, config, "Datamatrix", "dpmMode", native->datamatrixConfig.dpmMode != 0 ? 1 : 0);
    SetJavaConfigBool(env, config, "UpcE", "expandToUPCA", native->upcEConfig.expandToUPCA ? 1 : 0);
    SetJavaConfigBool(env, config, "UpcE1", "expandToUPCA", native->upcE1Config.expandToUPCA ? 1 : 0);

    SetJavaConfigString(env, config, nullptr, "encodingCharacterSet", native->encodingCharacterSet);
    SetJavaConfigEnum(env, config, nullptr, "DecodingSpeed", "decodingSpeed", native->decodingSpeed);
    SetJavaConfigEnum(env, config, nullptr, "FormattingType", "formattingType", native->formattingType);
    SetJavaConfigInt(env, config, nullptr, "maximumResultsCount", native->maximumResultsCount);
    SetJavaConfigInt(env, config, nullptr, "duplicatesDelayMs", native->duplicatesDelayMs);
    SetJavaConfigBool(env, config, nullptr, "upcEanDeblur", native->upcEanDeblur != 0 ? 1 : 0);
    SetJavaConfigBool(env, config, nullptr, "enableMisshaped1D", native->enableMisshaped1D != 0 ? 1 : 0);
    SetJavaConfigBool(env, config, nullptr, "enableVINRestrictions", native->enableVINRestrictions != 0 ? 1 : 0);
    WriteRegionOfInterest(env, config, *native);
    // Closing the frame frees the references made in it. Pop carries config over as a reference
    // that is valid in the caller's frame; returning config directly would hand out a dead one.
    return frame.Pop(config);
}

// The Java values go into the registered configuration first, and the copy is taken from it before
// the lock is released. Another thread mapping the same handle therefore cannot change fields
// between the two steps.
std::unique_ptr<NSVexilon::Config> VXMapConfigForRequest(JNIEnv* env, jobject javaConfig) {
    std::lock_guard<std::mutex> lock(MappingMutex());
    NSVexilon::Config* native = GetCPPConfig(env, javaConfig);
    if (native == nullptr) return nullptr;
    return NSVexilon::Config::Snapshot(*native);
}

// The mutex is not recursive and stays locked while use runs, so use must not call this function
// or VXMapConfigForRequest. It should also be short, since mappings for all handles wait on the
// same lock.
bool VXWithMappedConfig(JNIEnv* env, jobject javaConfig, const std::function<void(NSVexilon::Config&)>& use) {
    std::lock_guard<std::mutex> lock(MappingMutex());
    NSVexilon::Config* native = GetCPPConfig(env, javaConfig);
    if (native == nullptr) return false;
    use(*native);
    return true;
}
