// The Data Matrix module grid: placement and de-interleaving of every size zint
// draws, mirrored, inverted and counted readings, the fixed modules, and the two
// samplers on rendered images (the plain one also through a shared reader of the
// module centres, bit for bit as one point at a time).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "support/Rasterizer.h"
#include "support/VectorTargets.h"
#include "support/TestNames.h"
#include "twod/DMGrid.h"
#include "twod/DMVersion.h"

namespace {
namespace dm_grid_matrix_test {

std::string SizeFixture(const DMVersion& v) {
    return "dm-" + std::to_string(v.symbolRows) + "x" + std::to_string(v.symbolColumns);
}

// The sizes zint draws: all but the four last rows of the table.
std::vector<int> DrawnSizes() {
    std::vector<int> rows;
    for (int i = 0; i < 48; ++i) rows.push_back(i);
    return rows;
}

class EverySize : public ::testing::TestWithParam<int> {};

TEST_P(EverySize, PlacementAndBlocksGiveZeroSyndromesAndTheDigits) {
    const DMVersion& v = DM_VERSION_TABLE[static_cast<size_t>(GetParam())];
    const ModuleMatrix m = LoadDumpFixture(SizeFixture(v));
    ASSERT_EQ(m.width, v.symbolColumns);
    ASSERT_EQ(m.height, v.symbolRows);
    const DMReading r = DMRead(DMGridFromMatrix(m));
    ASSERT_EQ(r.codewords.size(), static_cast<size_t>(v.TotalCodewords()));
    ASSERT_EQ(r.blocks.size(), static_cast<size_t>(v.BlockCount()));
    for (const DMDataBlock& b : r.blocks) EXPECT_TRUE(DMSyndromesZero(b));
    // Filled with digit pairs, one data codeword each.
    EXPECT_EQ(r.decoded, DatamatrixDecoder::kDecoded);
    EXPECT_EQ(r.text, DMDigits(2 * v.DataCodewords()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EverySize, ::testing::ValuesIn(DrawnSizes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const DMVersion& v = DM_VERSION_TABLE[static_cast<size_t>(info.param)];
                             return RowName(v.symbolRows, "x", v.symbolColumns);
                         });

struct ReadingRow {
    const char* fixture;
    const char* text;
};

void PrintTo(const ReadingRow& r, std::ostream* os) { *os << r.fixture; }

class MirroredReading : public ::testing::TestWithParam<ReadingRow> {};

TEST_P(MirroredReading, ReadsOnlyWhenToldSo) {
    const ModuleMatrix m = LoadDumpFixture(GetParam().fixture);
    const DMReading mirrored = DMRead(DMGridFromMatrix(m, true), 0, 1);
    EXPECT_EQ(mirrored.decoded, DatamatrixDecoder::kDecoded);
    EXPECT_EQ(mirrored.text, GetParam().text);
    const DMReading plain = DMRead(DMGridFromMatrix(m, true), 0, 0);
    EXPECT_TRUE(plain.data.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MirroredReading,
                         ::testing::Values(ReadingRow{"dm-ascii", "Vexilon 2D, ok?"},
                                           ReadingRow{"dm-8x18", "0123456789"},
                                           ReadingRow{"dm-8x32", "01234567890123456789"}),
                         NameRowsByPrint());

TEST(GridMatrixReading, InvertedSymbolNeedsPolarityOne) {
    const ModuleMatrix m = LoadDumpFixture("dm-ascii");
    EXPECT_EQ(DMRead(DMGridFromMatrix(m, false, true), 1).text, "Vexilon 2D, ok?");
    EXPECT_TRUE(DMRead(DMGridFromMatrix(m, false, true), 0).data.empty());
    // Any nonzero polarity reads light modules.
    EXPECT_EQ(DMRead(DMGridFromMatrix(m, false, true), -1).text, "Vexilon 2D, ok?");
}

TEST(GridMatrixReading, SizeMatchedOneModuleLargerReadsZerosBeyondTheGrid) {
    // An 11 x 11 grid is read as 10 x 10; a 9 x 9 one as 10 x 10 with its last row
    // and column missing: no read leaves the sampled values.
    const ModuleMatrix m = LoadDumpFixture("dm-10x10");
    GridMatrix full = DMGridFromMatrix(m);
    std::vector<float> cut;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) cut.push_back(full.values[static_cast<size_t>(y) * 10 + x]);
    GridMatrix small(9, 9, cut);
    const std::vector<uint8_t> codewords = small.GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(codewords.size(), 8u);
    EXPECT_EQ(small.width, 10);
    EXPECT_EQ(small.height, 10);
    GridMatrix none(30, 30, std::vector<float>(900, 0.0f));
    EXPECT_TRUE(none.GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0).empty());
}

// A w x h block of values turned a quarter: value (i, j) of the result is value
// (j, h - 1 - i) of the block, which becomes h wide and w tall.
std::vector<float> Turn(const std::vector<float>& block, int& w, int& h) {
    std::vector<float> turned(block.size());
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < h; ++i)
            turned[static_cast<size_t>(j) * h + i] = block[static_cast<size_t>(h - 1 - i) * w + j];
    std::swap(w, h);
    return turned;
}

// The grid's columns x0 .. x0 + w - 1, turned `rotation` quarters, as the grid
// analysis may hand a counted block over.
std::vector<float> TurnedBlock(const GridMatrix& g, int x0, int w, int rotation, int& bw, int& bh) {
    bw = w;
    bh = g.height;
    std::vector<float> block;
    for (int y = 0; y < g.height; ++y)
        for (int x = x0; x < x0 + w; ++x) block.push_back(g.values[static_cast<size_t>(y) * g.width + x]);
    for (int k = 0; k < rotation; ++k) block = Turn(block, bw, bh);
    return block;
}

TEST(GridMatrixReading, CountedBlockAtEveryRotationAndItsOffset) {
    const ModuleMatrix m = LoadDumpFixture("dm-ascii");
    GridMatrix upright = DMGridFromMatrix(m);
    const std::vector<uint8_t> expected = DMGridFromMatrix(m).GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_FALSE(expected.empty());
    // The solid column was not counted: the block starts one module in.
    const int w = m.width - 1;
    for (int rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        int bw = 0, bh = 0;
        // As the driver holds it: the block sampled, the grid then set to the size.
        std::vector<float> values = TurnedBlock(upright, 1, w, rotation, bw, bh);
        GridMatrix block(bw, bh, values);
        block.width = m.width;
        block.height = m.height;
        GridMatrix shifted = block;
        EXPECT_EQ(block.GetCodewords(kDMThreshold, 0, 0, bw, bh, rotation, 1, 0), expected);
        EXPECT_NE(shifted.GetCodewords(kDMThreshold, 0, 0, bw, bh, rotation, 0, 0), expected);
    }
}

// Every size, square or not, read as a counted block (the solid column left out, as
// the counting leaves it) turned any quarter and put back at its offset: the same
// codewords as the whole grid, and none at the offset beside it.
TEST_P(EverySize, CountedBlockAtEveryRotationReadsAsTheWholeGrid) {
    const DMVersion& v = DM_VERSION_TABLE[static_cast<size_t>(GetParam())];
    const ModuleMatrix m = LoadDumpFixture(SizeFixture(v));
    const GridMatrix upright = DMGridFromMatrix(m);
    const std::vector<uint8_t> expected = DMGridFromMatrix(m).GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(expected.size(), static_cast<size_t>(v.TotalCodewords()));
    std::vector<uint8_t> codewords;
    for (int rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        int bw = 0, bh = 0;
        std::vector<float> values = TurnedBlock(upright, 1, m.width - 1, rotation, bw, bh);
        GridMatrix block(bw, bh, std::move(values));
        for (int offset : {1, 0}) {
            block.width = m.width;
            block.height = m.height;
            block.GetCodewords(kDMThreshold, 0, 0, bw, bh, rotation, offset, 0, codewords);
            if (offset == 1)
                EXPECT_EQ(codewords, expected);
            else
                EXPECT_NE(codewords, expected);
        }
    }
}

// A counted block read at any offset, rotation, threshold, polarity and direction
// gives what the whole grid gives with the block laid at that offset by hand and
// every other module of the ground's colour: the reading may keep what it laid for
// one offset, but never let it show through at another.
TEST(GridMatrixReading, CountedBlockAtAnyOffsetReadsAsTheBlockLaidByHand) {
    struct Case {
        const char* fixture;
        bool mirrored;  // a mirrored reading runs along the columns: square sizes only
    };
    for (const Case& c : {Case{"dm-10x10", true}, Case{"dm-16x16", true}, Case{"dm-26x26", true},
                          Case{"dm-ascii", false}, Case{"dm-8x32", false}}) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        const GridMatrix grid = DMGridFromMatrix(m);
        const int columns = grid.width, rows = grid.height;
        // Columns 2 .. columns - 1 of rows 1 .. rows - 2, greys between the two
        // thresholds here and there: three offsets each way along a square.
        const int uw = columns - 2, uh = rows - 2;
        std::vector<float> upright;
        for (int y = 1; y < rows - 1; ++y)
            for (int x = 2; x < columns; ++x) upright.push_back(grid.values[static_cast<size_t>(y) * columns + x]);
        for (size_t i = 0; i < upright.size(); i += 5) upright[i] = 100.0f;
        for (int rotation = 0; rotation < 4; ++rotation) {
            int bw = uw, bh = uh;
            std::vector<float> turned = upright;
            for (int k = 0; k < rotation; ++k) turned = Turn(turned, bw, bh);
            GridMatrix block(bw, bh, turned);
            std::vector<uint8_t> codewords;
            for (float threshold : {128.0f, 60.0f})
                for (int polarity : {0, 1})
                    for (int mirrored : {0, 1}) {
                        if (mirrored == 1 && !c.mirrored) continue;
                        for (int y = 0; y <= rows - uh; ++y)
                            for (int x = 0; x <= columns - uw; ++x) {
                                SCOPED_TRACE(::testing::Message()
                                             << c.fixture << " rotation " << rotation << " threshold " << threshold
                                             << " polarity " << polarity << " mirrored " << mirrored << " at " << x
                                             << "," << y);
                                // Ground: no module of the symbol's colour at either polarity.
                                std::vector<float> laid(static_cast<size_t>(columns) * rows,
                                                        polarity == 0 ? 255.0f : 0.0f);
                                for (int j = 0; j < uh; ++j)
                                    for (int i = 0; i < uw; ++i)
                                        laid[static_cast<size_t>(y + j) * columns + x + i] =
                                            upright[static_cast<size_t>(j) * uw + i];
                                GridMatrix whole(columns, rows, laid);
                                block.width = columns;
                                block.height = rows;
                                block.GetCodewords(threshold, polarity, mirrored, bw, bh, rotation, x, y, codewords);
                                ASSERT_EQ(codewords, whole.GetCodewords(threshold, polarity, mirrored, 0, 0, 0, 0, 0));
                            }
                    }
        }
    }
}

// One grid read again and again, as the driver reads a counted block at every
// threshold, polarity, rotation, offset and mirroring, must give at every reading what
// a grid fresh from the same values gives: the module bits and buffers it keeps
// between readings may never leak one reading into the next.
TEST(GridMatrixReading, RepeatedReadingsOfOneGridGiveWhatAFreshGridGives) {
    const ModuleMatrix m = LoadDumpFixture("dm-ascii");
    const GridMatrix upright = DMGridFromMatrix(m);
    const int w = m.width - 1;
    for (int rotation = 0; rotation < 4; ++rotation) {
        int bw = 0, bh = 0;
        std::vector<float> values = TurnedBlock(upright, 1, w, rotation, bw, bh);
        // Grey values between the two thresholds: the bits differ between them.
        for (size_t i = 0; i < values.size(); i += 3) values[i] = 100.0f;
        GridMatrix kept(bw, bh, values);
        std::vector<uint8_t> codewords;
        for (float threshold : {128.0f, 60.0f, 128.0f}) {
            for (int polarity : {0, 1}) {
                for (int mirrored : {0, 1}) {
                    for (int r = 0; r < 4; ++r) {
                        const int rw = r % 2 == 0 ? bw : bh;
                        const int rh = r % 2 == 0 ? bh : bw;
                        for (int x = 0; x <= m.width - rw; ++x) {
                            for (int y = 0; y <= m.height - rh; ++y) {
                                SCOPED_TRACE(::testing::Message() << "rotation " << rotation << " threshold "
                                                                  << threshold << " polarity " << polarity
                                                                  << " mirrored " << mirrored << " read " << r
                                                                  << " at " << x << "," << y);
                                GridMatrix fresh(bw, bh, values);
                                fresh.width = kept.width = m.width;
                                fresh.height = kept.height = m.height;
                                kept.GetCodewords(threshold, polarity, mirrored, rw, rh, r, x, y, codewords);
                                ASSERT_EQ(codewords, fresh.GetCodewords(threshold, polarity, mirrored, rw, rh, r, x, y));
                            }
                        }
                    }
                }
            }
        }
        // The whole grid read plainly after the counted readings.
        GridMatrix whole = DMGridFromMatrix(m);
        whole.GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0, codewords);
        EXPECT_EQ(codewords, DMGridFromMatrix(m).GetCodewords(kDMThreshold, 0, 0, 0, 0, 0, 0, 0));
        kept.width = m.width;
        kept.height = m.height;
        kept.GetCodewords(kDMThreshold, 0, 1, 0, 0, 0, 0, 0, codewords);
        GridMatrix freshWhole(bw, bh, values);
        freshWhole.width = m.width;
        freshWhole.height = m.height;
        EXPECT_EQ(codewords, freshWhole.GetCodewords(kDMThreshold, 0, 1, 0, 0, 0, 0, 0));
    }
}

TEST(GridMatrixPlacement, VisitsEveryCodewordOnce) {
    // 8 x 8 places 8 codewords on all 64 modules; 10 x 10 leaves the 2 x 2 corner.
    struct Row {
        int rows, columns, codewords, unvisited;
    };
    for (const Row& r : {Row{8, 8, 8, 0}, Row{10, 10, 12, 4}, Row{6, 16, 12, 0}, Row{132, 132, 2178, 0}}) {
        SCOPED_TRACE(r.rows);
        std::vector<int> uses(static_cast<size_t>(r.rows) * r.columns, 0);
        int count = 0;
        const std::vector<uint8_t> visited =
            GridMatrix::VisitMatrix(r.rows, r.columns, [&](const std::array<BitPos, 8>& bits, int index) {
                EXPECT_EQ(index, count);
                ++count;
                for (const BitPos& b : bits) ++uses[static_cast<size_t>(b.row) * r.columns + b.column];
            });
        EXPECT_EQ(count, r.codewords);
        int unvisited = 0;
        for (size_t i = 0; i < uses.size(); ++i) {
            EXPECT_LE(uses[i], 1);
            unvisited += uses[i] == 0;
            EXPECT_EQ(visited[i] != 0, uses[i] != 0);
        }
        EXPECT_EQ(unvisited, r.unvisited);
    }
    EXPECT_TRUE(GridMatrix::VisitMatrix(0, 10, [](const std::array<BitPos, 8>&, int) {}).empty());
}

TEST(GridMatrixKnownColours, MatchTheDrawnFinderAndClockModules) {
    for (const char* name : {"dm-10x10", "dm-64x64", "dm-12x26", "dm-26x64"}) {
        SCOPED_TRACE(name);
        const ModuleMatrix m = LoadDumpFixture(name);
        int fixed = 0;
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                const int known = GridMatrix::GetKnownColorForPosition(x, y, m.width, m.height);
                if (known < 0) continue;
                ++fixed;
                ASSERT_EQ(known == 0, m.At(x, y)) << x << "," << y;
            }
        }
        // At least the whole border.
        EXPECT_GE(fixed, 2 * (m.width + m.height) - 4);
    }
    EXPECT_EQ(GridMatrix::GetKnownColorForPosition(9, 0, 10, 10), 255);
    EXPECT_EQ(GridMatrix::GetKnownColorForPosition(5, 5, 10, 10), -1);
    EXPECT_EQ(GridMatrix::GetKnownColorForPosition(0, 0, 11, 11), -1);
}

// --- The samplers on rendered images ---

// The rasteriser's pixel (x, y) has its centre at (x + 0.5, y + 0.5); the sampler
// reads pixel (x, y) at (x, y).
VXPoint PixelOf(VXPoint p) {
    p.x -= 0.5f;
    p.y -= 0.5f;
    return p;
}

struct Rendered {
    GreyImage grey;
    VXImage* image = nullptr;
    VXPoint corners[4];  // the symbol's, in the sampler's pixel coordinates
    ~Rendered() { VXReleaseImage(image); }
};

void Render(Rendered& r, const ModuleMatrix& m, const RenderOptions& o) {
    r.grey = ::Render(m, o);
    r.image = VXNewImageView(r.grey.pixels.data(), r.grey.width, r.grey.height);
    for (int k = 0; k < 4; ++k) r.corners[k] = PixelOf(r.grey.corners[k]);
}

// Module centre (c, r) onto the image through the given corners of the symbol.
TransformationMatrix ModulesToCorners(const ModuleMatrix& m, const VXPoint (&c)[4]) {
    const float w = static_cast<float>(m.width) - 0.5f;
    const float h = static_cast<float>(m.height) - 0.5f;
    return quadrilateralToQuadrilateral(-0.5f, -0.5f, w, -0.5f, w, h, -0.5f, h, c[0].x, c[0].y, c[1].x, c[1].y,
                                        c[2].x, c[2].y, c[3].x, c[3].y);
}

TEST(GridMatrixSampler, PlainSamplerReadsARotatedSymbol) {
    const ModuleMatrix m = LoadDumpFixture("dm-text");
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.rotationDeg = 17.0f;
    o.blurSigma = 0.8f;
    Rendered r;
    Render(r, m, o);
    const VXPoint (&corners)[4] = r.corners;
    TransformationMatrix t = ModulesToCorners(m, corners);
    GridMatrix grid(m.width, m.height, r.image, &t);
    EXPECT_EQ(DMRead(grid).text, "the quick brown fox jumps over the lazy dog");
}

TEST(GridMatrixSampler, PlainSamplerGivesZeroOutsideTheImage) {
    const ModuleMatrix m = LoadDumpFixture("dm-10x10");
    Rendered r;
    RenderOptions o;
    o.quietZone = 0.0f;
    Render(r, m, o);
    TransformationMatrix shift = quadrilateralToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1, -50, -50, -49, -50, -49, -49,
                                                              -50, -49);
    GridMatrix grid(m.width, m.height, r.image, &shift);
    for (float v : grid.values) EXPECT_EQ(v, 0.0f);
}

// A symbol printed with uneven module pitch (some columns and rows twice as wide)
// read through the transform of its outer corners: the measured clock tracks put
// every column and row back where it was printed.
TEST(GridMatrixSampler, EdgeCorrectedSamplerFollowsTheClockTracks) {
    const ModuleMatrix m = LoadDumpFixture("dm-64x64");
    auto repeats = [](int n, int every) {
        std::vector<int> starts(1, 0);
        for (int i = 0; i < n; ++i) starts.push_back(starts.back() + (i < n / 2 && i % every == 1 ? 2 : 1));
        return starts;
    };
    const std::vector<int> xs = repeats(m.width, 3);
    const std::vector<int> ys = repeats(m.height, 4);
    ModuleMatrix stretched;
    stretched.width = xs.back();
    stretched.height = ys.back();
    stretched.modules.resize(static_cast<size_t>(stretched.width) * stretched.height);
    for (int r = 0; r < m.height; ++r)
        for (int y = ys[static_cast<size_t>(r)]; y < ys[static_cast<size_t>(r) + 1]; ++y)
            for (int c = 0; c < m.width; ++c)
                for (int x = xs[static_cast<size_t>(c)]; x < xs[static_cast<size_t>(c) + 1]; ++x)
                    stretched.modules[static_cast<size_t>(y) * stretched.width + x] = m.At(c, r) ? 1 : 0;
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 8.0f;
    Rendered r;
    Render(r, stretched, o);
    const VXPoint (&corners)[4] = r.corners;
    TransformationMatrix t = ModulesToCorners(m, corners);
    GridMatrix plain(m.width, m.height, r.image, &t);
    EXPECT_TRUE(DMRead(plain).data.empty());

    auto centre = [](const std::vector<int>& starts, int i) {
        return 0.5f * static_cast<float>(starts[static_cast<size_t>(i)] + starts[static_cast<size_t>(i) + 1]);
    };
    std::vector<VXPoint> top, right;
    for (int x = 0; x < m.width; ++x) top.push_back(PixelOf(r.grey.MapModule(centre(xs, x), centre(ys, 0))));
    for (int y = 0; y < m.height; ++y)
        right.push_back(PixelOf(r.grey.MapModule(centre(xs, m.width - 1), centre(ys, y))));
    Boundary2DResult boundary;
    for (int k = 0; k < 4; ++k) boundary.quad.corners[k] = corners[k];
    for (int polarity : {0, -1}) {
        SCOPED_TRACE(polarity);
        boundary.polarity = polarity;
        GridMatrix corrected(m.width, m.height, r.image, &t, top, right, boundary, 0.0f, 0.0f, 128);
        for (float v : corrected.values) ASSERT_TRUE(v == 0.0f || v == 255.0f);
        EXPECT_EQ(DMRead(corrected).text, DMDigits(2 * 280));
    }
}

TEST(GridMatrixSampler, EdgeCorrectedSamplerOnAnExactTransformKeepsEveryModule) {
    const ModuleMatrix m = LoadDumpFixture("dm-16x48");
    RenderOptions o;
    o.moduleSize = 5.0f;
    Rendered r;
    Render(r, m, o);
    const VXPoint (&corners)[4] = r.corners;
    TransformationMatrix t = ModulesToCorners(m, corners);
    std::vector<VXPoint> top, right;
    for (int x = 0; x < m.width; ++x) top.push_back(PixelOf(r.grey.MapModule(x + 0.5f, 0.5f)));
    for (int y = 0; y < m.height; ++y) right.push_back(PixelOf(r.grey.MapModule(m.width - 0.5f, y + 0.5f)));
    Boundary2DResult boundary;
    for (int k = 0; k < 4; ++k) boundary.quad.corners[k] = corners[k];
    boundary.polarity = 0;
    GridMatrix corrected(m.width, m.height, r.image, &t, top, right, boundary, 0.0f, 0.0f, 128);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            ASSERT_EQ(corrected.values[static_cast<size_t>(y) * m.width + x] == 0.0f, m.At(x, y)) << x << "," << y;
}

// The codewords of a grid of the size itself, read by hand: each codeword's modules
// where the placement puts them past the alignment patterns, the mirrored reading
// through the mapping matrix turned half a turn and transposed; a module beyond the
// grid reads as a dark value would.
std::vector<uint8_t> ReadByHand(const DMVersion& v, const std::vector<float>& values, float threshold, int polarity,
                                bool mirrored) {
    const int columns = v.symbolColumns, rows = v.symbolRows;
    const int mapRows = rows - rows % v.regionRows;
    const int mapColumns = columns - columns % v.regionColumns;
    auto rowAt = [&](int r) { return r + 1 + 2 * (r / v.regionRows); };
    auto columnAt = [&](int c) { return c + 1 + 2 * (c / v.regionColumns); };
    auto bit = [&](float value) { return (threshold > value) != (polarity != 0) ? 1 : 0; };
    std::vector<uint8_t> codewords(static_cast<size_t>(v.TotalCodewords()), 0);
    GridMatrix::VisitMatrix(mapRows, mapColumns, [&](const std::array<BitPos, 8>& modules, int index) {
        if (index < 0 || index >= static_cast<int>(codewords.size())) return;
        int word = 0;
        for (const BitPos& p : modules) {
            const int x = mirrored ? rowAt(mapRows - 1 - p.row) : columnAt(p.column);
            const int y = mirrored ? columnAt(mapColumns - 1 - p.column) : rowAt(p.row);
            const bool inside = x < columns && y < rows;
            word = (word << 1) | (inside ? bit(values[static_cast<size_t>(y) * columns + x]) : bit(0.0f));
        }
        codewords[static_cast<size_t>(index)] = static_cast<uint8_t>(word);
    });
    return codewords;
}

// Every size of the table read whole, plain and mirrored (whose modules run past a
// rectangle's grid), in both polarities, at thresholds that do and do not split the
// values, and with the readings of one grid in turn (its bits kept between them).
TEST(GridMatrixReading, WholeGridOfEverySizeReadsEachModuleWhereThePlacementPutsIt) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> grey(0, 255);
    for (const DMVersion& v : DM_VERSION_TABLE) {
        std::vector<float> values(static_cast<size_t>(v.symbolColumns) * v.symbolRows);
        for (float& value : values) value = static_cast<float>(grey(rng));
        GridMatrix grid(v.symbolColumns, v.symbolRows, values);
        std::vector<uint8_t> codewords;
        for (float threshold : {128.0f, 0.0f, 300.0f})
            for (int polarity : {0, 1})
                for (bool mirrored : {false, true}) {
                    grid.GetCodewords(threshold, polarity, mirrored ? 1 : 0, 0, 0, 0, 0, 0, codewords);
                    ASSERT_EQ(codewords, ReadByHand(v, values, threshold, polarity, mirrored))
                        << v.symbolRows << "x" << v.symbolColumns << " threshold " << threshold << " polarity "
                        << polarity << " mirrored " << mirrored;
                }
    }
}

uint32_t FloatBits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

// Grids of one size after another, square and both ways of one rectangle (as many
// modules either way), through one set of centres, under transforms that fit the frame,
// overhang it and miss it: every value the plain sampler's, bit for bit, under every
// vector target and without one.
TEST(GridMatrixSampler, SharedCentresReadEveryModuleAsThePlainSampler) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> grey(0, 255);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    const int width = 97, height = 83;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(grey(rng));
    VXImage* image = VXNewImageView(pixels.data(), width, height);
    const int sizes[][2] = {{12, 36}, {36, 12}, {20, 20}, {12, 36}, {12, 36}, {10, 10}, {1, 1}, {36, 12}};
    // Corners as x0, y0 .. x3, y3: inside, turned and skewed, over two edges, outside.
    const float corners[][8] = {{10, 10, 80, 12, 78, 70, 11, 68},
                                {50, 2, 92, 40, 45, 80, 5, 38},
                                {-20, -15, 60, -10, 70, 95, 8, 100},
                                {200, 200, 260, 200, 260, 260, 200, 260}};
    std::vector<VXVectorTarget> forms{VXVectorTarget::Scalar};
    for (VXVectorTarget t : RunnableVectorTargets()) forms.push_back(t);
    for (VXVectorTarget form : forms) {
        VectorTargetScope scope(form);
        GridMatrix::Centres centres;
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            for (const auto& c : corners) {
                float at[8];
                for (int k = 0; k < 8; ++k) at[k] = c[k] + jitter(rng);
                TransformationMatrix m = quadrilateralToQuadrilateral(
                    -0.5f, -0.5f, w - 0.5f, -0.5f, w - 0.5f, h - 0.5f, -0.5f, h - 0.5f, at[0], at[1], at[2], at[3],
                    at[4], at[5], at[6], at[7]);
                const GridMatrix plain(w, h, image, &m);
                const GridMatrix shared(w, h, image, m, centres);
                ASSERT_EQ(shared.width, w);
                ASSERT_EQ(shared.height, h);
                ASSERT_EQ(shared.values.size(), plain.values.size()) << w << "x" << h;
                for (size_t i = 0; i < plain.values.size(); ++i)
                    ASSERT_EQ(FloatBits(shared.values[i]), FloatBits(plain.values[i]))
                        << VXVectorTargetName(form) << " " << w << "x" << h << " module " << i;
            }
        }
        centres.Release();
        TransformationMatrix m = quadrilateralToQuadrilateral(-0.5f, -0.5f, 9.5f, -0.5f, 9.5f, 9.5f, -0.5f, 9.5f, 10,
                                                              10, 60, 10, 60, 60, 10, 60);
        EXPECT_EQ(GridMatrix(10, 10, image, m, centres).values, GridMatrix(10, 10, image, &m).values);
        EXPECT_TRUE(GridMatrix(0, 10, image, m, centres).values.empty());
        EXPECT_TRUE(GridMatrix(300, 10, image, m, centres).values.empty());
    }
    VXReleaseImage(image);
}

}  // namespace dm_grid_matrix_test
}  // namespace
