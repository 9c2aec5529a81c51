// The two Android C interfaces the bridge calls: the bitmap access of libjnigraphics and
// the log of liblog. The bridge never links them by name outside Android: it looks them
// up when it loads, so that a JVM without Android's libraries can still load it (an
// unresolved symbol would end the host process). Where they are missing, log lines go
// to standard error and no bitmap can be read.
#pragma once

#include <jni.h>

#ifdef __ANDROID__
#include <android/bitmap.h>
#include <android/log.h>
#else
#include <cstdint>

enum { ANDROID_BITMAP_FORMAT_NONE = 0, ANDROID_BITMAP_FORMAT_RGBA_8888 = 1, ANDROID_BITMAP_FORMAT_RGB_565 = 4 };
enum { ANDROID_BITMAP_RESULT_SUCCESS = 0, ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1 };
enum { ANDROID_LOG_INFO = 4 };

typedef struct {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    int32_t format;
    uint32_t flags;
} AndroidBitmapInfo;
#endif

// Looks the platform functions up (once; later calls do nothing). Runs when the library
// loads; every function below also runs it, so that none depends on the order.
void VXLoadAndroidPlatform();

// Writes one log line with the platform log, or, without it, to standard error as
// "P/tag: message" (P the priority's letter, as the Android log prints it).
void VXLog(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The platform's bitmap functions. Without them every call answers
// ANDROID_BITMAP_RESULT_BAD_PARAMETER and touches nothing.
int VXBitmapGetInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
int VXBitmapLockPixels(JNIEnv* env, jobject bitmap, void** pixels);
int VXBitmapUnlockPixels(JNIEnv* env, jobject bitmap);
