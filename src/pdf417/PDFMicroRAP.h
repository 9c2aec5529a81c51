// The MicroPDF417 row address pattern look-up, built once by PDF::StaticInitialize.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kMicroRAPCount = 52;
constexpr int kMicroRAPSumBytes = 12;

// Per pattern, sorted by its first sum (ties in pattern order): bytes 0..4 the five
// sums of adjacent widths of the left/right pattern, byte 5 its last width plus the
// one-module bar after a right pattern, bytes 6..10 the adjacent sums of the centre
// pattern, byte 11 the pattern index 0..51.
extern uint8_t VXPDFMICRO_RAP_TABLE_SUM[kMicroRAPCount][kMicroRAPSumBytes];
// The sorted rows where the first sum becomes 4, 5 and 6.
extern uint8_t VXPDFMICRO_RAP_STARTS[3];
// 1 once both tables are complete.
extern std::atomic<int> VXPDF_STATIC_INITIALIZED;
