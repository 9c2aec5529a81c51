// The data-grid boundary of small drawn lattices: which edge rows and columns are
// trimmed and when a lattice is too narrow to be a symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dotcode/Dotcode.h"
#include "records/Config.h"

namespace {
namespace dotcode_boundary {

constexpr int kLeft = 40, kTop = 40;

// Rows of cells: '1' a dot, '0' visited and empty, '.' never visited.
using Drawing = std::vector<std::string>;

// A checkerboard of dots, `width` x `height` cells, every parity cell a dot.
Drawing Full(int width, int height) {
    Drawing d;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += (x + y) % 2 == 0 ? '1' : '.';
        d.push_back(row);
    }
    return d;
}

// Row y of the drawing with its parity cells from `text`, cycled ("10" alternates).
Drawing WithRow(Drawing d, int y, const std::string& cells) {
    int k = 0;
    for (size_t x = 0; x < d[static_cast<size_t>(y)].size(); ++x)
        if ((static_cast<int>(x) + y) % 2 == 0) d[static_cast<size_t>(y)][x] = cells[static_cast<size_t>(k++) % cells.size()];
    return d;
}

// The first `count` parity cells of row y never visited.
Drawing Unvisited(Drawing d, int y, int count) {
    for (size_t x = 0; x < d[static_cast<size_t>(y)].size() && count > 0; ++x)
        if ((static_cast<int>(x) + y) % 2 == 0) {
            d[static_cast<size_t>(y)][x] = '.';
            --count;
        }
    return d;
}

// Full, with empty cells in rows 0, 2 and 4: one in every column of row 0's parity.
Drawing Spaced(int width, int height) {
    return WithRow(WithRow(WithRow(Full(width, height), 0, "110"), 2, "10"), 4, "01");
}

struct Case {
    const char* label;
    Drawing drawing;
    bool found;
    int minX, maxX, minY, maxY;  // relative to the drawing
};

TEST(DotcodeBoundary, TrimsEdgesThatAreNoData) {
    const Case cases[] = {
        {"5 x 10 columns", Full(5, 10), true, 0, 4, 0, 9},
        {"4 x 10 columns", Full(4, 10), false, 0, 0, 0, 0},
        {"10 x 5", Full(10, 5), true, 0, 9, 0, 4},
        // A long top row with one dot of eight survives the first pass, not the second.
        {"sparse long edge row", WithRow(Full(16, 10), 0, "10000000"), true, 0, 15, 1, 9},
        {"edge row of 1 in 4", WithRow(Full(16, 10), 0, "1000"), true, 0, 15, 0, 9},
        // 30 never-visited cells on a row's parity are too many, 29 are not. (Rows 2 and
        // 4 give every column an empty cell, so that a column missing its top cell
        // still reads as data.)
        {"29 cells never visited", Unvisited(Spaced(120, 8), 0, 29), true, 0, 119, 0, 7},
        {"30 cells never visited", Unvisited(Spaced(120, 8), 0, 30), true, 0, 119, 1, 7},
        // A dotless inner row is a short line of a tall grid and stays; of a wide grid
        // it is a long line and everything up to it goes.
        {"dotless row, tall", WithRow(Full(6, 12), 2, "0"), true, 0, 5, 0, 11},
        {"dotless row, wide", WithRow(Full(14, 10), 2, "0"), true, 0, 13, 3, 9},
    };
    for (const Case& c : cases) {
        NSVexilon::Config config;
        const auto dotcode = std::make_unique<Dotcode>(nullptr, nullptr, nullptr, &config, 1, nullptr);
        DotcodeContainer& lattice = *dotcode->container;
        std::memset(lattice.latticeState, kVXLatticeUnvisited, sizeof(lattice.latticeState));
        for (size_t y = 0; y < c.drawing.size(); ++y)
            for (size_t x = 0; x < c.drawing[y].size(); ++x) {
                const char cell = c.drawing[y][x];
                if (cell != '.')
                    lattice.SetState(kLeft + static_cast<int>(x), kTop + static_cast<int>(y),
                                     cell == '1' ? kVXLatticeDot : kVXLatticeEmpty);
            }
        const VXRectInt b = dotcode->GetDataGridBoundary(1, nullptr);
        if (!c.found) {
            EXPECT_EQ(b.spanX, 0) << c.label;
            EXPECT_EQ(b.spanY, 0) << c.label;
            continue;
        }
        EXPECT_EQ(b.minX - kLeft, c.minX) << c.label;
        EXPECT_EQ(b.maxX - kLeft, c.maxX) << c.label;
        EXPECT_EQ(b.minY - kTop, c.minY) << c.label;
        EXPECT_EQ(b.maxY - kTop, c.maxY) << c.label;
        EXPECT_EQ(b.spanX, b.maxX - b.minX + 1) << c.label;
        EXPECT_EQ(b.spanY, b.maxY - b.minY + 1) << c.label;
    }
}

}  // namespace dotcode_boundary
}  // namespace
