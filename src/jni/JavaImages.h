// The grey image of a com.vexilon.Vexilon$VXImage as both decode roads read it.
#pragma once

#include <jni.h>

struct VXJavaGrayImage {
    jbyteArray pixels = nullptr;  // local reference
    int width = 0;
    int height = 0;
};

// Reads the image's fields, checked: pixels present, positive sides, and at least
// width x height bytes (the engine reads exactly that many). False otherwise, with no
// exception left pending.
bool VXReadJavaGrayImage(JNIEnv* env, jobject image, VXJavaGrayImage& out);
