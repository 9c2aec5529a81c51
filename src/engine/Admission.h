// Admission of decode requests: at most maxImageProcessingTasks requests, synchronous
// and asynchronous together, are in flight at once.
#pragma once

// Under the admission lock: counts the request in and returns 0 when there is room,
// else returns 1 and changes nothing.
int VXIsDecoderBusyWithAdd();
// Waits (0.5 ms sleeps) until there is room and counts the request in, in one step
// under the lock, so callers woken together cannot overshoot the limit.
void VXWaitAndAddCPUTask();
// Returns once fewer requests than the limit are in flight (nothing is counted).
void VXWaitFreeCPUTasks();
// Counts in or out unconditionally and returns the new count.
int VXAddCPUTask();
int VXRemoveCPUTask();
// The number of requests in flight.
int VXProcessingTasksCount();
// Sets the admission limit under the admission lock (global option 0).
void VXSetMaxImageProcessingTasks(int value);

// While a request's result callback runs, its worker thread still holds the request's
// admission place (the request counts out after the callback). A synchronous decode
// the callback makes on that thread runs on that place instead of waiting for a free
// one, which with a limit of 1 would never come.
class VXCallbackPlaceScope {
public:
    VXCallbackPlaceScope();
    ~VXCallbackPlaceScope();
    VXCallbackPlaceScope(const VXCallbackPlaceScope&) = delete;
    VXCallbackPlaceScope& operator=(const VXCallbackPlaceScope&) = delete;
};
// True on a worker thread while it runs a result callback.
bool VXThreadHoldsCallbackPlace();

// Counts a request out when it goes out of scope, on every exit path.
class VXAdmissionPlace {
public:
    VXAdmissionPlace() = default;
    ~VXAdmissionPlace() {
        if (held_) VXRemoveCPUTask();
    }
    VXAdmissionPlace(const VXAdmissionPlace&) = delete;
    VXAdmissionPlace& operator=(const VXAdmissionPlace&) = delete;

    void Take() { held_ = true; }
    // Counts out now (before the destructor would).
    void Release() {
        if (held_) VXRemoveCPUTask();
        held_ = false;
    }
    // Hands the place to someone else, who will count it out.
    void Detach() { held_ = false; }

private:
    bool held_ = false;
};
