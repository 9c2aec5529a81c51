// Hand-built block grids for the localiser tests.
#pragma once

#include <vector>

#include "imaging/BarcodeRegions.h"
#include "imaging/LocaliserGeometry.h"

struct TestBlock {
    int type = BLOCK_EMPTY;
    int angle = 0;
    int angle2 = 0;
    float peak = 0.0f;
    float peak2 = 0.0f;
};

class TestGrid {
public:
    TestGrid(int rows, int cols) : rows_(rows), cols_(cols), blocks_(static_cast<size_t>(rows) * cols) {}

    TestGrid& Set(int row, int col, TestBlock b) {
        VXdataOfBlocks& d = blocks_[row * cols_ + col];
        d.type = b.type;
        d.angle = b.angle;
        d.angle2 = b.angle2;
        d.peak = b.peak;
        d.peak2 = b.peak2;
        return *this;
    }
    TestGrid& Fill(TestBlock b) {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) Set(r, c, b);
        return *this;
    }

    VXdataOfBlocks* data() { return blocks_.data(); }
    VXdataOfBlocks& at(int row, int col) { return blocks_[row * cols_ + col]; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // The type the neighbourhood vote gives block (row, col), or -10 for none.
    int Vote(int row, int col) {
        return BarcodeRegions::AdjustingBlockTypeToNeighborhood(data(), 0, rows_, cols_, row, col, 0, 0, cols_);
    }

private:
    int rows_, cols_;
    std::vector<VXdataOfBlocks> blocks_;
};

inline TestBlock Empty() { return {}; }
// The empty block, short for the grids the tests write out.
inline const TestBlock E = Empty();
inline TestBlock Textured(int angle = 0, float peak = 0.0f, int angle2 = 0, float peak2 = 0.0f) {
    return {BLOCK_TEXTURED, angle, angle2, peak, peak2};
}
inline TestBlock OneD(int angle, float peak = 600.0f) { return {BLOCK_1D, angle, 0, peak, 0.0f}; }
inline TestBlock TwoD(int angle, int angle2, float peak = 600.0f, float peak2 = 300.0f) {
    return {BLOCK_2D, angle, angle2, peak, peak2};
}

// Geometry from its slopes and pixel intercept ranges, with the vertices in order.
inline VXregionVerticesLines Lines(float slope1, float slope2, float lo1, float hi1, float lo2, float hi2) {
    VXregionVerticesLines g;
    g.slope1 = slope1;
    g.slope2 = slope2;
    g.intercept1Min = lo1;
    g.intercept1Max = hi1;
    g.intercept2Min = lo2;
    g.intercept2Max = hi2;
    VXVerticesFromLines(g);
    return g;
}

// An axis-aligned grown region in pixels: family 1 the columns x = c, family 2 the rows.
inline VXRegionLocal Box(float angle, float angle2, float minY, float minX, float maxY, float maxX) {
    VXRegionLocal r;
    r.angle = angle;
    r.angle2 = angle2;
    VXSetGeometry(r, Lines(0.0f, VX_kInf, minX, maxX, minY, maxY));
    r.area = VXRegionArea(r.vertices);
    return r;
}

// A merged entry with directions in radians.
inline VXdataForMerging Entry(float angle, float angle2, const VXregionVerticesLines& geometry) {
    VXdataForMerging e;
    e.angle = angle;
    e.angle2 = angle2;
    e.geometry = geometry;
    return e;
}
