/*
 * Holds the VM pointer and class references shared by the whole bridge, and gives a scope its
 * JNIEnv, attaching the thread first where the VM does not know it.
 */
#include "jni/JniSupport.h"

std::atomic<JavaVM*> savedVM{nullptr};

jclass vxResultClass = nullptr;
jclass vxTypeClass = nullptr;
jclass vxPointClass = nullptr;
jclass vxLocationClass = nullptr;
jclass vxKeyValueClass = nullptr;

jint VXAttachThread(JavaVM* vm, JNIEnv** env, bool daemon) {
#ifdef __ANDROID__
    JNIEnv** out = env;
#else
    void** out = reinterpret_cast<void**>(env);
#endif
    return daemon ? vm->AttachCurrentThreadAsDaemon(out, nullptr) : vm->AttachCurrentThread(out, nullptr);
}

void VXRememberVM(JNIEnv* env) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK && vm != nullptr) savedVM.store(vm);
}

// A thread already attached is used as it is and stays attached afterwards, so with nested guards
// the one that attached does the detaching. Any other GetEnv status leaves Env() null.
VXAttachedEnv::VXAttachedEnv(JavaVM* vm, Kind kind) : vm_(vm) {
    if (vm_ == nullptr) return;
    void* env = nullptr;
    const jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
    } else if (status == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        if (VXAttachThread(vm_, &attached, kind == Daemon) == JNI_OK) {
            env_ = attached;
            attached_ = true;
        }
    }
}

VXAttachedEnv::~VXAttachedEnv() {
    if (attached_) vm_->DetachCurrentThread();
}
