// The 2D finder search on rendered symbols: QR finders and Aztec bullseyes found where
// the symbol has them, once each, with their module size and threshold range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/VXGeometry.h"
#include "twod/FinderTestImages.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinderRays.h"
#include "twod/VXFinderWindows.h"

namespace {
namespace finder_search {

const std::vector<int> kThresholds = {128, 198, 58, 163, 93};

std::vector<VXFinder> Search(const ImageView& v, int kinds, std::vector<int> thresholds = kThresholds) {
    return VXCommon2D::SearchForFinderPatternsInRegion(v.Whole(), v.get(), std::move(thresholds), kinds, 2);
}

std::vector<VXFinder> OfKind(const std::vector<VXFinder>& finders, int kind) {
    std::vector<VXFinder> out;
    for (const VXFinder& f : finders)
        if (f.kind == kind) out.push_back(f);
    return out;
}

// The largest distance from a truth corner to the nearest found corner.
float CornerError(const VXQuad& found, const VXPoint truth[4]) {
    float worst = 0.0f;
    for (int t = 0; t < 4; ++t) {
        float best = 1e9f;
        for (const VXPoint& c : found.corners) best = std::min(best, VXDistanceBetweenTwoPoints(c, truth[t]));
        worst = std::max(worst, best);
    }
    return worst;
}

struct Frame {
    const char* label;
    float rotation;
    bool perspective;
};

RenderOptions Options(const ModuleMatrix& m, const Frame& f) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = f.rotation;
    if (f.perspective) {
        const float s = 3.0f * static_cast<float>(m.width);
        o.useCorners = true;
        o.corners[0] = Pt(40, 30);
        o.corners[1] = Pt(40 + 1.1f * s, 45);
        o.corners[2] = Pt(30 + s, 40 + 0.95f * s);
        o.corners[3] = Pt(50, 20 + s);
    }
    return o;
}

TEST(FinderSearch, AztecBullseyesWithTheirCentreCornersAndModule) {
    const struct {
        const char* fixture;
        int kind;
        float reach;  // the counted rings end this many modules from the centre
    } symbols[] = {{"aztec-compact-3", FINDER_AZTEC_COMPACT, 3.5f}, {"aztec-full-5", FINDER_AZTEC, 5.5f}};
    for (const auto& s : symbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        for (const Frame& f : {Frame{"straight", 0, false}, Frame{"30 degrees", 30, false}, Frame{"perspective", 0, true}}) {
            const GreyImage g = Render(m, Options(m, f));
            const std::string where = std::string(s.fixture) + " " + f.label;
            const std::vector<VXFinder> found = Search(ImageView(g), FINDER_AZTEC | FINDER_AZTEC_COMPACT);
            ASSERT_EQ(found.size(), 1u) << where;
            const VXFinder& b = found[0];
            EXPECT_EQ(b.kind, s.kind) << where;
            EXPECT_EQ(b.shape, 4) << where;
            const float c = static_cast<float>(m.width / 2) + 0.5f;
            EXPECT_LE(VXDistanceBetweenTwoPoints(Pt(b.x, b.y), g.MapModule(c, c)), 1.0f) << where;
            const VXPoint truth[4] = {g.MapModule(c - s.reach, c - s.reach), g.MapModule(c + s.reach, c - s.reach),
                                      g.MapModule(c + s.reach, c + s.reach), g.MapModule(c - s.reach, c + s.reach)};
            EXPECT_LE(CornerError(b.corners, truth), 1.0f) << where;
            // The mean outer radius over a square's outline is 1.1 to 1.4 times the
            // distance of its sides, in module units.
            const float module = VXDistanceBetweenTwoPoints(truth[0], truth[1]) / (2.0f * s.reach);
            EXPECT_GE(b.moduleSize, 1.1f * module) << where;
            EXPECT_LE(b.moduleSize, 1.4f * module) << where;
            EXPECT_LE(b.minThreshold, b.threshold) << where;
            EXPECT_LE(b.threshold, b.maxThreshold) << where;
            EXPECT_EQ(b.point.x, b.x) << where;
            EXPECT_EQ(b.index, 0) << where;
        }
    }
}

TEST(FinderSearch, QRFindersOncePerPatternWithCentreCornersAndModule) {
    const ModuleMatrix m = LoadDumpFixture("qr-hello-world");
    for (const bool invert : {false, true}) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.invert = invert;
        const GreyImage g = Render(m, o);
        const std::vector<VXFinder> found = OfKind(Search(ImageView(g), FINDER_QR), FINDER_QR);
        ASSERT_EQ(found.size(), 3u) << "inverted " << invert;
        const float w = static_cast<float>(m.width);
        for (const VXPoint origin : {Pt(0, 0), Pt(w - 7, 0), Pt(0, w - 7)}) {
            const VXPoint centre = g.MapModule(origin.x + 3.5f, origin.y + 3.5f);
            const auto near = std::find_if(found.begin(), found.end(), [&](const VXFinder& f) {
                return VXDistanceBetweenTwoPoints(Pt(f.x, f.y), centre) <= 1.0f;
            });
            ASSERT_NE(near, found.end()) << "inverted " << invert << " at " << origin.x << "," << origin.y;
            // Diameters averaged over every direction across a square: 4 ln(1 + sqrt 2) / pi
            // times its side.
            const float square = 4.0f * std::log(1.0f + std::sqrt(2.0f)) / 3.14159265f;
            EXPECT_NEAR(near->moduleSize, 3.0f * square, 0.1f);
            EXPECT_NEAR(near->radius, 10.5f * square, 0.4f);
            EXPECT_EQ(near->centreColour, invert ? 0 : 1);
            const VXPoint truth[4] = {g.MapModule(origin.x, origin.y), g.MapModule(origin.x + 7, origin.y),
                                      g.MapModule(origin.x + 7, origin.y + 7), g.MapModule(origin.x, origin.y + 7)};
            EXPECT_LE(CornerError(near->corners, truth), 1.5f);
        }
    }
}

// A symbol drawn flush with the frame, in a working image padded on the right and
// below with copies of the frame's last column and row: the frame's edge stands for the
// margin the finders lack, of the colour opposite their dark (a light symbol's margin is
// dark), and the padding is never searched, so that the finders on the right and at the
// bottom are found as well as the one at the top-left corner.
TEST(FinderSearch, QRFindersFlushWithTheFrame) {
    const ModuleMatrix m = LoadDumpFixture("qr-hello-world");
    for (const bool invert : {false, true}) {
        for (const int px : {2, 3, 4}) {
            RenderOptions o;
            o.moduleSize = static_cast<float>(px);
            o.quietZone = 0.0f;
            o.invert = invert;
            const GreyImage g = Render(m, o);
            const int w = g.width + 37, h = g.height + 21;
            std::vector<uint8_t> padded(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    padded[static_cast<size_t>(y) * w + x] = g.At(std::min(x, g.width - 1), std::min(y, g.height - 1));
            ImageView v(padded, w, h);
            v.get()->frame = VXFrameExtent{g.width, g.height};
            const std::string where = std::to_string(px) + " px" + (invert ? ", light" : "");
            const std::vector<VXFinder> found = OfKind(Search(v, FINDER_QR), FINDER_QR);
            ASSERT_EQ(found.size(), 3u) << where;
            const float side = static_cast<float>(m.width);
            for (const VXPoint origin : {Pt(0, 0), Pt(side - 7, 0), Pt(0, side - 7)}) {
                const VXPoint centre = g.MapModule(origin.x + 3.5f, origin.y + 3.5f);
                const auto near = std::find_if(found.begin(), found.end(), [&](const VXFinder& f) {
                    return VXDistanceBetweenTwoPoints(Pt(f.x, f.y), centre) <= 1.0f;
                });
                ASSERT_NE(near, found.end()) << where << " at " << origin.x << "," << origin.y;
                EXPECT_EQ(near->centreColour, invert ? 0 : 1) << where;
            }
        }
    }
}

TEST(FinderSearch, TheKindsMaskDecidesWhatIsLookedFor) {
    const ImageView qr(Render(LoadDumpFixture("qr-hello-world")));
    const ImageView full(Render(LoadDumpFixture("aztec-full-5")));
    EXPECT_TRUE(OfKind(Search(qr, FINDER_AZTEC | FINDER_AZTEC_COMPACT), FINDER_QR).empty());
    const std::vector<VXFinder> bullseyes = Search(full, FINDER_QR);
    EXPECT_TRUE(OfKind(bullseyes, FINDER_AZTEC).empty());
    EXPECT_TRUE(OfKind(bullseyes, FINDER_AZTEC_COMPACT).empty());
    // A full-range bullseye also matches the compact pattern, but is recorded once.
    const std::vector<VXFinder> both = Search(full, FINDER_AZTEC | FINDER_AZTEC_COMPACT);
    EXPECT_EQ(OfKind(both, FINDER_AZTEC).size(), 1u);
    EXPECT_TRUE(OfKind(both, FINDER_AZTEC_COMPACT).empty());
}

TEST(FinderSearch, RoundBullseyeIsRecordedAsSuch) {
    const ImageView v = RoundBullseye(120, 120, 60.0f, 60.0f, 3.0f, 6);
    const std::vector<VXFinder> found = Search(v, FINDER_AZTEC | FINDER_AZTEC_COMPACT);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, FINDER_MAXICODE);
    EXPECT_EQ(found[0].shape, 1);
    EXPECT_NEAR(found[0].x, 60.0f, 1.0f);
    EXPECT_NEAR(found[0].y, 60.0f, 1.0f);
}

TEST(FinderSearch, NothingFromNarrowRegionsBlankImagesOrNoThresholds) {
    const ImageView v(Render(LoadDumpFixture("aztec-full-5")));
    EXPECT_TRUE(Search(v, 7, {}).empty());
    // Spans of 4 pixels are not scanned; 5 are.
    const float cx = static_cast<float>(v.width / 2);
    VXRegion narrow = RegionBox(cx - 2, 0, cx + 2, static_cast<float>(v.height - 1), 1, 0.1f);
    EXPECT_TRUE(VXCommon2D::SearchForFinderPatternsInRegion(narrow, v.get(), kThresholds, 7, 1).empty());
    // A region far outside the image is clamped to its edges without reading outside.
    VXRegion outside = RegionBox(-5000, -5000, -4000, -4000, 1, 0.1f);
    EXPECT_TRUE(VXCommon2D::SearchForFinderPatternsInRegion(outside, v.get(), kThresholds, 7, 1).empty());
    const ImageView blank(std::vector<uint8_t>(200 * 100, 200), 200, 100);
    EXPECT_TRUE(Search(blank, 7).empty());
}

TEST(FinderSearch, ThresholdRangeEndsWhereTheSweepCannotGo) {
    const ImageView v(Render(LoadDumpFixture("aztec-full-5")));
    // From 250 no threshold above is tried (270 > 254); from 15 none below (-5).
    const std::vector<VXFinder> high = OfKind(Search(v, FINDER_AZTEC, {250}), FINDER_AZTEC);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(high[0].maxThreshold, 250);
    EXPECT_EQ(high[0].minThreshold, 10);
    const std::vector<VXFinder> low = OfKind(Search(v, FINDER_AZTEC, {15}), FINDER_AZTEC);
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].minThreshold, 15);
    EXPECT_EQ(low[0].maxThreshold, 235);
    EXPECT_EQ(low[0].threshold, (-5 + 255) / 2);
}

TEST(FinderSearch, RunWindows) {
    const struct {
        const char* label;
        std::vector<int> runs;
        int index;
        int runCount;
        int kinds;
        int expected;
        float module;
    } rows[] = {
        {"QR 1:1:3:1:1", {9, 3, 3, 9, 3, 3, 9}, 3, 7, 7, 4, 3.0f},
        {"QR with a 2-module centre", {9, 3, 3, 6, 3, 3, 9}, 3, 7, 4, 4, 18.0f / 7.0f},
        {"QR outer pair too wide", {9, 6, 3, 9, 3, 3, 9}, 3, 7, 4, 0, 0.0f},
        {"eleven equal runs", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 6, 13, 7, 3, 3.0f},
        // Both bullseye windows are evaluated; the module of the seven-run one is kept.
        {"1 and 2 pixel runs of a 1.5 pixel module", {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 6, 13, 3, 3, 10.0f / 7.0f},
        {"window shrinks to seven runs near the start", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 3, 13, 3, 2, 3.0f},
        {"the run at runCount takes no part", {3, 3, 3, 3, 3, 3, 3}, 3, 6, 3, 0, 0.0f},
        {"five runs from the start", {3, 3, 9, 3, 3, 9}, 1, 6, 7, 0, 0.0f},
        {"one uneven ring", {3, 3, 3, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3}, 6, 13, 1, 0, 0.0f},
    };
    for (const auto& row : rows) {
        std::vector<int> runs = row.runs;
        float module = 0.0f;
        EXPECT_EQ(VXCommon2D::CheckFinderPattern(runs.data(), row.index, nullptr, &module, 11, row.runCount, row.kinds),
                  row.expected)
            << row.label;
        if (row.expected != 0) EXPECT_NEAR(module, row.module, 1e-4f) << row.label;
    }
}

TEST(FinderSearch, ColumnConfirmationAndCentreFix) {
    // A 1:1:3:1:1 column pattern of 3-pixel modules: rows 10..30, centre rows 19..27.
    const int w = 20, h = 50;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 230);
    const auto darkRows = [&](int from, int to, int x0, int x1) {
        for (int y = from; y <= to; ++y)
            for (int x = x0; x <= x1; ++x) px[static_cast<size_t>(y) * w + x] = 20;
    };
    darkRows(10, 12, 0, w - 1);
    darkRows(16, 24, 0, w - 1);
    darkRows(28, 30, 0, w - 1);
    ImageView v(px, w, h);
    float offset = 0.0f;
    EXPECT_EQ(VXCommon2D::ConfirmFinderVertically(v.get()->rows, 5, 18, FINDER_QR, 3.0f, h - 1, 128, &offset, 0),
              FINDER_QR);
    EXPECT_FLOAT_EQ(offset, 18.0f - 20.0f);
    // Module widths a factor of more than 2 apart are no confirmation.
    EXPECT_EQ(VXCommon2D::ConfirmFinderVertically(v.get()->rows, 5, 18, FINDER_QR, 7.0f, h - 1, 128, &offset, 0), 0);

    // Twice the row's module on the column still confirms (the walks stop early only
    // past that): 1:1:3:1:1 of 6-pixel modules, rows 10..51, for a row module of 3.
    std::vector<uint8_t> tall(static_cast<size_t>(w) * 70, 230);
    for (const auto& [from, to] : {std::pair{10, 15}, {22, 39}, {46, 51}})
        for (int y = from; y <= to; ++y)
            for (int x = 0; x < w; ++x) tall[static_cast<size_t>(y) * w + x] = 20;
    ImageView t(tall, w, 70);
    EXPECT_EQ(VXCommon2D::ConfirmFinderVertically(t.get()->rows, 5, 30, FINDER_QR, 3.0f, 69, 128, &offset, 0),
              FINDER_QR);
    EXPECT_EQ(VXCommon2D::ConfirmFinderVertically(t.get()->rows, 5, 30, FINDER_QR, 2.9f, 69, 128, &offset, 0), 0);

    // The centre run of a dark 9 x 9 square at columns 6..14, rows 16..24: the middle
    // in pixel-centre coordinates is (10.5, 20.5).
    std::vector<uint8_t> sq(static_cast<size_t>(40) * 40, 230);
    for (int y = 16; y <= 24; ++y)
        for (int x = 6; x <= 14; ++x) sq[static_cast<size_t>(y) * 40 + x] = 20;
    ImageView s(sq, 40, 40);
    float x = 8.0f, y = 22.0f;
    ASSERT_EQ(VXCommon2D::FixFinderCenter(s.get()->rows, 40, 40, &x, &y, 10, 128, 2), 1);
    EXPECT_FLOAT_EQ(x, 10.5f);
    EXPECT_FLOAT_EQ(y, 20.5f);
    // A run that reaches the search box edge fails and leaves the centre alone.
    x = 8.3f;
    y = 22.0f;
    EXPECT_EQ(VXCommon2D::FixFinderCenter(s.get()->rows, 40, 40, &x, &y, 3, 128, 2), 0);
    EXPECT_FLOAT_EQ(x, 8.3f);
    // Without iterations the centre is only truncated.
    ASSERT_EQ(VXCommon2D::FixFinderCenter(s.get()->rows, 40, 40, &x, &y, 10, 128, 0), 1);
    EXPECT_FLOAT_EQ(x, 8.0f);
}

TEST(FinderSearch, RadialRunQuality) {
    const struct {
        std::vector<int> runs;
        float expected;
    } rows[] = {
        {{4, 4, 12, 4, 4}, 0.0f},
        {{4, 0, 12, 0, 4}, 99999.0f},
        {{1, 12, 1, 12, 1}, 9999.0f},
    };
    for (const auto& row : rows) {
        std::vector<int> runs = row.runs;
        EXPECT_FLOAT_EQ(VXCommon2D::QRGetStatesQuality(runs.data()), row.expected);
    }
    std::vector<int> uneven = {5, 4, 12, 4, 3};
    const float q = VXCommon2D::QRGetStatesQuality(uneven.data());
    EXPECT_GT(q, 0.0f);
    EXPECT_LT(q, 4.0f);
}

TEST(FinderSearch, InsertionKeepsOneFinderPerKindAndPlace) {
    std::vector<VXFinder> list;
    VXFinder f;
    f.x = 50;
    f.y = 50;
    f.radius = 10;
    EXPECT_EQ(VXCommon2D::AddNewFinder(f, FINDER_QR, 120, 100, 140, &list), 1);
    f.x = 58;  // within the radius: the same finder
    EXPECT_EQ(VXCommon2D::AddNewFinder(f, FINDER_QR, 120, 100, 140, &list), 0);
    EXPECT_EQ(VXCommon2D::AddNewFinder(f, FINDER_AZTEC, 128, 8, 248, &list), 2);  // another kind
    f.x = 61;
    EXPECT_EQ(VXCommon2D::AddNewFinder(f, FINDER_QR, 120, 100, 140, &list), 3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].kind, FINDER_AZTEC);
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[1].minThreshold, 8);
    EXPECT_EQ(list[2].point.x, 61.0f);
    EXPECT_EQ(VXCommon2D::FinderExists(50, 60, FINDER_QR, 10, &list), 1);
    EXPECT_EQ(VXCommon2D::FinderExists(50, 61, FINDER_QR, 10, &list), 0);
    EXPECT_EQ(VXCommon2D::FinderExists(50, 50, FINDER_MAXICODE, 100, &list), 0);
}

// A candidate's checks at one threshold after another, reading the rays its earlier
// checks sampled, must find what a fresh check finds at each: the same colour,
// diameter and corners, for 32 and 64 directions. A blurred, turned symbol gives
// grey values between the thresholds; with no quiet zone, the finders' rays run
// beyond the frame.
TEST(QRCrossCheck, KeptRaysReadAsFreshOnes) {
    for (const float quietZone : {4.0f, 0.0f}) {
        RenderOptions o;
        o.moduleSize = 3.5f;
        o.quietZone = quietZone;
        o.rotationDeg = 17.0f;
        o.blurSigma = 1.2f;
        const ImageView v(Render(LoadDumpFixture("qr-v2-M-m1-alnum"), o));
        const std::vector<VXFinder> finders = OfKind(Search(v, FINDER_QR), FINDER_QR);
        ASSERT_FALSE(finders.empty()) << quietZone;
        for (const VXFinder& f : finders) {
            const int reach = static_cast<int>(7.0f * f.moduleSize);
            VXFinderRays rays(v.get(), f.x, f.y);
            int passed = 0;
            for (const int directions : {32, 64, 32})
                for (int t = 8; t <= 248; t += 20) {
                    const std::string where = "zone " + std::to_string(quietZone) + ", finder " +
                                              std::to_string(f.index) + ", " + std::to_string(directions) +
                                              " directions, threshold " + std::to_string(t);
                    float keptDiameter = -1.0f, freshDiameter = -1.0f;
                    VXQuad kept, fresh;
                    const int a = VXCommon2D::QRCrossCheck(rays, reach, directions, &keptDiameter, &kept,
                                                           static_cast<float>(t));
                    const int b = VXCommon2D::QRCrossCheck(v.get(), f.x, f.y, reach, directions, &freshDiameter,
                                                           &fresh, static_cast<float>(t));
                    ASSERT_EQ(a, b) << where;
                    if (a < 0) continue;
                    ++passed;
                    EXPECT_EQ(keptDiameter, freshDiameter) << where;
                    for (int k = 0; k < 4; ++k) {
                        EXPECT_EQ(kept.corners[k].x, fresh.corners[k].x) << where << ", corner " << k;
                        EXPECT_EQ(kept.corners[k].y, fresh.corners[k].y) << where << ", corner " << k;
                    }
                }
            EXPECT_GT(passed, 0) << "finder " << f.index;
        }
    }
}

// The search meets a symbol's finders in turn on every row and at every threshold,
// and keeps the rays of several centres: each finder it records carries what a fresh
// check of its own centre finds at its working threshold (a check reading another
// centre's rays would not).
TEST(QRCrossCheck, SearchRecordsWhatAFreshCheckOfItsCentreFinds) {
    for (const float rotation : {0.0f, 17.0f}) {
        RenderOptions o;
        o.moduleSize = 3.5f;
        o.rotationDeg = rotation;
        o.blurSigma = 1.2f;
        const ImageView v(Render(LoadDumpFixture("qr-v2-M-m1-alnum"), o));
        const std::vector<VXFinder> finders = OfKind(Search(v, FINDER_QR), FINDER_QR);
        ASSERT_EQ(finders.size(), 3u) << rotation;
        for (const VXFinder& f : finders) {
            const std::string where = "rotation " + std::to_string(rotation) + ", finder " + std::to_string(f.index);
            float diameter = -1.0f;
            VXQuad corners;
            const int colour = VXCommon2D::QRCrossCheck(v.get(), f.x, f.y, static_cast<int>(7.0f * f.moduleSize), 64,
                                                        &diameter, &corners, static_cast<float>(f.threshold));
            ASSERT_GE(colour, 0) << where;
            EXPECT_EQ(f.centreColour, colour) << where;
            EXPECT_EQ(f.radius, diameter / 2.0f) << where;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(f.corners.corners[k].x, corners.corners[k].x) << where << ", corner " << k;
                EXPECT_EQ(f.corners.corners[k].y, corners.corners[k].y) << where << ", corner " << k;
            }
        }
    }
}

// A ray's kept samples are the frame's grey at each of its positions (reached by
// adding the step again and again), -1 beyond the frame, whichever way the samples
// were taken: in steps of one or of several, four at a
// time inside the frame. Blurred and turned, the frame has grey values of every kind
// between its pixels; some centres lie near its edges, so that rays leave it.
TEST(FinderRays, KeptSamplesAreTheFramesGreyAtEachPosition) {
    RenderOptions o;
    o.moduleSize = 3.5f;
    o.quietZone = 0.0f;
    o.rotationDeg = 17.0f;
    o.blurSigma = 1.2f;
    const ImageView v(Render(LoadDumpFixture("qr-v2-M-m1-alnum"), o));
    const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
    const VXPoint centres[] = {Pt(w / 2.0f + 0.3f, h / 2.0f - 0.2f), Pt(3.7f, 5.1f), Pt(w - 2.2f, h - 6.9f),
                               Pt(0.0f, h / 3.0f)};
    for (const VXPoint& c : centres) {
        VXFinderRays rays(v.get(), c.x, c.y);
        for (int index = 0; index < VXFinderRays::kDirections; ++index) {
            for (const bool backward : {false, true}) {
                const double a = index * 3.14159265358979 / VXFinderRays::kDirections;
                const float dx = static_cast<float>(-0.25 * std::cos(a)), dy = static_cast<float>(-0.25 * std::sin(a));
                VXFinderRays::Ray* ray = rays.RayOf(index, backward, dx, dy);
                ASSERT_NE(ray, nullptr);
                // Grown in uneven steps, so that blocks of four start anywhere.
                for (const size_t count : {size_t{3}, size_t{10}, size_t{11}, size_t{40}, size_t{400}})
                    ray->Extend(v.get(), count);
                const VXFinderRays::Ray::Greys& grey = ray->Grey();
                ASSERT_EQ(grey.size(), 400u);
                VXPoint p = backward ? Pt(c.x - dx, c.y - dy) : c;
                const float sx = backward ? -dx : dx, sy = backward ? -dy : dy;
                size_t firstOutside = VXFinderRays::kMaxKept;
                for (size_t i = 0; i < grey.size(); ++i) {
                    const bool inside = VXInsideFrameCentred(v.get(), p.x, p.y);
                    if (!inside) firstOutside = std::min(firstOutside, i);
                    const float expected = inside ? VXFrameBilinearCentred(v.get(), p.x, p.y) : -1.0f;
                    ASSERT_EQ(grey[i], expected) << "centre " << c.x << "," << c.y << " ray " << index
                                                 << (backward ? " backward" : " forward") << " sample " << i;
                    p.x += sx;
                    p.y += sy;
                }
                EXPECT_EQ(ray->FirstOutside(), firstOutside);
            }
        }
    }
}

// A ray's walk looks for the first sample on the other side of the threshold four
// at a time: it must stop where a plain loop over the samples stops, from any start,
// over any length (blocks of four and the rest), on either side, with greys on the
// threshold itself, just off it, and -1 beyond the frame.
TEST(FinderRays, FirstOnSideStopsWhereThePlainLoopStops) {
    std::mt19937 random(7);
    const float thresholds[] = {0.0f, 1.0f, 58.0f, 127.5f, 128.0f, 254.0f, 256.0f};
    std::uniform_int_distribution<int> kind(0, 5), byte(0, 255);
    std::uniform_real_distribution<float> any(0.0f, 255.0f);
    for (int round = 0; round < 400; ++round) {
        const float t = thresholds[static_cast<size_t>(round) % 7];
        std::vector<float> grey(static_cast<size_t>(round % 37));
        for (float& g : grey) {
            switch (kind(random)) {
                case 0: g = -1.0f; break;
                case 1: g = t; break;
                case 2: g = std::nextafter(t, 0.0f); break;
                case 3: g = static_cast<float>(byte(random)); break;
                default: g = any(random); break;
            }
        }
        for (size_t from = 0; from <= grey.size(); ++from)
            for (const bool below : {false, true}) {
                size_t expected = from;
                while (expected < grey.size() && (grey[expected] < t) != below) ++expected;
                EXPECT_EQ(VXFirstOnSide(grey.data(), from, grey.size(), t, below), expected)
                    << "round " << round << ", from " << from << (below ? ", below" : ", not below");
            }
    }
}

// The run-window tests take four pairs at a time: they must give the kinds and the
// module (to the bit) the pair-by-pair tests give, for runs near whole modules, on
// the rounding edges between them, with empty runs, and with windows cut by either
// end of the row.
TEST(FinderSearch, RunWindowsFourPairsAtATimeAsPairByPair) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> modules(1, 3), noise(-2, 2), wide(0, 70), shape(0, 9), pick(0, 15);
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        const int module = 1 + round % 13;
        std::vector<int> runs(static_cast<size_t>(5 + round % 11));
        for (int& r : runs) {
            const int s = shape(random);
            r = s == 0 ? 0 : s == 1 ? wide(random) : std::max(0, modules(random) * module + (s < 5 ? noise(random) : 0));
        }
        const int count = static_cast<int>(runs.size());
        std::vector<int> starts(runs.size() + 1, 3 + round % 50);
        for (size_t k = 0; k < runs.size(); ++k) starts[k + 1] = starts[k] + runs[k];
        for (int index = 0; index < count; ++index) {
            const int kinds = 1 + pick(random) % 7;
            const int windowRuns = (round & 1) != 0 ? 11 : 5 + 2 * (pick(random) % 4);
            const int runCount = count - (pick(random) % 2);
            float plain = -7.0f, vector = -7.0f, fromStarts = -7.0f;
            const int expected = VXFinderWindowsPlain(runs.data(), index, &plain, windowRuns, runCount, kinds);
            ASSERT_EQ(VXFinderWindows(runs.data(), index, &vector, windowRuns, runCount, kinds), expected)
                << "round " << round << ", index " << index;
            ASSERT_EQ(std::memcmp(&plain, &vector, sizeof plain), 0) << "round " << round << ", index " << index;
            // The same with the sums taken from the runs' first positions, as a row gives them.
            ASSERT_EQ(VXFinderWindows(runs.data(), index, &fromStarts, windowRuns, runCount, kinds, starts.data()),
                      expected)
                << "round " << round << ", index " << index;
            ASSERT_EQ(std::memcmp(&plain, &fromStarts, sizeof plain), 0) << "round " << round << ", index " << index;
            matched += expected != 0;
        }
    }
    // The rounds reach every kind of match, not only refusals.
    EXPECT_GT(matched, 1000);
}

// The column confirmation as it walked before, one row at a time with the window
// tally checked on each: the walks that take each run's rows in one go must give the
// same kinds and centre offset.
int ConfirmRowByRow(uint8_t** rows, int x, int y, int kinds, float moduleSize, int maxY, uint8_t threshold,
                    float* centreOffset) {
    const int h = (kinds & FINDER_AZTEC) != 0 ? 5 : (kinds & FINDER_AZTEC_COMPACT) != 0 ? 3 : 2;
    std::array<int, 11> counts{};
    const auto dark = [&](int row) { return rows[row][x] <= threshold; };
    const bool centreDark = dark(y);
    const float windowLimit = 22.0f * moduleSize + 2.0f;
    int window = -1;
    const auto tooLong = [&](int run) { return std::abs(run - h) <= 2 && static_cast<float>(++window) > windowLimit; };
    int r1 = -1;
    bool colour = centreDark;
    int run = h;
    for (int row = y; row >= 0; --row) {
        if (dark(row) != colour) {
            if (run == h) r1 = row;
            if (--run < 0) break;
            colour = !colour;
        }
        ++counts[static_cast<size_t>(run)];
        if (tooLong(run)) return 0;
    }
    int r2 = maxY + 1;
    colour = centreDark;
    run = h;
    for (int row = y; row <= maxY; ++row) {
        if (dark(row) != colour) {
            if (run == h) r2 = row;
            if (++run > 2 * h) break;
            colour = !colour;
        }
        ++counts[static_cast<size_t>(run)];
        if (tooLong(run)) return 0;
    }
    --counts[static_cast<size_t>(h)];
    *centreOffset = static_cast<float>(y) - static_cast<float>(r1 + r2) / 2.0f;
    float columnModule = 0.0f;
    const int found = VXFinderWindowsPlain(counts.data(), h, &columnModule, 2 * h + 1, 2 * h + 1, kinds);
    if (found == 0 || columnModule <= 0.0f) return 0;
    const float ratio = moduleSize / columnModule;
    return ratio >= 0.5f && ratio <= 2.0f ? found : 0;
}

TEST(FinderSearch, ColumnWalksRunByRunAsRowByRow) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> length(1, 4), longRun(5, 90), shape(0, 7), grey(0, 255);
    const float moduleSizes[] = {0.3f, 1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 7.0f, 12.0f, -1.0f, 1e12f};
    int confirmed = 0;
    for (int round = 0; round < 3000; ++round) {
        // A column of runs, mostly a few module widths long, some far longer.
        const int module = 1 + round % 5;
        std::vector<uint8_t> column;
        bool darkRun = (round & 1) != 0;
        while (column.size() < 160) {
            const int s = shape(random);
            const int n = s == 0 ? longRun(random) : length(random) * module;
            for (int k = 0; k < n; ++k) column.push_back(s == 1 && k == n / 2 ? static_cast<uint8_t>(grey(random))
                                                          : darkRun                ? 20 : 230);
            darkRun = !darkRun;
        }
        const int height = static_cast<int>(column.size());
        ImageView v(column, 1, height);
        for (int y = 0; y < height; y += 1 + round % 3) {
            const int kinds = 1 + (y + round) % 7;
            const float moduleSize = moduleSizes[static_cast<size_t>(y + round) % 10];
            const int maxY = height - 1 - (round % 4 == 0 ? 3 : 0);
            if (y > maxY) continue;
            float expectedOffset = -99.0f, offset = -99.0f;
            const int expected =
                ConfirmRowByRow(v.get()->rows, 0, y, kinds, moduleSize, maxY, 128, &expectedOffset);
            const int found = VXCommon2D::ConfirmFinderVertically(v.get()->rows, 0, y, kinds, moduleSize, maxY, 128,
                                                                  &offset, 0);
            ASSERT_EQ(found, expected) << "round " << round << ", row " << y;
            EXPECT_EQ(offset, expectedOffset) << "round " << round << ", row " << y;
            confirmed += found != 0;
        }
    }
    EXPECT_GT(confirmed, 100);
}

}  // namespace finder_search
}  // namespace
