#include "jni/JniSupport.h"

std::atomic<JavaVM*> savedVM{nullptr};

jclass vxResultClass = nullptr;
jclass vxTypeClass = nullptr;
jclass vxPointClass = nullptr;
jclass vxLocationClass = nullptr;
jclass vxKeyValueClass = nullptr;

jint VXAttachThread(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
    return vm->AttachCurrentThread(env, nullptr);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
#endif
}

jint VXAttachThreadAsDaemon(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
    return vm->AttachCurrentThreadAsDaemon(env, nullptr);
#else
    return vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), nullptr);
#endif
}

void VXRememberVM(JNIEnv* env) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK && vm != nullptr) savedVM.store(vm);
}

VXAttachedEnv::VXAttachedEnv(JavaVM* vm, Kind kind) : vm_(vm) {
    if (vm_ == nullptr) return;
    void* env = nullptr;
    const jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
    } else if (status == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        const jint attach = kind == Daemon ? VXAttachThreadAsDaemon(vm_, &attached) : VXAttachThread(vm_, &attached);
        if (attach == JNI_OK) {
            env_ = attached;
            attached_ = true;
        }
    }
}

VXAttachedEnv::~VXAttachedEnv() {
    if (attached_) vm_->DetachCurrentThread();
}
