// The data grid of a grown lattice: the box around its dots, trimmed of edge rows and
// columns that do not look like DotCode data, and its outline in image pixels.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/TransformationMatrix.h"
#include "dotcode/Dotcode.h"

namespace {

// The narrowest symbol has 5 rows or 5 columns of cells: a span of 4.
constexpr int kMinSpan = 4;
// A line may lack this many never-visited cells of its parity and still be data.
constexpr int kMaxMissing = 29;
// Dot share below which a long edge line is not data (checked in the second pass).
constexpr float kMinLongLineShare = 0.2f;
// Dotless inner lines tolerated in a row before the next one is cut.
constexpr int kMaxTolerated = 3;

VXRectInt Bounds(int minX, int maxX, int minY, int maxY) {
    VXRectInt r;
    r.minX = minX;
    r.maxX = maxX;
    r.minY = minY;
    r.maxY = maxY;
    r.x = minX;
    r.y = minY;
    r.width = r.spanX = maxX - minX + 1;
    r.height = r.spanY = maxY - minY + 1;
    return r;
}

}  // namespace

DotcodeLineStats Dotcode::DotcodeAnalyzeLine(int x0, int y0, int x1, int y1) const {
    DotcodeLineStats st;
    const bool row = y0 == y1, column = x0 == x1;
    if (row == column) return st;
    const int d = row ? x1 - x0 : y1 - y0;
    if (d < 0) return st;
    const DotcodeContainer& c = *container;
    // One walk: the dots and empty cells, the never-visited cells of each parity, and
    // the parity of the first visited cell, on which the missing cells are counted.
    int parity = -1;
    int unvisited[2] = {0, 0};
    for (int i = 0; i <= d; ++i) {
        const int x = row ? x0 + i : x0, y = row ? y0 : y0 + i;
        const int p = (row ? x : y) & 1;
        const uint8_t s = c.State(x, y);
        if (s == kVXLatticeUnvisited) {
            ++unvisited[p];
            continue;
        }
        if (s == kVXLatticeDot)
            ++st.ones;
        else
            ++st.zeros;
        if (parity < 0) parity = p;
    }
    if (parity < 0) return DotcodeLineStats();
    st.missing = unvisited[parity];
    st.total = st.ones + st.zeros + st.missing;
    st.nonDots = st.zeros + st.missing;
    return st;
}

VXRectInt Dotcode::GetDataGridBoundary(int trim, VXQuad* quad) {
    const VXRectInt failed;
    if (quad != nullptr) quad->valid = 0;
    const DotcodeContainer& c = *container;

    // The box of the dots, row by row: a search fills a few dozen rows round the middle
    // of the lattice, so most rows hold no dot, and of a row that does only the part
    // beyond the box so far can move its right side.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int y = 0; y < kVXLatticeSize; ++y) {
        const uint8_t* row = c.latticeState[y];
        const void* first = std::memchr(row, kVXLatticeDot, kVXLatticeSize);
        if (first == nullptr) continue;
        const int x = static_cast<int>(static_cast<const uint8_t*>(first) - row);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        if (minY == INT_MAX) minY = y;
        maxY = y;
        for (const uint8_t* from = row + maxX + 1;;) {
            const void* beyond = std::memchr(from, kVXLatticeDot, static_cast<size_t>(row + kVXLatticeSize - from));
            if (beyond == nullptr) break;
            maxX = static_cast<int>(static_cast<const uint8_t*>(beyond) - row);
            from = row + maxX + 1;
        }
    }
    if (minX > maxX) return failed;
    const int colSpan = maxX - minX, rowSpan = maxY - minY;
    if (colSpan < kMinSpan || rowSpan < kMinSpan) return failed;
    // The classes come from the box of dots and hold for the whole trimming.
    const bool wide = colSpan >= rowSpan;
    const bool rowsLong = colSpan > rowSpan, columnsLong = colSpan < rowSpan;

    // One walk over the lines of one dimension from one edge inward. Returns whether it
    // moved an edge.
    auto walk = [&](bool rows, bool fromMin, bool secondPass) {
        const bool isLong = rows ? rowsLong : columnsLong;
        const bool isShort = rows ? columnsLong : rowsLong;
        const bool stopAtFirstGood = !rows && !fromMin;  // the right walk
        int& low = rows ? minY : minX;
        int& high = rows ? maxY : maxX;
        const int first = fromMin ? low : high, last = fromMin ? high : low, dir = fromMin ? 1 : -1;
        bool changed = false;
        int good = 0, tolerated = 0;
        for (int line = first; fromMin ? line <= last : line >= last; line += dir) {
            const DotcodeLineStats st =
                rows ? DotcodeAnalyzeLine(minX, line, maxX, line) : DotcodeAnalyzeLine(line, minY, line, maxY);
            const bool isGood = st.total > 0 && st.ones > 0 && st.missing <= kMaxMissing &&
                                (st.ones == st.total || st.zeros > 0) &&
                                !(secondPass && isLong &&
                                  static_cast<float>(st.ones) / static_cast<float>(st.total) < kMinLongLineShare);
            const bool atEdge = line == (fromMin ? low : high);
            if (isGood) {
                ++good;
                tolerated = 0;
                if (stopAtFirstGood || good >= 4) break;
            } else if (st.ones == 0 && isShort && !atEdge && tolerated < kMaxTolerated) {
                ++tolerated;
            } else {
                if (fromMin)
                    low = line + 1;
                else
                    high = line - 1;
                good = 0;
                changed = true;
            }
        }
        return changed;
    };
    // Both walks of one dimension, twice, until a pair of passes changes nothing.
    auto trimDimension = [&](bool rows) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass)
                for (const bool fromMin : {true, false}) {
                    changed = walk(rows, fromMin, pass == 1) || changed;
                    if ((rows ? maxY - minY : maxX - minX) < kMinSpan) return false;
                }
        }
        return true;
    };
    if (trim != 0)
        for (int round = 0; round < 3; ++round)
            for (const bool rows : {wide, !wide})
                if (!trimDimension(rows)) return failed;

    const VXRectInt grid = Bounds(minX, maxX, minY, maxY);
    if (quad == nullptr) return grid;

    // Each corner's image point is that of the nearest visited cell inward of it.
    const VXPointInt corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    const VXPointInt inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    VXPointInt cells[4];
    for (int i = 0; i < 4; ++i) {
        bool found = false;
        for (int t = 0; !found; ++t) {
            const VXPointInt p{corners[i].x + t * inward[i].x, corners[i].y + t * inward[i].y};
            if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) break;
            for (int y = p.y;; y -= inward[i].y) {
                if (c.State(p.x, y) != kVXLatticeUnvisited) {
                    cells[i] = {p.x, y};
                    found = true;
                    break;
                }
                if (y == corners[i].y) break;
            }
            for (int x = p.x; !found; x -= inward[i].x) {
                if (c.State(x, p.y) != kVXLatticeUnvisited) {
                    cells[i] = {x, p.y};
                    found = true;
                    break;
                }
                if (x == corners[i].x) break;
            }
        }
        if (!found) return grid;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (cells[i].x == cells[j].x && cells[i].y == cells[j].y) return grid;
    VXPoint image[4];
    for (int i = 0; i < 4; ++i) {
        image[i].x = c.Dot(cells[i].x, cells[i].y).x;
        image[i].y = c.Dot(cells[i].x, cells[i].y).y;
    }
    const TransformationMatrix m = quadrilateralToQuadrilateral(
        static_cast<float>(cells[0].x), static_cast<float>(cells[0].y), static_cast<float>(cells[1].x),
        static_cast<float>(cells[1].y), static_cast<float>(cells[2].x), static_cast<float>(cells[2].y),
        static_cast<float>(cells[3].x), static_cast<float>(cells[3].y), image[0].x, image[0].y, image[1].x,
        image[1].y, image[2].x, image[2].y, image[3].x, image[3].y);
    // Half a cell beyond the outer cells, so that the outline encloses the outer dots.
    const float outline[4][2] = {{minX - 0.5f, minY - 0.5f},
                                 {maxX + 0.5f, minY - 0.5f},
                                 {maxX + 0.5f, maxY + 0.5f},
                                 {minX - 0.5f, maxY + 0.5f}};
    for (int i = 0; i < 4; ++i) {
        quad->corners[i] = VXPoint();
        quad->corners[i].x = outline[i][0];
        quad->corners[i].y = outline[i][1];
    }
    transformPointsVX(quad->corners, 4, m);
    quad->valid = 1;
    return grid;
}
