/*
 * Converts text between native byte strings and Java strings. Bytes become a Java string through
 * the String constructor that takes a character-set name, or through the shorter NewStringUTF when
 * VXIsModifiedUtf8 accepts them; the way back asks the string for its UTF-8 bytes. Failures come
 * back as null or as an empty string.
 */
#include "jni/JniStrings.h"

#include "jni/JniSupport.h"

namespace {

constexpr char kUtf8[] = "UTF-8";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

jstring VXJavaStringInCharset(JNIEnv* env, const uint8_t* bytes, size_t length, const std::string& name) {
    // The length must fit a jsize, and the name goes to NewStringUTF, which requires modified
    // UTF-8.
    if (length > static_cast<size_t>(INT32_MAX) || !VXIsModifiedUtf8(name)) return nullptr;
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return nullptr;
    const auto n = static_cast<jsize>(length);
    jbyteArray array = env->NewByteArray(n);
    if (VXJniThrew(env) || array == nullptr) return nullptr;
    env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes));
    if (VXJniThrew(env)) return nullptr;
    jstring javaName = env->NewStringUTF(name.c_str());
    if (VXJniThrew(env) || javaName == nullptr) return nullptr;
    jclass stringClass = env->FindClass("java/lang/String");
    if (VXJniThrew(env) || stringClass == nullptr) return nullptr;
    jmethodID constructor = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
    if (VXJniThrew(env) || constructor == nullptr) return nullptr;
    jobject string = env->NewObject(stringClass, constructor, array, javaName);
    if (VXJniThrew(env) || string == nullptr) return nullptr;
    // Pop keeps the string alive for the caller while the array, name and class references are
    // freed.
    return static_cast<jstring>(frame.Pop(string));
}

bool VXIsModifiedUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c >= 0x01 && c <= 0x7F) {
            ++i;
        } else if ((c & 0xE0) == 0xC0) {
            // Two bytes: U+0080 .. U+07FF, or C0 80 for U+0000.
            if (i + 1 >= n || !IsContinuation(p[i + 1])) return false;
            // Refuses longer forms of one-byte characters: C1 81 would mean U+0041.
            if (c < 0xC2 && !(c == 0xC0 && p[i + 1] == 0x80)) return false;
            i += 2;
        } else if ((c & 0xF0) == 0xE0) {
            // Three bytes: U+0800 .. U+FFFF, surrogate halves included.
            if (i + 2 >= n || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2])) return false;
            // E0 9F BF would mean U+07FF, which fits in two bytes, so it is refused.
            if (c == 0xE0 && p[i + 1] < 0xA0) return false;
            i += 3;
        } else {
            // Reached by a raw zero byte, a stray continuation byte and four-byte leads, which
            // modified UTF-8 does not use.
            return false;
        }
    }
    return true;
}

jstring clientStringFromStdString(JNIEnv* env, const std::vector<unsigned char>& bytes, const std::string& charset) {
    const std::string name = charset.empty() ? kUtf8 : charset;
    jstring string = VXJavaStringInCharset(env, bytes.data(), bytes.size(), name);
    // An unknown character set makes the first attempt return null, so the bytes are read once
    // more as UTF-8.
    if (string == nullptr && name != kUtf8) string = VXJavaStringInCharset(env, bytes.data(), bytes.size(), kUtf8);
    return string;
}

// getBytes yields standard UTF-8, with four bytes for characters above U+FFFF, where JNI's own UTF
// functions give the modified form.
std::string jstring2string(JNIEnv* env, jstring string) {
    if (string == nullptr) return "";
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return "";
    jclass stringClass = env->GetObjectClass(string);
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    if (VXJniThrew(env) || getBytes == nullptr) return "";
    jstring name = env->NewStringUTF(kUtf8);
    if (VXJniThrew(env) || name == nullptr) return "";
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(string, getBytes, name));
    if (VXJniThrew(env) || bytes == nullptr) return "";
    const jsize length = env->GetArrayLength(bytes);
    std::string out(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(&out[0]));
    if (VXJniThrew(env)) return "";
    return out;
}

jstring VXNewJavaString(JNIEnv* env, const std::string& text) {
    if (VXIsModifiedUtf8(text)) {
        jstring string = env->NewStringUTF(text.c_str());
        if (!VXJniThrew(env)) return string;
        return nullptr;
    }
    // Text with an emoji such as F0 9F 98 80 takes this way, since NewStringUTF cannot accept it.
    return VXJavaStringInCharset(env, reinterpret_cast<const uint8_t*>(text.data()), text.size(), kUtf8);
}
