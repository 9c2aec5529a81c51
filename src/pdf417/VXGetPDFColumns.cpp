// Pre-location of PDF417 symbols in one region: the traced column edges of each
// polarity are cleaned, bounded by the band they span, ordered across the symbol and
// kept as a candidate for the detector.
#include "pdf417/VXGetPDFColumns.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/VXGeometry.h"
#include "pdf417/VXPDFLines.h"
#include "pdf417/VXPositionCurve.h"

namespace {

constexpr double kMaxDirectionDifference = 0.2;  // radians between an edge and the region
constexpr float kReadmitAngle = 0.02f;
constexpr float kReadmitLength = 0.2f;           // of the band's height
constexpr size_t kMinCandidateLines = 6;
constexpr float kMaxGridPosition = 10000.0f;
constexpr double kGridTolerance = 0.125;         // of a column's width
// The detector asks for the data columns plus three edges; a symbol has at most 30
// data columns, so a larger request comes from misread codewords.
constexpr int kMaxGridLines = 1000;

bool Finite(const VXPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// An edge whose end falls farther outside the image than its larger side cannot
// belong to a symbol in it; neither can one whose ends are not numbers.
bool EndsInRange(const std::vector<VXMagnitudeLine>& lines, const VXImage* gray) {
    const float m = static_cast<float>(std::max(gray->width, gray->height));
    const float maxX = static_cast<float>(gray->width) + m;
    const float maxY = static_cast<float>(gray->height) + m;
    for (const VXMagnitudeLine& line : lines) {
        for (const VXPoint& p : {line.start, line.end}) {
            if (!Finite(p) || p.x < -m || p.y < -m || p.x > maxX || p.y > maxY) return false;
        }
    }
    return true;
}

// Distance from the reference edge along the grid, fitted over the grid indices. Two
// points fix no curve: a third continues them evenly.
VXPositionCurve FitGrid(std::vector<VXPoint>& points) {
    if (points.size() < 3)
        points.push_back(VXMakePoint(2.0f * points[1].x - points[0].x, 2.0f * points[1].y - points[0].y));
    return VXPositionCurve::Fit(points);
}

}  // namespace

namespace {

// The candidate of the lines in `boundary`'s band (scored by the band's fit), appended
// to `out` when its ordering keeps enough of them. False when an edge stretched across
// the band ends out of range.
bool AddCandidate(std::vector<VXPDFPreLocation>& out, std::vector<VXMagnitudeLine>& cleaned,
                  VXLinesBoundary boundary, int polarity, VXImage* gray) {
    VXAddLinesInBoundary(cleaned, cleaned, boundary, kReadmitAngle, kReadmitLength);
    for (VXMagnitudeLine& line : cleaned) line.weight = line.score;

    // Merged again: the lines grouping dropped leave here, and the re-admitted ones
    // may join their neighbours.
    std::vector<VXMagnitudeLine> remerged = VXMergeSimilarLines(cleaned, polarity);
    std::vector<VXMagnitudeLine> kept = VXRemoveLinesDuplicates(remerged);
    VXExpandLinesToBoundary(kept, boundary);
    if (!EndsInRange(kept, gray)) return false;

    float quality = 0.0f;
    VXOrderLinesMicro(kept, boundary, &quality);
    if (kept.size() < kMinCandidateLines) return true;

    VXPDFPreLocation record;
    record.lines = std::move(kept);
    if (polarity == 0) std::reverse(record.lines.begin(), record.lines.end());
    record.startBoundary = boundary.startBoundary;
    record.endBoundary = boundary.endBoundary;
    record.boundaryValid = boundary.valid;
    record.valid = 1;
    out.push_back(std::move(record));
    return true;
}

// True when two fits of the band left the same lines in it.
bool SameLinesInBand(const std::vector<VXMagnitudeLine>& a, const std::vector<VXMagnitudeLine>& b) {
    for (size_t k = 0; k < a.size(); ++k)
        if ((a[k].score > 0.0f) != (b[k].score > 0.0f)) return false;
    return true;
}

}  // namespace

bool VXGetPrelocationFromLineForWB(std::vector<VXPDFPreLocation>& out, std::vector<VXMagnitudeLine>& lines,
                                   int polarity, VXImage* gray, VXRegion& region) {
    if (gray == nullptr) return false;
    std::vector<VXMagnitudeLine> merged = VXMergeSimilarLines(lines, polarity);
    std::vector<VXMagnitudeLine> cleaned = VXRemoveLinesDuplicates(merged);

    // Column edges run along the region's direction (counted counter-clockwise on the
    // image, hence the sign).
    for (VXMagnitudeLine& line : cleaned) {
        if (!(line.weight > 0.0f)) continue;
        const float direction = -std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
        const double d = VXMinAnglesDifferencePi(direction, region.angle);
        line.weight = kMaxDirectionDifference > d ? 1.0f : 0.0f;
    }
    VXGroupLines(cleaned);

    // The band's boundary lines are lengthened in x while it is refined. A band running
    // closer to the image's columns (a symbol turned by about a quarter turn) is hardly
    // lengthened so: its outermost columns can fall outside it by a rounding, as a
    // symbol's outer edges drawn flush with the frame do. Lengthened in y instead, it
    // keeps them, but can as well take in an edge beside a symbol that spoils the band.
    // So both bands are fitted, and the one lengthened in y gives a candidate of its own,
    // after the other's, when it holds other lines.
    std::vector<VXMagnitudeLine> inY = cleaned;
    const VXLinesBoundary boundary = VXGetLinesBoundary(cleaned, VXBoundaryStretch::InX);
    const VXLinesBoundary boundaryInY = VXGetLinesBoundary(inY, VXBoundaryStretch::AlongY);
    const bool other = boundaryInY.valid != 0 && (boundary.valid == 0 || !SameLinesInBand(cleaned, inY));
    bool inRange = boundary.valid != 0 && AddCandidate(out, cleaned, boundary, polarity, gray);
    if (other && AddCandidate(out, inY, boundaryInY, polarity, gray)) inRange = true;
    return inRange;
}

std::vector<VXPDFPreLocation> VXGetPDFColumns(VXImage* gray, VXImage* angles, VXImage* magnitudes,
                                              VXRegion& region, float angle, int strips, float minSpan) {
    std::vector<VXPDFPreLocation> result;
    std::vector<VXMagnitudeLine> lines = VXFindNormalLines(gray, angles, magnitudes, region, angle, strips, minSpan);
    if (lines.empty()) return result;
    VXGetPrelocationFromLineForWB(result, lines, 0, gray, region);
    VXGetPrelocationFromLineForWB(result, lines, 1, gray, region);
    return result;
}

bool VXRecalculateLines(VXPDFPreLocation& preLocation, int count) {
    const std::vector<VXMagnitudeLine>& old = preLocation.lines;
    const int n = static_cast<int>(old.size());
    int first = preLocation.leftIndicatorLine;
    const int last = preLocation.rightIndicatorLine;
    const bool firstKnown = first >= 0;
    const bool lastKnown = last >= 0;
    if (!firstKnown && !lastKnown) return false;
    if (count < 2 || count > kMaxGridLines) return false;

    int endRef;
    if (firstKnown) {
        endRef = lastKnown ? last + 1 : first + count;
    } else {
        endRef = last + 1;
        first = last - count + 2;
    }
    first = std::max(first, 0);
    endRef = std::min(endRef, n - 1);
    if (first + 1 > n - 1 || endRef < 0) return false;
    const double tolerance = VXDistanceBetweenTwoPoints(old[first].start, old[first + 1].start) * kGridTolerance;

    // Grid line k is old line first + k where there is one; the last grid line and
    // the rest come from the fitted positions.
    std::vector<VXMagnitudeLine> grid(static_cast<size_t>(count));
    std::vector<int> known;
    std::vector<bool> isKnown(static_cast<size_t>(count), false);
    for (int k = 0; k <= count - 2 && first + k < n; ++k) {
        grid[k] = old[first + k];
        known.push_back(k);
        isKnown[k] = true;
    }
    if (known.size() < 2) return false;

    // Positions are distances from the outer extrapolated edge, along the direction
    // towards the edge past the right indicator. The first pass also adopts old lines
    // that lie where the fit puts a missing grid line.
    for (int pass = 0; pass < 2; ++pass) {
        for (bool startSide : {true, false}) {
            const VXPoint r = startSide ? old[0].start : old[0].end;
            std::vector<VXPoint> points;
            for (int k : known)
                points.push_back(VXMakePoint(static_cast<float>(k),
                                             VXDistanceBetweenTwoPoints(r, startSide ? grid[k].start : grid[k].end)));
            const VXPositionCurve curve = FitGrid(points);
            const VXPoint towards = startSide ? old[endRef].start : old[endRef].end;
            const float a = std::atan2(towards.y - r.y, towards.x - r.x);
            const float ca = std::cos(a), sa = std::sin(a);
            for (int k = 0; k < count; ++k) {
                const float p = curve.At(k);
                if (!(std::fabs(p) <= kMaxGridPosition)) return false;
                const VXPoint position = VXMakePoint(r.x + p * ca, r.y + p * sa);
                VXMagnitudeLine& g = grid[k];
                if (startSide) {
                    g.start = position;
                } else if (pass == 1) {
                    g.end = position;
                    g.weight = g.score = 1.0f;
                } else if (isKnown[k]) {
                    g.weight = g.score = 1.0f;
                } else {
                    int nearest = -1;
                    float nearestDistance = 0.0f;
                    for (int o = 0; o < n; ++o) {
                        const float d = VXDistanceBetweenTwoPoints(old[o].start, g.start);
                        if (nearest < 0 || d < nearestDistance) {
                            nearest = o;
                            nearestDistance = d;
                        }
                    }
                    if (nearest >= 0 && nearestDistance < tolerance) {
                        g.start = old[nearest].start;
                        g.end = old[nearest].end;
                        g.weight = g.score = 1.0f;
                        known.push_back(k);
                        isKnown[k] = true;
                    }
                }
            }
        }
    }

    auto beyond = [](const VXMagnitudeLine& edge, const VXMagnitudeLine& inner) {
        VXMagnitudeLine made = edge;
        made.start = VXMakePoint(2.0f * edge.start.x - inner.start.x, 2.0f * edge.start.y - inner.start.y);
        made.end = VXMakePoint(2.0f * edge.end.x - inner.end.x, 2.0f * edge.end.y - inner.end.y);
        return made;
    };
    std::vector<VXMagnitudeLine> lines;
    lines.reserve(grid.size() + 2);
    lines.push_back(beyond(grid[0], grid[1]));
    lines.insert(lines.end(), grid.begin(), grid.end());
    lines.push_back(beyond(grid[count - 1], grid[count - 2]));

    preLocation.lines = std::move(lines);
    preLocation.leftIndicatorLine = 1;
    preLocation.rightIndicatorLine = count - 1;
    if (preLocation.startPatternLine != -1) preLocation.startPatternLine = 0;
    if (preLocation.stopPatternLine != -1) preLocation.stopPatternLine = count;
    return true;
}
