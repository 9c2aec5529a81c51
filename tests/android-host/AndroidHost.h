// Host stand-ins for the Android C functions the bridge calls (jni/AndroidPlatform.h
// declares them), and what the tests read of them.
#pragma once

#include <string>
#include <vector>

#include "jni/AndroidPlatform.h"

// The lines logged since the last call, as "priority|tag|message", oldest first.
std::vector<std::string> VXHostTakeLogLines();
