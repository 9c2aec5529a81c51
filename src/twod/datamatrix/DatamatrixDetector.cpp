#include "twod/datamatrix/DatamatrixDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXCrossings.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXRectangles.h"
#include "twod/DMVersion.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr float kBoundarySizePercent = 12.5f;
// How far beyond the frame a corner, a counted side's end and the edge push may go;
// positions there read the frame's edge pixels. A symbol with a light margin on the
// frame's edge has its corners inside the frame; its boundary may overshoot by a few
// pixels.
constexpr int kCornerMargin = 4;      // corners farther out are not corrected
constexpr int kCountMargin = 2;       // a side with an end farther out is not counted
constexpr int kEdgeMargin = 3;        // the edge push stops this far out
constexpr int kMinEdgePoints = 5;
constexpr int kMinFitPoints = 4;
constexpr float kFitDistance = 2.0f;
constexpr float kMinSide = 20.0f;
constexpr int kMaxShift = 8;
constexpr float kShapeTolerance = 1.5f;
constexpr int kOppositeLimit = 24;
constexpr float kClockRatioLow = 0.3f;
constexpr float kClockRatioHigh = 1.5f;

int Wrap(int k) { return ((k % 4) + 4) % 4; }

// True when the pixel nearest (x, y) has the symbol's colour: darker than the
// threshold for dark modules, the threshold or lighter for light ones. A position
// beyond the frame reads the frame's edge pixel nearest to it.
bool SymbolColour(VXImage* image, float x, float y, int threshold, int polarity) {
    const int v = VXNearestPixelClamped(image, x, y);
    if (v < 0) return false;
    return polarity == 0 ? v < threshold : v >= threshold;
}

// A clock track faces a solid bar: the opposite count is either far below or far
// above this one.
bool FacesSolidBar(int count, int opposite) {
    if (count <= 0) return true;
    const float ratio = static_cast<float>(opposite) / static_cast<float>(count);
    return !(ratio > kClockRatioLow && ratio < kClockRatioHigh);
}

}  // namespace

Boundary2DResult DatamatrixDetector::DetectBoundaries(int threshold, int boundaryMode, int) {
    DatamatrixContainer* c = container;
    Boundary2DResult b = VXCommon2D::DetectBoundaries(c->config, c->image, c->region, kBoundarySizePercent,
                                                      threshold, boundaryMode);
    if (b.found == 0) return b;
    Boundary2DResult corrected = CorrectBoundaries(b.quad, threshold, b.polarity, b.aligned == 0 ? 1 : 0);
    if (corrected.found == 1) {
        c->polarity = b.polarity;
        const DMVersion* v = VersionForDimensions(corrected.columns, corrected.rows, 1, nullptr);
        if (v != nullptr && !v->IsSquare()) c->mirrored = v->symbolColumns != corrected.columns ? 1 : 0;
        corrected.polarity = b.polarity;
        corrected.dmVersion = nullptr;
        corrected.aligned = 0;
        return corrected;
    }
    if (b.aligned == 1) {
        Boundary2DResult g = VXCommon2D::AnalyzeGrid(b, c->image, {NSVexilon::Datamatrix}, threshold);
        if (g.found == 1 && g.dmVersion != nullptr) return g;
    }
    b.found = 0;
    return b;
}

Boundary2DResult DatamatrixDetector::CorrectBoundaries(VXQuad boundary, int threshold, int polarity,
                                                       int refitEdges) {
    Boundary2DResult result;
    VXImage* image = container->image;
    for (const VXPoint& p : boundary.corners) {
        if (!VXIsPointInsideImage(p, image, -kCornerMargin)) {
            result.quad = boundary;
            result.found = 0;
            return result;
        }
    }

    VXPoint corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = boundary.corners[k];
    if (refitEdges != 0) {
        VXLine lines[4];
        for (int k = 0; k < 4; ++k) {
            const VXPoint& a = boundary.corners[Wrap(k - 1)];
            const VXPoint& b = boundary.corners[k];
            const VXPoint& next = boundary.corners[Wrap(k + 1)];
            const float d = VXDistanceBetweenTwoPoints(a, b);
            VXPoint outward;
            if (d > 0.0f) outward = VXMakePoint((b.x - a.x) / d, (b.y - a.y) / d);
            lines[k] = ExpandLine(b, next, outward, threshold, polarity, d / 10.0f, image);
        }
        for (int k = 0; k < 4; ++k) {
            const VXLine& l = lines[k];
            const VXLine& prev = lines[Wrap(k - 1)];
            const VXPoint p = VXLineIntersection(l.start, l.end, prev.start, prev.end);
            corners[k].x = p.x;
            corners[k].y = p.y;
        }
    }

    float lengths[4];
    for (int k = 0; k < 4; ++k) lengths[k] = VXDistanceBetweenTwoPoints(corners[k], corners[Wrap(k + 1)]);

    for (int shift = 0; shift <= kMaxShift; ++shift) {
        int counts[4] = {0, 0, 0, 0};
        bool failed = false;
        for (int k = 0; k < 4; ++k) {
            const VXPoint& from = corners[k];
            const VXPoint& to = corners[Wrap(k + 1)];
            const VXPoint& back = corners[Wrap(k - 1)];
            const float arriving = lengths[Wrap(k - 1)];
            if (arriving < kMinSide) {
                failed = true;
                continue;
            }
            if (!VXIsPointInsideImage(from, image, -kCountMargin) ||
                !VXIsPointInsideImage(to, image, -kCountMargin)) {
                counts[k] = 0;
                failed = true;
                continue;
            }
            // The side moved `shift` pixels into the symbol, along the side arriving here.
            const VXPoint offset =
                VXMakePoint(shift * (back.x - from.x) / arriving, shift * (back.y - from.y) / arriving);
            counts[k] = GetModulesFromEdge(from, to, offset, threshold, polarity, lengths[k] / 10.0f, image,
                                           nullptr, nullptr);
        }
        if (failed) continue;

        for (int k = 0; k < 4; ++k) {
            const int a = counts[k];
            const int b = counts[Wrap(k + 1)];
            const int oppositeA = counts[Wrap(k + 2)];
            const int oppositeB = counts[Wrap(k - 1)];
            const DMVersion* v = VersionForDimensions(a, b, 1, nullptr);
            if (v == nullptr) continue;
            const float shape = VXPositiveDeviation(
                VXPositiveDeviation(static_cast<float>(v->symbolColumns), static_cast<float>(v->symbolRows)),
                VXPositiveDeviation(lengths[k], lengths[Wrap(k + 1)]));
            if (shape > kShapeTolerance) continue;
            if (std::min(oppositeA, std::abs(a - oppositeA)) > kOppositeLimit) continue;
            if (std::min(oppositeB, std::abs(b - oppositeB)) > kOppositeLimit) continue;
            if (!FacesSolidBar(a, oppositeA) || !FacesSolidBar(b, oppositeB)) continue;

            int columns = v->symbolColumns;
            int rows = v->symbolRows;
            // The shorter track takes the smaller dimension.
            if (!v->IsSquare() && a < b) std::swap(columns, rows);
            if (VersionForDimensions(columns, rows, 1, nullptr) == nullptr) break;

            for (int j = 0; j < 4; ++j) result.quad.corners[j] = corners[Wrap(k + j)];
            result.quad.valid = 1;
            result.columns = columns;
            result.rows = rows;
            result.found = 1;
            return result;
        }
    }
    for (int k = 0; k < 4; ++k) result.quad.corners[k] = corners[k];
    result.found = 0;
    return result;
}

VXLine DatamatrixDetector::ExpandLine(VXPoint start, VXPoint end, VXPoint outward, int threshold, int polarity,
                                      float depth, VXImage* image) {
    VXLine unchanged;
    unchanged.start = start;
    unchanged.end = end;
    unchanged.valid = 0;
    const float length = VXDistanceBetweenTwoPoints(start, end);
    if (!(length > 0.0f) || !std::isfinite(depth)) return unchanged;
    const float ux = (end.x - start.x) / length;
    const float uy = (end.y - start.y) / length;

    std::vector<VXPoint> points;
    const int maxDepth = static_cast<int>(depth);
    for (int t = 0; static_cast<float>(t) < length; ++t) {
        const float bx = start.x - outward.x + t * ux;
        const float by = start.y - outward.y + t * uy;
        int k = maxDepth;
        while (k > 0 &&
               !VXIsPointInsideImage(VXMakePoint(bx + k * outward.x, by + k * outward.y), image, -kEdgeMargin))
            --k;
        if (k <= 0 || !SymbolColour(image, bx, by, threshold, polarity)) continue;
        int s = 0;
        while (s < k && SymbolColour(image, bx + s * outward.x, by + s * outward.y, threshold, polarity)) ++s;
        if (s < k) {
            VXPoint p = VXMakePoint(bx + s * outward.x, by + s * outward.y);
            p.weight = static_cast<float>(s);
            p.valid = start.valid;
            points.push_back(p);
        }
    }
    if (static_cast<int>(points.size()) < kMinEdgePoints) return unchanged;
    VXLine fit = VXLineFromPointsArrayWithCorrection(&points, 0, kMinFitPoints, kFitDistance);
    if (fit.valid == 0) return unchanged;
    return fit;
}
