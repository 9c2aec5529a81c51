// Host stand-ins for the Android C functions the bridge looks up when it loads, built
// as the libraries that provide them on Android: liblog.so (AndroidLog.cpp) and
// libjnigraphics.so (AndroidBitmap.cpp). The tests' copy of the bridge links both, so
// the bridge finds them loaded and uses them as it would the platform's.
#pragma once

#include <string>
#include <vector>

#include "jni/AndroidPlatform.h"

extern "C" {
int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** address);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);
int __android_log_print(int prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
}

// The lines logged since the last call, as "priority|tag|message", oldest first.
std::vector<std::string> VXHostTakeLogLines();
