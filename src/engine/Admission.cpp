#include "engine/Admission.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/Vexilon.h"
#include "records/ConfigRegistry.h"

namespace {

// The innermost lock of the library: nothing else is taken while it is held.
std::mutex& TasksMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
int processingTasks = 0;

constexpr std::chrono::nanoseconds kAdmissionPoll{500000};

// Result callbacks running on this thread (a plain counter: one thread's own state).
thread_local int callbackPlaces = 0;

}  // namespace

VXCallbackPlaceScope::VXCallbackPlaceScope() { ++callbackPlaces; }
VXCallbackPlaceScope::~VXCallbackPlaceScope() { --callbackPlaces; }

bool VXThreadHoldsCallbackPlace() { return callbackPlaces > 0; }

int VXIsDecoderBusyWithAdd() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    if (processingTasks < maxImageProcessingTasks.load()) {
        ++processingTasks;
        return 0;
    }
    return 1;
}

void VXWaitAndAddCPUTask() {
    while (VXIsDecoderBusyWithAdd() != 0) std::this_thread::sleep_for(kAdmissionPoll);
}

void VXWaitFreeCPUTasks() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(TasksMutex());
            if (processingTasks < maxImageProcessingTasks.load()) return;
        }
        std::this_thread::sleep_for(kAdmissionPoll);
    }
}

int VXAddCPUTask() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    return ++processingTasks;
}

int VXRemoveCPUTask() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    return --processingTasks;
}

void VXSetMaxImageProcessingTasks(int value) {
    std::lock_guard<std::mutex> lock(TasksMutex());
    maxImageProcessingTasks = value;
}

int VXProcessingTasksCount() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    return processingTasks;
}

namespace Vexilon {

bool IsDecoderBusy() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    return processingTasks >= maxImageProcessingTasks.load();
}

}  // namespace Vexilon
