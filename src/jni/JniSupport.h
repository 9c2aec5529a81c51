// What every part of the bridge shares: the Java VM, the cached result classes, and the
// small guards that keep exceptions and local references in order.
#pragma once

#include <jni.h>

#include <atomic>

// The VM that loaded the library; null until then.
extern std::atomic<JavaVM*> savedVM;

// Global references taken once when the library loads, so that threads the VM did not
// start (whose class look-ups see only the system classes) can still build results.
extern jclass vxResultClass;
extern jclass vxTypeClass;
extern jclass vxPointClass;
extern jclass vxLocationClass;
extern jclass vxKeyValueClass;

// AttachCurrentThread with no name and no group (the NDK and the JDK declare its first
// parameter differently); as a daemon thread, which the VM does not wait for when it
// shuts down, when `daemon` is set.
jint VXAttachThread(JavaVM* vm, JNIEnv** env, bool daemon = false);

// Records the VM of a native method's environment in savedVM.
void VXRememberVM(JNIEnv* env);

// True when the last JNI call left an exception, which is cleared: the bridge answers
// with its failure value instead of letting the exception reach the caller.
inline bool VXJniThrew(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// A frame of local references released when the scope ends; Pop hands one reference
// out to the enclosing frame.
class VXLocalFrame {
public:
    VXLocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        pushed_ = env_->PushLocalFrame(capacity) == 0;
        if (!pushed_) VXJniThrew(env_);
    }
    ~VXLocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    VXLocalFrame(const VXLocalFrame&) = delete;
    VXLocalFrame& operator=(const VXLocalFrame&) = delete;

    bool Ok() const { return pushed_; }
    jobject Pop(jobject keep) {
        if (!pushed_) return nullptr;
        pushed_ = false;
        return env_->PopLocalFrame(keep);
    }

private:
    JNIEnv* env_;
    bool pushed_;
};

// The calling thread's environment, attaching the thread when the VM does not know it
// yet; a thread attached here is detached again when the guard ends, since a thread
// that exits while attached brings the Android runtime down.
class VXAttachedEnv {
public:
    // A daemon attachment lets the VM exit while the thread is still inside a call.
    enum Kind { Normal, Daemon };
    explicit VXAttachedEnv(JavaVM* vm, Kind kind = Normal);
    ~VXAttachedEnv();
    VXAttachedEnv(const VXAttachedEnv&) = delete;
    VXAttachedEnv& operator=(const VXAttachedEnv&) = delete;

    // Null when there is no VM or the thread could not be attached.
    JNIEnv* Env() const { return env_; }
    bool AttachedHere() const { return attached_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};
