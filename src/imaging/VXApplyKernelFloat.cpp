// Fixed-point filtering of one row of float samples.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/VXFixedKernel.h"
#include "imaging/VXImageProcessing_SW.h"

namespace {

constexpr float kMaxSum = 65535.0f;  // the sums are held as unsigned 16-bit values

}  // namespace

int VXImageProcessing_SW::ApplyKernelToBuffer1D_Float(float* src, float* dst, float* kernel, int n, int klen) {
    const std::vector<int> taps = VXFixedPointTaps(kernel, klen);
    if (taps.empty()) return 0;
    if (n <= 0) return 1;
    const std::vector<float> row(src, src + n);  // in-place calls read the original row
    const int half = klen / 2;
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < klen; ++j)
            sum += static_cast<float>(taps[static_cast<size_t>(j)]) *
                   row[static_cast<size_t>(std::min(std::max(i - half + j, 0), n - 1))];
        // NaN samples count as 0, like any sum below the range.
        const float limited = std::isnan(sum) ? 0.0f : std::min(kMaxSum, std::max(0.0f, std::trunc(sum)));
        dst[i] = static_cast<float>(static_cast<int>(limited) / 256);
    }
    return 1;
}
