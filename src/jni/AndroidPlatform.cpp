#include "jni/AndroidPlatform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifndef __ANDROID__
#include <dlfcn.h>
#endif

namespace {

using LogPrint = int (*)(int, const char*, const char*, ...);
using BitmapGetInfo = int (*)(JNIEnv*, jobject, AndroidBitmapInfo*);
using BitmapLockPixels = int (*)(JNIEnv*, jobject, void**);
using BitmapUnlockPixels = int (*)(JNIEnv*, jobject);

// Null where the platform does not provide the function.
struct AndroidFunctions {
    LogPrint logPrint = nullptr;
    BitmapGetInfo getInfo = nullptr;
    BitmapLockPixels lockPixels = nullptr;
    BitmapUnlockPixels unlockPixels = nullptr;
};

#ifndef __ANDROID__
// The named functions, each found in the process as it is (the platform's library loaded
// already, or whatever provides the functions before the bridge) or, for those still
// missing, in the platform library of that name, which then stays loaded for the life
// of the process. Null for a function found nowhere.
void Resolve(const char* library, const char* const* names, void** found, int count) {
    bool missing = false;
    for (int i = 0; i < count; ++i) {
        found[i] = dlsym(RTLD_DEFAULT, names[i]);
        missing = missing || found[i] == nullptr;
    }
    if (missing) {
        if (void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL)) {
            for (int i = 0; i < count; ++i)
                if (found[i] == nullptr) found[i] = dlsym(handle, names[i]);
        }
    }
    dlerror();  // a failed look-up leaves a message behind; nobody reads it
}

template <typename Function>
Function As(void* address) {
    Function f = nullptr;
    static_assert(sizeof f == sizeof address, "function and data pointers differ in size");
    std::memcpy(&f, &address, sizeof f);
    return f;
}
#endif

AndroidFunctions LoadFunctions() {
    AndroidFunctions f;
#ifdef __ANDROID__
    f.logPrint = &__android_log_print;
    f.getInfo = &AndroidBitmap_getInfo;
    f.lockPixels = &AndroidBitmap_lockPixels;
    f.unlockPixels = &AndroidBitmap_unlockPixels;
#else
    const char* const logNames[] = {"__android_log_print"};
    void* log[1] = {};
    Resolve("liblog.so", logNames, log, 1);
    f.logPrint = As<LogPrint>(log[0]);

    const char* const bitmapNames[] = {"AndroidBitmap_getInfo", "AndroidBitmap_lockPixels",
                                       "AndroidBitmap_unlockPixels"};
    void* bitmap[3] = {};
    Resolve("libjnigraphics.so", bitmapNames, bitmap, 3);
    // The three work together: pixels locked by one library and unlocked by another
    // would stay locked, so a partial set counts as none.
    if (bitmap[0] != nullptr && bitmap[1] != nullptr && bitmap[2] != nullptr) {
        f.getInfo = As<BitmapGetInfo>(bitmap[0]);
        f.lockPixels = As<BitmapLockPixels>(bitmap[1]);
        f.unlockPixels = As<BitmapUnlockPixels>(bitmap[2]);
    }
#endif
    return f;
}

const AndroidFunctions& Functions() {
    static const AndroidFunctions functions = LoadFunctions();
    return functions;
}

// The letter the Android log prints for a priority (2 verbose to 7 fatal).
char PriorityLetter(int priority) {
    static const char letters[] = "??VDIWEF";
    return priority >= 0 && priority < 8 ? letters[priority] : '?';
}

}  // namespace

void VXLoadAndroidPlatform() { Functions(); }

void VXLog(int priority, const char* tag, const char* format, ...) {
    if (tag == nullptr) tag = "";
    // Log lines are short; the Android log itself cuts longer ones.
    char message[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0) return;
    if (LogPrint logPrint = Functions().logPrint) {
        logPrint(priority, tag, "%s", message);
        return;
    }
    char line[1200];
    int length = std::snprintf(line, sizeof line, "%c/%s: %s\n", PriorityLetter(priority), tag, message);
    if (length < 0) return;
    if (length >= static_cast<int>(sizeof line)) {
        length = static_cast<int>(sizeof line) - 1;
        line[length - 1] = '\n';
    }
    // One write per line, so that lines of concurrent requests do not interleave.
    std::fwrite(line, 1, static_cast<size_t>(length), stderr);
}

int VXBitmapGetInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    BitmapGetInfo getInfo = Functions().getInfo;
    return getInfo != nullptr ? getInfo(env, bitmap, info) : ANDROID_BITMAP_RESULT_BAD_PARAMETER;
}

int VXBitmapLockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    BitmapLockPixels lockPixels = Functions().lockPixels;
    return lockPixels != nullptr ? lockPixels(env, bitmap, pixels) : ANDROID_BITMAP_RESULT_BAD_PARAMETER;
}

int VXBitmapUnlockPixels(JNIEnv* env, jobject bitmap) {
    BitmapUnlockPixels unlockPixels = Functions().unlockPixels;
    return unlockPixels != nullptr ? unlockPixels(env, bitmap) : ANDROID_BITMAP_RESULT_BAD_PARAMETER;
}
