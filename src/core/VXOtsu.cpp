/*
 * Measures grey thresholds of rectangular blocks in an 8-bit image whose rows lie `width` bytes
 * apart. A quad is first reduced to an upright box, and a box that fails the checks yields
 * kVXUnmeasuredBlockThreshold before any pixel is read. One sparse sampling loop serves both block
 * measures: one fills a histogram for the Otsu split, the other keeps just the grey range.
 */
#include <algorithm>
#include <cmath>

#include "core/VXArrayUtils.h"

namespace {

constexpr int kBlockSampleStep = 4;  // one pixel in 16 is enough for a block histogram

// Rounds half away from zero; false for values no image coordinate can have.
bool RoundedCoordinate(float v, long long& out) {
    // The limit also keeps the cast to long long defined and the later sums of corner and size far
    // from overflow.
    if (!std::isfinite(v) || std::fabs(v) > 1.0e9f) return false;
    out = static_cast<long long>(std::roundf(v));
    return true;
}

}  // namespace

// Returns the highest grey of the lower class, or 0 for an empty or single-grey histogram. With 10
// pixels at 50, 30 at 200 and weight 0.5, level 50 scores 30 * 10 * 75^2; levels 51 to 199 only
// tie, so 50 stays.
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
        // From here the upper class is empty, and mu1 would divide by zero.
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

namespace {

// The box of a block measure from corner 0 (width of side 0-1, height of side 0-3);
// false when it cannot be measured.
struct SampledBox {
    long long x0 = 0, y0 = 0, w = 0, h = 0;
};

bool BoxOf(const unsigned char* data, int width, int height, const VXQuad& quad, SampledBox& box) {
    const VXPoint& c0 = quad.corners[0];
    if (!RoundedCoordinate(c0.x, box.x0) || !RoundedCoordinate(c0.y, box.y0) ||
        !RoundedCoordinate(quad.corners[1].x - c0.x, box.w) || !RoundedCoordinate(quad.corners[3].y - c0.y, box.h))
        return false;
    // A box ending exactly at the width fails too: x0 90 with w 10 is rejected when width is 100.
    return data != nullptr && box.w > 0 && box.h > 0 && box.x0 >= 0 && box.y0 >= 0 && box.x0 + box.w < width &&
           box.y0 + box.h < height;
}

// Every 4th pixel of every 4th row of the box, with the least and greatest grey seen.
template <typename Visit>
void SampleBox(const unsigned char* data, int width, const SampledBox& box, int& lo, int& hi, const Visit& visit) {
    // Reversed start values let the first pixel set both; BoxOf's positive sizes guarantee there
    // is one.
    lo = 255;
    hi = 0;
    for (long long y = box.y0; y < box.y0 + box.h; y += kBlockSampleStep) {
        const unsigned char* row = data + y * width;
        for (long long x = box.x0; x < box.x0 + box.w; x += kBlockSampleStep) {
            const int v = row[x];
            visit(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

}  // namespace

VXBlockThreshold VXBlockOtsuThreshold(unsigned char* data, int width, int height, VXQuad quad) {
    SampledBox box;
    if (!BoxOf(data, width, height, quad, box)) return kVXUnmeasuredBlockThreshold;
    int hist[256] = {};
    int lo = 255, hi = 0;
    SampleBox(data, width, box, lo, hi, [&](int v) { ++hist[v]; });
    return {VXOtsuFromHistogram(hist, 0.5f), (lo + hi) / 2, lo, hi};
}

VXBlockThreshold VXBlockGreyRange(unsigned char* data, int width, int height, VXQuad quad) {
    SampledBox box;
    if (!BoxOf(data, width, height, quad, box)) return kVXUnmeasuredBlockThreshold;
    int lo = 255, hi = 0;
    SampleBox(data, width, box, lo, hi, [](int) {});
    // No histogram is built here, so the Otsu slot keeps its unmeasured value.
    return {kVXUnmeasuredBlockThreshold[0], (lo + hi) / 2, lo, hi};
}
