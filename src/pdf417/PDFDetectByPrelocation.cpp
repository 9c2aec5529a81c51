// The PDF417 detection flow over one candidate: the start, stop and row indicator
// columns among its edge lines, the symbol's size from the indicators, straightened
// indicator edges, one edge pair per data column, the row positions, then the
// codeword reading.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/VXGetPDFColumns.h"

namespace {

struct DetectorParameters {
    int scanRowsPerSymbolRow;
    int indicatorScanRows;
    int patternScanRows;
};

// By decoding speed: Fast, Normal, Slow, and any other value.
// What a candidate costs is bounded by these rows: two start passes over at most
// patternSearchDepth columns, six stop columns and indicatorSearchDepth columns a side
// (a partly read one scanned once more), each scanned by the rows below. A start or
// stop column is given up after the rows that decide it, and a row that cannot hold a
// pattern's runs is sampled once and split at no threshold, whatever the speed's
// threshold range; on a texture of stripes that leaves the sampling of the rows. A
// region hands over at most one candidate per polarity, each tried in both line orders.
constexpr DetectorParameters kDetectorParameters[4] = {{2, 20, 5}, {4, 30, 15}, {8, 50, 30}, {8, 50, 15}};

DetectorParameters ParametersFor(const NSVexilon::Config* config) {
    const int speed = config != nullptr ? config->decodingSpeed : 3;
    return kDetectorParameters[speed >= 0 && speed <= 2 ? speed : 3];
}

bool ValuesKnown(const VXPDFColumnResult& r) {
    return r.rowsDiv3 >= 0 && r.rowsMod3 >= 0 && r.ecLevel >= 0 && r.columnsMinus1 >= 0;
}

bool SameValues(const VXPDFColumnResult& a, const VXPDFColumnResult& b) {
    return a.rowsDiv3 == b.rowsDiv3 && a.rowsMod3 == b.rowsMod3 && a.ecLevel == b.ecLevel &&
           a.columnsMinus1 == b.columnsMinus1;
}

float LineSpacing(const VXPDFPreLocation& p, int j) {
    const VXMagnitudeLine& a = p.lines[static_cast<size_t>(j)];
    const VXMagnitudeLine& b = p.lines[static_cast<size_t>(j + 1)];
    return (VXDistanceBetweenTwoPoints(a.start, b.start) + VXDistanceBetweenTwoPoints(a.end, b.end)) / 2.0f;
}

bool Usable(VXPoint p) { return std::isfinite(p.x) && std::isfinite(p.y) && !(p.x == -1.0f && p.y == -1.0f); }

// The line through `points`, cut by the two boundaries; false when it cannot be made.
bool FitBetweenBoundaries(std::vector<VXPoint>& points, const VXPDFPreLocation& p, VXPoint& start, VXPoint& end) {
    if (points.size() < 2) return false;
    const VXLine fit = VXLineFromPointsArray(&points, 0);
    if (fit.valid != 1) return false;
    start = VXLineIntersection(fit.start, fit.end, p.startBoundary.start, p.startBoundary.end);
    end = VXLineIntersection(fit.start, fit.end, p.endBoundary.start, p.endBoundary.end);
    return Usable(start) && Usable(end);
}

void SetLine(VXMagnitudeLine& line, VXPoint start, VXPoint end) {
    line.start = start;
    line.end = end;
    line.angle = std::atan2(end.y - start.y, end.x - start.x);
    line.length = VXDistanceBetweenTwoPoints(start, end);
    line.weight = 100000.0f;
    line.score = 1.0f;
}

}  // namespace

VXPDFColumnResult PDFDetector::CheckIndicatorColumn(VXPDFPreLocation& p, int column, int mask, int polarity,
                                                    int scanRows) {
    VXPDFColumnResult r = CheckColumnForType(p, column, mask, 1, polarity, scanRows, 0.1f, 0.5f, 0, nullptr);
    // Scan rows exactly three symbol rows apart all meet the same cluster and learn
    // only the values that cluster carries: one more scan row breaks the rhythm.
    const bool partly = r.rowsDiv3 >= 0 || r.rowsMod3 >= 0 || r.ecLevel >= 0 || r.columnsMinus1 >= 0;
    if (r.found != 1 && partly)
        r = CheckColumnForType(p, column, mask, 1, polarity, scanRows + 1, 0.1f, 0.5f, 0, nullptr);
    return r;
}

int PDFDetector::DetectByPrelocation(VXPDFPreLocation& p) {
    PDFContainer& c = *container;
    c.indicatorsRead = 0;
    c.isMicro = 0;
    c.microVersion = -1;
    // Rows of an earlier attempt on this container would pass for a side read now.
    c.leftRowPositions.clear();
    c.rightRowPositions.clear();
    indicatorScans_.clear();
    p.startPatternLine = p.stopPatternLine = p.leftIndicatorLine = p.rightIndicatorLine = -1;
    const int L = static_cast<int>(p.lines.size());
    if (L < 2) return 0;
    const DetectorParameters par = ParametersFor(c.config);
    int polarity = -1;

    // Start pattern: at one of the first columns, or spanning two line gaps when every
    // codeword edge was traced twice.
    for (int j = 0; j < c.patternSearchDepth && j + 1 < L; ++j) {
        const VXPDFColumnResult r =
            CheckColumnForType(p, j, kPDFColumnStart, 1, -1, par.patternScanRows, 0.2f, 0.75f, 0, nullptr);
        if (r.found == 1) {
            p.startPatternLine = j;
            polarity = r.inverted;
            break;
        }
    }
    if (p.startPatternLine < 0) {
        for (int j = 0; j < c.patternSearchDepth && j + 1 < L; ++j) {
            const VXPDFColumnResult r =
                CheckColumnForType(p, j, kPDFColumnStart, 1, polarity, par.patternScanRows, 0.2f, 0.75f, 1, nullptr);
            if (r.found != 1) continue;
            if (r.ratio >= 0.3f && std::fabs(VXPositiveDeviation(LineSpacing(p, j), r.meanWidth) - 2.0f) < 0.3f) {
                p.startPatternLine = j;
                for (int k = static_cast<int>(p.lines.size()) - 1; k > j; --k)
                    if ((k - j) % 2 == 1) p.lines.erase(p.lines.begin() + k);
                polarity = r.inverted;
            }
            break;
        }
    }
    const int lines = static_cast<int>(p.lines.size());
    if (lines < 2) return 0;

    for (int k = lines - 2; k >= 0 && k >= lines - 7; --k) {
        const VXPDFColumnResult r =
            CheckColumnForType(p, k, kPDFColumnStop, 1, polarity, par.patternScanRows, 0.2f, 0.75f, 0, nullptr);
        if (r.found == 1) {
            p.stopPatternLine = k;
            polarity = r.inverted;
            break;
        }
    }

    VXPDFColumnResult left;
    auto checkLeft = [&](int j) { return CheckIndicatorColumn(p, j, kPDFColumnLeftIndicator, polarity, par.indicatorScanRows); };
    if (p.startPatternLine >= 0) {
        const int j = p.startPatternLine + 1;
        left = checkLeft(j);
        if (left.found == 1) p.leftIndicatorLine = j;
    } else {
        for (int j = 0; j < c.indicatorSearchDepth && j + 1 < lines; ++j) {
            left = checkLeft(j);
            if (left.found == 1) {
                p.leftIndicatorLine = j;
                break;
            }
        }
    }
    if (left.found == 1) polarity = left.inverted;

    VXPDFColumnResult right;
    auto checkRight = [&](int k) { return CheckIndicatorColumn(p, k, kPDFColumnRightIndicator, polarity, par.indicatorScanRows); };
    if (p.stopPatternLine >= 0) {
        const int k = p.stopPatternLine - 1;
        right = checkRight(k);
        if (right.found == 1) p.rightIndicatorLine = k;
    } else {
        for (int k = lines - 2; k >= 0 && k >= lines - 1 - c.indicatorSearchDepth; --k) {
            right = checkRight(k);
            if (right.found == 1) {
                p.rightIndicatorLine = k;
                break;
            }
        }
    }
    if (right.found == 1) polarity = right.inverted;

    if (left.found == 1 && !ValuesKnown(left)) left.found = 0;
    if (right.found == 1 && !ValuesKnown(right)) right.found = 0;
    int columnsLeft = left.found == 1 ? left.columnsMinus1 : -1;
    int columnsRight = right.found == 1 ? right.columnsMinus1 : -1;
    if (left.found != 1 && right.found != 1) return 0;
    if (left.found == 1 && right.found == 1 && !SameValues(left, right)) {
        // One column taken for both indicators (a one-column symbol whose stop pattern
        // is truncated leaves no other candidate on the right) reads equally well both
        // ways. The column beside a start pattern is a left indicator, the one beside a
        // stop pattern a right one; without either, only the reading whose data columns
        // lie among the edge lines can hold.
        bool dropLeft = left.ratio <= right.ratio;
        if (p.leftIndicatorLine == p.rightIndicatorLine) {
            const bool leftFits = p.leftIndicatorLine + left.columnsMinus1 + 2 <= lines - 1;
            const bool rightFits = p.rightIndicatorLine - right.columnsMinus1 - 1 >= 0;
            if (p.startPatternLine >= 0 || p.stopPatternLine >= 0)
                dropLeft = p.startPatternLine < 0;
            else if (leftFits != rightFits)
                dropLeft = rightFits;
        }
        if (dropLeft) {
            left.found = 0;
            if (p.startPatternLine < 0) {
                p.leftIndicatorLine = -1;
                columnsLeft = -1;
            }
        } else {
            right.found = 0;
            if (p.stopPatternLine < 0) {
                p.rightIndicatorLine = -1;
                columnsRight = -1;
            }
        }
    }

    // Each side: straighten the indicator edges, rescan it restricted to its values
    // over its rows, and build its row positions.
    int leftDirection = 0;
    int rightDirection = 0;
    for (int side = 0; side < 2; ++side) {
        int& index = side == 0 ? p.leftIndicatorLine : p.rightIndicatorLine;
        VXPDFColumnResult& r = side == 0 ? left : right;
        std::vector<VXPDFRowPosition>& rowList = side == 0 ? c.leftRowPositions : c.rightRowPositions;
        const int mask = side == 0 ? kPDFColumnLeftIndicator : kPDFColumnRightIndicator;
        if (index < 0) continue;
        if (CorrectColumnLinesByIndicators(p, index, r, 0) == 0 || r.found != 1) {
            index = -1;
            continue;
        }
        VXPDFIndicatorsRestrictions restrictions;
        restrictions.rowsDiv3 = r.rowsDiv3;
        restrictions.rowsMod3 = r.rowsMod3;
        restrictions.columnsMinus1 = r.columnsMinus1;
        restrictions.ecLevel = r.ecLevel;
        restrictions.widening = 0.06f;
        restrictions.maxEndDistance = 0.1f;
        const int R = 3 * r.rowsDiv3 + r.rowsMod3 + 1;
        r = CheckColumnForType(p, index, mask, 1, polarity, R * par.scanRowsPerSymbolRow, 0.05f, 0.5f, 0,
                               &restrictions);
        if (r.found != 1)
            r = CheckColumnForType(p, index, mask, 1, polarity, 2 * R * par.scanRowsPerSymbolRow, 0.05f, 0.5f, 0,
                                   &restrictions);
        if (r.found == 1 && r.symbols.size() >= 5 && RowsPositionsFromColumnResult(rowList, r, 0) != 0) {
            c.indicatorsRead = 1;
            c.columns = restrictions.columnsMinus1 + 1;
            c.rows = R;
            c.ecLevel = restrictions.ecLevel;
            c.inverted = polarity;
            (side == 0 ? leftDirection : rightDirection) = r.rowDirection;
            std::vector<VXPoint> starts;
            std::vector<VXPoint> ends;
            for (const VXPDFSymbolResult& s : r.symbols) {
                starts.push_back(s.startPoint);
                ends.push_back(s.endPoint);
            }
            VXPoint s0, s1, e0, e1;
            if (FitBetweenBoundaries(starts, p, s0, s1) && FitBetweenBoundaries(ends, p, e0, e1)) {
                VXMagnitudeLine& first = p.lines[static_cast<size_t>(index)];
                VXMagnitudeLine& second = p.lines[static_cast<size_t>(index + 1)];
                first.start = s0;
                first.end = s1;
                second.start = e0;
                second.end = e1;
            }
        } else {
            r.found = 0;
            index = -1;
            rowList.clear();
        }
    }
    if ((p.leftIndicatorLine < 0 && p.rightIndicatorLine < 0) || (left.found != 1 && right.found != 1)) return 0;
    if (c.indicatorsRead != 1) return 0;

    const int C = columnsLeft >= 0 ? columnsLeft : columnsRight;
    const int Cp = columnsRight >= 0 ? columnsRight : columnsLeft;
    if (C >= 1 && C == Cp) {
        for (int side = 0; side < 2; ++side) {
            const int index = side == 0 ? p.leftIndicatorLine : p.rightIndicatorLine;
            const std::vector<VXPDFRowPosition>& rowList = side == 0 ? c.leftRowPositions : c.rightRowPositions;
            if (index < 0 || index + 1 >= static_cast<int>(p.lines.size())) continue;
            std::vector<VXPoint> lefts;
            std::vector<VXPoint> rights;
            for (const VXPDFRowPosition& row : rowList) {
                if (row.symbolCount <= 0) continue;
                lefts.push_back(row.leftPoint);
                rights.push_back(row.rightPoint);
            }
            // A side whose rows give no line keeps its edge lines.
            VXPoint ps, pe, qs, qe;
            if (!FitBetweenBoundaries(lefts, p, ps, pe) || !FitBetweenBoundaries(rights, p, qs, qe)) continue;
            SetLine(p.lines[static_cast<size_t>(index)], ps, pe);
            SetLine(p.lines[static_cast<size_t>(index + 1)], qs, qe);
        }
        if (!VXRecalculateLines(p, C + 4)) return 0;
    }
    return ReadCodewordsFromRows(p, leftDirection, rightDirection);
}

int PDFDetector::ReadCodewordsFromRows(VXPDFPreLocation& p, int leftDirection, int rightDirection) {
    PDFContainer& c = *container;
    std::vector<VXPDFRowPosition>& L = c.leftRowPositions;
    std::vector<VXPDFRowPosition>& R = c.rightRowPositions;
    auto span = [](const std::vector<VXPDFRowPosition>& rows) {
        int lo = -1;
        int hi = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].symbolCount <= 0) continue;
            if (lo < 0) lo = static_cast<int>(i);
            hi = static_cast<int>(i);
        }
        return lo < 0 ? 0 : hi - lo + 1;
    };
    if (!L.empty() && L.size() == R.size()) {
        const int spanL = span(L);
        const int spanR = span(R);
        if (spanR > 0 && static_cast<float>(spanL) / static_cast<float>(spanR) > 3.0f)
            R.clear();
        else if (spanL > 0 && static_cast<float>(spanR) / static_cast<float>(spanL) > 3.0f)
            L.clear();
    }
    if (L.empty() != R.empty()) {
        const bool targetLeft = L.empty();
        std::vector<VXPDFRowPosition>& target = targetLeft ? L : R;
        const std::vector<VXPDFRowPosition> source = targetLeft ? R : L;
        int& index = targetLeft ? p.leftIndicatorLine : p.rightIndicatorLine;
        if (index < 0 && c.indicatorsRead == 1) {
            // The missing indicator lies the data columns away from the other one; the
            // derived index stays, so the data columns keep their edge lines.
            index = targetLeft ? p.rightIndicatorLine - c.columns - 1 : p.leftIndicatorLine + c.columns + 1;
        }
        // A truncated symbol has no right indicator beyond its data: the data's last
        // edge line carries its rows on that side.
        const bool lastEdge = !targetLeft && p.stopPatternLine < 0 && index == static_cast<int>(p.lines.size()) - 1;
        if (index < 0 || (index + 1 >= static_cast<int>(p.lines.size()) && !lastEdge)) return 0;
        target.clear();
        const int sourceDirection = targetLeft ? rightDirection : leftDirection;
        const VXPDFRowPosition& reference = sourceDirection == -1 ? source.back() : source.front();
        const VXPoint p0 = reference.leftPoint;
        const float D = VXDistanceBetweenTwoPoints(source.front().leftPoint, source.back().leftPoint);
        const VXMagnitudeLine& first = p.lines[static_cast<size_t>(index)];
        const VXMagnitudeLine& second = p.lines[static_cast<size_t>(lastEdge ? index : index + 1)];
        const float k1 = D / VXDistanceBetweenTwoPoints(first.start, first.end);
        const float k2 = D / VXDistanceBetweenTwoPoints(second.start, second.end);
        if (!(k1 > 0.0f) || !(k2 > 0.0f) || !std::isfinite(k1) || !std::isfinite(k2)) return 0;
        const float t1 = std::atan2(first.end.y - first.start.y, first.end.x - first.start.x);
        const float t2 = std::atan2(second.end.y - second.start.y, second.end.x - second.start.x);
        for (const VXPDFRowPosition& s : source) {
            const float d = VXDistanceBetweenTwoPoints(p0, s.leftPoint);
            VXPDFRowPosition row;
            row.leftPoint = VXMakePoint(first.start.x + d / k1 * std::cos(t1), first.start.y + d / k1 * std::sin(t1));
            row.rightPoint =
                VXMakePoint(second.start.x + d / k2 * std::cos(t2), second.start.y + d / k2 * std::sin(t2));
            row.rowIndex = s.rowIndex;
            row.threshold = s.threshold;
            row.thresholdCopy = s.thresholdCopy;
            target.push_back(row);
        }
    }
    const int r = GetCodewords(p, 0, -1);
    if (r <= 0) return r;
    FilterOutCodewordsAndAlignLines(p);
    return GetCodewords(p, 1, -1);
}
