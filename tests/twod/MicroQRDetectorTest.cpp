// Micro QR detection from one finder: the format word read around the finder in
// every orientation and mirrored, the choice among the four words, the grid sampled
// through a given transform, and whole symbols located from the finder the search
// returns at every quarter turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/TestData.h"
#include "twod/FinderTestImages.h"
#include "twod/QRGrid.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"
#include "twod/qr/QRDetector.h"

namespace {
namespace micro_qr_detector {

// Masked format words (symbol number << 2 | mask) of the Micro QR table.
constexpr int kM1Mask0 = 0x4445;    // value 0
constexpr int kM3MMask3 = 0x0987;   // value 19: M3-M, mask 3
constexpr int kM4QMask2 = 0x3E8D;   // value 30: M4-Q, mask 2

int Reversed(int word) {
    int r = 0;
    for (int b = 0; b < 15; ++b) r |= ((word >> b) & 1) << (14 - b);
    return r;
}

struct Selection {
    int result = 0;
    QRMicroFormat format;
    int orientation = -1;
    int mirrored = -1;
};

Selection Select(std::vector<int> words) {
    Selection s;
    s.result = QRDetector::FormatInformation_getProvFormatInformation_MicroQR(
        words.data(), static_cast<int>(words.size()), &s.format, &s.orientation, &s.mirrored);
    return s;
}

TEST(MicroQRFormat, ChoiceAmongTheFourOrientations) {
    const int noise = 0x7FFF;  // far from every code
    struct Row {
        const char* label;
        std::vector<int> words;
        int result, symbolNumber, mask, orientation, mirrored;
    } rows[] = {
        {"exact in orientation 2", {noise, noise, kM3MMask3, noise}, 1, 4, 3, 2, 0},
        {"the first exact match wins", {noise, kM4QMask2, kM3MMask3, noise}, 1, 7, 2, 1, 0},
        {"one wrong bit is taken", {kM3MMask3 ^ 0x0100, noise, noise, noise}, 1, 4, 3, 0, 0},
        {"an exact match beats an earlier one-bit one", {kM4QMask2 ^ 1, noise, kM3MMask3, noise}, 1, 4, 3, 2, 0},
        {"two wrong bits everywhere are refused", {kM3MMask3 ^ 0x0101, kM4QMask2 ^ 0x1001, noise, noise}, 0, 0, 0, 0, 0},
        {"a mirrored word reads reversed", {noise, noise, noise, Reversed(kM4QMask2)}, 1, 7, 2, 3, 1},
        {"an exact mirrored word beats a one-bit direct one", {kM1Mask0 ^ 4, Reversed(kM3MMask3), noise, noise},
         1, 4, 3, 1, 1},
        {"a one-bit mirrored word does not beat a one-bit direct one",
         {kM1Mask0 ^ 4, Reversed(kM3MMask3) ^ 2, noise, noise}, 1, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const Selection s = Select(r.words);
        EXPECT_EQ(s.result, r.result) << r.label;
        if (r.result != 1) continue;
        EXPECT_EQ(s.format.symbolNumber, r.symbolNumber) << r.label;
        EXPECT_EQ(s.format.mask, r.mask) << r.label;
        EXPECT_EQ(s.orientation, r.orientation) << r.label;
        EXPECT_EQ(s.mirrored, r.mirrored) << r.label;
    }
}

TEST(MicroQRFormat, WordReadAroundTheRingInEachOrientation) {
    // Orientation o reads 15 ring modules backwards from {25, 35, 5, 15}[o], wrapping
    // past 0: a word placed there reads back, and the ring turned by ten modules is
    // the next orientation.
    for (int o = 0; o < 4; ++o) {
        const int start = (25 + 10 * o) % 40;
        int ring[40] = {};
        for (int b = 0; b < 15; ++b) ring[(start - b + 40) % 40] = (kM4QMask2 >> (14 - b)) & 1;
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(QRDetector::GetFormatForOrientationMicroQR(ring, other) == kM4QMask2, other == o)
                << o << " read as " << other;
        QRMicroFormat format;
        int orientation = -1, mirrored = -1;
        ASSERT_EQ(QRDetector::SelectBestFormatMicroQR(ring, &format, &orientation, &mirrored), 1) << o;
        EXPECT_EQ(orientation, o);
        EXPECT_EQ(format.symbolNumber, 7);
    }
}

struct Symbol {
    const char* fixture;
    const char* text;
};

const Symbol kSymbols[] = {
    {"microqr-m1-m0", "12345"},           {"microqr-m2-L-m1", "AB12CD"},
    {"microqr-m2-M-m2", "12345678"},      {"microqr-m3-L-m3", "Größe"},
    {"microqr-m3-M-m0", "漢字テス"},      {"microqr-m4-L-m1", "Micro QR M4 123"},
    {"microqr-m4-M-m2", "VEXILON M4-M 42"}, {"microqr-m4-Q-m3", "31415926535897932"},
};

// The Micro road on the one QR finder the search finds in the whole image.
struct MicroAttempt {
    ImageView view;
    std::unique_ptr<QRContainer> container;
    bool found = false;

    explicit MicroAttempt(const GreyImage& g) : view(g) {
        const std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(view.Whole(), view.get(), {128}, FINDER_QR, 1);
        found = finders.size() == 1;
        container = std::make_unique<QRContainer>(view.get(), found ? finders[0] : VXFinder());
    }
};

TEST(MicroQRDetector, EverySymbolAtEveryQuarterTurnAndMirrored) {
    for (const Symbol& s : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        for (bool mirror : {false, true}) {
            for (int turn = 0; turn < 4; ++turn) {
                RenderOptions o;
                o.moduleSize = 4.0f;
                o.quietZone = 4.0f;
                o.mirror = mirror;
                o.rotationDeg = 90.0f * static_cast<float>(turn);
                const GreyImage g = Render(m, o);
                const std::string where = std::string(s.fixture) + (mirror ? " mirrored" : "") + " turned " +
                                          std::to_string(turn);
                MicroAttempt a(g);
                ASSERT_TRUE(a.found) << where;
                QR qr(a.container.get());
                ASSERT_EQ(qr.DecodeMicro(), 1) << where;
                EXPECT_EQ(a.container->result.textualData, s.text) << where;
                EXPECT_EQ(a.container->transposeOnly, mirror ? 1 : 0) << where;
                // The finder's corners were turned so that corner 0 is the symbol's
                // own top-left one, whichever way the symbol lies.
                EXPECT_LE(VXDistanceBetweenTwoPoints(a.container->corners[0], g.corners[0]), 1.5f) << where;
                EXPECT_LE(VXDistanceBetweenTwoPoints(a.container->corners[2], g.corners[2]), 2.0f) << where;
            }
        }
    }
}

TEST(MicroQRDetector, StretchedFinderIsRefusedBeforeTheFormat) {
    // Twice as wide as high: the finder's corners are far from a square.
    const ModuleMatrix m = LoadDumpFixture("microqr-m3-L-m3");
    RenderOptions o;
    o.useCorners = true;
    o.corners[0] = Pt(30, 30);
    o.corners[1] = Pt(30 + 8.0f * m.width, 30);
    o.corners[2] = Pt(30 + 8.0f * m.width, 30 + 4.0f * m.width);
    o.corners[3] = Pt(30, 30 + 4.0f * m.width);
    const GreyImage g = Render(m, o);
    ImageView view(g);
    VXFinder f;
    f.point = g.MapModule(3.5f, 3.5f);
    f.x = f.point.x;
    f.y = f.point.y;
    f.moduleSize = 6.0f;
    f.threshold = 128;
    f.centreColour = 1;
    QRContainer c(view.get(), f);
    QRDetector detector(&c);
    c.microOrientation = -1;
    EXPECT_EQ(detector.DetectMicroFromFinder(), 0);
    // Nothing after the corners ran: no orientation was read.
    EXPECT_EQ(c.microOrientation, -1);

    // The same symbol square decodes from the same kind of finder record.
    RenderOptions square;
    square.moduleSize = 6.0f;
    const GreyImage sg = Render(m, square);
    ImageView squareView(sg);
    f.point = sg.MapModule(3.5f, 3.5f);
    QRContainer sc(squareView.get(), f);
    QR qr(&sc);
    EXPECT_EQ(qr.DecodeMicro(), 1);
}

TEST(MicroQRDetector, GivenTransformSamplesEveryModuleAndTheMarginBeyond) {
    for (const char* fixture : {"microqr-m1-m0", "microqr-m4-Q-m3"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        const int n = m.width;
        RenderOptions o;
        o.moduleSize = 5.0f;
        o.rotationDeg = 30.0f;
        const GreyImage g = Render(m, o);
        ImageView view(g);
        QRContainer c(view.get(), VXFinder());
        QRDetector detector(&c);
        const float d = static_cast<float>(n);
        const VXPoint* q = g.corners;
        const TransformationMatrix t = quadrilateralToQuadrilateral(
            0, 0, d, 0, d, d, 0, d, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
        const Version version = QRMatrixReader::Version_getProvisionalVersionForDimension(n);
        ASSERT_EQ(detector.QRsampleGridMicro(t, version, 1), 0) << fixture;
        for (int a = 0; a <= n; ++a)
            for (int b = 0; b <= n; ++b) {
                const bool dark = a < n && b < n && m.At(a, b);
                EXPECT_EQ(c.moduleGrid[a][b] < 128, dark) << fixture << " column " << a << " row " << b;
            }
        for (int k = 0; k < 4; ++k) EXPECT_LE(VXDistanceBetweenTwoPoints(c.corners[k], q[k]), 0.01f) << k;
        // No version, no grid.
        EXPECT_EQ(detector.QRsampleGridMicro(t, Version{}, 1), -1);
        EXPECT_EQ(c.moduleGrid[0][0], 0);
    }
}

TEST(MicroQRDetector, NoCornersWhereThereIsNoFinder) {
    GreyImage blank;
    blank.width = blank.height = 64;
    blank.pixels.assign(64 * 64, 255);
    ImageView view(blank);
    VXFinder f;
    f.point = Pt(32, 32);
    f.moduleSize = 3.0f;
    QRContainer c(view.get(), f);
    QRDetector detector(&c);
    EXPECT_EQ(detector.CalculateFinderCorners(&c.finder), -1);
    EXPECT_EQ(detector.DetectMicroFromFinder(), 0);
}

// The look on the edges' crossings after the first look from the same finder (which
// reads back the first look's edge walks while its angles are the same) finds what a
// detector of its own finds after the same first look: the same outcome, finder
// corners, symbol corners and grid. Blurred symbols, turned so that the walks cross pixels at every angle;
// the finder of a QR symbol, whose format ring reads nothing, takes both looks.
TEST(MicroQRDetector, LookOnCrossingsAfterTheFirstAsOnItsOwn) {
    for (const char* fixture : {"microqr-m3-L-m3", "microqr-m4-Q-m3", "qr-v2-M-m1-alnum"}) {
        RenderOptions o;
        o.moduleSize = 4.0f;
        o.rotationDeg = 23.0f;
        o.blurSigma = 1.3f;
        const GreyImage g = Render(LoadDumpFixture(fixture), o);
        ImageView view(g);
        const std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(view.Whole(), view.get(), {128}, FINDER_QR, 1);
        ASSERT_FALSE(finders.empty()) << fixture;
        for (const VXFinder& f : finders) {
            const std::string where = std::string(fixture) + ", finder " + std::to_string(f.index);
            QRContainer after(view.get(), f);
            QRDetector second(&after);
            second.DetectMicroFromFinder();
            after.finder = f;
            const int a = second.DetectMicroOnEdgeCrossings();

            QRContainer alone(view.get(), f);
            QRDetector(&alone).DetectMicroFromFinder();
            alone.finder = f;
            QRDetector own(&alone);
            const int b = own.DetectMicroOnEdgeCrossings();
            ASSERT_EQ(a, b) << where;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(after.finder.corners.corners[k].x, alone.finder.corners.corners[k].x) << where << " " << k;
                EXPECT_EQ(after.finder.corners.corners[k].y, alone.finder.corners.corners[k].y) << where << " " << k;
            }
            if (a <= 0) continue;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(after.corners[k].x, alone.corners[k].x) << where << " corner " << k;
                EXPECT_EQ(after.corners[k].y, alone.corners[k].y) << where << " corner " << k;
            }
            const int n = std::min(after.dimension + 1, kQRMaxDimension);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y)
                    ASSERT_EQ(after.moduleGrid[x][y], alone.moduleGrid[x][y]) << where << " " << x << "," << y;
        }
    }
}

}  // namespace micro_qr_detector
}  // namespace
