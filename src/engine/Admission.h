// Admission of decode requests: at most maxImageProcessingTasks requests, synchronous
// and asynchronous together, are in flight at once. The places a caller takes for its
// forced submissions (VXIsDecoderBusyWithAdd, VXRemoveCPUTask) are declared with the
// entry points in engine/Vexilon.h.
#pragma once

#include "engine/Vexilon.h"

// Under the admission lock: counts a request in and returns true when there is room,
// else returns false and changes nothing.
bool VXTryAddCPUTask();
// Waits (0.5 ms sleeps) until there is room and counts the request in, in one step
// under the lock, so callers woken together cannot overshoot the limit.
void VXWaitAndAddCPUTask();
// Returns once fewer requests than the limit are in flight (nothing is counted).
void VXWaitFreeCPUTasks();
// Counts a request in unconditionally and returns the new count.
int VXAddCPUTask();
// Counts out a request that holds a place and returns the new count.
int VXEndCPUTask();
// Hands one place the calling thread took with VXIsDecoderBusyWithAdd, and has neither
// used nor given back, to the request being submitted: true when the thread had one;
// the request then counts it out.
bool VXUseCallersPlace();
// Makes one counted place the calling thread's, as VXIsDecoderBusyWithAdd does after
// counting it in.
void VXKeepPlaceForCaller();
// The number of requests in flight.
int VXProcessingTasksCount();
// Sets the admission limit under the admission lock (global option 0).
void VXSetMaxImageProcessingTasks(int value);

// While a request's result callback runs, its worker thread still holds the request's
// admission place (the request counts out after the callback).
class VXCallbackPlaceScope {
public:
    VXCallbackPlaceScope();
    ~VXCallbackPlaceScope();
    VXCallbackPlaceScope(const VXCallbackPlaceScope&) = delete;
    VXCallbackPlaceScope& operator=(const VXCallbackPlaceScope&) = delete;
};
// True when the calling thread holds an admission place already: it runs a result
// callback (the callback's request holds one), or it took places with
// VXIsDecoderBusyWithAdd that it has neither used nor given back. A synchronous decode
// on such a thread runs on that place, without counting itself again: a free place may
// never come while the thread itself keeps the limit full, and what the thread holds
// is already counted against the limit. The place stays the thread's afterwards.
bool VXThreadHoldsPlace();

// Counts a request out when it goes out of scope, on every exit path. A submitter that
// took a place of its own for a forced submission (VXIsDecoderBusyWithAdd) holds it as
// VXAdmissionPlace(VXRemoveCPUTask), which gives that place back.
class VXAdmissionPlace {
public:
    explicit VXAdmissionPlace(int (*release)() = VXEndCPUTask) : release_(release) {}
    ~VXAdmissionPlace() {
        if (held_) release_();
    }
    VXAdmissionPlace(const VXAdmissionPlace&) = delete;
    VXAdmissionPlace& operator=(const VXAdmissionPlace&) = delete;

    void Take() { held_ = true; }
    bool Held() const { return held_; }
    // Counts out now (before the destructor would).
    void Release() {
        if (held_) release_();
        held_ = false;
    }
    // Hands the place to someone else, who will count it out.
    void Detach() { held_ = false; }

private:
    int (*release_)();
    bool held_ = false;
};
