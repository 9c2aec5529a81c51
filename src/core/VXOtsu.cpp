#include <algorithm>
#include <cmath>

#include "core/VXArrayUtils.h"

namespace {

constexpr int kBlockSampleStep = 4;  // one pixel in 16 is enough for a block histogram

// Rounds half away from zero; false for values no image coordinate can have.
bool RoundedCoordinate(float v, long long& out) {
    if (!std::isfinite(v) || std::fabs(v) > 1.0e9f) return false;
    out = static_cast<long long>(std::roundf(v));
    return true;
}

}  // namespace

int VXOtsuFromHistogram(int* hist, float weight) {
    long long total = 0;
    long long sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += hist[i];
        sum += static_cast<long long>(hist[i]) * i;
    }
    int threshold = 0;
    float best = 0.0f;
    long long below = 0;
    long long belowSum = 0;
    for (int i = 0; i < 256; ++i) {
        below += hist[i];
        belowSum += static_cast<long long>(hist[i]) * i;
        if (below == 0) continue;
        if (below == total) break;
        const float mu0 = static_cast<float>(belowSum) / static_cast<float>(below);
        const float mu1 = static_cast<float>(sum - belowSum) / static_cast<float>(total - below);
        const float diff = weight * mu0 - (1.0f - weight) * mu1;
        const float criterion = static_cast<float>(total - below) * static_cast<float>(below) * (diff * diff);
        if (criterion > best) {
            best = criterion;
            threshold = i;
        }
    }
    return threshold;
}

VXBlockThreshold VXBlockOtsuThreshold(unsigned char* data, int width, int height, VXQuad quad) {
    const VXPoint& c0 = quad.corners[0];
    long long x0, y0, w, h;
    if (!RoundedCoordinate(c0.x, x0) || !RoundedCoordinate(c0.y, y0) ||
        !RoundedCoordinate(quad.corners[1].x - c0.x, w) || !RoundedCoordinate(quad.corners[3].y - c0.y, h))
        return kVXUnmeasuredBlockThreshold;
    if (data == nullptr || w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w >= width || y0 + h >= height)
        return kVXUnmeasuredBlockThreshold;

    int hist[256] = {};
    int lo = 255;
    int hi = 0;
    for (long long y = y0; y < y0 + h; y += kBlockSampleStep) {
        const unsigned char* row = data + y * width;
        for (long long x = x0; x < x0 + w; x += kBlockSampleStep) {
            const int v = row[x];
            ++hist[v];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return {VXOtsuFromHistogram(hist, 0.5f), (lo + hi) / 2, lo, hi};
}
