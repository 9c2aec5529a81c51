// Native results to com.vexilon.Vexilon$Result objects.
#pragma once

#include <jni.h>

#include <vector>

#include "records/BaseResult.h"

// A new Result array, one element per result in order (zero length for none). Works
// on any attached thread: it uses only the classes cached when the library loaded.
// Null when the VM cannot allocate the array.
jobjectArray NativeResultToJava(JNIEnv* env, const std::vector<BaseResult>& results);
