// Android bitmaps to the grey pixels the decoders take.
#include <jni.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/VXImageProcessing_SW.h"
#include "jni/AndroidPlatform.h"
#include "jni/JniSupport.h"

namespace {

// Unlocks the bitmap's pixels on every way out once they were locked.
class LockedBitmap {
public:
    // A failed lock leaves locked_ false and pixels_ null, so the destructor has nothing to unlock
    // and the caller must test Pixels() before reading.
    LockedBitmap(JNIEnv* env, jobject bitmap) : env_(env), bitmap_(bitmap) {
        void* pixels = nullptr;
        if (VXBitmapLockPixels(env_, bitmap_, &pixels) == ANDROID_BITMAP_RESULT_SUCCESS) {
            locked_ = true;
            pixels_ = static_cast<const uint8_t*>(pixels);
        }
    }
    ~LockedBitmap() {
        if (locked_) VXBitmapUnlockPixels(env_, bitmap_);
    }
    // A copy would unlock the same bitmap a second time, so the object stays with the scope that
    // locked it.
    LockedBitmap(const LockedBitmap&) = delete;
    LockedBitmap& operator=(const LockedBitmap&) = delete;
    const uint8_t* Pixels() const { return pixels_; }

private:
    JNIEnv* env_;
    jobject bitmap_;
    bool locked_ = false;
    const uint8_t* pixels_ = nullptr;
};

}  // namespace

// Returns true only once the whole image is in gray. The conversion fills a native buffer first,
// so a conversion that fails leaves the Java array as it was.
extern "C" JNIEXPORT jboolean JNICALL Java_com_vexilon_Vexilon_BitmapARGBToGrayscaleArray(JNIEnv* env, jclass,
                                                                                         jobject bitmap,
                                                                                         jbyteArray gray) {
    try {
        if (bitmap == nullptr || gray == nullptr) return JNI_FALSE;
        AndroidBitmapInfo info{};
        if (VXBitmapGetInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) return JNI_FALSE;
        if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888) return JNI_FALSE;
        constexpr auto kIntMax = static_cast<uint32_t>(std::numeric_limits<int>::max());
        // These limits keep the int casts below exact and the 64-bit product from overflowing: two
        // sides of 2147483647 still multiply to less than 2^63.
        if (info.width == 0 || info.height == 0 || info.width > kIntMax || info.height > kIntMax ||
            info.stride > kIntMax)
            return JNI_FALSE;
        // Every row holds width pixels of four bytes; the gray array one byte per pixel.
        const int64_t pixelCount = static_cast<int64_t>(info.width) * info.height;
        // The stride may be larger than the pixels need, because rows can be padded: a width of
        // 100 needs a stride of at least 400, and 448 is accepted too.
        if (static_cast<int64_t>(info.stride) < 4 * static_cast<int64_t>(info.width)) return JNI_FALSE;
        // An array length is a jsize, so passing this test also proves that pixelCount fits the
        // jsize cast further down.
        if (static_cast<int64_t>(env->GetArrayLength(gray)) < pixelCount) return JNI_FALSE;

        LockedBitmap locked(env, bitmap);
        if (locked.Pixels() == nullptr) return JNI_FALSE;
        std::vector<uint8_t> grey(static_cast<size_t>(pixelCount));
        if (VXImageProcessing_SW::VXARGBToGray(locked.Pixels(), grey.data(), static_cast<int>(info.width),
                                               static_cast<int>(info.height), static_cast<int>(info.stride), 0) == 0)
            return JNI_FALSE;
        env->SetByteArrayRegion(gray, 0, static_cast<jsize>(pixelCount), reinterpret_cast<const jbyte*>(grey.data()));
        if (VXJniThrew(env)) return JNI_FALSE;
        return JNI_TRUE;
    } catch (...) {
        // No C++ exception may leave a native method and enter the VM, so each one ends here as
        // false.
        VXJniThrew(env);
        return JNI_FALSE;
    }
}
