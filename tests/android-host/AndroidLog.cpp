// The Android log on a desktop JVM, for the bridge's tests: lines are kept in memory
// for the tests to read (AndroidHost.h).
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "AndroidHost.h"

namespace {

std::mutex logMutex;
std::vector<std::string> logLines;

}  // namespace

std::vector<std::string> VXHostTakeLogLines() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::vector<std::string> lines;
    lines.swap(logLines);
    return lines;
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    char message[1024];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(std::to_string(prio) + "|" + (tag != nullptr ? tag : "") + "|" + message);
    return n;
}
