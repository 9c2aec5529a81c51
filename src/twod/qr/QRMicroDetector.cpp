// Micro QR detection from one finder: the finder's corners, the format ring read in
// every orientation and mirrored, and the module grid sampled along the timing
// patterns.
//
// The finder's module space runs from 0 to 7 on both axes, with corner k of the
// finder at module corner k of the square: (0, 0), (7, 0), (7, 7), (0, 7). Which of
// the four corners is the symbol's own top-left one is only known once the format
// has been read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/VXArrayUtils.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QRDetector.h"
#include "twod/qr/QRMatrixReader.h"

namespace {

constexpr int kRingSize = 40;
constexpr int kFormatBits = 15;
constexpr float kMinCornerDistance = 3.0f;  // pixels from the centre: smaller is no finder
constexpr float kFineStep = 0.034906585f;    // two degrees
constexpr float kWideSweep = 0.49087386f;    // 5 pi / 32, for the corners across the diagonal
constexpr float kMaxSquareness = 1.0f;
// The timing track: angles tried around the measured direction, and how many points
// it may miss and still be used.
constexpr float kTrackSweep = 0.1f;
constexpr float kTrackAngleStep = 0.02f;
constexpr float kTrackStep = 0.25f;
constexpr int kMaxTrackShortfall = 4;
constexpr int kFirstTimingModule = 7;  // the separator, then the timing modules to n - 1

// Ring module of each orientation that holds the format word's first bit.
constexpr int kRingStart[4] = {25, 35, 5, 15};

// The core probes work in pixel-index coordinates, where pixel (c, r) holds its
// value at (c, r); the detector in pixel-centre ones.
VXPoint ToIndex(VXPoint p) { return VXMakePoint(p.x - 0.5f, p.y - 0.5f); }
VXPoint ToCentre(VXPoint p) { return VXMakePoint(p.x + 0.5f, p.y + 0.5f); }

bool Finite(VXPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Centres of the 40 modules around the finder, clockwise from above its top-left
// module: the row above it, the column right of the separator, the row below the
// separator and the column left of the finder.
void RingPositions(float* xy) {
    int i = 0;
    auto put = [&](float x, float y) {
        xy[2 * i] = x;
        xy[2 * i + 1] = y;
        ++i;
    };
    for (int k = 0; k <= 8; ++k) put(0.5f + static_cast<float>(k), -1.5f);
    for (int k = 0; k <= 9; ++k) put(8.5f, -0.5f + static_cast<float>(k));
    for (int k = 0; k <= 9; ++k) put(7.5f - static_cast<float>(k), 8.5f);
    for (int k = 0; k <= 9; ++k) put(-1.5f, 7.5f - static_cast<float>(k));
    put(-0.5f, -1.5f);
}

int ReverseBits(int word) {
    int reversed = 0;
    for (int b = 0; b < kFormatBits; ++b) reversed |= ((word >> b) & 1) << (kFormatBits - 1 - b);
    return reversed;
}

// The nearest Micro format code to `word` (the first among equals): its value, and
// the number of bits they differ in.
int NearestMicroFormat(int word, int* distance) {
    int best = kFormatBits + 1;
    int value = 0;
    for (const FormatInfoCode& code : MICRO_QR_FORMAT_INFO_TABLE) {
        const int d = QRMatrixReader::FormatInformationNumBitsDiffering(static_cast<uint32_t>(word),
                                                                       static_cast<uint32_t>(code.code));
        if (d < best) {
            best = d;
            value = code.value;
        }
    }
    *distance = best;
    return value;
}

// Linear fill of the offsets not measured (NaN) between measured ones; the first
// and last unmeasured runs take the slope of the nearest two measured offsets.
void FillOffsets(float* d, int from, int to) {
    std::vector<int> known;
    for (int i = from; i <= to; ++i)
        if (std::isfinite(d[i])) known.push_back(i);
    if (known.empty()) {
        for (int i = from; i <= to; ++i) d[i] = 0.0f;
        return;
    }
    for (size_t k = 0; k + 1 < known.size(); ++k) {
        const int a = known[k], b = known[k + 1];
        for (int i = a + 1; i < b; ++i)
            d[i] = d[a] + (d[b] - d[a]) * static_cast<float>(i - a) / static_cast<float>(b - a);
    }
    const int last = known.back();
    const float slope = known.size() >= 2 ? d[last] - d[known[known.size() - 2]] : 0.0f;
    for (int i = last + 1; i <= to; ++i) d[i] = d[last] + slope * static_cast<float>(i - last);
    for (int i = from; i < known.front(); ++i) d[i] = d[known.front()];
}

// Follows the timing row (or column) from the finder's last module outwards and
// writes, for every column (row) 7 to n - 1 it measured, how far its centre lies
// from where `transform` puts it; the finder's own modules keep 0 and the others
// are interpolated. Leaves the offsets at 0 when no angle tracks the line.
void TrackTiming(const QRContainer& c, bool row, const TransformationMatrix& transform,
                 const TransformationMatrix& inverse, int n, float* offsets) {
    const float far = static_cast<float>(n) + 2.0f;
    const VXPoint from = ToIndex(row ? QRMapModule(transform, 6.5f, 0.5f) : QRMapModule(transform, 0.5f, 6.5f));
    const VXPoint end = ToIndex(row ? QRMapModule(transform, far, 0.5f) : QRMapModule(transform, 0.5f, far));
    if (!Finite(from) || !Finite(end)) return;
    const float length = VXDistanceBetweenTwoPoints(from, end);
    const float measured = std::atan2(end.y - from.y, end.x - from.x);
    const int count = n - 5;
    const int expected = n - kFirstTimingModule;
    if (count < 1 || expected < 1) return;

    std::vector<VXPoint> points(static_cast<size_t>(count) + 4);
    auto track = [&](float angle) {
        const VXPoint to = VXMakePoint(from.x + length * std::cos(angle), from.y + length * std::sin(angle));
        float ok = 0.0f;
        const int k = VXCommon2D::GetTrackingPointsUniversal(from, to, kTrackStep, count, &ok, points.data(),
                                                             c.image, c.threshold);
        return ok == 0.0f ? -1 : k;
    };
    int bestShortfall = kMaxTrackShortfall;
    float bestAngle = measured;
    const int angles = static_cast<int>(std::lround(2.0f * kTrackSweep / kTrackAngleStep));
    for (int s = 0; s <= angles; ++s) {
        const float angle = measured - kTrackSweep + static_cast<float>(s) * kTrackAngleStep;
        const int k = track(angle);
        if (k < 0) continue;
        const int shortfall = std::abs(expected - k);
        if (shortfall < bestShortfall) {
            bestShortfall = shortfall;
            bestAngle = angle;
        }
    }
    if (bestShortfall >= kMaxTrackShortfall) return;
    const int k = track(bestAngle);
    if (k < 0) return;

    // A full track names each point's module; a short one leaves it to the
    // transform, which is close enough to tell neighbouring modules apart.
    float measuredOffsets[kQRMaxDimension + 1];
    std::fill(measuredOffsets, measuredOffsets + n + 1, std::nanf(""));
    for (int i = 0; i < kFirstTimingModule; ++i) measuredOffsets[i] = 0.0f;
    for (int i = 0; i < k; ++i) {
        const VXPoint back = QRMapModule(inverse, ToCentre(points[static_cast<size_t>(i)]).x,
                                         ToCentre(points[static_cast<size_t>(i)]).y);
        const float u = row ? back.x : back.y;
        if (!std::isfinite(u)) continue;
        const int module = k == expected ? kFirstTimingModule + i : static_cast<int>(std::floor(u));
        if (module < kFirstTimingModule || module > n - 1) continue;
        const float offset = u - (static_cast<float>(module) + 0.5f);
        if (std::fabs(offset) >= 1.0f) continue;
        measuredOffsets[module] = offset;
    }
    FillOffsets(measuredOffsets, 0, n);
    std::copy(measuredOffsets, measuredOffsets + n + 1, offsets);
}

}  // namespace

int QRDetector::DetectMicroFromFinder() {
    QRContainer& c = *container;
    if (c.image == nullptr || c.image->rows == nullptr) return 0;
    // A light finder centre is a symbol printed light on dark.
    c.inverted = c.finder.centreColour != 1 ? 1 : 0;
    c.isMicro = QRTypeMicro;
    if (CalculateFinderCorners(&c.finder) < 0) return 0;
    VXPoint corners[4];
    std::copy(c.finder.corners.corners, c.finder.corners.corners + 4, corners);
    if (!(VXCalculateSquareSimilarity(corners) <= kMaxSquareness)) return 0;

    const QRMicroFormat format = SampleAndSelectFormatMicroQR(MicroFinderTransform(c.finder.corners));
    if (format.symbolNumber < 0 || format.symbolNumber > 7) return 0;
    c.dimension = MICRO_QR_DIMENSIONS[format.symbolNumber];
    c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(c.dimension);
    c.moduleSize = c.finder.moduleSize;
    if (SampleGridMicroQR(nullptr) < 0) return 0;

    std::copy(c.corners, c.corners + 4, corners);
    for (const VXPoint& p : corners)
        if (!Finite(p)) return 0;
    return VXCalculateSquareSimilarity(corners) <= kMaxSquareness ? 1 : 0;
}

int QRDetector::CalculateFinderCorners(VXFinder* finder) {
    const VXPoint centre = finder->point;
    const int reach = QRStepsFor(finder->moduleSize, 2.0f * 3.5f);
    // The outer edge point of the finder opposite `angle`, and its distance from the
    // centre; -1 when the walk fails.
    auto edge = [&](float angle, VXPoint* point) {
        VXPoint forward = centre, backward = centre;
        if (GetFinderEdgePoints(centre.x, centre.y, reach, angle, &forward, &backward) < 0.0f) return -1.0f;
        *point = backward;
        return VXDistanceBetweenTwoPoints(backward, centre);
    };

    // Coarse: the direction that reaches farthest is near a corner.
    float best = 0.0f;
    float bestDistance = -1.0f;
    for (int i = 0; i < 16; ++i) {
        const float angle = static_cast<float>(i) * kVXPiF / 16.0f;
        VXPoint p;
        const float d = edge(angle, &p);
        if (d > bestDistance) {
            bestDistance = d;
            best = angle;
        }
    }
    if (bestDistance < kMinCornerDistance) return -1;

    // Fine: each corner a quarter turn from the last. The corners across the
    // diagonal from the first are searched wider, as perspective moves them most.
    VXPoint found[4];
    for (int k = 0; k < 4; ++k) {
        const float base = best + static_cast<float>(k) * kVXPiF / 2.0f;
        const float w = (k % 2 == 0) ? kVXPiF / 16.0f : kWideSweep;
        float farthest = -1.0f;
        const int steps = static_cast<int>(2.0f * w / kFineStep);
        for (int s = 0; s <= steps; ++s) {
            const float angle = base - w + static_cast<float>(s) * kFineStep;
            VXPoint p;
            const float d = edge(angle, &p);
            if (d > farthest) {
                farthest = d;
                found[k] = p;
            }
        }
        if (farthest < kMinCornerDistance) return -1;
    }
    for (int k = 0; k < 4; ++k) finder->corners.corners[k] = found[k];
    finder->corners.valid = 1;
    finder->angle = best + kVXPiF / 4.0f;
    return 0;
}

TransformationMatrix QRDetector::MicroFinderTransform(const VXQuad& q) {
    const VXPoint* p = q.corners;
    return quadrilateralToQuadrilateral(0.01f, 0.01f, 6.99f, 0.01f, 6.99f, 6.99f, 0.01f, 6.99f, p[0].x, p[0].y, p[1].x,
                                        p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
}

void QRDetector::RotateMicroFinderCorners() {
    VXPoint* p = container->finder.corners.corners;
    const int turns = ((container->microOrientation % 4) + 4) % 4;
    for (int t = 0; t < turns; ++t) std::rotate(p, p + 1, p + 4);
}

QRMicroFormat QRDetector::SampleAndSelectFormatMicroQR(TransformationMatrix transform) {
    QRContainer& c = *container;
    float xy[2 * kRingSize];
    RingPositions(xy);
    transformPoints(xy, 2 * kRingSize, transform);
    int ring[kRingSize];
    for (int i = 0; i < kRingSize; ++i) ring[i] = IsDark(xy[2 * i], xy[2 * i + 1], c.finder.threshold) ? 1 : 0;

    QRMicroFormat format;
    int orientation = 0;
    int mirrored = 0;
    if (SelectBestFormatMicroQR(ring, &format, &orientation, &mirrored) != 1) return QRMicroFormat{};
    c.microOrientation = orientation;
    c.transposeOnly = mirrored;
    return format;
}

int QRDetector::SelectBestFormatMicroQR(const int* ring, QRMicroFormat* format, int* orientation, int* mirrored) {
    int words[4];
    for (int o = 0; o < 4; ++o) words[o] = GetFormatForOrientationMicroQR(ring, o);
    return FormatInformation_getProvFormatInformation_MicroQR(words, 4, format, orientation, mirrored);
}

int QRDetector::GetFormatForOrientationMicroQR(const int* ring, int orientation) {
    const int start = kRingStart[((orientation % 4) + 4) % 4];
    int word = 0;
    for (int b = 0; b < kFormatBits; ++b) {
        const int index = ((start - b) % kRingSize + kRingSize) % kRingSize;
        word = (word << 1) | (ring[index] != 0 ? 1 : 0);
    }
    return word;
}

int QRDetector::FormatInformation_getProvFormatInformation_MicroQR(const int* words, int count, QRMicroFormat* format,
                                                                  int* index, int* mirrored) {
    // A word is taken exactly, or within one bit when nothing nearer was taken.
    int bestDistance = kFormatBits + 1;
    int bestValue = -1;
    int bestIndex = -1;
    int bestMirrored = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            const int word = pass == 0 ? words[i] : ReverseBits(words[i]);
            int distance = 0;
            const int value = NearestMicroFormat(word, &distance);
            if (distance >= 2 || distance >= bestDistance) continue;
            bestDistance = distance;
            bestValue = value;
            bestIndex = i;
            bestMirrored = pass;
        }
    }
    if (bestValue < 0) return 0;
    format->symbolNumber = (bestValue >> 2) & 7;
    format->mask = bestValue & 3;
    *index = bestIndex;
    *mirrored = bestMirrored;
    return 1;
}

int QRDetector::SampleGridMicroQR(TransformationMatrix* transform) {
    RotateMicroFinderCorners();
    if (transform != nullptr) return QRsampleGridMicro(*transform, container->version, 1);
    return QRsampleGridMicro(MicroFinderTransform(container->finder.corners), container->version, 0);
}

int QRDetector::QRsampleGridMicro(TransformationMatrix transform, Version version, int given) {
    QRContainer& c = *container;
    std::memset(c.moduleGrid, 0, sizeof c.moduleGrid);
    if (version.number < 1) return -1;
    const int n = QRMatrixReader::Version_getDimensionForVersion(&version);
    // Rows and columns 0 to n are sampled.
    if (n < 1 || n + 1 > kQRMaxDimension) return -1;
    const VXImage* image = c.image;
    const float d = static_cast<float>(n);

    // Module-space offsets of every column (along the top timing row) and row (along
    // the left one) from where the transform puts them.
    float dx[kQRMaxDimension + 1];
    float dy[kQRMaxDimension + 1];
    std::fill(dx, dx + n + 1, 0.0f);
    std::fill(dy, dy + n + 1, 0.0f);
    if (given == 0 && image != nullptr && image->rows != nullptr) {
        const TransformationMatrix inverse = inverseMatix(transform);
        TrackTiming(c, true, transform, inverse, n, dx);
        TrackTiming(c, false, transform, inverse, n, dy);
    }

    for (int a = 0; a <= n; ++a) {
        for (int b = 0; b <= n; ++b) {
            const VXPoint p = QRMapModule(transform, static_cast<float>(a) + 0.5f + dx[a],
                                          static_cast<float>(b) + 0.5f + dy[b]);
            // Outside the image (or nowhere) the cell stays 0.
            if (!VXInsideInset(image, p.x, p.y)) continue;
            c.moduleGrid[a][b] = static_cast<uint8_t>(VXBilinearCentred(image, p.x, p.y) + 0.5f);
        }
    }
    // The symbol's edges lie half way between the last column's centre and the next.
    const float right = d + (dx[n - 1] + dx[n]) / 2.0f;
    const float bottom = d + (dy[n - 1] + dy[n]) / 2.0f;
    c.corners[0] = QRMapModule(transform, 0.0f, 0.0f);
    c.corners[1] = QRMapModule(transform, right, 0.0f);
    c.corners[2] = QRMapModule(transform, right, bottom);
    c.corners[3] = QRMapModule(transform, 0.0f, bottom);
    return 0;
}
