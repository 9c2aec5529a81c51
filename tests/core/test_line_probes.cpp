#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXLineProbes.h"
#include "support/Deadline.h"

namespace {

constexpr uint8_t kDark = 20;
constexpr uint8_t kLight = 230;
constexpr unsigned char kThreshold = 128;

// A 3-row light image 1100 px wide whose column 10 is dark: a segment starting at
// (10, 1) sees exactly one dark sample, its first, so a ratio of 1/N pins the number
// N of samples the probe takes.
TEST(LineHasBlacks, SampleCountFollowsTheSegmentLength) {
    struct Row {
        float length;
        int samples;
    };
    const std::vector<Row> rows = {{40, 40}, {41, 20}, {100, 50}, {170, 42}, {400, 100}, {1000, 160}};
    TestImage image(1100, 3, kLight);
    image.FillColumns(10, 11, kDark);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        const VXPoint p1 = P(10, 1), p2 = P(10 + row.length, 1);
        const float share = 1.0f / row.samples;
        const float below = std::nextafter(share, 0.0f);
        // Mode 0 counts dark samples, mode -1 the minority (here the one dark sample).
        for (int mode : {0, -1}) {
            EXPECT_EQ(VXLineHasBlacksInt(p1, p2, image.get(), kThreshold, below, 1, mode, nullptr, nullptr), 1);
            EXPECT_EQ(VXLineHasBlacksInt(p1, p2, image.get(), kThreshold, share, 1, mode, nullptr, nullptr), 0);
        }
    }
    // Shorter than one step: nothing is sampled.
    EXPECT_EQ(VXLineHasBlacksInt(P(10, 1), P(12.5f, 1), image.get(), kThreshold, 0.0f, 3, 0, nullptr, nullptr), 0);
}

TEST(LineHasBlacks, MinorityShare) {
    // 100 samples 4 px apart from x = 10: the first 30 dark, the other 70 light.
    TestImage image(420, 3, kLight);
    image.FillColumns(10, 130, kDark);
    EXPECT_EQ(VXLineHasBlacksInt(P(10, 1), P(410, 1), image.get(), kThreshold, 0.25f, 1, -1, nullptr, nullptr), 1);
    EXPECT_EQ(VXLineHasBlacksInt(P(10, 1), P(410, 1), image.get(), kThreshold, 0.3f, 1, -1, nullptr, nullptr), 0);
}

// The share test against every ratio around each possible share: the answer is the
// whole count's, though counting may stop early (30 dark and 70 light samples, by the
// fixed-point and the float walk, plain and bounded by the frame).
TEST(LineHasBlacks, ShareTestsAnswerAsTheWholeCountAtEveryRatio) {
    TestImage image(420, 3, kLight);
    image.FillColumns(10, 130, kDark);
    std::vector<float> ratios = {-1e30f, -1.0f, 0.0f, 1.0f, 2.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (int c = 0; c <= 100; ++c) {
        const float share = static_cast<float>(c) / 100.0f;
        ratios.insert(ratios.end(), {std::nextafter(share, -1.0f), share, std::nextafter(share, 2.0f)});
    }
    for (int mode : {0, 1, -1}) {
        const int members = mode == 0 ? 30 : mode == 1 ? 70 : 30;
        for (float ratio : ratios) {
            const int want = static_cast<float>(members) / 100 > ratio ? 1 : 0;
            EXPECT_EQ(VXLineHasBlacksInt(P(10, 1), P(410, 1), image.get(), kThreshold, ratio, 1, mode, nullptr, nullptr),
                      want)
                << "mode " << mode << " ratio " << ratio;
            EXPECT_EQ(VXLineHasBlacksInFrame(P(10, 1), P(410, 1), image.get(), kThreshold, ratio, 1, mode, nullptr,
                                             nullptr),
                      want)
                << "in frame, mode " << mode << " ratio " << ratio;
        }
    }
}

TEST(LineHasBlacks, SamplesOutsideTheImageAreLight) {
    // All-dark image; the segment's left half lies outside it (50 samples, 25 outside).
    TestImage image(100, 3, kDark);
    const VXPoint p1 = P(-50, 1), p2 = P(50, 1);
    struct Row {
        int mode;
        float ratio;
        int expected;
    };
    for (const Row& row : {Row{0, 0.49f, 1}, Row{0, 0.5f, 0}, Row{1, 0.49f, 1}, Row{1, 0.5f, 0}})
        EXPECT_EQ(VXLineHasBlacksInt(p1, p2, image.get(), kThreshold, row.ratio, 1, row.mode, nullptr, nullptr),
                  row.expected)
            << row.mode << " " << row.ratio;

    // Far and non-finite ends read nothing outside and count nothing dark there.
    const float inf = std::numeric_limits<float>::infinity();
    for (VXPoint far : {P(1e30f, 1), P(-1e12f, 1e12f), P(inf, 1), P(std::nanf(""), 1)})
        EXPECT_EQ(VXLineHasBlacksInt(far, P(1e9f, 2), image.get(), kThreshold, 0.0f, 1, 0, nullptr, nullptr), 0);
}

// Bounded by the frame, a sample beyond it is the symbol's margin: of neither colour,
// whichever is counted. On the half-outside segment an all-dark image counts only its
// 25 inside samples dark, and no sample light; the working image's padding (here a
// frame of 60 of the image's 100 columns, the padding dark like the frame's last
// columns) counts as beyond, where the plain probe reads its pixels.
TEST(LineHasBlacks, InFrameSamplesBeyondTheFrameAreTheMargin) {
    TestImage dark(100, 3, kDark);
    const VXPoint p1 = P(-50, 1), p2 = P(50, 1);
    EXPECT_EQ(VXLineHasBlacksInFrame(p1, p2, dark.get(), kThreshold, 0.49f, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(VXLineHasBlacksInFrame(p1, p2, dark.get(), kThreshold, 0.5f, 1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VXLineHasBlacksInFrame(p1, p2, dark.get(), kThreshold, 0.0f, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(VXLineHasBlacksInt(p1, p2, dark.get(), kThreshold, 0.49f, 1, 1, nullptr, nullptr), 1);

    TestImage padded(100, 3, kLight);
    padded.FillColumns(50, 100, kDark);
    padded.get()->frame = VXFrameExtent{60, 3};
    // 25 samples 2 px apart from x = 40: 5 on the dark frame columns 50..59, 15 in the
    // padding.
    const VXPoint q1 = P(40, 1), q2 = P(90, 1);
    EXPECT_EQ(VXLineHasBlacksInFrame(q1, q2, padded.get(), kThreshold, 0.19f, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(VXLineHasBlacksInFrame(q1, q2, padded.get(), kThreshold, 0.2f, 1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VXLineHasBlacksInt(q1, q2, padded.get(), kThreshold, 0.79f, 1, 0, nullptr, nullptr), 1);
    // Run use: the dark run ends on the frame's last sampled column; a segment wholly
    // in the padding has no run and leaves the ends as they were.
    VXPoint first = P(-7, -7), last = P(-7, -7);
    EXPECT_EQ(VXLineHasBlacksInFrame(q1, q2, padded.get(), kThreshold, 0.0f, 1, 0, &first, &last), 1);
    EXPECT_FLOAT_EQ(first.x, 50.0f);
    EXPECT_FLOAT_EQ(last.x, 58.0f);
    first = P(-7, -7);
    EXPECT_EQ(VXLineHasBlacksInFrame(P(70, 0), P(70, 3), padded.get(), kThreshold, 0.0f, 1, 0, &first, &last), 0);
    EXPECT_EQ(first.x, -7.0f);

    // Far and non-finite ends count nothing where they are not numbers.
    EXPECT_EQ(VXLineHasBlacksInFrame(P(std::nanf(""), 1), P(50, 1), dark.get(), kThreshold, 0.0f, 1, 0, nullptr,
                                     nullptr),
              0);
    EXPECT_EQ(VXLineHasBlacksInFrame(P(-1e30f, -5), P(1e30f, -5), dark.get(), kThreshold, 0.0f, 1, 0, nullptr,
                                     nullptr),
              0);
}

TEST(LineHasBlacks, RunUseReportsTheRunEndsNearestEachEnd) {
    // Dark columns 20..29 and 60..69 on a light row; 40 samples at x = 5, 7, ... 83.
    TestImage image(100, 3, kLight);
    image.FillColumns(20, 30, kDark);
    image.FillColumns(60, 70, kDark);
    VXPoint first = P(-7, -7), last = P(-7, -7);
    EXPECT_EQ(VXLineHasBlacksInt(P(5, 1), P(85, 1), image.get(), kThreshold, 0.0f, 2, 0, &first, &last), 2);
    EXPECT_FLOAT_EQ(first.x, 21.0f);
    EXPECT_FLOAT_EQ(first.y, 1.0f);
    EXPECT_FLOAT_EQ(last.x, 69.0f);

    // Light runs (mode 1): outside the dark columns, the last one closed at the final sample.
    EXPECT_EQ(VXLineHasBlacksInt(P(5, 1), P(85, 1), image.get(), kThreshold, 0.0f, 2, 1, &first, &last), 3);
    EXPECT_FLOAT_EQ(first.x, 5.0f);
    EXPECT_FLOAT_EQ(last.x, 83.0f);

    // No dark sample: no run, and first and last stay as they were.
    TestImage blank(100, 3, kLight);
    first = P(-7, -7);
    last = P(-8, -8);
    EXPECT_EQ(VXLineHasBlacksInt(P(5, 1), P(85, 1), blank.get(), kThreshold, 0.0f, 2, 0, &first, &last), 0);
    EXPECT_EQ(first.x, -7.0f);
    EXPECT_EQ(last.x, -8.0f);
}

// Light 40 x 12 image with dark columns from 20 on.
TestImage HalfDark() {
    TestImage image(40, 12, kLight);
    image.FillColumns(20, 40, kDark);
    return image;
}

// One walk of a table: from `start` by (dx, dy), and where it ends.
struct WalkRow {
    const char* name;
    VXPoint start;
    float dx, dy;
    int invert, maxSteps;
    int valid;
    float x, y;
};

template <typename Walk>
void ExpectWalks(const std::vector<WalkRow>& rows, Walk walk) {
    for (const WalkRow& row : rows) {
        SCOPED_TRACE(row.name);
        const VXPoint p = walk(row);
        EXPECT_EQ(p.valid, row.valid);
        EXPECT_FLOAT_EQ(p.x, row.x);
        EXPECT_FLOAT_EQ(p.y, row.y);
        EXPECT_EQ(p.weight, 0.75f);
    }
}

TEST(FindFirstBlackPoint, WalksToTheFirstPixelOfTheWantedColour) {
    TestImage image = HalfDark();
    const std::vector<WalkRow> rows = {
        {"dark ahead", P(5, 5, 0.75f), 1, 0, 0, 30, 1, 20, 5},
        {"light behind", P(30, 5, 0.75f), -2, 0, 1, 30, 1, 18, 5},
        {"not reached", P(5, 5, 0.75f), 1, 0, 0, 10, 0, 15, 5},
        {"no step", P(5, 5, 0.75f), 1, 0, 0, 0, 0, 5, 5},
        // The border column 0 is never read: a walk along it finds nothing.
        {"along the border", P(0, 1, 0.75f), 0, 1, 1, 8, 0, 0, 9},
        // From far outside, a long walk enters the image and finds the edge; one that
        // leaves it ends where its steps lead.
        {"from far away", P(-1e6f, 5, 0.75f), 1, 0, 0, INT_MAX, 1, 20, 5},
        {"walks off", P(5, 5, 0.75f), 0, -1, 0, 1000000, 0, 5, -999995},
    };
    ExpectWalks(rows, [&](const WalkRow& row) {
        return VXFindFirstBlackPoint(row.start, row.dx, row.dy, image.get(), kThreshold, row.invert, row.maxSteps);
    });
}

// A walk with a zero step never moves: its start answers for every step, however many
// are allowed, at once.
TEST(FindFirstBlackPoint, ZeroStepLooksAtTheStartOnce) {
    struct Row {
        const char* name;
        VXPoint start;
        int valid;
    };
    for (const Row& row : {Row{"light start", P(5, 5, 0.75f), 0}, Row{"dark start", P(25, 5, 0.75f), 1},
                           Row{"start outside", P(-50, 5, 0.75f), 0}}) {
        SCOPED_TRACE(row.name);
        auto image = std::make_shared<TestImage>(HalfDark());
        auto p = std::make_shared<VXPoint>();
        ASSERT_TRUE(FinishesWithin(std::chrono::seconds(10), [=] {
            *p = VXFindFirstBlackPoint(row.start, 0.0f, -0.0f, image->get(), kThreshold, 0, INT_MAX);
        }));
        EXPECT_EQ(p->valid, row.valid);
        EXPECT_FLOAT_EQ(p->x, row.start.x);
        EXPECT_FLOAT_EQ(p->y, row.start.y);
    }
}

TEST(FindFirstBlackPoint, ReadsBetweenPixels) {
    // Bilinear: at x = 19.5 the grey is midway (125), dark for threshold 126 only.
    TestImage image(40, 12, 230);
    image.FillColumns(20, 40, 20);
    for (int threshold : {126, 125}) {
        const VXPoint p = VXFindFirstBlackPoint(P(17.5f, 5), 1, 0, image.get(), threshold, 0, 10);
        EXPECT_FLOAT_EQ(p.x, threshold == 126 ? 19.5f : 20.5f);
    }
}

// Bounded by the frame, the walk reads the frame's outermost pixels whole (its value
// there half a pixel beyond their centres) and nothing beyond them: the working
// image's padding (a frame of 30 of the image's 40 columns) is never the colour looked
// for. Inside, it reads between pixels as the plain walk does.
TEST(FindFirstBlackPoint, InFrameReadsTheFramesOutermostPixelsAndNothingBeyond) {
    TestImage image = HalfDark();
    image.get()->frame = VXFrameExtent{30, 12};
    image.FillColumns(0, 1, kDark);
    const std::vector<WalkRow> rows = {
        {"along the frame's first column", P(0, 1, 0.75f), 0, 1, 0, 8, 1, 0, 1},
        {"onto the first column from beyond", P(-3, 5, 0.75f), 0.5f, 0, 0, 20, 1, -0.5f, 5},
        {"into the padding", P(31, 5, 0.75f), 1, 0, 0, 20, 0, 51, 5},
        {"light looked for beyond the frame", P(25, 5, 0.75f), 1, 0, 1, 20, 0, 45, 5},
        {"dark ahead", P(5, 5, 0.75f), 1, 0, 0, 30, 1, 20, 5},
    };
    ExpectWalks(rows, [&](const WalkRow& row) {
        return VXFindFirstBlackPointInFrame(row.start, row.dx, row.dy, image.get(), kThreshold, row.invert,
                                            row.maxSteps);
    });
    TestImage between(40, 12, 230);
    between.FillColumns(20, 40, 20);
    for (int threshold : {126, 125}) {
        const VXPoint p = VXFindFirstBlackPointInFrame(P(17.5f, 5), 1, 0, between.get(), threshold, 0, 10);
        EXPECT_FLOAT_EQ(p.x, threshold == 126 ? 19.5f : 20.5f);
    }
}

TEST(IsLineOfSameColor, AllSamplesTakeTheFirstPointsColour) {
    TestImage image = HalfDark();
    struct Row {
        const char* name;
        VXPoint p1, p2;
        bool expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {"light", P(2, 5), P(15, 5), true},
        {"dark", P(25, 5), P(37, 8), true},
        {"crosses the edge", P(2, 5), P(30, 5), false},
        {"shorter than a pixel", P(2, 5), P(2.9f, 5), false},
        // Outside the image counts as light.
        {"light leaving the image", P(10, 5), P(10, -50), true},
        {"dark leaving the image", P(30, 5), P(30, -50), false},
        {"light running far away", P(10, 5), P(10, -1e9f), true},
        {"dark running far away", P(30, 5), P(1e9f, 1e9f), false},
        {"not a number", P(10, 5), P(nan, 5), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VXIsLineOfSameColor(image.get(), row.p1, row.p2, kThreshold), row.expected);
    }
}

}  // namespace
