#include "RoadFakes.h"

#include <chrono>
#include <thread>

bool WaitForIdle() {
    // Requests count out right after their callbacks; a few seconds is far more than
    // any of them needs.
    for (int i = 0; i < 20000; ++i) {
        if (VXProcessingTasksCount() == 0 && DecodingQueue::ActiveQueuesCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
