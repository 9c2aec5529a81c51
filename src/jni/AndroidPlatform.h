// The two Android C interfaces the bridge calls: the bitmap access of libjnigraphics and
// the log of liblog. On Android they come from the NDK; elsewhere the same declarations
// let the bridge build, and whoever loads it provides the functions.
#pragma once

#include <jni.h>

#ifdef __ANDROID__
#include <android/bitmap.h>
#include <android/log.h>
#else
#include <cstdint>

extern "C" {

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

int AndroidBitmap_getInfo(JNIEnv* env, jobject jbitmap, AndroidBitmapInfo* info);
int AndroidBitmap_lockPixels(JNIEnv* env, jobject jbitmap, void** addrPtr);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject jbitmap);
int __android_log_print(int prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
}
#endif
