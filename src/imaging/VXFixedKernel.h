// Fixed-point forms of a float kernel for the 8-bit image filters.
#pragma once

#include <vector>

// Taps in 256ths summing to exactly 256: each rounded, then the rounding excess taken
// from (or the shortfall given to) the centre and the two end taps. Empty when the
// result has a tap outside 0..256, which the unsigned 16-bit sums cannot hold.
std::vector<int> VXFixedPointTaps(const float* kernel, int klen);
