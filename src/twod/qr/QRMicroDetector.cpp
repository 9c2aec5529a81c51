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
#include "core/VXEdgeCrossing.h"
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
// How far (in percent of the side) fitting the symbol's edges may move its corners
// next to the finder, and (in modules) the corner opposite the finder.
constexpr float kEdgeFitLimit = 8.0f;
constexpr float kFarCornerModules = 2.0f;
// The finder's edges: grey profiles from 0.75 modules outside to 0.75 inside, in
// steps of a twentieth of a module, and at least half the profiles along a side.
constexpr float kFinderSide = 7.0f;
constexpr float kEdgeProfile = 0.75f;
constexpr float kEdgeProfileStep = 0.05f;
constexpr size_t kMinEdgePoints = 10;

// The finder's edges placed on their half-contrast crossings: profiles sampled in
// tenths of a pixel, and no edge without this much contrast.
constexpr float kCrossingStep = 0.1f;
constexpr float kMinCrossingContrast = 16.0f;

// Ring module of each orientation that holds the format word's first bit.
constexpr int kRingStart[4] = {25, 35, 5, 15};

// The core probes work in pixel-index coordinates, where pixel (c, r) holds its
// value at (c, r); the detector in pixel-centre ones.
VXPoint ToIndex(VXPoint p) { return VXMakePoint(p.x - 0.5f, p.y - 0.5f); }
VXPoint ToCentre(VXPoint p) { return VXMakePoint(p.x + 0.5f, p.y + 0.5f); }

bool Finite(VXPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TransformationMatrix SquareTo(float n, const VXPoint* q) {
    return quadrilateralToQuadrilateral(0.0f, 0.0f, n, 0.0f, n, n, 0.0f, n, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x,
                                        q[2].y, q[3].x, q[3].y);
}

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

// Linear fill of the offsets not measured (NaN) between measured ones. Past the last
// measured one they follow the mean slope of the measured run from `from` on, which
// a single noisy end point would exaggerate.
void FillOffsets(float* d, int from, int to) {
    std::vector<int> known;
    for (int i = 0; i <= to; ++i)
        if (std::isfinite(d[i])) known.push_back(i);
    if (known.empty()) {
        for (int i = 0; i <= to; ++i) d[i] = 0.0f;
        return;
    }
    for (size_t k = 0; k + 1 < known.size(); ++k) {
        const int a = known[k], b = known[k + 1];
        for (int i = a + 1; i < b; ++i)
            d[i] = d[a] + (d[b] - d[a]) * static_cast<float>(i - a) / static_cast<float>(b - a);
    }
    const int last = known.back();
    int first = last;
    for (int i : known)
        if (i >= from) {
            first = i;
            break;
        }
    const float slope = last > first ? (d[last] - d[first]) / static_cast<float>(last - first) : 0.0f;
    for (int i = last + 1; i <= to; ++i) d[i] = d[last] + slope * static_cast<float>(i - last);
    for (int i = 0; i < known.front(); ++i) d[i] = d[known.front()];
}

// The finder's four outer edges measured to a fraction of a pixel: across each
// side, at quarter-module steps away from the corners, the point where the grey
// profile from the light ring outside into the dark ring crosses the threshold
// (with `halfContrast`, half way between the ring and the ground beyond it); a line
// through each side's points, and the corners where they meet. False when a side
// gives too few points or the corners land more than a module from where
// `transform` put them.
bool FitFinderEdges(const QRContainer& c, const TransformationMatrix& transform, VXPoint* corners,
                    bool halfContrast) {
    const VXImage* image = c.image;
    const float threshold = static_cast<float>(c.threshold);
    // Beyond the frame lies the symbol's margin: a finder flush with the frame's edge
    // has its outer edge there.
    const float margin = c.inverted == 1 ? 0.0f : 255.0f;
    auto grey = [&](float u, float v, float* value) {
        const VXPoint p = QRMapModule(transform, u, v);
        if (!Finite(p)) return false;
        *value = VXInsideFrameCentred(image, p.x, p.y) ? VXFrameBilinearCentred(image, p.x, p.y) : margin;
        if (c.inverted == 1) *value = 255.0f - *value;
        return true;
    };
    const float t = c.inverted == 1 ? 255.0f - threshold : threshold;
    VXPoint from[4], to[4];
    for (int side = 0; side < 4; ++side) {
        // Side 0 is the top (v = 0), then clockwise; (nu, nv) points out of the finder.
        const float nu = side == 1 ? 1.0f : side == 3 ? -1.0f : 0.0f;
        const float nv = side == 0 ? -1.0f : side == 2 ? 1.0f : 0.0f;
        std::vector<VXPoint> points;
        for (float along = 1.0f; along <= kFinderSide - 1.0f; along += 0.25f) {
            const float bu = side == 1 ? kFinderSide : side == 3 ? 0.0f : along;
            const float bv = side == 2 ? kFinderSide : side == 0 ? 0.0f : along;
            if (halfContrast) {
                const VXPoint inner = QRMapModule(transform, bu - nu * kEdgeProfile, bv - nv * kEdgeProfile);
                const VXPoint outer = QRMapModule(transform, bu + nu * kEdgeProfile, bv + nv * kEdgeProfile);
                VXPoint p;
                if (VXHalfContrastCrossingInFrame(image, inner, outer, kCrossingStep, c.inverted == 1, kMinCrossingContrast,
                                           &p))
                    points.push_back(p);
                continue;
            }
            float previous = 0.0f;
            float previousS = kEdgeProfile;
            if (!grey(bu + nu * previousS, bv + nv * previousS, &previous) || previous < t) continue;
            for (float s = kEdgeProfile - kEdgeProfileStep; s >= -kEdgeProfile; s -= kEdgeProfileStep) {
                float value = 0.0f;
                if (!grey(bu + nu * s, bv + nv * s, &value)) break;
                if (value < t) {
                    const float f = previous > value ? (previous - t) / (previous - value) : 0.0f;
                    const float edge = previousS - f * kEdgeProfileStep;
                    points.push_back(QRMapModule(transform, bu + nu * edge, bv + nv * edge));
                    break;
                }
                previous = value;
                previousS = s;
            }
        }
        if (points.size() < kMinEdgePoints) return false;
        VXPoint direction;
        if (!VXPrincipalAxis(points, &from[side], &direction)) return false;
        to[side] = VXMakePoint(from[side].x + direction.x, from[side].y + direction.y);
    }
    const float module = VXDistanceBetweenTwoPoints(QRMapModule(transform, 0.0f, 0.0f),
                                                    QRMapModule(transform, kFinderSide, 0.0f)) /
                         kFinderSide;
    const float square[4][2] = {{0.0f, 0.0f}, {kFinderSide, 0.0f}, {kFinderSide, kFinderSide}, {0.0f, kFinderSide}};
    for (int k = 0; k < 4; ++k) {
        const int before = (k + 3) % 4;
        const VXPoint p = VXLineIntersection(from[before], to[before], from[k], to[k]);
        if (!Finite(p) || (p.x == -1.0f && p.y == -1.0f)) return false;
        if (VXDistanceBetweenTwoPoints(p, QRMapModule(transform, square[k][0], square[k][1])) > module) return false;
        corners[k] = p;
    }
    return true;
}

// Follows the timing row (or column) from the finder's last module outwards and
// writes the image position of every module centre 7 to n - 1 it measured (the
// others keep x NaN). False when no direction near `transform`'s tracks the line.
bool TrackTiming(const QRContainer& c, bool row, const TransformationMatrix& transform,
                 const TransformationMatrix& inverse, int n, VXPoint* centres) {
    const float far = static_cast<float>(n) + 2.0f;
    const VXPoint from = ToIndex(row ? QRMapModule(transform, 6.5f, 0.5f) : QRMapModule(transform, 0.5f, 6.5f));
    const VXPoint end = ToIndex(row ? QRMapModule(transform, far, 0.5f) : QRMapModule(transform, 0.5f, far));
    if (!Finite(from) || !Finite(end)) return false;
    const float length = VXDistanceBetweenTwoPoints(from, end);
    const float measured = std::atan2(end.y - from.y, end.x - from.x);
    const int count = n - 5;
    const int expected = n - kFirstTimingModule;
    if (expected < 1) return false;

    std::vector<VXPoint> points(static_cast<size_t>(count) + 4);
    auto track = [&](float angle) {
        const VXPoint to = VXMakePoint(from.x + length * std::cos(angle), from.y + length * std::sin(angle));
        float ok = 0.0f;
        const int k = VXCommon2D::GetTrackingPointsUniversal(from, to, kTrackStep, count, &ok, points.data(),
                                                             c.image, c.threshold, c.inverted == 1 ? 1 : 0);
        return ok == 0.0f ? -1 : k;
    };
    // Among the directions that fall least short, the middle one: the extreme ones
    // leave the row on their way and end its last module early.
    int bestShortfall = kMaxTrackShortfall;
    std::vector<float> best;
    const int angles = static_cast<int>(std::lround(2.0f * kTrackSweep / kTrackAngleStep));
    for (int s = 0; s <= angles; ++s) {
        const float angle = measured - kTrackSweep + static_cast<float>(s) * kTrackAngleStep;
        const int k = track(angle);
        if (k < 0) continue;
        const int shortfall = std::abs(expected - k);
        if (shortfall < bestShortfall) {
            bestShortfall = shortfall;
            best.clear();
        }
        if (shortfall == bestShortfall) best.push_back(angle);
    }
    if (best.empty()) return false;
    const int k = track(best[best.size() / 2]);
    if (k < 0) return false;

    // A full track names each point's module; a short one leaves it to the
    // transform, which is close enough to tell neighbouring modules apart.
    for (int i = 0; i <= n; ++i) centres[i] = VXMakePoint(std::nanf(""), std::nanf(""));
    bool any = false;
    for (int i = 0; i < k; ++i) {
        const VXPoint p = ToCentre(points[static_cast<size_t>(i)]);
        const VXPoint back = QRMapModule(inverse, p.x, p.y);
        const float u = row ? back.x : back.y;
        if (!std::isfinite(u)) continue;
        const int module = k == expected ? kFirstTimingModule + i : static_cast<int>(std::floor(u));
        if (module < kFirstTimingModule || module > n - 1) continue;
        if (std::fabs(u - (static_cast<float>(module) + 0.5f)) >= 1.0f) continue;
        centres[module] = p;
        any = true;
    }
    return any;
}

// Module-space offsets, through `inverse`, of the tracked centres from the module
// centres along the row (or column): the finder's modules keep 0, the modules not
// measured are interpolated, and module n beyond the symbol is extrapolated.
void TimingOffsets(const VXPoint* centres, bool tracked, bool row, const TransformationMatrix& inverse, int n,
                   float* offsets) {
    for (int i = 0; i <= n; ++i) offsets[i] = i < kFirstTimingModule ? 0.0f : std::nanf("");
    if (tracked) {
        for (int i = kFirstTimingModule; i < n; ++i) {
            if (!std::isfinite(centres[i].x)) continue;
            const VXPoint back = QRMapModule(inverse, centres[i].x, centres[i].y);
            offsets[i] = (row ? back.x : back.y) - (static_cast<float>(i) + 0.5f);
        }
    }
    FillOffsets(offsets, kFirstTimingModule, n);
}

// True when a part of the module around module-space centre (u, v) lies on the
// frame's pixels: one of the corners of the module less a tenth of it on each side.
bool ModuleReachesFrame(const VXImage* image, const TransformationMatrix& transform, float u, float v) {
    constexpr float kHalf = 0.4f;
    for (const float du : {-kHalf, kHalf})
        for (const float dv : {-kHalf, kHalf}) {
            const VXPoint q = QRMapModule(transform, u + du, v + dv);
            if (Finite(q) && VXInsideFrameCentred(image, q.x, q.y)) return true;
        }
    return false;
}

// Samples every module centre of rows and columns 0 to n into the grid through
// `transform`, each moved to where the timing tracks saw its column and row, and
// returns the mean distance of the symbol's cells from the threshold. The symbol's
// modules the frame's edge cuts are kept with the grey of the frame's pixel nearest
// their centres.
float SampleMicroCells(const QRDetector& detector, QRContainer& c, const TransformationMatrix& transform, int n,
                       const VXPoint* rowCentres, bool rowTracked, const VXPoint* columnCentres, bool columnTracked) {
    const TransformationMatrix inverse = inverseMatix(transform);
    float dx[kQRMaxDimension + 1];
    float dy[kQRMaxDimension + 1];
    TimingOffsets(rowCentres, rowTracked, true, inverse, n, dx);
    TimingOffsets(columnCentres, columnTracked, false, inverse, n, dy);
    c.cutModules.clear();
    float contrast = 0.0f;
    for (int a = 0; a <= n; ++a) {
        for (int b = 0; b <= n; ++b) {
            c.moduleGrid[a][b] = 0;
            const float u = static_cast<float>(a) + 0.5f + dx[a];
            const float v = static_cast<float>(b) + 0.5f + dy[b];
            const VXPoint p = QRMapModule(transform, u, v);
            // Nowhere (a degenerate transform) the cell stays 0.
            if (!Finite(p)) continue;
            const float grey = detector.ModuleGrey(p);
            c.moduleGrid[a][b] = static_cast<uint8_t>(grey + 0.5f);
            // Beyond the frame the frame-bounded read clamps to the edge pixel nearest p.
            if (a < n && b < n && !VXInsideFrameCentred(c.image, p.x, p.y) &&
                ModuleReachesFrame(c.image, transform, u, v))
                c.cutModules.push_back(
                    QRCutModule{a, b, static_cast<uint8_t>(VXFrameBilinearCentred(c.image, p.x, p.y) + 0.5f)});
            if (a < n && b < n) contrast += std::fabs(grey - static_cast<float>(c.threshold));
        }
    }
    return contrast / static_cast<float>(n * n);
}

}  // namespace

int QRDetector::DetectMicroFromFinder() { return DetectMicro(false); }

int QRDetector::DetectMicroOnEdgeCrossings() { return DetectMicro(true); }

int QRDetector::DetectMicro(bool onCrossings) {
    QRContainer& c = *container;
    if (c.image == nullptr || c.image->rows == nullptr) return 0;
    // A light finder centre is a symbol printed light on dark.
    c.inverted = c.finder.centreColour != 1 ? 1 : 0;
    c.isMicro = QRTypeMicro;
    onEdgeCrossings = onCrossings;
    if (FinderCorners(&c.finder, onCrossings) < 0) return 0;
    if (onCrossings) {
        // Blur rounds the finder's corners, so that the farthest edge points lie
        // inside them: the corners are where the fitted edges meet.
        VXPoint fitted[4];
        if (!FitFinderEdges(c, MicroFinderTransform(c.finder.corners), fitted, true)) return 0;
        std::copy(fitted, fitted + 4, c.finder.corners.corners);
    }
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

int QRDetector::CalculateFinderCorners(VXFinder* finder) { return FinderCorners(finder, false); }

int QRDetector::FinderCorners(VXFinder* finder, bool onCrossings) {
    const VXPoint centre = finder->point;
    const int reach = QRStepsFor(finder->moduleSize, 2.0f * 3.5f);
    const float module = finder->moduleSize;
    const bool inverted = container->inverted == 1;
    // The outer edge point of the finder opposite `angle`, and its distance from the
    // centre; -1 when the walk fails. The walk ends on the last sample of the ring's
    // colour; on the crossings, the point moves to where the grey passes half way
    // from the ring to the ground beyond it.
    // The walks in the order made; the first search keeps them from the start.
    size_t order = 0;
    if (!onCrossings) edgeWalkCount = 0;
    auto edge = [&](float angle, VXPoint* point) {
        VXPoint forward = centre, backward = centre;
        if (KeptFinderEdgePoints(order++, centre.x, centre.y, reach, angle, &forward, &backward) < 0.0f) return -1.0f;
        if (onCrossings) {
            const float ox = -std::cos(angle) * module, oy = -std::sin(angle) * module;
            const VXPoint inner = VXMakePoint(backward.x - ox, backward.y - oy);
            const VXPoint outer = VXMakePoint(backward.x + ox, backward.y + oy);
            if (!VXHalfContrastCrossingInFrame(container->image, inner, outer, kCrossingStep, inverted, kMinCrossingContrast,
                                        &backward))
                return -1.0f;
        }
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

float QRDetector::KeptFinderEdgePoints(size_t order, float x, float y, int reach, float angle, VXPoint* forward,
                                       VXPoint* backward) {
    QRContainer& c = *container;
    if (order < edgeWalkCount) {
        const EdgeWalk& e = edgeWalks[order];
        if (e.image == c.image && e.x == x && e.y == y && e.angle == angle && e.reach == reach &&
            e.threshold == c.threshold && e.inverted == c.inverted) {
            // As the walk leaves them: the module size cleared, the ends written only
            // when it found them.
            c.lastModuleSize = 0.0f;
            if (e.weight >= 0.0f) {
                *forward = e.forward;
                *backward = e.backward;
            }
            return e.weight;
        }
    }
    VXPoint f = *forward, b = *backward;
    const float weight = GetFinderEdgePoints(x, y, reach, angle, &f, &b);
    *forward = f;
    *backward = b;
    if (order == edgeWalkCount && order < kKeptEdgeWalks)
        edgeWalks[edgeWalkCount++] = EdgeWalk{c.image, x, y, angle, reach, c.threshold, c.inverted, weight, f, b};
    return weight;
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
    if (version.number < 1 || c.image == nullptr || c.image->rows == nullptr) return -1;
    const int n = QRMatrixReader::Version_getDimensionForVersion(&version);
    // Rows and columns 0 to n are sampled.
    if (n < 1 || n + 1 > kQRMaxDimension) return -1;
    const float d = static_cast<float>(n);

    // With the finder transform alone, the timing tracks fix the module positions
    // along the top row and left column, the symbol's outer edges the rest.
    float dx[kQRMaxDimension + 1];
    float dy[kQRMaxDimension + 1];
    VXPoint rowCentres[kQRMaxDimension + 1];
    VXPoint columnCentres[kQRMaxDimension + 1];
    bool rowTracked = false;
    bool columnTracked = false;
    if (given == 0) {
        // The finder's outer edges are straight dark lines of seven modules: measured,
        // they give its geometry far more closely than its corners alone.
        VXPoint finder[4];
        if (FitFinderEdges(c, transform, finder, onEdgeCrossings)) transform = SquareTo(kFinderSide, finder);
        const TransformationMatrix inverse = inverseMatix(transform);
        rowTracked = TrackTiming(c, true, transform, inverse, n, rowCentres);
        columnTracked = TrackTiming(c, false, transform, inverse, n, columnCentres);
        TimingOffsets(rowCentres, rowTracked, true, inverse, n, dx);
        TimingOffsets(columnCentres, columnTracked, false, inverse, n, dy);
        const float right = d + (dx[n - 1] + dx[n]) / 2.0f;
        const float bottom = d + (dy[n - 1] + dy[n]) / 2.0f;
        const VXPoint quad[4] = {QRMapModule(transform, 0.0f, 0.0f), QRMapModule(transform, right, 0.0f),
                                 QRMapModule(transform, right, bottom), QRMapModule(transform, 0.0f, bottom)};
        transform = SquareTo(d, quad);
        // The symbol's outline fitted to its outer edges can correct the corner
        // opposite the finder, or, on a sparse edge, be drawn off by the modules
        // inside it: of the two, the grid whose cells lie farther from the
        // threshold, as cells sampled on module centres do, is kept.
        VXPoint refined[4];
        const float fitScore = FitSymbolEdges(transform, d, 1.0f, refined);
        const float module = VXDistanceBetweenTwoPoints(quad[0], quad[1]) / d;
        if (fitScore < kEdgeFitLimit && VXDistanceBetweenTwoPoints(refined[2], quad[2]) < kFarCornerModules * module) {
            const TransformationMatrix fitted = SquareTo(d, refined);
            if (SampleMicroCells(*this, c, fitted, n, rowCentres, rowTracked, columnCentres, columnTracked) >
                SampleMicroCells(*this, c, transform, n, rowCentres, rowTracked, columnCentres, columnTracked))
                transform = fitted;
        }
    }
    SampleMicroCells(*this, c, transform, n, rowCentres, rowTracked, columnCentres, columnTracked);
    // The symbol's edges lie half way between the last column's centre and the next.
    const TransformationMatrix inverse = inverseMatix(transform);
    TimingOffsets(rowCentres, rowTracked, true, inverse, n, dx);
    TimingOffsets(columnCentres, columnTracked, false, inverse, n, dy);
    const float right = d + (dx[n - 1] + dx[n]) / 2.0f;
    const float bottom = d + (dy[n - 1] + dy[n]) / 2.0f;
    c.corners[0] = QRMapModule(transform, 0.0f, 0.0f);
    c.corners[1] = QRMapModule(transform, right, 0.0f);
    c.corners[2] = QRMapModule(transform, right, bottom);
    c.corners[3] = QRMapModule(transform, 0.0f, bottom);
    return 0;
}
