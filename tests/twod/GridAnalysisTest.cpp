// Grid analysis on rendered symbols: module counts, QR and Micro QR candidates and
// their transforms. The boundary is the renderer's own outline of the symbol, so that
// these tests do not depend on the boundary detector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "support/Rasterizer.h"
#include "support/VectorTargets.h"
#include "support/TestNames.h"
#include "twod/FinderTestImages.h"
#include "twod/DMVersion.h"
#include "twod/VXCommon2D.h"
#include "twod/VXGridAnalysis.h"

namespace {
namespace grid_analysis_test {

using NSVexilon::BarcodeType;

// The outline as the boundary detector reports it: clockwise on the image, in the row
// table's convention (pixel (c, r) at the integer position), starting at the symbol
// corner `first` (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the
// matrix), `inset` modules inside the symbol's edge.
Boundary2DResult Outline(const GreyImage& g, int side, int first, bool mirrored = false, float inset = 0.0f) {
    const float lo = inset, hi = static_cast<float>(side) - inset;
    const float cx[4] = {lo, hi, hi, lo}, cy[4] = {lo, lo, hi, hi};
    Boundary2DResult b;
    for (int k = 0; k < 4; ++k) {
        // A mirrored matrix runs counter-clockwise on the image: walk it backwards.
        const int corner = mirrored ? (first - k + 4) & 3 : (first + k) & 3;
        b.quad.corners[k] = g.MapModule(cx[corner], cy[corner]);
        b.quad.corners[k].x -= 0.5f;
        b.quad.corners[k].y -= 0.5f;
    }
    b.found = 1;
    b.polarity = 0;
    return b;
}

struct Scene {
    GreyImage grey;
    ImageView view;
    explicit Scene(const GreyImage& g) : grey(g), view(g) {}
};

Scene Draw(const std::string& fixture, float module, float turn, bool invert = false, bool mirror = false,
           float blur = 0.0f) {
    RenderOptions o;
    o.blurSigma = blur;
    o.moduleSize = module;
    o.quietZone = 6.0f;
    o.rotationDeg = turn;
    o.invert = invert;
    o.mirror = mirror;
    return Scene(Render(LoadDumpFixture(fixture), o));
}

const std::vector<BarcodeType> kQRTypes = {NSVexilon::QR, NSVexilon::QRMicro};

struct CountCase {
    const char* fixture;
    float module;
    float turn;
    float blur = 0.0f;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.fixture << " module " << c.module << " turn " << c.turn << " blur " << c.blur;
}

class ModuleCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ModuleCount, CountsEveryRowAndColumn) {
    const CountCase& c = GetParam();
    const int modules = LoadDumpFixture(c.fixture).width;
    Scene s = Draw(c.fixture, c.module, c.turn, false, false, c.blur);
    for (int first = 0; first < 4; ++first) {
        Boundary2DResult b = Outline(s.grey, modules, first);
        EXPECT_EQ(VXGridCountModules(b.quad.corners, 0, s.view.get()), modules) << "side 0 from corner " << first;
        EXPECT_EQ(VXGridCountModules(b.quad.corners, 1, s.view.get()), modules) << "side 1 from corner " << first;
    }
}

// Modules of 4 px and more, the sizes where a module spans three profiles or more.
const CountCase kCountCases[] = {
    {"microqr-m1-distinct", 4, 0},       {"microqr-m2-L-m1", 4, 0},         {"microqr-m3-L-m3", 4, 0},
    {"microqr-m4-L-m1", 4, 0},           {"microqr-m4-Q-m3", 6, 20},        {"microqr-m4-L-m1", 7, 15, 0.7f},
    {"microqr-m2-M-m2", 7, 0, 1.0f},     {"qr-v1-L-m0-numeric", 4, 0},      {"qr-v1-M-m1-alnum", 5, 33},
    {"qr-v2-Q-m2-byte", 4, 10},          {"qr-v2-Q-m2-byte", 7, 30, 1.0f},  {"qr-v7-H-m3-kanji", 8, 0},
    {"qr-v7-H-m3-kanji", 12, 10},        {"qr-v10-L-m0-numeric", 10, 0},    {"qr-v10-M-m1-alnum", 9, 45},
};

INSTANTIATE_TEST_SUITE_P(Rendered, ModuleCount, ::testing::ValuesIn(kCountCases), NameRowsByPrint());

// A symbol whose light margin is all the frame has around it: the sweep starts two
// profiles before the boundary, beyond the frame when the margin is thinner than
// that, and reads the frame's edge pixels there.
TEST(ModuleCountAtTheFrameEdge, CountsASymbolWhoseMarginEndsTheFrame) {
    struct Row {
        const char* fixture;
        float module;
        float margin;  // modules
    };
    const Row rows[] = {
        {"dm-24x24", 4, 1}, {"dm-24x24", 4, 0.25f}, {"qr-v2-Q-m2-byte", 3, 1}, {"qr-v2-Q-m2-byte", 6, 0.25f},
    };
    for (const Row& row : rows) {
        const int modules = LoadDumpFixture(row.fixture).width;
        RenderOptions o;
        o.moduleSize = row.module;
        o.quietZone = row.margin;
        const Scene s(Render(LoadDumpFixture(row.fixture), o));
        for (int first = 0; first < 4; ++first) {
            const Boundary2DResult b = Outline(s.grey, modules, first);
            for (int side = 0; side < 2; ++side)
                EXPECT_EQ(VXGridCountModules(b.quad.corners, side, s.view.get()), modules)
                    << row.fixture << " margin " << row.margin << " side " << side << " from corner " << first;
        }
    }
}


// Where the renderer put a point of the matrix, in the row table's convention.
VXPoint At(const GreyImage& g, float column, float row) {
    VXPoint p = g.MapModule(column, row);
    p.x -= 0.5f;
    p.y -= 0.5f;
    return p;
}

VXPoint Through(const TransformationMatrix& t, float x, float y) {
    VXPoint p = VXMakePoint(x, y);
    transformPointsVX(&p, 1, t);
    return p;
}

struct SymbolCase {
    const char* fixture;
    float module;
    float turn;
    int first;  // the symbol corner the boundary starts at
    bool mirror;
    bool invert;
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
    *os << c.fixture << " module " << c.module << " turn " << c.turn << " from corner " << c.first
        << (c.mirror ? " mirrored" : "") << (c.invert ? " inverted" : "");
}

class QRRoad : public ::testing::TestWithParam<SymbolCase> {};

// One candidate whose right-angle finder is the symbol's top-left one, with a
// transform that puts module (0, 0) in that corner whichever corner the boundary
// starts at, and the colour of the symbol.
TEST_P(QRRoad, FindsTheFindersAndTheSymbolsCorner) {
    const SymbolCase& c = GetParam();
    const ModuleMatrix m = LoadDumpFixture(c.fixture);
    const int n = m.width;
    const bool micro = n <= 17;
    Scene s = Draw(c.fixture, c.module, c.turn, c.invert, c.mirror);
    const Boundary2DResult r =
        VXCommon2D::AnalyzeGrid(Outline(s.grey, n, c.first, c.mirror), s.view.get(), kQRTypes, 0);

    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.columns, n);
    EXPECT_EQ(r.rows, n);
    EXPECT_EQ(r.dmVersion, nullptr);
    EXPECT_EQ(r.polarity, -1);
    ASSERT_EQ(r.qrTransforms.size(), 1u);
    ASSERT_EQ(r.microFinders.size(), micro ? 1u : 0u);
    ASSERT_EQ(r.qrFinders.size(), micro ? 0u : 1u);

    const float tolerance = 0.5f * c.module;
    const TransformationMatrix& t = r.qrTransforms[0];
    EXPECT_LE(VXDistanceBetweenTwoPoints(Through(t, 0, 0), At(s.grey, 0, 0)), tolerance);
    EXPECT_LE(VXDistanceBetweenTwoPoints(Through(t, 3.5f, 3.5f), At(s.grey, 3.5f, 3.5f)), tolerance);
    EXPECT_LE(VXDistanceBetweenTwoPoints(Through(t, n, n), At(s.grey, n, n)), tolerance);

    const VXFinder& corner = micro ? r.microFinders[0] : r.qrFinders[0].finders[0];
    std::vector<VXFinder> finders = {corner};
    std::vector<VXPoint> expected = {At(s.grey, 3.5f, 3.5f)};
    if (!micro) {
        // The other two finders in either order: a mirrored symbol swaps them.
        const VXPoint right = At(s.grey, n - 3.5f, 3.5f), below = At(s.grey, 3.5f, n - 3.5f);
        const bool swapped = VXDistanceBetweenTwoPoints(r.qrFinders[0].finders[1].point, below) <
                             VXDistanceBetweenTwoPoints(r.qrFinders[0].finders[1].point, right);
        finders.push_back(r.qrFinders[0].finders[1]);
        finders.push_back(r.qrFinders[0].finders[2]);
        expected.push_back(swapped ? below : right);
        expected.push_back(swapped ? right : below);
        EXPECT_EQ(swapped, c.mirror);
    }
    for (size_t k = 0; k < finders.size(); ++k) {
        const VXFinder& f = finders[k];
        EXPECT_LE(VXDistanceBetweenTwoPoints(f.point, expected[k]), tolerance) << "finder " << k;
        EXPECT_EQ(f.x, f.point.x);
        EXPECT_EQ(f.y, f.point.y);
        EXPECT_EQ(f.shape, 1) << "finder " << k;
        EXPECT_EQ(f.centreColour, c.invert ? 0 : 1) << "finder " << k;
        EXPECT_NEAR(f.moduleSize, c.module, 0.1f * c.module) << "finder " << k;
        EXPECT_GT(f.threshold, 60) << "finder " << k;
        EXPECT_LT(f.threshold, 195) << "finder " << k;
    }
}

const SymbolCase kSymbolCases[] = {
    {"microqr-m1-distinct", 4, 0, 0, false, false}, {"microqr-m2-L-m1", 4, 0, 1, false, false},
    {"microqr-m3-L-m3", 5, 0, 2, false, true},      {"microqr-m4-L-m1", 4, 0, 3, true, false},
    {"microqr-m4-Q-m3", 6, 20, 1, false, false},    {"microqr-m2-M-m2", 6, 7, 2, true, true},
    {"qr-v1-L-m0-numeric", 4, 0, 0, false, false},  {"qr-v1-M-m1-alnum", 5, 33, 1, false, false},
    {"qr-v2-Q-m2-byte", 4, 10, 2, false, true},     {"qr-v2-H-m3-kanji", 4, 0, 3, true, false},
    {"qr-v7-H-m3-kanji", 8, 0, 1, false, false},    {"qr-v10-M-m1-alnum", 9, 45, 3, true, false},
};

INSTANTIATE_TEST_SUITE_P(Rendered, QRRoad, ::testing::ValuesIn(kSymbolCases), NameRowsByPrint());

// A QR symbol whose three finders are drawn over with a checkerboard: its rows still
// count, but no corner decides, so all four orientations are proposed in corner order.
TEST(QRRoadWithoutFinders, ProposesEveryOrientation) {
    ModuleMatrix m = LoadDumpFixture("qr-v1-L-m0-numeric");
    const int n = m.width;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x < 7 || x >= n - 7) && (y < 7 || y >= n - 7))
                m.modules[static_cast<size_t>(y) * n + x] = (x + y) % 2 == 0 ? 1 : 0;
    RenderOptions o;
    o.moduleSize = 5;
    o.quietZone = 6;
    const GreyImage g = Render(m, o);
    ImageView view(g);
    const Boundary2DResult b = Outline(g, n, 0);
    const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, view.get(), kQRTypes, 0);

    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.columns, n);
    ASSERT_EQ(r.qrFinders.size(), 4u);
    ASSERT_EQ(r.qrTransforms.size(), 4u);
    EXPECT_TRUE(r.microFinders.empty());
    for (int k = 0; k < 4; ++k) {
        // Module (0, 0) of orientation k sits in boundary corner k.
        EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.qrTransforms[k], 0, 0), b.quad.corners[k]), 0.01f) << k;
        EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.qrTransforms[k], n, 0), b.quad.corners[(k + 1) % 4]), 0.01f)
            << k;
        const VXFindersQR& t = r.qrFinders[k];
        EXPECT_LE(VXDistanceBetweenTwoPoints(t.finders[0].point, Through(r.qrTransforms[k], 3.5f, 3.5f)), 0.01f) << k;
        EXPECT_LE(VXDistanceBetweenTwoPoints(t.finders[1].point, Through(r.qrTransforms[k], n - 3.5f, 3.5f)), 0.01f)
            << k;
        EXPECT_LE(VXDistanceBetweenTwoPoints(t.finders[2].point, Through(r.qrTransforms[k], 3.5f, n - 3.5f)), 0.01f)
            << k;
        for (const VXFinder& f : t.finders) {
            EXPECT_EQ(f.shape, 0);
            EXPECT_EQ(f.threshold, 128);
            EXPECT_EQ(f.centreColour, 1);
        }
    }
}

// Random grids of n modules without finders: the count alone decides. QR takes 4 k + 1
// from 21 on, Micro QR the odd counts 11 to 17; each proposes all four orientations.
TEST(QRRoadDimensions, OnlyQRAndMicroQRSizesAreTaken) {
    struct Row {
        int n;
        size_t qr, micro;  // candidates expected
    };
    const Row rows[] = {{9, 0, 0},  {11, 0, 4}, {12, 0, 0}, {13, 0, 4}, {17, 0, 4}, {19, 0, 0},
                        {21, 4, 0}, {23, 0, 0}, {25, 4, 0}, {27, 0, 0}, {29, 4, 0}};
    std::mt19937 random(11);
    for (const Row& row : rows) {
        ModuleMatrix m;
        m.width = m.height = row.n;
        m.modules.resize(static_cast<size_t>(row.n) * row.n);
        for (uint8_t& module : m.modules) module = static_cast<uint8_t>(random() & 1);
        RenderOptions o;
        o.moduleSize = 5;
        o.quietZone = 4;
        const GreyImage g = Render(m, o);
        ImageView view(g);
        ASSERT_EQ(VXGridCountModules(Outline(g, row.n, 0).quad.corners, 0, view.get()), row.n) << row.n;
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(Outline(g, row.n, 0), view.get(), kQRTypes, 0);
        EXPECT_EQ(r.found, row.qr + row.micro > 0 ? 1 : 0) << row.n;
        EXPECT_EQ(r.qrFinders.size(), row.qr) << row.n;
        EXPECT_EQ(r.microFinders.size(), row.micro) << row.n;
        EXPECT_EQ(r.columns, r.found ? row.n : 0) << row.n;
    }
}

// The types asked for decide which dimensions are taken: a Micro QR count is no QR
// symbol and a QR count no Micro QR one.
TEST(QRRoadTypes, OnlyTheAskedFamilyIsProposed) {
    struct Row {
        const char* fixture;
        std::vector<BarcodeType> types;
        int found;
    };
    const Row rows[] = {
        {"microqr-m3-L-m3", {NSVexilon::QR}, 0},
        {"microqr-m3-L-m3", {NSVexilon::QRMicro}, 1},
        {"qr-v1-L-m0-numeric", {NSVexilon::QRMicro}, 0},
        {"qr-v1-L-m0-numeric", {NSVexilon::QR}, 1},
        {"qr-v1-L-m0-numeric", {}, 0},
    };
    for (const Row& row : rows) {
        Scene s = Draw(row.fixture, 4, 0);
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(Outline(s.grey, LoadDumpFixture(row.fixture).width, 0), s.view.get(), row.types, 0);
        EXPECT_EQ(r.found, row.found) << row.fixture << " with " << row.types.size() << " types";
        EXPECT_EQ(r.qrFinders.size() + r.microFinders.size(), static_cast<size_t>(row.found)) << row.fixture;
    }
}

// Boundaries the sweep cannot cover, and images with nothing to count, give nothing.
TEST(GridAnalysisFailures, NothingIsProposed) {
    Scene s = Draw("qr-v1-L-m0-numeric", 4, 0);
    const float w = static_cast<float>(s.grey.width), h = static_cast<float>(s.grey.height);
    const float nan = std::nanf("");
    struct Row {
        const char* label;
        VXPoint corners[4];
    };
    const Row rows[] = {
        {"touching the left border", {VXMakePoint(2, 20), VXMakePoint(90, 20), VXMakePoint(90, 100), VXMakePoint(2, 100)}},
        {"beyond the image", {VXMakePoint(-50, -50), VXMakePoint(w + 50, -50), VXMakePoint(w + 50, h + 50),
                              VXMakePoint(-50, h + 50)}},
        {"not a number", {VXMakePoint(nan, 20), VXMakePoint(90, 20), VXMakePoint(90, 100), VXMakePoint(20, 100)}},
        {"infinite", {VXMakePoint(20, 20), VXMakePoint(INFINITY, 20), VXMakePoint(90, 100), VXMakePoint(20, 100)}},
        {"a single point", {VXMakePoint(60, 60), VXMakePoint(60, 60), VXMakePoint(60, 60), VXMakePoint(60, 60)}},
        {"quiet zone only", {VXMakePoint(8, 8), VXMakePoint(20, 8), VXMakePoint(20, 20), VXMakePoint(8, 20)}},
    };
    const std::vector<BarcodeType> all = {NSVexilon::QR, NSVexilon::QRMicro, NSVexilon::Datamatrix};
    for (const Row& row : rows) {
        Boundary2DResult b;
        for (int k = 0; k < 4; ++k) b.quad.corners[k] = row.corners[k];
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, s.view.get(), all, 0);
        EXPECT_EQ(r.found, 0) << row.label;
        EXPECT_TRUE(r.qrFinders.empty() && r.microFinders.empty() && r.qrTransforms.empty() && r.dmTransforms.empty())
            << row.label;
        EXPECT_EQ(r.dmVersion, nullptr) << row.label;
        EXPECT_EQ(r.countedGrid, 1) << row.label;
    }
}


const std::vector<BarcodeType> kDMTypes = {NSVexilon::Datamatrix};

struct DMCase {
    int size;
    float module;
    float turn;
    int first;
    float inset;  // modules between the symbol's edge and the boundary
    bool mirror = false;
    bool invert = false;
    float blur = 0.0f;
};

void PrintTo(const DMCase& c, std::ostream* os) {
    *os << c.size << "x" << c.size << " module " << c.module << " turn " << c.turn << " from corner " << c.first
        << " inset " << c.inset << (c.mirror ? " mirrored" : "") << (c.invert ? " inverted" : "") << " blur "
        << c.blur;
}

std::string DMFixture(int size) { return "dm-" + std::to_string(size) + "x" + std::to_string(size); }

class DatamatrixRoad : public ::testing::TestWithParam<DMCase> {};

// The size is found and verified, and the symbol's corners come back in the order the
// sampler expects: corner 1 where the clock tracks meet, corner 3 at the solid L.
TEST_P(DatamatrixRoad, VerifiesTheSizeAndFindsTheSolidL) {
    const DMCase& c = GetParam();
    RenderOptions o;
    o.moduleSize = c.module;
    o.quietZone = 4;
    o.rotationDeg = c.turn;
    o.mirror = c.mirror;
    o.invert = c.invert;
    o.blurSigma = c.blur;
    const GreyImage g = Render(LoadDumpFixture(DMFixture(c.size)), o);
    ImageView view(g);
    Boundary2DResult b = Outline(g, c.size, c.first, c.mirror, c.inset);
    b.polarity = c.invert ? 1 : 0;
    const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, view.get(), kDMTypes, 128);

    ASSERT_EQ(r.found, 1);
    ASSERT_NE(r.dmVersion, nullptr);
    EXPECT_EQ(r.dmVersion->symbolRows, c.size);
    EXPECT_EQ(r.dmVersion->symbolColumns, c.size);
    EXPECT_EQ(r.countedGrid, 0);
    EXPECT_EQ(r.columns, c.size);
    EXPECT_EQ(r.rows, c.size);
    EXPECT_EQ(r.polarity, b.polarity);
    EXPECT_TRUE(r.qrFinders.empty() && r.microFinders.empty() && r.qrTransforms.empty());
    ASSERT_EQ(r.dmTransforms.size(), 1u);

    // Matrix corners: (0, 0) tops the solid bar, (n, 0) joins the clock tracks, (0, n)
    // is the solid L. A mirrored symbol runs the other way round, so its frame holds
    // the matrix transposed: corners 0 and 2 trade places.
    const float n = static_cast<float>(c.size);
    const VXPoint expected[4] = {c.mirror ? At(g, n, n) : At(g, 0, 0), At(g, n, 0), c.mirror ? At(g, 0, 0) : At(g, n, n),
                                 At(g, 0, n)};
    const float tolerance = 0.5f * c.module;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(VXDistanceBetweenTwoPoints(r.quad.corners[k], expected[k]), tolerance) << "corner " << k;
    // Module centres through the transform: the first module of the solid bar and the
    // last of the top clock track.
    EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.dmTransforms[0], 0, n - 1), At(g, 0.5f, n - 0.5f)), tolerance);
    EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.dmTransforms[0], n - 1, 0), At(g, n - 0.5f, 0.5f)), tolerance);
}

const DMCase kDMCases[] = {
    {10, 4, 0, 0, 1},     {12, 4, 17, 1, 1},    {14, 6, 0, 2, 1},        {16, 4, 0, 3, 1, true},
    {18, 6, 17, 0, 1},    {20, 4, 0, 1, 1, false, true},                 {22, 6, 0, 2, 1, false, false, 0.8f},
    {24, 6, 17, 3, 1},    {26, 4, 0, 0, 1},     {32, 4, 0, 1, 0},        {32, 4, 17, 0, 1},
    {36, 6, 0, 3, 0, true}, {40, 6, 0, 0, 1},   {52, 6, 0, 3, 1, false, false, 0.8f},
    {64, 6, 0, 0, 1, false, false, 0.8f},
};

INSTANTIATE_TEST_SUITE_P(Rendered, DatamatrixRoad, ::testing::ValuesIn(kDMCases), NameRowsByPrint());

// What becomes of sizes that the fixed pattern does not confirm: a small one keeps
// the counted grid for the sampler to try, a large one is dropped.
TEST(DatamatrixRoadUnverified, SmallSizesKeepTheCountedGridLargeOnesGo) {
    {
        // Counted in full, a 10 x 10 symbol is taken for the next size up, which its
        // pattern does not confirm.
        const GreyImage g = Render(LoadDumpFixture("dm-10x10"), RenderOptions{4.0f, 4.0f});
        ImageView view(g);
        const Boundary2DResult b = Outline(g, 10, 0);
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, view.get(), kDMTypes, 0);
        ASSERT_EQ(r.found, 1);
        ASSERT_NE(r.dmVersion, nullptr);
        EXPECT_EQ(r.dmVersion->symbolRows, 12);
        EXPECT_EQ(r.countedGrid, 1);
        EXPECT_EQ(r.columns, 10);
        EXPECT_EQ(r.rows, 10);
        EXPECT_EQ(r.polarity, 0);
        ASSERT_EQ(r.dmTransforms.size(), 1u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r.quad.corners[k].x, b.quad.corners[k].x);
            EXPECT_EQ(r.quad.corners[k].y, b.quad.corners[k].y);
        }
        EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.dmTransforms[0], -0.5f, -0.5f), b.quad.corners[0]), 0.01f);
        EXPECT_LE(VXDistanceBetweenTwoPoints(Through(r.dmTransforms[0], 9.5f, 9.5f), b.quad.corners[2]), 0.01f);
    }
    {
        // A 32 x 32 symbol read as light modules on a dark ground.
        RenderOptions o;
        o.moduleSize = 6;
        o.quietZone = 4;
        const GreyImage g = Render(LoadDumpFixture("dm-32x32"), o);
        ImageView view(g);
        Boundary2DResult b = Outline(g, 32, 0);
        b.polarity = 1;
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, view.get(), kDMTypes, 0);
        EXPECT_EQ(r.found, 0);
        EXPECT_EQ(r.dmVersion, nullptr);
        EXPECT_TRUE(r.dmTransforms.empty());
        EXPECT_EQ(r.columns, 32);
        EXPECT_EQ(r.rows, 32);
        b.polarity = 0;
        EXPECT_EQ(VXCommon2D::AnalyzeGrid(b, view.get(), kDMTypes, 0).found, 1);
        // QR types never take the Data Matrix road.
        const Boundary2DResult qr = VXCommon2D::AnalyzeGrid(b, view.get(), kQRTypes, 0);
        EXPECT_EQ(qr.found, 0);
        EXPECT_EQ(qr.dmVersion, nullptr);
    }
}

// The size lookup over counted grids: small counts are taken as short by 1 or 2,
// large ones by up to 3, and only square sizes come out.
TEST(DatamatrixSize, CountsFallShortOfTheSize) {
    struct Row {
        int columns, rows, expected;  // 0: none
    };
    const Row rows[] = {
        {10, 10, 12}, {8, 8, 10},   {9, 9, 10},   {9, 8, 10},       {30, 30, 32},     {32, 32, 32},
        {29, 29, 32}, {28, 28, 0},  {28, 30, 0},  {141, 141, 144},  {144, 144, 144},  {11, 12, 12},
        {7, 7, 0},    {60, 60, 0},  {61, 62, 64},
        // Near square but 5 apart: the lookup searches rectangles, and 32 x 26 is one.
        {31, 26, 0},
    };
    for (const Row& row : rows) {
        const DMVersion* size = VXGridDatamatrixSize(row.columns, row.rows);
        EXPECT_EQ(size ? size->symbolRows : 0, row.expected) << row.columns << " x " << row.rows;
        if (size != nullptr) EXPECT_EQ(size->symbolColumns, size->symbolRows);
    }
}


// The sweep runs from two profiles before the boundary to two after it, a profile
// every 1/125 to 1/250 of its side, and may reach up to 5 px beyond the image border
// (its samples there read the edge pixels): a 100 px side still takes 125 profiles
// (0.8 px apart), a 600 px one 250 (2.4 px).
TEST(GridSweepMargin, ProfileCountIsClampedAndTheSweepStaysNearTheImage) {
    struct Row {
        float side;
        float left, top;  // the boundary's top-left corner
        bool inside;
    };
    const int w = 640, h = 640;
    // The sides along x keep their ends: only the sweep's direction reaches out.
    const Row rows[] = {
        {100, 300, -3.3f, true},      {100, 300, -3.5f, false},        // 2 x 0.8 px before it
        {100, 300, h - 96.7f, true},  {100, 300, h - 96.5f, false},   // 2 x 0.8 px after it
        {100, -4.5f, 300, true},      {100, -5.0f, 300, false},
        {600, 20, 0.0f, true},        {600, 20, -0.5f, false},          // 2 x 2.4 px before it
        {600, 20, 40.0f, true},       {600, 20, 40.5f, false},          // 2 x 2.4 px after it
    };

    std::vector<uint8_t> light(static_cast<size_t>(w) * h, 255);
    ImageView view(light, w, h);
    for (const Row& row : rows) {
        const VXPoint c[4] = {VXMakePoint(row.left, row.top), VXMakePoint(row.left + row.side, row.top),
                              VXMakePoint(row.left + row.side, row.top + row.side),
                              VXMakePoint(row.left, row.top + row.side)};
        const int count = VXGridCountModules(c, 0, view.get());
        EXPECT_EQ(count >= 0, row.inside) << row.side << " px at (" << row.left << ", " << row.top << ")";
        EXPECT_LE(count, 0) << "a blank image has no rows";
    }
}

// Random boundaries over noise, stripes and rendered symbols, under every type list:
// whatever comes back is consistent, and nothing is read outside the image.
TEST(GridAnalysisRobustness, ArbitraryBoundariesEndConsistently) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-40.0f, 280.0f);
    std::vector<uint8_t> noise(240 * 240), stripes(240 * 240);
    for (size_t k = 0; k < noise.size(); ++k) {
        noise[k] = static_cast<uint8_t>(random() & 0xff);
        stripes[k] = ((k % 240) / 5) % 2 == 0 ? 20 : 230;
    }
    std::vector<ImageView> images;
    images.emplace_back(noise, 240, 240);
    images.emplace_back(stripes, 240, 240);
    images.emplace_back(Render(LoadDumpFixture("dm-24x24"), RenderOptions{6.0f, 3.0f}));
    images.emplace_back(Render(LoadDumpFixture("microqr-m4-L-m1"), RenderOptions{8.0f, 3.0f}));
    const std::vector<std::vector<BarcodeType>> typeLists = {kQRTypes, kDMTypes, {NSVexilon::QR}, {}};
    for (int trial = 0; trial < 400; ++trial) {
        ImageView& view = images[trial % images.size()];
        Boundary2DResult b;
        for (VXPoint& c : b.quad.corners) c = VXMakePoint(coordinate(random), coordinate(random));
        b.polarity = trial % 3 - 1;
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(b, view.get(), typeLists[trial % typeLists.size()], trial % 200);
        if (r.found == 0) {
            EXPECT_TRUE(r.qrFinders.empty() && r.microFinders.empty() && r.qrTransforms.empty() && r.dmTransforms.empty());
            EXPECT_EQ(r.dmVersion, nullptr);
            continue;
        }
        EXPECT_EQ(r.qrTransforms.size(), r.qrFinders.size() + r.microFinders.size());
        if (r.dmVersion != nullptr) {
            EXPECT_EQ(r.dmTransforms.size(), 1u);
        } else {
            EXPECT_GE(r.columns, 11);
            EXPECT_EQ(r.columns, r.rows);
        }
    }
}

// The sweep reads whole vectors of its profiles' pixels where the image's rows lie evenly
// apart: every target counts as the scalar form does, on rows back to back, evenly
// apart with bytes between them, and unevenly apart, for sweeps inside the frame,
// reaching past it and refused. Frames of blocks under noise make the valleys, and so
// the counts, depend on every pixel read.
TEST(ModuleCountVectorForms, CountAsTheScalarForm) {
    std::mt19937 rng(1215);
    const int w = 180, h = 150;
    for (int layout = 0; layout < 3; ++layout) {
        const int stride = layout == 0 ? w : w + 5;
        std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h + 2);
        std::uniform_int_distribution<int> noise(0, 60);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < stride; ++c)
                pixels[static_cast<size_t>(r) * stride + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(((c / 4 + r / 5) % 2 ? 180 : 20) + noise(rng));
        VXImage* image = VXNewImageView(pixels.data(), w, h);
        for (int r = 0; layout > 0 && r < h; ++r)
            image->rows[r] = pixels.data() + static_cast<size_t>(r) * stride + (layout == 2 ? r % 2 : 0);
        std::uniform_real_distribution<float> at(-8.0f, 190.0f);
        for (int trial = 0; trial < 150; ++trial) {
            VXPoint corners[4];
            if (trial % 3 == 0) {
                for (VXPoint& c : corners) c = VXMakePoint(at(rng), at(rng));
            } else {
                // A square turned a little, within the frame or across its edge.
                std::uniform_real_distribution<float> jitter(-4.0f, 4.0f);
                const float x0 = trial % 3 == 1 ? 20.0f : -3.0f, y0 = 15.0f, side = trial % 2 ? 120.0f : 70.0f;
                const float xs[4] = {x0, x0 + side, x0 + side, x0}, ys[4] = {y0, y0, y0 + side, y0 + side};
                for (int k = 0; k < 4; ++k) corners[k] = VXMakePoint(xs[k] + jitter(rng), ys[k] + jitter(rng));
            }
            for (int side = 0; side < 4; ++side) {
                for (int polarity = 0; polarity < 2; ++polarity) {
                    VXSelectVectorTarget(VXVectorTarget::Scalar);
                    const int scalar = VXGridCountModules(corners, side, image, polarity);
                    VXResetVectorTarget();
                    for (VXVectorTarget t : RunnableVectorTargets()) {
                        VectorTargetScope scope(t);
                        ASSERT_EQ(VXGridCountModules(corners, side, image, polarity), scalar)
                            << VXVectorTargetName(t) << " layout " << layout << " trial " << trial << " side "
                            << side;
                    }
                }
            }
        }
        VXReleaseImage(image);
    }
}

}  // namespace grid_analysis_test
}  // namespace
