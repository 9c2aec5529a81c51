// The QR triplet detector's steps on rendered symbols: the dimension confirmed from
// the version information, degenerate finder geometry refused, and the choice of the
// alignment patterns that frame each cell of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Rasterizer.h"
#include "twod/FinderTestImages.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"
#include "twod/qr/QRDetector.h"

namespace {
namespace qr_detector {

struct Attempt {
    ImageView view;
    std::unique_ptr<QRContainer> container;
    QRDetector detector;

    Attempt(const ModuleMatrix& m, float module) : view(RenderAt(m, module)), container(), detector(nullptr) {
        std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(view.Whole(), view.get(), {128}, FINDER_QR, 1);
        const std::vector<VXFindersQR> triplets = VXCommon2D::GetQRFinderTriplets(&finders);
        container = std::make_unique<QRContainer>(view.get(), triplets.empty() ? VXFindersQR() : triplets[0]);
        detector.container = container.get();
        found = !triplets.empty();
    }
    static GreyImage RenderAt(const ModuleMatrix& m, float module) {
        RenderOptions o;
        o.moduleSize = module;
        return Render(m, o);
    }
    bool found = false;
};

// Clears both version information blocks of a symbol of version 7 or more.
ModuleMatrix WithoutVersionInformation(ModuleMatrix m) {
    const int n = m.width;
    for (int a = 0; a < 6; ++a)
        for (int b = n - 11; b < n - 8; ++b) {
            m.modules[static_cast<size_t>(a) * n + b] = 0;  // top right: row a, column b
            m.modules[static_cast<size_t>(b) * n + a] = 0;  // bottom left: row b, column a
        }
    return m;
}

// Measures the triplet, then shrinks the measured module sizes by `factor`.
int Dimension(Attempt& t, float factor) {
    t.container->inverted = 0;
    t.detector.CalculateTripletAngles();
    if (!(t.detector.TripletModuleSize() > 0.0f)) return -1;
    for (VXFinder& f : t.container->finders.finders)
        for (float& m : f.tripletModuleSizes) m *= factor;
    return t.detector.GetDimension(0.0f);
}

TEST(QRDetector, DimensionFromFindersConfirmedByVersionInformation) {
    const ModuleMatrix v7 = LoadDumpFixture("qr-v7-M-m1-alnum");
    Attempt exact(v7, 3.0f);
    ASSERT_TRUE(exact.found);
    EXPECT_EQ(Dimension(exact, 1.0f), 45);
    // Modules measured 10 % small put the estimate at version 8; the version block
    // read at version 7 (tried second) corrects it.
    Attempt small(v7, 3.0f);
    EXPECT_EQ(Dimension(small, 0.9f), 45);
    // Without readable version information, a version 7 estimate is refused.
    Attempt unreadable(WithoutVersionInformation(v7), 3.0f);
    ASSERT_TRUE(unreadable.found);
    EXPECT_EQ(Dimension(unreadable, 1.0f), 0);
    // Below version 7 nothing is read: the estimate stands.
    Attempt v2(LoadDumpFixture("qr-v2-L-m0-numeric"), 3.0f);
    EXPECT_EQ(Dimension(v2, 1.0f), 25);
}

TEST(QRDetector, DegenerateFinderGeometryIsAFailedAttempt) {
    const ModuleMatrix v2 = LoadDumpFixture("qr-v2-L-m0-numeric");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int finder;
        float x, y;
        bool onTopLeft;
    };
    const Case cases[] = {
        {"bottom-left on top-left", 2, 0.0f, 0.0f, true},
        {"top-right not a number", 1, nan, nan, false},
        {"top-right far outside", 1, 1e30f, 1e30f, false},
        {"bottom-left at the (-1, -1) sentinel", 2, -1.0f, -1.0f, false},
    };
    for (const Case& c : cases) {
        Attempt t(v2, 3.0f);
        ASSERT_TRUE(t.found);
        VXFinder* f = t.container->finders.finders;
        VXPoint p = f[0].point;
        if (!c.onTopLeft) {
            p.x = c.x;
            p.y = c.y;
        }
        f[c.finder].point = p;
        EXPECT_EQ(t.detector.DetectByTriplet(), 0) << c.what;
    }
}

// A 3 x 3 alignment grid with the listed positions found, each at threshold 100 + 10
// times its index.
void SetGrid(QRContainer& c, std::initializer_list<std::pair<int, int>> found) {
    for (VXQRAlign& a : c.alignments) a.found = 0;
    for (const auto& [column, row] : found) {
        VXQRAlign& a = c.alignments[column * 7 + row];
        a.found = 1;
        a.threshold = 100 + 10 * (column * 7 + row);
    }
}

TEST(QRDetector, ClosestRectangleOfFoundAlignmentPatterns) {
    QRContainer c(nullptr, VXFindersQR());
    QRDetector d(&c);
    int c0, r0, c1, r1, threshold;
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> found;
        int column, row;
        int expect[4];  // c0, r0, c1, r1; c0 -1 for none
    };
    const std::initializer_list<std::pair<int, int>> all = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                                            {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    const std::initializer_list<std::pair<int, int>> middleMissing = {{0, 0}, {1, 0}, {2, 0}, {0, 1},
                                                                      {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    const Case cases[] = {
        {"all found, first cell", all, 0, 0, {0, 0, 1, 1}},
        {"all found, last cell", all, 1, 1, {1, 1, 2, 2}},
        {"middle missing: the first of the nearest larger ones", middleMissing, 0, 0, {0, 0, 1, 2}},
        {"middle missing, last cell", middleMissing, 1, 1, {0, 1, 2, 2}},
        {"only the finder corners", {{0, 0}, {2, 0}, {0, 2}}, 0, 0, {-1, 0, 0, 0}},
        {"corners and the bottom-right", {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, 1, 0, {0, 0, 2, 2}},
    };
    for (const Case& k : cases) {
        SetGrid(c, k.found);
        const int result = d.FindClosestRect(k.column, k.row, &c0, &r0, &c1, &r1, &threshold, 3);
        if (k.expect[0] < 0) {
            EXPECT_EQ(result, -1) << k.what;
            continue;
        }
        ASSERT_EQ(result, 1) << k.what;
        EXPECT_EQ(c0, k.expect[0]) << k.what;
        EXPECT_EQ(r0, k.expect[1]) << k.what;
        EXPECT_EQ(c1, k.expect[2]) << k.what;
        EXPECT_EQ(r1, k.expect[3]) << k.what;
        const int mean = (c.alignments[c0 * 7 + r0].threshold + c.alignments[c1 * 7 + r0].threshold +
                          c.alignments[c0 * 7 + r1].threshold + c.alignments[c1 * 7 + r1].threshold) /
                         4;
        EXPECT_EQ(threshold, mean) << k.what;
    }
}

TEST(QRDetector, EqualRunsScore) {
    EXPECT_FLOAT_EQ(QRDetector::GetEqualRunsScore(4, 4, 4), 0.0f);
    EXPECT_FLOAT_EQ(QRDetector::GetEqualRunsScore(0, 0, 0), 100000.0f);
    // A ring of 1 : 5 : 1 (a finder across its centre) scores far above 2.
    EXPECT_GT(QRDetector::GetEqualRunsScore(1, 5, 1), 2.0f);
}

// Whether a triplet that reads nothing showed both timing tracks: a QR symbol whose
// data and format are garbage shows them; three Micro QR symbols side by side, whose
// finders pair as a triplet, do not (their data and margins lie on row and column 6).
TEST(QRDetector, TimingTracksShowOnAQRSymbolOfGarbageOnly) {
    // Version 2: finders with their separators in three corners, the timing row and
    // column, the alignment pattern around (18, 18); every other module scrambled.
    ModuleMatrix garbage = LoadDumpFixture("qr-v2-Q-m2-byte");
    ASSERT_EQ(garbage.width, 25);
    auto fixed = [](int x, int y) {
        const bool finder = (x < 8 && y < 8) || (x >= 17 && y < 8) || (x < 8 && y >= 17);
        return finder || x == 6 || y == 6 || (x >= 16 && x <= 20 && y >= 16 && y <= 20);
    };
    unsigned state = 12345u;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            state = state * 1103515245u + 12345u;
            if (!fixed(x, y)) garbage.modules[static_cast<size_t>(y) * 25 + x] = static_cast<uint8_t>((state >> 16) & 1u);
        }
    // Three M4 symbols in an L a module apart: their finders, 18 modules apart, pair
    // as version 2's (a fourth in the corner would lie inside and veto the triplet).
    const ModuleMatrix micro = LoadDumpFixture("microqr-m4-L-m1");
    ASSERT_EQ(micro.width, 17);
    ModuleMatrix three;
    three.width = three.height = 35;
    three.modules.assign(35 * 35, 0);
    for (const auto& at : {std::make_pair(0, 0), std::make_pair(18, 0), std::make_pair(0, 18)})
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x)
                three.modules[static_cast<size_t>(at.second + y) * 35 + at.first + x] =
                    micro.modules[static_cast<size_t>(y) * 17 + x];

    struct Row {
        const char* what;
        const ModuleMatrix* matrix;
        bool tracked;
    } rows[] = {{"garbage QR", &garbage, true}, {"three Micro QR", &three, false}};
    for (const Row& row : rows)
        for (float module : {3.0f, 5.0f}) {
            Attempt t(*row.matrix, module);
            ASSERT_TRUE(t.found) << row.what << " " << module;
            QR qr(t.container.get());
            EXPECT_EQ(qr.DecodeStandard(), 0) << row.what << " " << module;
            EXPECT_EQ(t.container->timingTracked, row.tracked) << row.what << " " << module;
        }
}

}  // namespace qr_detector
}  // namespace
