/*
 * Reads the system clock unless an override is installed. The override is an atomic pointer whose
 * release store pairs with the acquire load, so threads may swap it during reads.
 */
#include "engine/VXClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<VXClockFunction> clockOverride{nullptr};
}

int64_t VXNowMs() {
    if (VXClockFunction f = clockOverride.load(std::memory_order_acquire)) return f();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<int64_t>(us) / 1000;
}

void VXSetClockForTesting(VXClockFunction clock) { clockOverride.store(clock, std::memory_order_release); }
