#include <algorithm>
#include <vector>

#include "core/VXArrayUtils.h"

namespace {

constexpr float kUndefinedRatio = 100000.0f;
constexpr float kMaxInnerRatio = 3.0f;   // a valley 3x wider than its neighbour breaks the rhythm

float WidthRatio(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (lo <= 0) return kUndefinedRatio;
    return static_cast<float>(hi) / static_cast<float>(lo);
}

}  // namespace

// The repair pass (editing irregular widths before scoring) is not provided: nothing
// enables it, and the plain count is what the grid analysis relies on.
int VXCountValleysInArray(float* values, int n, float, int) {
    if (n <= 0) return 0;
    // Sized from n: the profile is as long as the caller's array, whatever it is.
    std::vector<float> s(values, values + n);
    for (int i = 1; i + 1 < n; ++i)
        s[i] = static_cast<float>(0.25 * values[i - 1] + 0.5 * values[i] + 0.25 * values[i + 1]);
    std::copy(s.begin(), s.end(), values);

    float bestScore = 1000000.0f;
    int result = 0;
    std::vector<int> widths;
    for (float alpha = 0.4f; alpha <= 0.96f; alpha = static_cast<float>(static_cast<double>(alpha) + 0.05)) {
        float m = 0.0f;
        bool above = s[0] > 0.0f;
        int k = -1;
        int c = 0;
        widths.clear();
        for (int i = 0; i < n; ++i) {
            m = alpha * m + (1.0f - alpha) * s[i];
            if (s[i] < m && above) {
                above = false;
                k = i;
            } else if (s[i] >= m && !above) {
                above = true;
                if (k >= 0) {
                    ++c;
                    widths.push_back(i - k);
                    k = -1;
                }
            }
        }
        float u = 0.0f;
        bool rejected = false;
        const int nw = static_cast<int>(widths.size());
        if (nw >= 2) {
            for (int j = 1; j <= nw - 1; ++j) {
                const float r = WidthRatio(widths[j - 1], widths[j]);
                if (j >= 2 && j <= nw - 2 && r > kMaxInnerRatio) rejected = true;
                u += r;
            }
        }
        if (rejected) continue;
        if (u < bestScore) {
            bestScore = u;
            result = c;
        }
    }
    return result;
}

int VXCountPeaksInArray(float* values, int n, float) {
    if (n <= 0) return 0;
    float a = 0.0f;
    bool open = values[0] > 0.0f;
    bool counted = !open;  // a peak the array starts inside has no start and is never counted
    int peaks = 0;
    for (int i = 0; i < n; ++i) {
        a = 0.9f * a + 0.10000002f * values[i];
        if (!open && values[i] > a) {
            open = true;
            counted = true;
        } else if (open && values[i] <= a) {
            if (counted) ++peaks;
            open = false;
        }
    }
    return peaks;
}
