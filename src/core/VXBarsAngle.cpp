#include "core/VXBarsAngle.h"

#include <array>
#include <cmath>

#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXWalkSpan.h"

namespace {

constexpr double kQuarterPi = kVXPi / 4;
constexpr double kHalfPi = kVXPi / 2;
constexpr int kBins = 36;                    // 5-degree orientation bins over [0, pi)
constexpr float kBinsPerRadian = 11.459156f;  // 36 / pi
// Gradients of magnitude 51 or less are noise, not bar edges.
constexpr int kMinSquaredMagnitude = 2601;

float ArcTangentUpToOne(float v) {
    const float a = std::fabs(v);
    const float correction = (0.2447f + 0.0663f * a) * ((a - 1.0f) * v);
    return static_cast<float>(static_cast<double>(v) * kQuarterPi - correction);
}

}  // namespace

float FastArcTangent(float v) {
    if (std::fabs(v) <= 1.0f) return ArcTangentUpToOne(v);
    return static_cast<float>(kHalfPi - ArcTangentUpToOne(1.0f / v));
}

namespace {

// The gradient angle at one pixel; inline so that the bar-angle walk, which calls it
// for every pixel of a segment, keeps it in its loop.
inline VXAngleStrength PixelAngle(const VXImage* image, float x, float y) {
    VXAngleStrength result;
    // The 3 x 3 neighbourhood of the rounded pixel must lie inside the image; testing
    // before converting also keeps a far or non-finite position from being converted.
    const double rx = static_cast<double>(x) + 0.5;
    const double ry = static_cast<double>(y) + 0.5;
    if (!(rx >= 1.0 && rx < image->width - 1.0 && ry >= 1.0 && ry < image->height - 1.0)) return result;
    const int X = static_cast<int>(rx);
    const int Y = static_cast<int>(ry);

    const uint8_t* above = image->rows[Y - 1];
    const uint8_t* row = image->rows[Y];
    const uint8_t* below = image->rows[Y + 1];
    const int igx = (above[X + 1] + 2 * row[X + 1] + below[X + 1]) - (above[X - 1] + 2 * row[X - 1] + below[X - 1]);
    const int igy = (below[X - 1] + 2 * below[X] + below[X + 1]) - (above[X - 1] + 2 * above[X] + above[X + 1]);
    // |g| <= 1020, so the squared magnitude (at most 2080800) is exact in an int and in
    // a float alike: flat pixels are refused before any float work.
    const int isquared = igx * igx + igy * igy;
    if (isquared <= kMinSquaredMagnitude) return result;
    const float gx = static_cast<float>(igx);
    const float gy = static_cast<float>(igy);
    const float squared = static_cast<float>(isquared);

    result.strength = std::sqrt(squared);
    if (gx == 0.0f)
        result.angle = kVXPiF / 2;
    else if (gy != 0.0f)
        result.angle = FastArcTangent(gy / gx);
    return result;
}

}  // namespace

VXAngleStrength VXGetPixelAngle_noCheck(VXImage* image, float x, float y) { return PixelAngle(image, x, y); }

VXAngleStrength VXGetBarsAnglePi(VXImage* image, VXPoint p1, VXPoint p2) {
    VXAngleStrength result;
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    const float squared = dx * dx + dy * dy;
    const float length = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    // An end point so far away that the squared length overflows would make the unit
    // step 0, and the walk would be bounded by nothing: refused like a NaN.
    if (!(length >= 1.0f) || !std::isfinite(length)) return result;
    const float stepX = dx / length;
    const float stepY = dy / length;
    if (stepX == 0.0f && stepY == 0.0f) return result;

    // Only pixels whose rounded position keeps its 3 x 3 neighbourhood inside the image
    // can have a gradient; the rest of a long segment is skipped.
    const long long count = static_cast<long long>(std::fmin(length, 1e15f));
    const VXWalkSpan span = VXWalkSpanInRect(p1, stepX, stepY, count, 0.5f, 0.5f, image->width - 1.5f,
                                             image->height - 1.5f);
    std::array<float, kBins> histogram{};
    VXPoint p = VXWalkPosition(p1, stepX, stepY, span.first);
    for (long long i = span.first; i <= span.last; ++i) {
        const VXAngleStrength g = PixelAngle(image, p.x, p.y);
        if (g.strength > 0.0f) {
            float angle = g.angle;
            if (angle < 0.0f) angle = static_cast<float>(angle + kVXPi);
            int bin = static_cast<int>(angle * kBinsPerRadian + 0.5f);
            if (bin >= kBins) bin -= kBins;
            histogram[bin] += g.strength;
        }
        p.x += stepX;
        p.y += stepY;
    }

    std::array<float, kBins> smoothed{};
    for (int b = 0; b < kBins; ++b) {
        const double left = histogram[(b + kBins - 1) % kBins];
        const double right = histogram[(b + 1) % kBins];
        smoothed[b] = static_cast<float>(0.75 * left + histogram[b] + 0.75 * right);
    }
    int peak = 0;
    for (int b = 1; b < kBins; ++b)
        if (smoothed[b] > smoothed[peak]) peak = b;
    if (smoothed[peak] == 0.0f) return result;

    // A rival orientation 15 degrees or more away means crossing patterns, not bars.
    float rival = 0.0f;
    for (int b = 0; b < kBins; ++b)
        if (VXCircularDifference(b, peak, kBins) >= 3 && smoothed[b] > rival) rival = smoothed[b];
    if (!(smoothed[peak] > 100.0f) || (rival > 0.0f && !(smoothed[peak] / rival >= 15.0f))) return result;

    result.angle = peak / kBinsPerRadian;
    result.strength = smoothed[peak];
    return result;
}

VXAngleStrength VXGetBarsAngle2Pi(VXImage* image, VXPoint p1, VXPoint p2, float reference) {
    return VXTurnBarsAngleTowards(VXGetBarsAnglePi(image, p1, p2), reference);
}

VXAngleStrength VXTurnBarsAngleTowards(VXAngleStrength orientation, float reference) {
    VXAngleStrength result = orientation;
    const float flipped = static_cast<float>(result.angle + kVXPi);
    if (VXMinAnglesDifference2Pi(reference, flipped) < VXMinAnglesDifference2Pi(reference, result.angle))
        result.angle = flipped;
    return result;
}

namespace {

// The row (column) a pixel walk at fixed coordinate c reads, as PixelAngle rounds it;
// -1 where no pixel there has a 3 x 3 neighbourhood inside the image (all are refused).
int32_t GradientIndex(float c, int size) {
    const double r = static_cast<double>(c) + 0.5;
    if (!(r >= 1.0 && r < size - 1.0)) return -1;
    return static_cast<int32_t>(r);
}

}  // namespace

size_t VXBarsAngleMemo::KeyHash::operator()(const Key& k) const {
    uint64_t h = (uint64_t{k.along0} << 32) ^ k.along1;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.across)) << 1 | static_cast<uint64_t>(k.column)) *
         0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

void VXBarsAngleMemo::Clear() {
    kept_.clear();
    image_ = nullptr;
}

bool VXBarsAngleMemo::KeyOf(const VXImage* image, VXPoint p1, VXPoint p2, Key& key) {
    // A walk whose step across is exactly 0 keeps its fixed coordinate to the last bit;
    // non-finite end points are left to the walk's own refusals.
    const bool finite = std::isfinite(p1.x) && std::isfinite(p1.y) && std::isfinite(p2.x) && std::isfinite(p2.y);
    const bool row = finite && p1.y == p2.y;
    const bool column = finite && !row && p1.x == p2.x;
    if (image == nullptr || (!row && !column)) return false;
    key.column = column ? 1 : 0;
    key.along0 = VXFloatBits(row ? p1.x : p1.y);
    key.along1 = VXFloatBits(row ? p2.x : p2.y);
    key.across = row ? GradientIndex(p1.y, image->height) : GradientIndex(p1.x, image->width);
    return true;
}

bool VXBarsAngleMemo::SameKey(const VXImage* image, VXPoint p1, VXPoint p2, VXPoint q1, VXPoint q2) {
    Key a, b;
    return KeyOf(image, p1, p2, a) && KeyOf(image, q1, q2, b) && a == b;
}

VXAngleStrength VXBarsAngleMemo::Get(VXImage* image, VXPoint p1, VXPoint p2) {
    Key key;
    if (!KeyOf(image, p1, p2, key)) return VXGetBarsAnglePi(image, p1, p2);
    if (image != image_) {
        kept_.clear();
        image_ = image;
    }
    const auto found = kept_.find(key);
    if (found != kept_.end()) return found->second;
    const VXAngleStrength measured = VXGetBarsAnglePi(image, p1, p2);
    kept_.emplace(key, measured);
    return measured;
}
