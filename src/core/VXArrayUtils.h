// Small numeric helpers on arrays and histograms shared by the decoders: block Otsu
// thresholds, range normalisation, slope sums, membership tests, powers of two, valley
// and peak counts of sampled profiles, squareness of quadrilaterals and spiral cell order.
#pragma once

#include <array>
#include <vector>

#include "core/VXTypes.h"

// {threshold, mid-range, min, max}; {128, 128, 0, 255} when the block cannot be measured.
using VXBlockThreshold = std::array<int, 4>;
constexpr VXBlockThreshold kVXUnmeasuredBlockThreshold = {128, 128, 0, 255};

// Otsu threshold of the axis-aligned box from corner 0 (width of side 0-1, height of
// side 0-3), sampled every 4th pixel of every 4th row.
VXBlockThreshold VXBlockOtsuThreshold(unsigned char* data, int width, int height, VXQuad quad);
// The mid-range, minimum and maximum of the same sample, without the threshold loop
// (threshold 128, as unmeasured): for callers that read only the range.
VXBlockThreshold VXBlockGreyRange(unsigned char* data, int width, int height, VXQuad quad);
// Threshold loop of VXBlockOtsuThreshold on a 256-bin histogram; weight 0.5 is plain Otsu.
int VXOtsuFromHistogram(int* hist, float weight);

void VXNormalizeToRangeFloat(float* src, float* dst, int n, float lo, float hi);
void VXNormalizeToRangeFloatInt8(float* src, signed char* dst, int n, float lo, float hi);
float VXGetSlopeLevel(unsigned char* row, int len, int pos, int step, int n);

template <typename T>
bool VXVectorElementExist(const std::vector<T>& v, const T& x) {
    for (const T& e : v)
        if (e == x) return true;
    return false;
}

unsigned long long VXNextPowerOf2(unsigned long long v);

// Smooths values in place and returns how many regular valleys the profile holds.
int VXCountValleysInArray(float* values, int n, float unused, int repair);
// The same count taking the smoothing rates one at a time, as the plain loops do: the
// reference the count above (which takes them side by side) is tested against.
int VXCountValleysInArrayOneRateAtATime(float* values, int n);
int VXCountPeaksInArray(float* values, int n, float unused);

float VXLinearInterpolation(float x0, float x1, float y0, float y1, float x);
float VXArrayValueFromDecimalPosition(float* a, float pos);
float VXIntArrayValueFromDecimalPosition(int* a, float pos);

struct VXPeak {
    float position = 0.0f;
    float value = 0.0f;
};
VXPeak VXGetPeakFromIntArrayCircular(int* a, int n, float from, float to, float step, float sideWeight);

void VXSimpleBlurFloat(float* img, int width, int height, int x0, int y0, int x1, int y1);

// 0 for a square, growing with the deviation of sides and corner angles.
float VXCalculateSquareSimilarity(VXPoint* corners);

std::vector<VXPointInt> VXSpiralIteration2DArray(int, int, int x0, int y0, int x1, int y1, int growEvery);
