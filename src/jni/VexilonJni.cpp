// The native methods of com.vexilon.Vexilon, bound by their exported names, and the
// library-load hook. No C++ exception and no Java exception raised inside leaves a
// method: each answers with its documented failure value instead.
#include <jni.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Vexilon.h"
#include "jni/AndroidPlatform.h"
#include "jni/ConfigMapping.h"
#include "jni/JavaCharsetService.h"
#include "jni/JavaImages.h"
#include "jni/JniStrings.h"
#include "jni/JniSupport.h"
#include "jni/ResultConversion.h"

namespace {

// A global reference to a class, or null (with the exception cleared) when it is missing.
jclass GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (VXJniThrew(env) || local == nullptr) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// The elements of a byte array, released with the given mode when the scope ends.
class PinnedBytes {
public:
    PinnedBytes(JNIEnv* env, jbyteArray array, jint releaseMode) : env_(env), array_(array), mode_(releaseMode) {
        bytes_ = env_->GetByteArrayElements(array_, nullptr);
        if (VXJniThrew(env_)) bytes_ = nullptr;
    }
    ~PinnedBytes() {
        if (bytes_ != nullptr) env_->ReleaseByteArrayElements(array_, bytes_, mode_);
    }
    PinnedBytes(const PinnedBytes&) = delete;
    PinnedBytes& operator=(const PinnedBytes&) = delete;
    uint8_t* Data() const { return reinterpret_cast<uint8_t*>(bytes_); }

private:
    JNIEnv* env_;
    jbyteArray array_;
    jint mode_;
    jbyte* bytes_ = nullptr;
};

// Keeps the VM, the result classes and installs the Java character-set service; finds
// the platform's log and bitmap functions.
jint LoadBridge(JavaVM* vm) {
    savedVM.store(vm);
    VXLoadAndroidPlatform();
    void* raw = nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(&raw, JNI_VERSION_1_6) == JNI_OK)
        env = static_cast<JNIEnv*>(raw);
    else if (VXAttachThread(vm, &env) != JNI_OK)
        env = nullptr;
    // Without an environment or the result classes no method could answer: the load
    // fails here rather than a decode later.
    if (env == nullptr) return JNI_ERR;
    vxResultClass = GlobalClass(env, "com/vexilon/Vexilon$Result");
    vxTypeClass = GlobalClass(env, "com/vexilon/Vexilon$BarcodeType");
    vxPointClass = GlobalClass(env, "com/vexilon/Vexilon$VXPoint");
    vxLocationClass = GlobalClass(env, "com/vexilon/Vexilon$VXLocation");
    vxKeyValueClass = GlobalClass(env, "com/vexilon/Vexilon$VXKeyValue");
    if (vxResultClass == nullptr || vxTypeClass == nullptr || vxPointClass == nullptr ||
        vxLocationClass == nullptr || vxKeyValueClass == nullptr)
        return JNI_ERR;
    VXInstallJavaCharsetService();
    return JNI_VERSION_1_6;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    try {
        return LoadBridge(vm);
    } catch (...) {
        return JNI_ERR;
    }
}

JNIEXPORT jobject JNICALL Java_com_vexilon_Vexilon_Initialize(JNIEnv* env, jclass) {
    try {
        VXRememberVM(env);
        NSVexilon::ConfigResponse response = NSVexilon::Config::Initialize();
        return GetJavaConfig(env, response.GetConfig());
    } catch (...) {
        VXJniThrew(env);
        return nullptr;
    }
}

JNIEXPORT jobjectArray JNICALL Java_com_vexilon_Vexilon_DecodeImage(JNIEnv* env, jclass, jobject config,
                                                                    jobject image) {
    try {
        // Wall time: processor time would also count the threads of other requests.
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<NSVexilon::Config> own = VXMapConfigForRequest(env, config);
        if (own == nullptr) return nullptr;
        VXJavaGrayImage in;
        if (!VXReadJavaGrayImage(env, image, in)) return nullptr;
        std::vector<BaseResult> results;
        {
            // The pixels are only read: released without copying back.
            PinnedBytes pixels(env, in.pixels, JNI_ABORT);
            if (pixels.Data() == nullptr) return nullptr;
            results = Vexilon::DecodeImageMemory(own.get(), pixels.Data(), in.width, in.height);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        VXLog(ANDROID_LOG_INFO, "decoding time: ", "%0.0f", ms);
        return NativeResultToJava(env, results);
    } catch (...) {
        VXJniThrew(env);
        return nullptr;
    }
}

JNIEXPORT void JNICALL Java_com_vexilon_Vexilon_SetCustomOption(JNIEnv* env, jclass, jobject config, jstring name,
                                                                jint value) {
    try {
        const std::string key = jstring2string(env, name);
        VXWithMappedConfig(env, config, [&](NSVexilon::Config& native) { native.SetCustomOption(key, value); });
    } catch (...) {
        VXJniThrew(env);
    }
}

JNIEXPORT jint JNICALL Java_com_vexilon_Vexilon_GetCustomOption(JNIEnv* env, jclass, jobject config, jstring name) {
    try {
        const std::string key = jstring2string(env, name);
        int value = -1;
        VXWithMappedConfig(env, config, [&](NSVexilon::Config& native) { value = native.GetCustomOption(key); });
        return value;
    } catch (...) {
        VXJniThrew(env);
        return -1;
    }
}

JNIEXPORT jint JNICALL Java_com_vexilon_Vexilon_SetGlobalOption(JNIEnv*, jclass, jint option, jint value) {
    try {
        return NSVexilon::Config::SetGlobalOption(static_cast<NSVexilon::VXGlobalOption>(option), value);
    } catch (...) {
        return -1;
    }
}

JNIEXPORT jint JNICALL Java_com_vexilon_Vexilon_GetGlobalOption(JNIEnv*, jclass, jint option) {
    try {
        return NSVexilon::Config::GetGlobalOption(static_cast<NSVexilon::VXGlobalOption>(option));
    } catch (...) {
        return -1;
    }
}

JNIEXPORT jboolean JNICALL Java_com_vexilon_Vexilon_IsDecoderBusy(JNIEnv*, jclass) {
    try {
        return Vexilon::IsDecoderBusy() ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        return JNI_FALSE;
    }
}

JNIEXPORT jstring JNICALL Java_com_vexilon_Vexilon_GetLibVersion(JNIEnv* env, jclass) {
    try {
        return VXNewJavaString(env, Vexilon::GetLibVersion());
    } catch (...) {
        VXJniThrew(env);
        return nullptr;
    }
}

}  // extern "C"
