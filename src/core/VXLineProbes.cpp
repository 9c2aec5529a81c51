#include "core/VXLineProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXWalkSpan.h"

namespace {

constexpr int kMaxSamples = 160;

// Dark when inside the inset image and below threshold; everything outside is light.
bool IsDark(const VXImage* image, float x, float y, int threshold) {
    return VXIsDarkAt(image, x, y, static_cast<float>(threshold));
}

// What a sample outside the pixels read stands for.
enum class Outside {
    Light,   // outside the image: light
    Margin,  // beyond the frame: the symbol's margin, of neither colour asked for
};

constexpr int kLightOutside = -1;
constexpr int kMarginOutside = -2;

// Nearest pixel; outside the image (Light) or beyond the frame (Margin) the marker of
// what lies there, which NaN positions also get. The bounds of what is read are taken
// once for the many samples of a segment.
class NearestReader {
public:
    NearestReader(const VXImage* image, Outside outside)
        : rows_(image->rows),
          margin_(outside == Outside::Margin),
          columns_(margin_ ? VXFrameColumns(image) : image->width),
          rowCount_(margin_ ? VXFrameRows(image) : image->height) {}

    int operator()(float x, float y) const {
        const double rx = static_cast<double>(x) + 0.5;
        const double ry = static_cast<double>(y) + 0.5;
        if (margin_) {
            if (!(rx >= 0.0 && rx < columns_ && ry >= 0.0 && ry < rowCount_)) return kMarginOutside;
        } else if (!(rx > -1.0 && rx < columns_ && ry > -1.0 && ry < rowCount_)) {
            return kLightOutside;
        }
        return rows_[static_cast<int>(ry)][static_cast<int>(rx)];
    }

private:
    uint8_t* const* rows_;
    bool margin_;
    double columns_;
    double rowCount_;
};

// Whether a sample is of the colour a probe follows. Dark (mode 0): below the
// threshold. Light (other modes): above it, or outside the image; beyond the frame,
// neither.
class SampleColour {
public:
    SampleColour(const VXImage* image, Outside outside, int mode, int threshold)
        : nearest_(image, outside), dark_(mode == 0), threshold_(threshold) {}

    bool operator()(const VXPoint& p) const {
        const int v = nearest_(p.x, p.y);
        return dark_ ? v >= 0 && v < threshold_ : v == kLightOutside || v > threshold_;
    }

private:
    NearestReader nearest_;
    bool dark_;
    int threshold_;
};

// The sample count: one per step, halved on dense segments, at most 160.
int SampleCount(float length, int step) {
    const float perStep = length / static_cast<float>(step);
    if (!(perStep >= 1.0f)) return 0;
    int n = perStep >= 4.0f * kMaxSamples ? 4 * kMaxSamples : static_cast<int>(perStep);
    if (n > 40) n /= 2;
    if (n > 80) n /= 2;
    return std::min(n, kMaxSamples);
}

// The fewest of `samples` counted samples whose share exceeds ratio (samples + 1 when
// none does): a count that reaches it decides the test, whatever the rest would add.
int CountThatExceeds(float ratio, int samples) {
    if (!(ratio * static_cast<float>(samples) < static_cast<float>(samples))) return samples + 1;
    int c = std::max(0, static_cast<int>(std::max(0.0f, ratio * static_cast<float>(samples))) - 1);
    while (c <= samples && !(static_cast<float>(c) / samples > ratio)) ++c;
    return c;
}

// Dark samples counted with 16.16 fixed-point positions, until `enough` of them (a
// few more may be counted past it); a position outside the pixels read is never dark.
int CountDarkFixedPoint(const VXImage* image, VXPoint p1, VXPoint p2, int samples, int threshold, Outside outside,
                        int enough) {
    // 64-bit positions hold any segment that can still touch an image.
    constexpr double kFarthest = 1e7;
    if (std::fabs(p1.x) > kFarthest || std::fabs(p1.y) > kFarthest || std::fabs(p2.x) > kFarthest ||
        std::fabs(p2.y) > kFarthest)
        return -1;
    int64_t x = static_cast<int64_t>((p1.x + 0.5f) * 65536.0f);
    int64_t y = static_cast<int64_t>((p1.y + 0.5f) * 65536.0f);
    const int64_t sx = static_cast<int64_t>((p2.x - p1.x) / samples * 65536.0f);
    const int64_t sy = static_cast<int64_t>((p2.y - p1.y) / samples * 65536.0f);
    const int64_t columns = outside == Outside::Margin ? VXFrameColumns(image) : image->width;
    const int64_t rows = outside == Outside::Margin ? VXFrameRows(image) : image->height;
    int dark = 0;
    // The positions move by a fixed step: when the first and the last lie inside, all
    // do, and no sample needs its own bounds test.
    const int64_t lastX = x + (samples - 1) * sx;
    const int64_t lastY = y + (samples - 1) * sy;
    if ((std::min(x, lastX) >> 16) >= 0 && (std::max(x, lastX) >> 16) < columns && (std::min(y, lastY) >> 16) >= 0 &&
        (std::max(y, lastY) >> 16) < rows) {
        // Four samples between tests of the count: the share only grows with it, so
        // a count past `enough` decides as `enough` does.
        uint8_t* const* pixels = image->rows;
        int i = 0;
        auto sample = [&]() {
            dark += pixels[y >> 16][x >> 16] < threshold ? 1 : 0;
            x += sx;
            y += sy;
        };
        for (; i + 4 <= samples && dark < enough; i += 4) {
            sample();
            sample();
            sample();
            sample();
        }
        for (; i < samples && dark < enough; ++i) sample();
        return dark;
    }
    for (int i = 0; i < samples && dark < enough; ++i, x += sx, y += sy) {
        const int64_t c = x >> 16;
        const int64_t r = y >> 16;
        if (c >= 0 && c < columns && r >= 0 && r < rows && image->rows[r][c] < threshold) ++dark;
    }
    return dark;
}

int LineHasBlacks(VXPoint p1, VXPoint p2, VXImage* image, unsigned char threshold, float ratio, int step, int mode,
                  VXPoint* first, VXPoint* last, Outside outside) {
    const int samples = SampleCount(VXDistanceBetweenTwoPoints(p1, p2), step);
    if (samples < 1) return 0;
    if (mode < 0 || first == nullptr || last == nullptr) {
        // The share only grows with the count: counting may stop once it exceeds the
        // ratio, except for mode -1, which compares the count with the rest.
        const int enough = mode == -1 ? samples + 1 : CountThatExceeds(ratio, samples);
        int count = mode == 0 ? CountDarkFixedPoint(image, p1, p2, samples, threshold, outside, enough) : -1;
        if (count < 0) {
            // Positions added up in floats, where the fixed-point count does not serve.
            count = 0;
            const SampleColour member(image, outside, mode, threshold);
            const float sx = (p2.x - p1.x) / samples, sy = (p2.y - p1.y) / samples;
            VXPoint p = p1;
            for (int i = 0; i < samples && count < enough; ++i, p.x += sx, p.y += sy)
                if (member(p)) ++count;
        }
        if (mode == -1) count = std::min(count, samples - count);
        return static_cast<float>(count) / samples > ratio ? 1 : 0;
    }

    // Run use: of all run ends, in the order met, the first nearest to p1 and the
    // first nearest to p2.
    int runs = 0;
    bool recorded = false;
    float nearestToP1 = 0.0f, nearestToP2 = 0.0f;
    auto recordEnd = [&](const VXPoint& end) {
        const float d1 = VXDistanceBetweenTwoPoints(end, p1);
        const float d2 = VXDistanceBetweenTwoPoints(end, p2);
        if (!recorded || d1 < nearestToP1) {
            nearestToP1 = d1;
            first->x = end.x;
            first->y = end.y;
        }
        if (!recorded || d2 < nearestToP2) {
            nearestToP2 = d2;
            last->x = end.x;
            last->y = end.y;
        }
        recorded = true;
    };
    bool inRun = false;
    const SampleColour colour(image, outside, mode, threshold);
    const float sx = (p2.x - p1.x) / samples, sy = (p2.y - p1.y) / samples;
    VXPoint p = p1;
    VXPoint previous = p1;
    for (int i = 0; i < samples; ++i, p.x += sx, p.y += sy) {
        const bool member = colour(p);
        if (member && !inRun) {
            ++runs;
            recordEnd(p);
        } else if (!member && inRun) {
            recordEnd(previous);
        }
        inRun = member;
        previous = p;
    }
    if (inRun) recordEnd(previous);
    return runs;
}

}  // namespace

int VXLineHasBlacksInt(VXPoint p1, VXPoint p2, VXImage* image, unsigned char threshold, float ratio, int step,
                       int mode, VXPoint* first, VXPoint* last) {
    return LineHasBlacks(p1, p2, image, threshold, ratio, step, mode, first, last, Outside::Light);
}

int VXLineHasBlacksInFrame(VXPoint p1, VXPoint p2, VXImage* image, unsigned char threshold, float ratio, int step,
                           int mode, VXPoint* first, VXPoint* last) {
    return LineHasBlacks(p1, p2, image, threshold, ratio, step, mode, first, last, Outside::Margin);
}

namespace {

// The walk of VXFindFirstBlackPoint over the positions `inside` accepts, `dark`
// telling their colour; [x0, x1] x [y0, y1] bounds those positions.
template <typename Inside, typename Dark>
VXPoint FindFirst(VXPoint start, float dx, float dy, int invert, int maxSteps, float x0, float y0, float x1,
                  float y1, Inside inside, Dark dark) {
    VXPoint result = start;
    result.valid = 0;
    if (maxSteps <= 0) return result;

    // Only steps that can land inside the image are taken, so a far or slow walk
    // costs no more than one across the image.
    const VXWalkSpan span = VXWalkSpanInRect(start, dx, dy, maxSteps, x0, y0, x1, y1);
    VXPoint p = VXWalkPosition(start, dx, dy, span.first);
    for (long long i = span.first; i <= span.last; ++i) {
        if (inside(p)) {
            if (((dark(p) ? 1 : 0) ^ invert) == 1) {
                result.x = p.x;
                result.y = p.y;
                result.valid = 1;
                return result;
            }
        }
        p.x += dx;
        p.y += dy;
    }
    // Not found: where maxSteps steps lead.
    if (span.Empty() || span.first != 0 || span.last != maxSteps - 1) p = VXWalkPosition(start, dx, dy, maxSteps);
    result.x = p.x;
    result.y = p.y;
    return result;
}

}  // namespace

VXPoint VXFindFirstBlackPoint(VXPoint start, float dx, float dy, VXImage* image, int threshold, int invert,
                              int maxSteps) {
    return FindFirst(
        start, dx, dy, invert, maxSteps, 1.0f, 1.0f, image->width - 2.0f, image->height - 2.0f,
        [&](VXPoint p) { return VXInsideInset(image, p.x, p.y); },
        [&](VXPoint p) { return IsDark(image, p.x, p.y, threshold); });
}

VXPoint VXFindFirstBlackPointInFrame(VXPoint start, float dx, float dy, VXImage* image, int threshold, int invert,
                                     int maxSteps) {
    return FindFirst(
        start, dx, dy, invert, maxSteps, -0.5f, -0.5f, VXFrameColumns(image) - 0.5f, VXFrameRows(image) - 0.5f,
        [&](VXPoint p) { return VXInsideFrame(image, p.x, p.y); },
        [&](VXPoint p) { return VXFrameBilinear(image, p.x, p.y) < static_cast<float>(threshold); });
}

bool VXIsLineOfSameColor(VXImage* image, VXPoint p1, VXPoint p2, int threshold) {
    const float length = VXDistanceBetweenTwoPoints(p1, p2);
    if (!(length >= 1.0f) || !std::isfinite(length)) return false;
    const float stepX = (p2.x - p1.x) / length;
    const float stepY = (p2.y - p1.y) / length;
    const long long samples = static_cast<long long>(length);
    const bool dark = IsDark(image, p1.x, p1.y, threshold);

    // Samples beyond the span lie outside the image and are light.
    const VXWalkSpan span =
        VXWalkSpanInRect(p1, stepX, stepY, samples + 1, 1.0f, 1.0f, image->width - 2.0f, image->height - 2.0f);
    if (dark && (span.Empty() || span.last < samples)) return false;
    const long long from = std::max(1LL, span.first);
    VXPoint p = from == 1 ? p1 : VXWalkPosition(p1, stepX, stepY, from);
    if (from == 1) {
        p.x += stepX;
        p.y += stepY;
    }
    for (long long i = from; i <= std::min(samples, span.last); ++i) {
        if (IsDark(image, p.x, p.y, threshold) != dark) return false;
        p.x += stepX;
        p.y += stepY;
    }
    return true;
}
