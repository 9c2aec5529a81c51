// Row positions of a read indicator column: the matches of many scan rows turned into
// one crossing per symbol row along a smooth row curve, and the filters that clean a
// column's matches and a first codeword reading.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/VXCurveFit.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "pdf417/PDFDetector.h"

namespace {

// Turns noisy row-numbered matches into geometry a reader can sample. The two column filters and
// the codeword filter share one scheme: fit a curve or line, drop the single worst outlier, refit,
// and stop once the worst is within tolerance. RowsPositionsFromColumnResult can run the curve
// filter first, then groups matches by row number, models the row spacing along both edges of the
// column, and fills in rows that were not seen. CheckRowsNumbersProgression judges a column
// without changing it. The codeword step works on the container instead, invalidating stray
// codewords and moving the column lines onto the remaining ones.
constexpr float kMaxCoordinate = 10000.0f;

// y = c0 + c1 exp(c2 x) when the curve bends enough to tell, else a parabola.
struct RowCurve {
    // The three coefficients change meaning with quadratic: c0 is the constant term of the
    // exponential but the x² factor of the parabola, so the flag must be set together with the
    // fit.
    VXLine fit;
    bool quadratic = false;
    float operator()(float x) const {
        if (quadratic) return fit.c0 * x * x + fit.c1 * x + fit.c2;
        return fit.c0 + fit.c1 * std::exp(fit.c2 * x);
    }
};

// Each point's weight goes into both fits, so a row crossed by many scans pulls the curve harder
// than one crossed once.
RowCurve FitWeighted(std::vector<VXPoint>& points, float minBend) {
    RowCurve curve;
    curve.fit = VXExponentialLineFromPointsArrayWeight(&points);
    // The negated comparison also sends a c2 that is not a number to the parabola, as well as a
    // flat or negative exponent.
    if (curve.fit.valid != 1 || !(curve.fit.c2 >= minBend)) {
        curve.fit = VXQuadraticLineFromPointsArrayWeight(&points);
        curve.quadratic = true;
    }
    return curve;
}

// The unweighted twin of FitWeighted, for data where one point is one match.
RowCurve Fit(std::vector<VXPoint>& points, float minBend) {
    RowCurve curve;
    curve.fit = VXExponentialLineFromPointsArray(&points);
    if (curve.fit.valid != 1 || !(curve.fit.c2 >= minBend)) {
        curve.fit = VXQuadraticLineFromPointsArray(&points);
        curve.quadratic = true;
    }
    return curve;
}

VXPoint Advance(VXPoint origin, float angle, float length) {
    return VXMakePoint(origin.x + length * std::cos(angle), origin.y + length * std::sin(angle));
}

// Written as negated "within" tests so that a NaN coordinate counts as far. Callers use it to
// reject extrapolations and intersections that ran away.
bool Far(VXPoint p) { return !(std::fabs(p.x) <= kMaxCoordinate) || !(std::fabs(p.y) <= kMaxCoordinate); }

// The line through the points of one edge of a column, the position across the
// column regressed on the position along it (the column running along y, or along x).
// Left to the spread of the points, a short column with a few matches far off it, the
// matches of another column, would be regressed the other way: through both groups,
// with the column's own matches farther from it than those.
VXLine ColumnEdgeFit(std::vector<VXPoint>& points, bool alongY) {
    if (!alongY) return VXLineFromPointsArray(&points, 1);
    // Swapping the axes lets the same fit regress x on y. The points are swapped back afterwards
    // because they belong to the caller.
    for (VXPoint& p : points) std::swap(p.x, p.y);
    VXLine line = VXLineFromPointsArray(&points, 1);
    for (VXPoint& p : points) std::swap(p.x, p.y);
    // Only the end points return to image axes; other fields of the line, such as an angle, would
    // still describe the swapped frame. The caller here reads just valid, start and end.
    std::swap(line.start.x, line.start.y);
    std::swap(line.end.x, line.end.y);
    return line;
}

}  // namespace

int PDFDetector::RowsPositionsFromColumnResult(std::vector<VXPDFRowPosition>& rows, VXPDFColumnResult& result,
                                               int filtered) {
    rows.clear();
    // Grouping below expects row numbers to rise, so a column read upwards is reversed first. This
    // reorders the caller's result in place.
    if (result.rowDirection == -1) std::reverse(result.symbols.begin(), result.symbols.end());
    if (filtered == 0) FilterOutColumnResult(result);
    if (result.rowsDiv3 < 0 || result.rowsMod3 < 0 || result.symbols.empty()) return 0;
    // Index of the last row, not the row count: rowsDiv3 4 and rowsMod3 2 give 14, hence rows 0 to
    // 14.
    const int last = 3 * result.rowsDiv3 + result.rowsMod3;
    const std::vector<VXPDFSymbolResult>& symbols = result.symbols;
    if (symbols.front().rowNumber > last || symbols.front().rowNumber < 0) return 0;

    // Placeholders keep rows[i] in step with row number i. Their untouched symbolCount is what
    // later loops test to tell an unseen row from a seen one.
    auto addEmpty = [&rows](int index) {
        VXPDFRowPosition row;
        row.rowIndex = index;
        rows.push_back(row);
    };
    for (int r = 0; r < symbols.front().rowNumber; ++r) addEmpty(r);
    size_t k = 0;
    while (k < symbols.size()) {
        const int number = symbols[k].rowNumber;
        if (number > last || number < 0) {
            rows.clear();
            return 0;
        }
        // Consecutive matches with one row number form a group [k, end), and their thresholds are
        // summed for the average.
        size_t end = k;
        long thresholds = 0;
        while (end < symbols.size() && symbols[end].rowNumber == number) thresholds += symbols[end++].threshold;
        const int previous = rows.empty() ? -1 : rows.back().rowIndex;
        for (int r = previous + 1; r < number; ++r) addEmpty(r);
        VXPDFRowPosition row;
        row.firstStart = symbols[k].startPoint;
        row.firstEnd = symbols[k].endPoint;
        row.lastStart = symbols[end - 1].startPoint;
        row.lastEnd = symbols[end - 1].endPoint;
        // Midway between the first and last scan that hit the row, which approximates its centre
        // line: crossings at y 10 and 16 give 13.
        row.leftPoint = VXMiddlePoint(symbols[k].startPoint, symbols[end - 1].startPoint);
        row.rightPoint = VXMiddlePoint(symbols[k].endPoint, symbols[end - 1].endPoint);
        row.rowIndex = number;
        row.symbolCount = static_cast<int>(end - k);
        row.threshold = static_cast<int>(thresholds / static_cast<long>(row.symbolCount));
        row.thresholdCopy = row.threshold;
        rows.push_back(row);
        k = end;
    }

    // Curve data: the distance along each edge from the first row seen.
    std::vector<VXPoint> a;
    std::vector<VXPoint> b;
    VXPoint l0, r0, l1, r1;
    bool first = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const VXPDFRowPosition& row = rows[i];
        if (row.symbolCount <= 0) continue;
        if (first) {
            l0 = row.leftPoint;
            r0 = row.rightPoint;
            first = false;
        }
        l1 = row.leftPoint;
        r1 = row.rightPoint;
        // The index i serves as the row number, and the distance is measured from the first seen
        // row, so that row sits at 0.
        VXPoint p = VXMakePoint(static_cast<float>(i), VXDistanceBetweenTwoPoints(l0, row.leftPoint));
        p.weight = static_cast<float>(row.symbolCount);
        a.push_back(p);
        VXPoint q = VXMakePoint(static_cast<float>(i), VXDistanceBetweenTwoPoints(r0, row.rightPoint));
        q.weight = p.weight;
        b.push_back(q);
    }
    // Three coefficients need at least three seen rows.
    if (a.size() < 3) {
        rows.clear();
        return 0;
    }
    // The exponent is per row here: 0.1 means the spacing grows by about 10.5 percent from one row
    // to the next. Anything weaker is fitted as a parabola.
    RowCurve curveA = FitWeighted(a, 0.1f);
    RowCurve curveB = FitWeighted(b, 0.1f);
    while (a.size() >= 3) {
        size_t worst = 0;
        float worstResidual = -1.0f;
        for (size_t i = 0; i < a.size(); ++i) {
            // A row is judged by the worse of its two edges and removed from both lists, which
            // keeps a[i] and b[i] describing the same row.
            const float residual =
                std::max(std::fabs(curveA(a[i].x) - a[i].y), std::fabs(curveB(b[i].x) - b[i].y));
            if (residual > worstResidual) {
                worstResidual = residual;
                worst = i;
            }
        }
        if (!(worstResidual > 2.0f)) break;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(worst));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(worst));
        curveA = FitWeighted(a, 0.1f);
        curveB = FitWeighted(b, 0.1f);
    }

    // Directions come from the first and last seen rows, even if the loop above dropped them from
    // the fit. Positions therefore lie on a straight line per edge, and the curve sets only the
    // spacing along it.
    const float thetaL = std::atan2(l1.y - l0.y, l1.x - l0.x);
    const float thetaR = std::atan2(r1.y - r0.y, r1.x - r0.x);
    rows.resize(static_cast<size_t>(last) + 1);
    for (int i = 0; i <= last; ++i) {
        VXPDFRowPosition& row = rows[static_cast<size_t>(i)];
        row.rowIndex = i;
        // Seen rows are overwritten too, so every row ends on the smooth model; their match
        // counts, thresholds and first and last scan points stay as measured.
        row.leftPoint = Advance(l0, thetaL, curveA(static_cast<float>(i)));
        row.rightPoint = Advance(r0, thetaR, curveB(static_cast<float>(i)));
        if (Far(row.leftPoint) || Far(row.rightPoint)) {
            rows.clear();
            return 0;
        }
    }
    // Rows nobody saw take the threshold of the nearest row that was seen.
    const int count = last + 1;
    for (int i = 0; i < count; ++i) {
        VXPDFRowPosition& row = rows[static_cast<size_t>(i)];
        if (row.symbolCount > 0) continue;
        // The search widens one row at a time and prefers the lower index on a tie: with rows 4
        // and 8 seen, row 6 copies row 4. Since symbolCount is not changed, a borrowed threshold
        // is never passed on as a source.
        for (int d = 1; d < count; ++d) {
            const int lower = i - d;
            const int upper = i + d;
            const VXPDFRowPosition* source = nullptr;
            if (lower >= 0 && rows[static_cast<size_t>(lower)].symbolCount > 0)
                source = &rows[static_cast<size_t>(lower)];
            else if (upper < count && rows[static_cast<size_t>(upper)].symbolCount > 0)
                source = &rows[static_cast<size_t>(upper)];
            if (source != nullptr) {
                row.threshold = source->threshold;
                row.thresholdCopy = source->thresholdCopy;
                break;
            }
        }
    }
    return 1;
}

int PDFDetector::FilterOutColumnResult(VXPDFColumnResult& result) {
    std::vector<VXPDFSymbolResult>& symbols = result.symbols;
    if (symbols.empty()) return 1;
    // Copied before the loop so that distances keep the same origin even when the first match is
    // itself erased.
    const VXPoint e0 = symbols.front().endPoint;
    // Fewer than three points do not define the curve.
    while (symbols.size() >= 3) {
        std::vector<VXPoint> points;
        points.reserve(symbols.size());
        for (const VXPDFSymbolResult& s : symbols)
            points.push_back(VXMakePoint(VXDistanceBetweenTwoPoints(e0, s.endPoint), static_cast<float>(s.rowNumber)));
        // The axes are the reverse of the row position fit: distance in pixels gives the row
        // number. The exponent is thus per pixel, which is why the bend limit is much smaller.
        const RowCurve curve = Fit(points, 0.001f);
        size_t worst = 0;
        float worstResidual = -1.0f;
        for (size_t k = 0; k < points.size(); ++k) {
            const float residual = std::fabs(curve(points[k].x) - points[k].y);
            if (residual > worstResidual) {
                worstResidual = residual;
                worst = k;
            }
        }
        // Residuals are in rows. A match numbered 12 where the curve says 9.4 is off by 2.6 and
        // can go; one off by 0.6 stays.
        if (!(worstResidual >= 1.0f)) break;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(worst));
    }
    return 1;
}

int PDFDetector::FilterOutColumnResultByLine(VXPDFColumnResult& result) {
    std::vector<VXPDFSymbolResult>& symbols = result.symbols;
    // Without a container, normal polarity (0) is assumed.
    const int inverted = container != nullptr ? container->inverted : 0;
    symbols.erase(std::remove_if(symbols.begin(), symbols.end(),
                                 [inverted](const VXPDFSymbolResult& s) { return s.inverted != inverted; }),
                  symbols.end());
    while (symbols.size() >= 3) {
        std::vector<VXPoint> starts;
        std::vector<VXPoint> ends;
        // Summing the start-to-end vectors gives the overall scan direction, which one skewed
        // match can hardly turn.
        VXPoint scan = VXMakePoint(0.0f, 0.0f);
        for (const VXPDFSymbolResult& s : symbols) {
            starts.push_back(s.startPoint);
            ends.push_back(s.endPoint);
            scan.x += s.endPoint.x - s.startPoint.x;
            scan.y += s.endPoint.y - s.startPoint.y;
        }
        // The column runs across the scan rows.
        const bool alongY = std::fabs(scan.x) >= std::fabs(scan.y);
        const VXLine S = ColumnEdgeFit(starts, alongY);
        const VXLine E = ColumnEdgeFit(ends, alongY);
        if (S.valid != 1 || E.valid != 1) break;
        size_t worst = 0;
        float worstScore = -1.0f;
        for (size_t k = 0; k < symbols.size(); ++k) {
            // The mean distance of both ends from their edge lines, in pixels: 1.0 and 2.4 score
            // 1.7 and exceed the limit of 1.5.
            const float score = (VXPointDistanceFromLine(symbols[k].startPoint, S.start, S.end) +
                                 VXPointDistanceFromLine(symbols[k].endPoint, E.start, E.end)) * 0.5f;
            if (score > worstScore) {
                worstScore = score;
                worst = k;
            }
        }
        if (!(worstScore >= 1.5f)) break;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(worst));
    }
    return 1;
}

int PDFDetector::CheckRowsNumbersProgression(VXPDFColumnResult& result) {
    const std::vector<VXPDFSymbolResult>& symbols = result.symbols;
    const size_t n = symbols.size();
    if (n <= 2) return 0;
    // Counts changes of direction, ignoring repeats of a row number. The sequence 5, 6, 6, 5, 7
    // turns twice and is accepted, while 5, 6, 5, 6, 5 turns three times and is refused.
    int reversals = 0;
    int direction = 0;
    for (size_t k = 1; k < n; ++k) {
        const int d = symbols[k].rowNumber - symbols[k - 1].rowNumber;
        const int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (sign == 0) continue;
        if (direction != 0 && sign != direction) ++reversals;
        direction = sign;
    }
    int runs = 1;
    for (size_t k = 1; k + 1 < n; ++k)
        if (symbols[k].rowNumber != symbols[k - 1].rowNumber) ++runs;
    return runs > 2 && reversals < 3 ? 1 : 0;
}

// Returns the number of codewords invalidated, or -1 when there are too few rows to give a line
// its five points. The container must be set before the call.
int PDFDetector::FilterOutCodewordsAndAlignLines(VXPDFPreLocation& preLocation) {
    PDFContainer& c = *container;
    if (c.rows <= 4) return -1;
    for (VXMagnitudeLine& line : preLocation.lines) line.aligned = 0;
    int removed = 0;
    const int lineCount = static_cast<int>(preLocation.lines.size());
    const size_t cells = static_cast<size_t>(c.rows) * static_cast<size_t>(c.columns);
    if (c.columns < 1 || c.codewords.size() != cells) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int m = 0; m < c.columns; ++m) {
            const int t = preLocation.leftIndicatorLine + 1 + m + pass;
            if (t < 0 || t + 1 >= lineCount) continue;
            VXMagnitudeLine& line = preLocation.lines[static_cast<size_t>(t)];
            const VXMagnitudeLine& next = preLocation.lines[static_cast<size_t>(t + 1)];
            // 3.3 percent of the mean distance to the next line: gaps of 100 pixels at both ends
            // allow 3.3 pixels.
            const float tolerance = 0.033f * 0.5f *
                                    (VXDistanceBetweenTwoPoints(line.start, next.start) +
                                     VXDistanceBetweenTwoPoints(line.end, next.end));
            std::vector<VXPoint> points;
            std::vector<size_t> cellsOf;
            for (int r = 0; r < c.rows; ++r) {
                const size_t index = static_cast<size_t>(m) + static_cast<size_t>(c.columns) * static_cast<size_t>(r);
                const VXPDFCodeword& cw = c.codewords[index];
                if (cw.value < 0) continue;
                points.push_back(pass == 0 ? cw.start : cw.end);
                cellsOf.push_back(index);
            }
            // A line already aligned from the starts is not refitted to the ends; it serves as a
            // fixed reference for rejecting them.
            const bool keepLine = pass == 1 && line.aligned == 1;
            VXPoint mStart = line.start;
            VXPoint mEnd = line.end;
            bool usable = true;
            for (;;) {
                if (!keepLine) {
                    if (points.size() < 5) {
                        usable = false;
                        break;
                    }
                    const VXLine fit = VXLineFromPointsArray(&points, 0);
                    if (fit.valid != 1) {
                        usable = false;
                        break;
                    }
                    mStart = fit.start;
                    mEnd = fit.end;
                }
                // Reachable only with a kept line, where no minimum of five points applies and
                // rejection can empty the list.
                if (points.empty()) break;
                size_t worst = 0;
                float worstDistance = -1.0f;
                for (size_t k = 0; k < points.size(); ++k) {
                    const float d = VXPointDistanceFromLine(points[k], mStart, mEnd);
                    if (d > worstDistance) {
                        worstDistance = d;
                        worst = k;
                    }
                }
                if (!(worstDistance > tolerance)) break;
                VXPDFCodeword& cw = c.codewords[cellsOf[worst]];
                // A negative value marks the cell as unread, so pass 1 skips a codeword rejected
                // in pass 0. It stays rejected even if the line later proves unusable.
                cw.value = -1;
                cw.score = 0.0f;
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(worst));
                cellsOf.erase(cellsOf.begin() + static_cast<std::ptrdiff_t>(worst));
                ++removed;
            }
            if (!usable || keepLine || points.size() < 5) continue;
            const VXLine& sb = preLocation.startBoundary;
            const VXLine& eb = preLocation.endBoundary;
            // The fitted line is stretched to the symbol's start and end boundaries, since the fit
            // itself knows only the codeword points.
            const VXPoint s = VXLineIntersection(mStart, mEnd, sb.start, sb.end);
            const VXPoint e = VXLineIntersection(mStart, mEnd, eb.start, eb.end);
            // A line nearly parallel to a boundary meets it far away or nowhere; it then keeps its
            // old position and stays unaligned.
            if (Far(s) || Far(e)) continue;
            line.start = s;
            line.end = e;
            line.aligned = 1;
        }
    }
    return removed;
}
