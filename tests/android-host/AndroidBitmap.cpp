// The Android bitmap functions on a desktop JVM, for the bridge's tests: the bitmap is
// the test tree's android.graphics.Bitmap stand-in, whose pixels lie in a direct buffer.
#include "AndroidHost.h"

namespace {

// Looks a field up by name and reads it as an int. GetFieldID throws when the class has no int
// field of that name, and the exception must be cleared because further JNI calls are not allowed
// while one is pending; the caller then gets false and value keeps what it held.
bool IntField(JNIEnv* env, jobject object, const char* name, int& value) {
    jclass cls = env->GetObjectClass(object);
    jfieldID id = env->GetFieldID(cls, name, "I");
    env->DeleteLocalRef(cls);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    value = env->GetIntField(object, id);
    return true;
}

// IntField hands back the value and not the field id, so the id is looked up again for the write.
// A bitmap without the field is left alone.
void AddToLockCount(JNIEnv* env, jobject bitmap, int delta) {
    int count = 0;
    if (!IntField(env, bitmap, "lockCount", count)) return;
    jclass cls = env->GetObjectClass(bitmap);
    jfieldID id = env->GetFieldID(cls, "lockCount", "I");
    env->DeleteLocalRef(cls);
    env->SetIntField(bitmap, id, count + delta);
}

}  // namespace

extern "C" {

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    if (env == nullptr || bitmap == nullptr || info == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    int width = 0, height = 0, stride = 0, format = 0;
    if (!IntField(env, bitmap, "width", width) || !IntField(env, bitmap, "height", height) ||
        !IntField(env, bitmap, "stride", stride) || !IntField(env, bitmap, "format", format))
        return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    // Written only after all four reads succeeded, so a refused call leaves the caller's info as
    // it was.
    info->width = static_cast<uint32_t>(width);
    info->height = static_cast<uint32_t>(height);
    info->stride = static_cast<uint32_t>(stride);
    info->format = format;
    info->flags = 0;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** address) {
    if (env == nullptr || bitmap == nullptr || address == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    jclass cls = env->GetObjectClass(bitmap);
    jfieldID id = env->GetFieldID(cls, "pixels", "Ljava/nio/ByteBuffer;");
    env->DeleteLocalRef(cls);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    }
    jobject buffer = env->GetObjectField(bitmap, id);
    // GetDirectBufferAddress gives null for a buffer that is not direct, so an unset field and a
    // heap buffer both end as a bad parameter.
    void* pixels = buffer != nullptr ? env->GetDirectBufferAddress(buffer) : nullptr;
    if (buffer != nullptr) env->DeleteLocalRef(buffer);
    if (pixels == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    *address = pixels;
    // Counted only once the address is handed out: a failed lock must not be matched by an unlock.
    AddToLockCount(env, bitmap, 1);
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
    if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    AddToLockCount(env, bitmap, -1);
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

}  // extern "C"
