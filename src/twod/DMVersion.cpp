/*
 * Picks the Data Matrix size nearest to two counted dimensions and works out where its data
 * regions begin and end. How far the counts differ decides whether the square or the rectangular
 * rows are searched, and the layout is derived only from the winning row. The result points into
 * the constant table, so callers do not own it.
 */
#include "twod/DMVersion.h"

#include <cstdlib>

// ISO/IEC 16022 squares and rectangles, then the ISO/IEC 21471 extension.
const std::array<DMVersion, 52> DM_VERSION_TABLE = {{
#include "twod/DMVersionTable.inc"
}};

namespace {

// Must match the table's order: the search takes the rows before this index as squares and the
// rest as rectangles.
constexpr int kSquareCount = 24;
// Counts this close are read as a square: a square's two clock tracks never differ
// by more, and no rectangle is that near to square.
constexpr int kSquareSpread = 4;
constexpr int kNoScore = 1000;

// Each region occupies two modules more than its data, hence the +2 strides. With 32 columns and
// 14-column regions there are two, starting at 0 and 16 and ending at 15 and 31. When the counts
// show a wide symbol turned, starts follow the rows and ends the columns.
void FillExtras(const DMVersion& v, int a, int b, DMVersionExtras& extras) {
    extras.regionStarts.clear();
    extras.regionEnds.clear();
    extras.horizontalRegions = v.symbolColumns / (v.regionColumns + 2);
    extras.verticalRegions = v.symbolRows / (v.regionRows + 2);
    if (v.symbolRows < v.symbolColumns && a + kSquareSpread < b) {
        extras.swapped = 1;
        for (int k = 0; k < extras.verticalRegions; ++k) extras.regionStarts.push_back(k * (v.regionRows + 2));
        for (int k = 0; k < extras.horizontalRegions; ++k)
            extras.regionEnds.push_back(v.regionColumns + k * (v.regionColumns + 2) + 1);
        return;
    }
    extras.swapped = v.IsSquare() ? -1 : 0;
    for (int k = 0; k < extras.horizontalRegions; ++k) extras.regionStarts.push_back(k * (v.regionColumns + 2));
    for (int k = 0; k < extras.verticalRegions; ++k)
        extras.regionEnds.push_back(v.regionRows + k * (v.regionRows + 2) + 1);
}

}  // namespace

// Returns null, leaving the extras untouched, when no row has both counts within tolerance.
const DMVersion* VersionForDimensions(int a, int b, int tolerance, DMVersionExtras* extras) {
    const bool square = std::abs(a - b) <= kSquareSpread;
    const size_t first = square ? 0 : kSquareCount;
    const size_t last = square ? kSquareCount : DM_VERSION_TABLE.size();
    const DMVersion* best = nullptr;
    int bestScore = kNoScore;
    for (size_t i = first; i < last; ++i) {
        const DMVersion& v = DM_VERSION_TABLE[i];
        const int da = std::abs(a - v.symbolColumns);
        const int db = std::abs(b - v.symbolRows);
        int score = kNoScore;
        if (da <= tolerance && db <= tolerance) score = da + db;
        if (!square) {
            // Rectangles are also compared turned: counts 12 and 36 miss a 12-row, 36-column size
            // by 24 each upright, but score 0 here.
            const int ta = std::abs(a - v.symbolRows);
            const int tb = std::abs(b - v.symbolColumns);
            if (ta <= tolerance && tb <= tolerance && ta + tb < score) score = ta + tb;
        }
        // Strictly less, so the earlier row wins a tie and an unmatched row is never chosen.
        if (score < bestScore) {
            bestScore = score;
            best = &v;
        }
    }
    if (best != nullptr && extras != nullptr) FillExtras(*best, a, b, *extras);
    return best;
}
