/*
 * Looks up the fields of a Java image object, copies them to a native record and checks that the
 * pixel array covers the stated size.
 */
#include "jni/JavaImages.h"

#include <cstdint>

#include "jni/JniSupport.h"

bool VXReadJavaGrayImage(JNIEnv* env, jobject image, VXJavaGrayImage& in) {
    if (image == nullptr) return false;
    jclass cls = env->GetObjectClass(image);
    jfieldID pixelsId = env->GetFieldID(cls, "pixels", "[B");
    // No further lookup is made once one has failed, because GetFieldID must not run with an
    // exception pending.
    jfieldID widthId = VXJniThrew(env) ? nullptr : env->GetFieldID(cls, "width", "I");
    jfieldID heightId = VXJniThrew(env) ? nullptr : env->GetFieldID(cls, "height", "I");
    const bool missing = VXJniThrew(env) || pixelsId == nullptr || widthId == nullptr || heightId == nullptr;
    env->DeleteLocalRef(cls);
    if (missing) return false;
    in.width = env->GetIntField(image, widthId);
    in.height = env->GetIntField(image, heightId);
    in.pixels = static_cast<jbyteArray>(env->GetObjectField(image, pixelsId));
    if (VXJniThrew(env) || in.pixels == nullptr || in.width <= 0 || in.height <= 0) return false;
    // The product is taken in 64 bits: 65536 x 65536 would overflow an int.
    return static_cast<int64_t>(env->GetArrayLength(in.pixels)) >= static_cast<int64_t>(in.width) * in.height;
}
