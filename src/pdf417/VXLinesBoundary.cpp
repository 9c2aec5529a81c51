// The band of a PDF417 symbol: the start and the end points of its column edges each
// lie on one line. The band is fitted through the edges' ends, used to re-admit
// parallel edges inside it, and every edge is stretched across it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "pdf417/VXPDFLines.h"

namespace {

constexpr int kRefinements = 3;
constexpr size_t kMinLines = 4;
constexpr double kScoreShare = 0.01;   // lines scoring under 1 % of the best do not shape the band
constexpr double kStretch = 0.01;      // boundary lines are lengthened by 1 % at each end
constexpr float kBandMargin = 10.0f;   // a line's middle may lie this far outside the band
constexpr float kInlierDistance = 1.0f;
constexpr float kEndMargin = 5.0f;     // re-admitted lines end this close to the band

// Lengthens a fitted boundary, so that the end points it was fitted through lie
// inside it: in x, where the fit put its ends at the points' extremes in x. With
// `alongY`, a boundary running closer to the image's columns (a symbol turned by about
// a quarter turn), whose fit put its ends at their extremes in y, is lengthened in y
// instead: moved in x only, its ends stay where the outermost edges end, and those
// edges' middles can fall outside the band by a rounding.
void Stretch(VXLine& line, bool alongY) {
    if (alongY && std::fabs(line.end.y - line.start.y) > std::fabs(line.end.x - line.start.x)) {
        line.start.y = static_cast<float>(line.start.y - kStretch * (line.end.y - line.start.y));
        line.end.y = static_cast<float>(line.end.y + kStretch * (line.end.y - line.start.y));
        return;
    }
    line.start.x = static_cast<float>(line.start.x - kStretch * (line.end.x - line.start.x));
    line.end.x = static_cast<float>(line.end.x + kStretch * (line.end.x - line.start.x));
}

// Inside the band between the two boundary lines, or within margin of either. Both
// lines are fitted the same way and usually run the same way: their four ends are
// taken in order around the band, so that they outline it instead of crossing over.
bool InBand(VXPoint p, const VXLine& a, const VXLine& b, float margin) {
    const float dot = (a.end.x - a.start.x) * (b.end.x - b.start.x) + (a.end.y - a.start.y) * (b.end.y - b.start.y);
    if (dot >= 0.0f) return VXPointBetweenLines(p, a.start, a.end, b.end, b.start, margin);
    return VXPointBetweenLines(p, a.start, a.end, b.start, b.end, margin);
}

// Drops the end point farthest from the side's line and refits, until every point
// lies within a pixel of it or half the points are gone. False below 4 points.
bool RemoveOutliers(const std::vector<VXMagnitudeLine>& lines, bool startSide, VXLine& side) {
    std::vector<VXPoint> points;
    for (const VXMagnitudeLine& line : lines)
        if (line.score > 0.0f) points.push_back(startSide ? line.start : line.end);
    if (points.size() < kMinLines) return false;
    const size_t keep = points.size() / 2;
    for (;;) {
        // Every point is measured against one line: its distance terms are worked out
        // once per fit (the measure's own values, bit for bit).
        const VXLineDistanceTerms terms = VXLineDistanceTerms::Of(side.start, side.end);
        size_t worst = 0;
        float worstDistance = terms.From(points[0]);
        for (size_t k = 1; k < points.size(); ++k) {
            const float d = terms.From(points[k]);
            if (d > worstDistance) {
                worstDistance = d;
                worst = k;
            }
        }
        if (worstDistance < kInlierDistance) return true;
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(worst));
        if (points.size() < kMinLines) return false;
        side = VXLineFromPointsArray(&points, 0);
        if (points.size() <= keep) return true;
    }
}

}  // namespace

VXLinesBoundary VXGetLinesBoundary(std::vector<VXMagnitudeLine>& lines, VXBoundaryStretch stretch) {
    const bool alongY = stretch == VXBoundaryStretch::AlongY;
    const VXLinesBoundary invalid;
    VXLine a;
    VXLine b;
    if (lines.size() > 2) {
        for (int iteration = 0; iteration < kRefinements; ++iteration) {
            if (lines.size() < kMinLines) return invalid;
            float best = 0.0f;
            for (const VXMagnitudeLine& line : lines) best = std::max(best, line.score);
            const double threshold = kScoreShare * best;
            std::vector<VXPoint> starts;
            std::vector<VXPoint> ends;
            for (VXMagnitudeLine& line : lines) {
                if (static_cast<double>(line.score) >= threshold) {
                    starts.push_back(line.start);
                    ends.push_back(line.end);
                } else {
                    line.score = 0.0f;
                }
            }
            if (starts.size() < 2 || ends.size() < 2) continue;
            a = VXLineFromPointsArray(&starts, 0);
            b = VXLineFromPointsArray(&ends, 0);
            Stretch(a, alongY);
            Stretch(b, alongY);
            for (VXMagnitudeLine& line : lines) {
                const VXPoint middle = VXMiddlePoint(line.start, line.end);
                if (!InBand(middle, a, b, kBandMargin)) line.score = 0.0f;
            }
        }
    }
    if (!RemoveOutliers(lines, true, a) || !RemoveOutliers(lines, false, b)) return invalid;
    VXLinesBoundary boundary;
    boundary.startBoundary = a;
    boundary.endBoundary = b;
    boundary.valid = 1;
    return boundary;
}

void VXAddLinesInBoundary(std::vector<VXMagnitudeLine>& lines, std::vector<VXMagnitudeLine>&,
                          VXLinesBoundary boundary, float angleTolerance, float lengthFraction) {
    const VXLine& a = boundary.startBoundary;
    const VXLine& b = boundary.endBoundary;
    double sy = 0.0, sx = 0.0;
    for (const VXMagnitudeLine& line : lines) {
        if (!(line.score > 0.0f)) continue;
        sy += line.length * std::sin(line.angle);
        sx += line.length * std::cos(line.angle);
    }
    const float mean = std::atan2(static_cast<float>(sy), static_cast<float>(sx));
    const float height = VXPointDistanceFromLine(VXMiddlePoint(a.start, a.end), b.start, b.end);
    for (VXMagnitudeLine& line : lines) {
        if (line.score != 0.0f) continue;
        if (!(VXMinAnglesDifferencePi(line.angle, mean) < angleTolerance)) continue;
        if (!InBand(line.start, a, b, kEndMargin) || !InBand(line.end, a, b, kEndMargin)) continue;
        if (line.length > lengthFraction * height) line.score = 1.0f;
    }
}

void VXExpandLinesToBoundary(std::vector<VXMagnitudeLine>& lines, VXLinesBoundary boundary) {
    const VXLine& a = boundary.startBoundary;
    const VXLine& b = boundary.endBoundary;
    for (VXMagnitudeLine& line : lines) {
        if (!(line.weight > 0.0f)) continue;
        const float old = line.length;
        const VXPoint start = VXLineIntersection(line.start, line.end, a.start, a.end);
        line.end = VXLineIntersection(start, line.end, b.start, b.end);
        line.start = start;
        line.length = VXDistanceBetweenTwoPoints(line.start, line.end);
        line.weight = 1.0f / VXPositiveDeviation(line.length, old);
    }
}
