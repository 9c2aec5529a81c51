#include "jni/AsyncDecoding.h"

#include <jni.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/Admission.h"
#include "engine/Vexilon.h"
#include "jni/AndroidPlatform.h"
#include "jni/ConfigMapping.h"
#include "jni/JavaImages.h"
#include "jni/JniSupport.h"
#include "jni/ResultConversion.h"

namespace {

constexpr char kGrayCallback[] = "([Lcom/vexilon/Vexilon$Result;Lcom/vexilon/Vexilon$VXImage;)V";
constexpr char kCameraCallback[] = "([Lcom/vexilon/Vexilon$Result;Landroid/media/Image;)V";

// The Java callback of a pending request and its onDecoded: the one whose second
// parameter is the kind of image that was submitted, found when the request was.
struct RegisteredCallback {
    jobject target = nullptr;  // global reference
    jmethodID onDecoded = nullptr;
};

// The pending requests, keyed by request id: one entry in each map from submission
// until the request's callback has finished. Ids are unsigned so that the counter
// wraps without overflow; an id still pending is skipped.
struct AsyncRegistry {
    std::mutex asyncDecodeMutex;
    unsigned callbacksCounter = 0;
    std::unordered_map<unsigned, RegisteredCallback> callbacks;
    std::unordered_map<unsigned, jobject> inputImages;
    std::unordered_map<unsigned, std::unique_ptr<uint8_t[]>> pixels_to_release;
};

// Built when the library loads and never destroyed: engine worker threads may still
// deliver a request while the process exits, and must find the lock and maps intact.
AsyncRegistry& InitJniGlobals() {
    static AsyncRegistry* registry = [] {
        auto* r = new AsyncRegistry();
        r->callbacks.max_load_factor(1.0f);
        r->inputImages.max_load_factor(1.0f);
        r->pixels_to_release.max_load_factor(1.0f);
        return r;
    }();
    return *registry;
}

[[maybe_unused]] const AsyncRegistry& registryAtLoad = InitJniGlobals();

// The engine carries the id as an int: the same 32 bits both ways.
int EngineId(unsigned key) {
    int id = 0;
    std::memcpy(&id, &key, sizeof id);
    return id;
}

unsigned RegistryKey(int id) { return static_cast<unsigned>(id); }

// A dense copy of a frame: width bytes per row.
struct FrameCopy {
    std::unique_ptr<uint8_t[]> pixels;
    int width = 0;
    int height = 0;
};

// The two kinds of image a request takes.
enum class FrameKind { Unusable, Camera, Gray };

std::unique_ptr<uint8_t[]> Allocate(int width, int height) {
    const int64_t size = static_cast<int64_t>(width) * height;
    if (size <= 0 || size > std::numeric_limits<int>::max()) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
}

// The simple name of the object's class ("" when it cannot be read).
std::string SimpleClassName(JNIEnv* env, jobject object) {
    jclass cls = env->GetObjectClass(object);
    jclass classClass = env->GetObjectClass(cls);
    jmethodID getSimpleName = env->GetMethodID(classClass, "getSimpleName", "()Ljava/lang/String;");
    env->DeleteLocalRef(classClass);
    if (VXJniThrew(env) || getSimpleName == nullptr) return "";
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, getSimpleName));
    env->DeleteLocalRef(cls);
    if (VXJniThrew(env) || name == nullptr) return "";
    const char* chars = env->GetStringUTFChars(name, nullptr);
    if (VXJniThrew(env) || chars == nullptr) return "";
    std::string result(chars);
    env->ReleaseStringUTFChars(name, chars);
    return result;
}

bool IsInstanceOf(JNIEnv* env, jobject object, const char* className) {
    jclass cls = env->FindClass(className);
    if (VXJniThrew(env) || cls == nullptr) return false;
    const bool is = env->IsInstanceOf(object, cls) == JNI_TRUE;
    env->DeleteLocalRef(cls);
    return is;
}

// Calls an int method without arguments; false when it is missing or throws.
bool CallInt(JNIEnv* env, jobject object, const char* name, int& value) {
    jclass cls = env->GetObjectClass(object);
    jmethodID method = env->GetMethodID(cls, name, "()I");
    env->DeleteLocalRef(cls);
    if (VXJniThrew(env) || method == nullptr) return false;
    value = env->CallIntMethod(object, method);
    return !VXJniThrew(env);
}

// Calls an object method without arguments; false when it is missing or throws.
bool CallObject(JNIEnv* env, jobject object, const char* name, const char* signature, jobject& value) {
    jclass cls = env->GetObjectClass(object);
    jmethodID method = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    if (VXJniThrew(env) || method == nullptr) return false;
    value = env->CallObjectMethod(object, method);
    return !VXJniThrew(env);
}

// The luminance of a camera image: the first plane, one byte per pixel, rows
// rowStride bytes apart in a direct buffer. Everything the frame reports is checked
// against the buffer before a byte is read.
bool CopyCameraImage(JNIEnv* env, jobject image, FrameCopy& copy) {
    jobject planesObject = nullptr;
    // A closed frame throws here.
    if (!CallObject(env, image, "getPlanes", "()[Landroid/media/Image$Plane;", planesObject)) return false;
    auto planes = static_cast<jobjectArray>(planesObject);
    if (planes == nullptr) {
        VXLog(ANDROID_LOG_INFO, "jni", "image planes is null");
        return false;
    }
    if (env->GetArrayLength(planes) < 1) return false;
    jobject plane = env->GetObjectArrayElement(planes, 0);
    if (VXJniThrew(env) || plane == nullptr) return false;
    int width = 0, height = 0, rowStride = 0;
    if (!CallInt(env, image, "getWidth", width) || !CallInt(env, image, "getHeight", height) ||
        !CallInt(env, plane, "getRowStride", rowStride))
        return false;
    if (width <= 0 || height <= 0 || rowStride < width) return false;
    jobject buffer = nullptr;
    if (!CallObject(env, plane, "getBuffer", "()Ljava/nio/ByteBuffer;", buffer) || buffer == nullptr) return false;
    const auto* luminance = static_cast<const uint8_t*>(env->GetDirectBufferAddress(buffer));
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    if (VXJniThrew(env) || luminance == nullptr) return false;
    // The last row needs only its width: a camera does not always pad it.
    const int64_t needed = static_cast<int64_t>(height - 1) * rowStride + width;
    if (capacity < needed) return false;
    copy.pixels = Allocate(width, height);
    if (copy.pixels == nullptr) return false;
    for (int r = 0; r < height; ++r)
        std::memcpy(copy.pixels.get() + static_cast<size_t>(r) * width,
                    luminance + static_cast<size_t>(r) * static_cast<size_t>(rowStride), static_cast<size_t>(width));
    copy.width = width;
    copy.height = height;
    return true;
}

bool CopyGrayImage(JNIEnv* env, jobject image, FrameCopy& copy) {
    VXJavaGrayImage in;
    if (!VXReadJavaGrayImage(env, image, in)) return false;
    copy.pixels = Allocate(in.width, in.height);
    if (copy.pixels == nullptr) return false;
    env->GetByteArrayRegion(in.pixels, 0, in.width * in.height, reinterpret_cast<jbyte*>(copy.pixels.get()));
    if (VXJniThrew(env)) return false;
    copy.width = in.width;
    copy.height = in.height;
    return true;
}

// Recognises the two kinds of image by their class's simple name, confirmed by type so
// that an unrelated class of the same name is never read as a frame.
FrameKind KindOfFrame(JNIEnv* env, jobject image) {
    const std::string name = SimpleClassName(env, image);
    if (name == "SurfaceImage" && IsInstanceOf(env, image, "android/media/Image")) return FrameKind::Camera;
    if (name == "VXImage" && IsInstanceOf(env, image, "com/vexilon/Vexilon$VXImage")) return FrameKind::Gray;
    return FrameKind::Unusable;
}

bool CopyFrame(JNIEnv* env, jobject image, FrameKind kind, FrameCopy& copy) {
    return kind == FrameKind::Camera ? CopyCameraImage(env, image, copy) : CopyGrayImage(env, image, copy);
}

// The callback's instance method onDecoded that takes results and this kind of image;
// null when its class has none (a Runnable, a static or non-void onDecoded): the
// results of such a request could reach nobody.
jmethodID FindOnDecoded(JNIEnv* env, jobject callback, FrameKind kind) {
    jclass cls = env->GetObjectClass(callback);
    const char* signature = kind == FrameKind::Camera ? kCameraCallback : kGrayCallback;
    jmethodID onDecoded = env->GetMethodID(cls, "onDecoded", signature);
    env->DeleteLocalRef(cls);
    if (VXJniThrew(env)) return nullptr;
    return onDecoded;
}

// Registers a request under a new id; false (nothing registered) when the VM cannot
// make the global references. Called under asyncDecodeMutex.
bool Register(JNIEnv* env, AsyncRegistry& reg, jobject callback, jmethodID onDecoded, jobject image, FrameCopy& copy,
              unsigned& key) {
    while (reg.callbacks.count(reg.callbacksCounter) != 0) ++reg.callbacksCounter;
    jobject callbackRef = env->NewGlobalRef(callback);
    jobject imageRef = env->NewGlobalRef(image);
    if (callbackRef == nullptr || imageRef == nullptr) {
        if (callbackRef != nullptr) env->DeleteGlobalRef(callbackRef);
        if (imageRef != nullptr) env->DeleteGlobalRef(imageRef);
        VXJniThrew(env);
        return false;
    }
    key = reg.callbacksCounter++;
    try {
        reg.callbacks[key] = RegisteredCallback{callbackRef, onDecoded};
        reg.inputImages[key] = imageRef;
        reg.pixels_to_release[key] = std::move(copy.pixels);
    } catch (...) {
        reg.callbacks.erase(key);
        reg.inputImages.erase(key);
        reg.pixels_to_release.erase(key);
        env->DeleteGlobalRef(callbackRef);
        env->DeleteGlobalRef(imageRef);
        return false;
    }
    return true;
}

// Undoes Register for a request the engine refused. Called under asyncDecodeMutex.
void Unregister(JNIEnv* env, AsyncRegistry& reg, unsigned key) {
    const auto callback = reg.callbacks.find(key);
    if (callback != reg.callbacks.end()) env->DeleteGlobalRef(callback->second.target);
    const auto image = reg.inputImages.find(key);
    if (image != reg.inputImages.end()) env->DeleteGlobalRef(image->second);
    reg.callbacks.erase(key);
    reg.inputImages.erase(key);
    reg.pixels_to_release.erase(key);
}

jint SubmitFrame(JNIEnv* env, jobject config, jobject image, jobject callback) {
    AsyncRegistry& reg = InitJniGlobals();
    std::lock_guard<std::mutex> lock(reg.asyncDecodeMutex);
    // Taken before the frame is copied: a busy decoder costs no copy. Given back on
    // every refusal below, or handed to the engine with the forced submission.
    VXAdmissionPlace place(VXRemoveCPUTask);
    if (VXIsDecoderBusyWithAdd() != 0) return -1;
    place.Take();
    VXRememberVM(env);
    const std::unique_ptr<NSVexilon::Config> own = VXMapConfigForRequest(env, config);
    if (own == nullptr) return -1;
    // Without a callback object nobody could receive the results.
    if (image == nullptr || callback == nullptr) return -1;

    FrameCopy copy;
    jmethodID onDecoded = nullptr;
    {
        VXLocalFrame frame(env, 16);
        if (!frame.Ok()) return -1;
        const FrameKind kind = KindOfFrame(env, image);
        if (kind == FrameKind::Unusable) return -1;
        // Checked before anything is copied or registered: a callback without the
        // method is refused here rather than dropping the results later.
        onDecoded = FindOnDecoded(env, callback, kind);
        if (onDecoded == nullptr || !CopyFrame(env, image, kind, copy)) return -1;
    }
    const int width = copy.width;
    const int height = copy.height;
    uint8_t* pixels = copy.pixels.get();
    unsigned key = 0;
    if (!Register(env, reg, callback, onDecoded, image, copy, key)) return -1;

    // From here the engine owns the admission place, also when it refuses the request.
    place.Detach();
    if (Vexilon::DecodeImageMemoryAsync(own.get(), pixels, width, height, resultCallback, EngineId(key), true) != 0) {
        Unregister(env, reg, key);
        return -1;
    }
    return 0;
}

// What the callback needs of a request's entries.
struct PendingRequest {
    RegisteredCallback callback;
    jobject image = nullptr;
    bool found = false;
};

void CallOnDecoded(JNIEnv* env, const PendingRequest& request, const std::vector<BaseResult>& results) {
    VXLocalFrame frame(env, 16);
    if (!frame.Ok()) return;
    jobjectArray array = NativeResultToJava(env, results);
    // The method found at submission stays valid: the global reference to the callback
    // keeps its class loaded.
    env->CallVoidMethod(request.callback.target, request.callback.onDecoded, array, request.image);
    // An exception thrown by onDecoded would make every further JNI call on this
    // thread illegal: it is reported on the VM's error stream and dropped.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

void DeliverResults(std::vector<BaseResult>& results, unsigned key) {
    AsyncRegistry& reg = InitJniGlobals();
    PendingRequest request;
    {
        std::lock_guard<std::mutex> lock(reg.asyncDecodeMutex);
        const auto callback = reg.callbacks.find(key);
        const auto image = reg.inputImages.find(key);
        if (callback != reg.callbacks.end() && image != reg.inputImages.end()) {
            request.callback = callback->second;
            request.image = image->second;
            request.found = true;
        }
        // Decoding has finished with the copy.
        reg.pixels_to_release.erase(key);
    }
    if (request.found) {
        VXAttachedEnv attached(savedVM.load(), VXAttachedEnv::Daemon);
        if (JNIEnv* env = attached.Env()) {
            // A thread that is already attached may come in with an exception of its
            // caller pending: no Java call can be made over it.
            if (!env->ExceptionCheck()) CallOnDecoded(env, request, results);
            env->DeleteGlobalRef(request.callback.target);
            env->DeleteGlobalRef(request.image);
        }
    }
    std::lock_guard<std::mutex> lock(reg.asyncDecodeMutex);
    reg.callbacks.erase(key);
    reg.inputImages.erase(key);
    reg.pixels_to_release.erase(key);
}

}  // namespace

void resultCallback(std::vector<BaseResult> results, int id) {
    try {
        DeliverResults(results, RegistryKey(id));
    } catch (...) {
        // Nothing may leave a worker thread.
    }
}

VXAsyncRegistrySizes VXAsyncPendingRequests() {
    AsyncRegistry& reg = InitJniGlobals();
    std::lock_guard<std::mutex> lock(reg.asyncDecodeMutex);
    VXAsyncRegistrySizes sizes;
    sizes.callbacks = reg.callbacks.size();
    sizes.inputImages = reg.inputImages.size();
    sizes.pixels = reg.pixels_to_release.size();
    return sizes;
}

extern "C" JNIEXPORT jint JNICALL Java_com_vexilon_Vexilon_DecodeImageAsync(JNIEnv* env, jclass, jobject config,
                                                                          jobject image, jobject callback) {
    try {
        return SubmitFrame(env, config, image, callback);
    } catch (...) {
        VXJniThrew(env);
        return -1;
    }
}
