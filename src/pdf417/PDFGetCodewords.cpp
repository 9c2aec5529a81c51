// The codeword matrix of a located symbol: scan lines through every row, cut by the
// column edge lines of the pre-location into expected codeword spans, each read as
// the best-matching pattern near its span.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFMicroVersions.h"

namespace {

constexpr float kModulesPerCodeword = 17.0f;
constexpr float kNoCost = 10000000.0f;
constexpr float kPerfectScore = 10.0f;
// An element this wide (in samples) is the line's run-out, not a space of the symbol.
constexpr float kRunOutWidth = 1000.0f;
// How far (pixels) a refined codeword may end from its column edge before its last
// space is cut at the edge.
constexpr float kRefineEndSlack = 2.0f;
// How far (modules) a candidate may start from its column edge.
constexpr float kStartToleranceFirst = 4.0f;
constexpr float kStartToleranceRefine = 1.5f;
// Positions read with a better score are settled; positions below the lowest score
// are erasures.
constexpr float kSettledScore = 9.5f;
constexpr float kMinKeptScore = 7.0f;
constexpr float kWrongClusterPenalty = 1.0f;
constexpr float kFarLeft = -100000.0f;
constexpr float kScanOverhang = 3.0f;  // pixels beyond the symbol's outer edges
constexpr float kScanSpacing = 0.5f;
constexpr int kMaxElements = 1000;
constexpr int kThresholdStep = 16;
// The row indicators and the start / stop patterns around the data, in modules.
constexpr int kIndicatorModules = 17;

float Distance(VXPoint a, VXPoint b) { return VXDistanceBetweenTwoPoints(a, b); }

VXPoint Along(VXPoint p, float ux, float uy, float length) {
    return VXMakePoint(p.x + ux * length, p.y + uy * length);
}

// Samples per row by decoding speed: Fast, Normal, Slow.
int SamplesPerRow(const NSVexilon::Config* config) {
    if (config == nullptr) return 3;
    switch (config->decodingSpeed) {
        case 1: return 5;
        case 2: return 7;
        default: return 3;
    }
}

}  // namespace

int PDFDetector::ExpectedCluster(int row) const {
    int expected = 3 * (row % 3);
    const int version = container->microVersion;
    if (container->isMicro == 1 && version >= 0 && version < kPDFMicroVersionCount) {
        const int firstRAP = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(version)][kMicroLeftRAP];
        expected = (expected + 3 * ((firstRAP - 1) % 3)) % 9;
    }
    return expected;
}

VXPDFCodeword PDFDetector::GetCodewordFromLine(ScanLine& line, int row, VXPoint from, VXPoint to, int inverted,
                                               int column, VXPDFPreLocation&, int refine) {
    VXPDFCodeword result;
    const ScanLineElements& el = line.elements;
    const int count = el.count;
    if (el.widths == nullptr || el.edges == nullptr || el.colors == nullptr || count < 2) return result;
    const float span = Distance(from, to);
    const float module = span / kModulesPerCodeword;

    // The first bar that begins within one codeword of the expected end: the codeword
    // starts at it or a few elements before it.
    const int barColour = 1 - inverted;
    int first = -1;
    for (int k = 1; k < count; ++k) {
        if (Distance(el.edges[k], to) < span && el.colors[k] == barColour) {
            first = k;
            break;
        }
    }
    if (first < 0) return result;
    int j0 = first >= 5 ? first - 4 : (first % 2 == 1 ? 1 : 2);
    const float tolerance = module * (refine == 1 ? kStartToleranceRefine : kStartToleranceFirst);
    while (Distance(el.edges[j0], from) > tolerance) {
        j0 += 2;
        if (j0 > first) return result;
    }

    const int expected = ExpectedCluster(row);
    const float spacing = line.spacing > 0.0f ? line.spacing : 1.0f;
    float best = kNoCost;
    for (int j = j0; j <= first && j + 8 <= count; j += 2) {
        if (el.widths[j + 7] >= kRunOutWidth && column == container->columns - 1 && j >= 9) {
            // The last data column may run into the line's end: predict its end from
            // the previous codeword's length.
            const VXPoint predicted =
                VXMakePoint(2.0f * el.edges[j].x - el.edges[j - 8].x, 2.0f * el.edges[j].y - el.edges[j - 8].y);
            el.widths[j + 7] = Distance(el.edges[j + 7], predicted) / spacing;
        }
        if (refine == 1 && Distance(el.edges[j + 8], to) > kRefineEndSlack)
            el.widths[j + 7] = Distance(el.edges[j + 7], to) / spacing;

        const VXPDFSymbolResult m = CheckSymbol(el.widths, j, 1);
        if (m.found != 1 || m.codeword < 0) continue;
        float offset = Distance(el.edges[j], from);
        if (refine != 1) offset += Distance(el.edges[j + 8], to);
        const float cost =
            m.error + (m.cluster != expected ? kWrongClusterPenalty : 0.0f) + offset / 3.0f / module;
        if (cost < best) {
            best = cost;
            result.value = m.codeword;
            result.cluster = m.cluster;
            result.score = kPerfectScore - cost;
            result.start = el.edges[j];
            result.end = el.edges[j + 8];
        }
    }
    return result;
}

int PDFDetector::GetCodewords(VXPDFPreLocation& preLocation, int refine, int version) {
    PDFContainer& c = *container;
    const std::vector<VXPDFRowPosition>& left = c.leftRowPositions;
    const std::vector<VXPDFRowPosition>& right = c.rightRowPositions;
    if (left.size() < 2 || left.size() != right.size() || c.indicatorsRead != 1) return 0;
    const int rows = c.rows;
    const int columns = c.columns;
    // A row is sampled towards its neighbour, so two rows at least; every row and
    // every column edge read below must exist.
    if (rows < 2 || static_cast<size_t>(rows) > left.size() || columns < 1) return 0;
    const bool centreShift = version >= 0 && (columns == 3 || columns == 4);
    const int firstLine = preLocation.leftIndicatorLine + 1;
    if (firstLine < 0 || static_cast<size_t>(firstLine + columns + (centreShift ? 1 : 0)) >= preLocation.lines.size())
        return 0;
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (refine != 0 && c.codewords.size() != cells) return 0;

    const int samples = SamplesPerRow(c.config);
    if (refine == 0) c.codewords.assign(cells, VXPDFCodeword());
    auto cell = [&](int r, int col) -> VXPDFCodeword& {
        return c.codewords[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
    };

    // Corners: the outer edges of the first and last rows, widened to the start and
    // stop patterns where those were found (the indicators' outer edges otherwise).
    const float frame = kModulesPerCodeword * static_cast<float>(columns) + 2.0f * kIndicatorModules;
    const VXPoint& tl = left[0].leftPoint;
    const VXPoint& tr = right[0].rightPoint;
    const VXPoint& br = right[static_cast<size_t>(rows - 1)].rightPoint;
    const VXPoint& bl = left[static_cast<size_t>(rows - 1)].leftPoint;
    const TransformationMatrix toImage = quadrilateralToQuadrilateral(
        0.0f, 0.0f, frame, 0.0f, frame, 1.0f, 0.0f, 1.0f, tl.x, tl.y, tr.x, tr.y, br.x, br.y, bl.x, bl.y);
    float leftX = 0.0f;
    if (preLocation.startPatternLine >= 0)
        leftX = -kIndicatorModules;
    else if (preLocation.leftIndicatorLine < 0)
        leftX = kIndicatorModules;
    float rightX = frame;
    if (preLocation.stopPatternLine >= 0 && preLocation.rightIndicatorLine >= 0)
        rightX = frame + kIndicatorModules;
    else if (preLocation.stopPatternLine < 0 && preLocation.rightIndicatorLine < 0)
        rightX = frame - kIndicatorModules;
    VXPoint corners[4] = {VXMakePoint(leftX, 0.0f), VXMakePoint(rightX, 0.0f), VXMakePoint(rightX, 1.0f),
                          VXMakePoint(leftX, 1.0f)};
    transformPointsVX(corners, 4, toImage);
    for (int k = 0; k < 4; ++k) c.corners.corners[k] = corners[k];

    ScanLine line;  // made again for every scan, keeping its buffers
    for (int r = 0; r < rows; ++r) {
        bool missing = false;
        for (int col = 0; col < columns && !missing; ++col) missing = cell(r, col).value == -1;
        if (!missing) continue;

        // Sample lines spread across the row, towards and away from its neighbour.
        const int n = r == rows - 1 ? r - 1 : r + 1;
        const VXPDFRowPosition& lr = left[static_cast<size_t>(r)];
        const VXPDFRowPosition& ln = left[static_cast<size_t>(n)];
        const VXPDFRowPosition& rr = right[static_cast<size_t>(r)];
        const VXPDFRowPosition& rn = right[static_cast<size_t>(n)];
        const float dL = Distance(lr.rightPoint, ln.rightPoint);
        const float dR = Distance(rr.leftPoint, rn.leftPoint);
        const float dO = Distance(rr.rightPoint, rn.rightPoint);
        const float uLx = (lr.rightPoint.x - ln.rightPoint.x) / dL;
        const float uLy = (lr.rightPoint.y - ln.rightPoint.y) / dL;
        const float uRx = (rr.rightPoint.x - rn.rightPoint.x) / dO;
        const float uRy = (rr.rightPoint.y - rn.rightPoint.y) / dO;

        const int lo = std::min(lr.threshold, rr.threshold);
        const int hi = std::max(lr.thresholdCopy, rr.thresholdCopy);
        const int mid = (lo + hi) / 2;
        const int expected = ExpectedCluster(r);

        for (int k = 0; k < samples; ++k) {
            float f = static_cast<float>((k + 1) / 2) / static_cast<float>(samples);
            if (k % 2 == 1) f = -f;
            const VXPoint a = Along(lr.rightPoint, uLx, uLy, dL * f);
            const VXPoint b = Along(rr.leftPoint, uRx, uRy, dR * f);
            if (!(a.x >= kFarLeft)) return 0;  // also NaN
            const float len = Distance(a, b);
            const float ux = (b.x - a.x) / len;
            const float uy = (b.y - a.y) / len;
            line.Construct(c.image, Along(a, ux, uy, -kScanOverhang), Along(b, ux, uy, kScanOverhang), kScanSpacing,
                           0);

            for (int t = mid - 2 * kThresholdStep; t <= mid + 2 * kThresholdStep; t += kThresholdStep) {
                if (t < 1 || t > 254) continue;
                if (line.GetElementsByThreshold(static_cast<float>(t), kMaxElements, 1) < 8) continue;
                for (int col = 0; col < columns; ++col) {
                    const VXPDFCodeword& stored = cell(r, col);
                    if (stored.value != -1 && stored.score > kSettledScore) continue;
                    // A MicroPDF417 symbol of 3 or 4 columns has a row address pattern
                    // in its middle that takes one column line slot.
                    const int shift = centreShift && ((columns == 3 && col >= 1) || (columns == 4 && col >= 2)) ? 1 : 0;
                    const VXMagnitudeLine& e0 = preLocation.lines[static_cast<size_t>(firstLine + col + shift)];
                    const VXMagnitudeLine& e1 = preLocation.lines[static_cast<size_t>(firstLine + col + shift + 1)];
                    const VXPoint x1 = VXLineIntersection(line.start, line.end, e0.start, e0.end);
                    const VXPoint x2 = VXLineIntersection(line.start, line.end, e1.start, e1.end);
                    VXPDFCodeword m = GetCodewordFromLine(line, r, x1, x2, c.inverted, col, preLocation, refine);
                    if (!(m.score > (refine == 0 ? 0.0f : kSettledScore))) continue;

                    int target = r;
                    if (m.cluster != expected && (m.cluster - expected + 6) % 6 == 3) {
                        // Read in a neighbouring row's cluster: the line strayed.
                        m.score -= kWrongClusterPenalty;
                        target = r + 1;
                    }
                    if (target < rows && m.score > cell(target, col).score) cell(target, col) = m;
                }
            }
        }
    }

    for (VXPDFCodeword& cw : c.codewords) {
        if (cw.score < kMinKeptScore) {
            cw.value = -1;
            cw.score = 0.0f;
        }
    }
    return 1;
}
