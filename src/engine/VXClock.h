// The engine's wall clock in milliseconds since the epoch. Tests may replace it to
// step through the duplicate delay and the cache ageing deterministically.
#pragma once

#include <cstdint>

using VXClockFunction = int64_t (*)();

// Microseconds since the epoch divided by 1,000 (truncating 64-bit division).
int64_t VXNowMs();
// Test hook: a function to read instead of the system clock; null restores it.
void VXSetClockForTesting(VXClockFunction clock);
