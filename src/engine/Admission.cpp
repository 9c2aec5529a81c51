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

// The places this thread took with VXIsDecoderBusyWithAdd and has neither handed to a
// forced submission nor given back. A thread that ends with some gives them back, so
// that a caller that forgets one cannot keep it from every later request.
struct CallersPlaces {
    int count = 0;
    ~CallersPlaces() {
        for (; count > 0; --count) VXEndCPUTask();
    }
};
thread_local CallersPlaces callersPlaces;

}  // namespace

VXCallbackPlaceScope::VXCallbackPlaceScope() { ++callbackPlaces; }
VXCallbackPlaceScope::~VXCallbackPlaceScope() { --callbackPlaces; }

bool VXThreadHoldsPlace() { return callbackPlaces > 0 || callersPlaces.count > 0; }

bool VXTryAddCPUTask() {
    std::lock_guard<std::mutex> lock(TasksMutex());
    if (processingTasks < maxImageProcessingTasks.load()) {
        ++processingTasks;
        return true;
    }
    return false;
}

void VXWaitAndAddCPUTask() {
    while (!VXTryAddCPUTask()) std::this_thread::sleep_for(kAdmissionPoll);
}

void VXKeepPlaceForCaller() { ++callersPlaces.count; }

bool VXUseCallersPlace() {
    if (callersPlaces.count == 0) return false;
    --callersPlaces.count;
    return true;
}

int VXIsDecoderBusyWithAdd() {
    if (!VXTryAddCPUTask()) return 1;
    VXKeepPlaceForCaller();
    return 0;
}

// Only a place of the calling thread's own is given back: a stray call can neither free
// a place a request holds nor take the count below zero.
int VXRemoveCPUTask() {
    if (VXUseCallersPlace()) return VXEndCPUTask();
    return VXProcessingTasksCount();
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

int VXEndCPUTask() {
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
