/*
 * Copies native results into Java objects, looking up constructors and fields by name on the
 * cached classes. NativeResultToJava makes the array and calls NewResult per element, which fills
 * the plain fields itself and has NewLocation and NewExtras build the nested objects. These three
 * work in a local frame and pop out just the finished object, so temporaries do not pile up.
 * Exceptions are cleared soon after the call that raised them, since most JNI calls must not run
 * with one pending.
 */
#include "jni/ResultConversion.h"

#include <limits>
#include <string>

#include "jni/JniStrings.h"
#include "jni/JniSupport.h"

namespace {

constexpr char kStringSignature[] = "Ljava/lang/String;";

// Needs a constructor without arguments; when the class lacks one, GetMethodID throws, the
// exception is cleared and the answer is null.
jobject NewInstance(JNIEnv* env, jclass cls) {
    jmethodID constructor = env->GetMethodID(cls, "<init>", "()V");
    if (VXJniThrew(env) || constructor == nullptr) return nullptr;
    jobject object = env->NewObject(cls, constructor);
    if (VXJniThrew(env)) return nullptr;
    return object;
}

// Sets an object field by name; a field the class lacks is left out.
void SetObject(JNIEnv* env, jobject target, const char* name, const char* signature, jobject value) {
    jclass cls = env->GetObjectClass(target);
    jfieldID id = env->GetFieldID(cls, name, signature);
    // Comes before the exception check so that the reference goes on both paths; DeleteLocalRef is
    // one of the few JNI calls permitted while an exception is pending.
    env->DeleteLocalRef(cls);
    if (VXJniThrew(env) || id == nullptr) return;
    env->SetObjectField(target, id, value);
}

void SetString(JNIEnv* env, jobject target, const char* name, const std::string& text) {
    // The string's local reference dies with this frame, while the field keeps the string itself
    // alive. If the string cannot be made, the field stays as the constructor left it.
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return;
    jstring string = VXNewJavaString(env, text);
    if (string != nullptr) SetObject(env, target, name, kStringSignature, string);
}

jbyteArray NewByteArray(JNIEnv* env, const std::vector<uint8_t>& bytes) {
    // jsize is a signed 32-bit integer: a larger size would change its value in the cast below.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    const auto n = static_cast<jsize>(bytes.size());
    jbyteArray array = env->NewByteArray(n);
    if (VXJniThrew(env) || array == nullptr) return nullptr;
    // An empty vector yields a zero-length array rather than null; its data() may be null, so the
    // copy is skipped.
    if (n > 0) env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes.data()));
    if (VXJniThrew(env)) return nullptr;
    return array;
}

// All four corners or nothing: an early return lets the frame release the partly built objects,
// and NewResult then leaves the location field alone.
jobject NewLocation(JNIEnv* env, const BaseResult& result) {
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return nullptr;
    jobject location = NewInstance(env, vxLocationClass);
    if (location == nullptr) return nullptr;
    jobjectArray points = env->NewObjectArray(4, vxPointClass, nullptr);
    if (VXJniThrew(env) || points == nullptr) return nullptr;
    jfieldID x = env->GetFieldID(vxPointClass, "x", "F");
    if (VXJniThrew(env)) return nullptr;
    jfieldID y = env->GetFieldID(vxPointClass, "y", "F");
    if (VXJniThrew(env)) return nullptr;
    for (int k = 0; k < 4; ++k) {
        jobject point = NewInstance(env, vxPointClass);
        if (point == nullptr) return nullptr;
        env->SetFloatField(point, x, result.location[k].x);
        env->SetFloatField(point, y, result.location[k].y);
        env->SetObjectArrayElement(points, k, point);
        if (VXJniThrew(env)) return nullptr;
        env->DeleteLocalRef(point);
    }
    SetObject(env, location, "points", "[Lcom/vexilon/Vexilon$VXPoint;", points);
    return frame.Pop(location);
}

// The extras in ascending key order; null when the VM cannot build them.
jobjectArray NewExtras(JNIEnv* env, const BaseResult& result) {
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return nullptr;
    const std::vector<std::string> keys = result.GetAllKeys();
    if (keys.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    jobjectArray extras = env->NewObjectArray(static_cast<jsize>(keys.size()), vxKeyValueClass, nullptr);
    if (VXJniThrew(env) || extras == nullptr) return nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The number of extras has no fixed bound, but the outer frame reserves 16 references, so
        // an entry lives in a frame of its own and survives through the array. On an early return
        // the inner frame is popped before the outer one, the order JNI frames require.
        VXLocalFrame entryFrame(env, 16);
        if (!entryFrame.Ok()) return nullptr;
        jobject entry = NewInstance(env, vxKeyValueClass);
        if (entry == nullptr) return nullptr;
        const auto value = result.extra.find(keys[i]);
        SetString(env, entry, "key", keys[i]);
        SetString(env, entry, "value", value != result.extra.end() ? value->second : std::string());
        env->SetObjectArrayElement(extras, static_cast<jsize>(i), entry);
        if (VXJniThrew(env)) return nullptr;
    }
    return static_cast<jobjectArray>(frame.Pop(extras));
}

jobject NewResult(JNIEnv* env, const BaseResult& result) {
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return nullptr;
    jobject object = NewInstance(env, vxResultClass);
    if (object == nullptr) return nullptr;

    // Turns the native type number into the Java constant. A failed look-up or call costs just
    // this field; the rest of the result is still filled.
    jmethodID valueOf = env->GetStaticMethodID(vxTypeClass, "valueOf", "(I)Lcom/vexilon/Vexilon$BarcodeType;");
    if (!VXJniThrew(env) && valueOf != nullptr) {
        jobject type = env->CallStaticObjectMethod(vxTypeClass, valueOf, static_cast<jint>(result.barcodeType));
        if (!VXJniThrew(env)) SetObject(env, object, "barcodeType", "Lcom/vexilon/Vexilon$BarcodeType;", type);
    }
    SetString(env, object, "barcodeTypeName", result.barcodeTypeName);
    SetString(env, object, "textualData", result.textualData);
    SetString(env, object, "characterSet", result.characterSet);
    if (jbyteArray bytes = NewByteArray(env, result.binaryData)) SetObject(env, object, "binaryData", "[B", bytes);
    if (jobject location = NewLocation(env, result))
        SetObject(env, object, "location", "Lcom/vexilon/Vexilon$VXLocation;", location);
    // An empty map leaves the field as the Java constructor made it.
    if (!result.extra.empty()) {
        if (jobjectArray extras = NewExtras(env, result))
            SetObject(env, object, "extra", "[Lcom/vexilon/Vexilon$VXKeyValue;", extras);
    }
    return frame.Pop(object);
}

}  // namespace

jobjectArray NativeResultToJava(JNIEnv* env, const std::vector<BaseResult>& results) {
    if (env == nullptr || vxResultClass == nullptr) return nullptr;
    if (results.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(results.size()), vxResultClass, nullptr);
    if (VXJniThrew(env) || array == nullptr) return nullptr;
    for (size_t i = 0; i < results.size(); ++i) {
        jobject object = NewResult(env, results[i]);
        // The slot stays null, so the other results keep the index they have in the native vector.
        if (object == nullptr) continue;
        env->SetObjectArrayElement(array, static_cast<jsize>(i), object);
        VXJniThrew(env);
        // No local frame surrounds this loop: without the release, one reference per result would
        // stay until the native method returns.
        env->DeleteLocalRef(object);
    }
    return array;
}
