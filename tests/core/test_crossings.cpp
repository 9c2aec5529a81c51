#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXCrossings.h"
#include "core/VXGeometry.h"

namespace {

// The rasteriser puts a pixel's centre at (x + 0.5, y + 0.5); the library reads a
// pixel's value at (x, y).
VXPoint Library(VXPoint p) { return P(p.x - 0.5f, p.y - 0.5f); }

struct TrackCase {
    const char* name;
    ModuleMatrix matrix;   // the track is row 0
    RenderOptions options;
    int polarity;          // 0: dark modules on light ground
};

RenderOptions Options(float moduleSize, float rotationDeg, float blur, bool invert) {
    RenderOptions o;
    o.moduleSize = moduleSize;
    o.rotationDeg = rotationDeg;
    o.blurSigma = blur;
    o.invert = invert;
    o.barHeight = 4.0f;
    return o;
}

RenderOptions Perspective() {
    RenderOptions o;
    o.useCorners = true;
    // The far end is a quarter smaller: modules shrink from about 7.6 to 6.1 px.
    o.corners[0] = P(40, 40);
    o.corners[1] = P(150, 44);
    o.corners[2] = P(150, 76);
    o.corners[3] = P(40, 80);
    o.barHeight = 4.0f;
    return o;
}

std::vector<TrackCase> Tracks() {
    return {
        {"upright", AlternatingModules(14), Options(6, 0, 0, false), 0},
        {"inverted", AlternatingModules(14), Options(6, 0, 0, true), 1},
        {"rotated and blurred", AlternatingModules(17), Options(5, 30, 0.8f, false), 0},
        {"perspective", AlternatingModules(16), Perspective(), 0},
        {"data matrix clock track", LoadDumpFixture("datamatrix-vexilon"), Options(6, 0, 0, false), 0},
    };
}

TEST(CrossingsOnLine, OneCentrePerModuleAlongAClockTrack) {
    for (const TrackCase& c : Tracks()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.matrix.Empty());
        const GreyImage rendered = Render(c.matrix, c.options);
        const int modules = c.matrix.width;
        std::vector<VXPoint> expected;
        for (int k = 0; k < modules; ++k) expected.push_back(Library(rendered.MapModule(k + 0.5f, 0.5f)));
        const VXPoint p1 = Library(rendered.MapModule(0, 0.5f));
        const VXPoint p2 = Library(rendered.MapModule(static_cast<float>(modules), 0.5f));
        TestImage image(rendered);

        std::vector<VXPoint> crossings;
        const int found = VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, c.polarity, 10.0f, image.get(), &crossings, nullptr);
        ASSERT_EQ(found, modules);
        ASSERT_EQ(crossings.size(), static_cast<size_t>(modules));
        int measured = 0;
        for (int k = 0; k < modules; ++k) {
            SCOPED_TRACE(k);
            EXPECT_LT(VXDistanceBetweenTwoPoints(crossings[k], expected[k]), 1.0f);
            // Module 0 of a clock track has the symbol's colour.
            EXPECT_EQ(crossings[k].valid, k % 2 == 0 ? 1 : 0);
            EXPECT_TRUE(crossings[k].weight == 1.0f || crossings[k].weight == 2.0f);
            measured += crossings[k].weight == 1.0f;
        }
        EXPECT_GE(measured, modules / 2);

        // Without a vector the count is the same.
        EXPECT_EQ(VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, c.polarity, 10.0f, image.get(), nullptr, nullptr),
                  modules);
    }
}

TEST(CrossingsOnLine, AMissedModuleIsFilledIn) {
    // Module 7 is light although the track wants it dark: a wide light gap that the
    // search must fill with a modelled centre.
    ModuleMatrix track = AlternatingModules(16);
    track.modules[6] = 0;
    const GreyImage rendered = Render(track, Options(6, 0, 0, false));
    TestImage image(rendered);
    std::vector<VXPoint> crossings;
    const int found = VXGetBWCrossingOnLine(Library(rendered.MapModule(0, 0.5f)),
                                            Library(rendered.MapModule(16, 0.5f)), 1.0f, 128, 0, 10.0f,
                                            image.get(), &crossings, nullptr);
    ASSERT_EQ(found, 16);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(VXDistanceBetweenTwoPoints(crossings[k], Library(rendered.MapModule(k + 0.5f, 0.5f))), 1.0f);
        EXPECT_EQ(crossings[k].valid, k % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(crossings[6].weight, 2.0f);
}

TEST(CrossingsOnLine, FailuresLeaveTheVectorAlone) {
    // A solid bar, a segment shorter than five samples, and one outside the image.
    ModuleMatrix bar;
    bar.width = 14;
    bar.height = 1;
    bar.modules.assign(14, 1);
    const GreyImage solid = Render(bar, Options(6, 0, 0, false));
    TestImage solidImage(solid);
    const GreyImage track = Render(AlternatingModules(14), Options(6, 0, 0, false));
    TestImage trackImage(track);
    const VXPoint a = Library(track.MapModule(0, 0.5f));

    struct Row {
        const char* name;
        VXImage* image;
        VXPoint p1, p2;
    };
    const std::vector<Row> rows = {
        {"solid bar", solidImage.get(), Library(solid.MapModule(0, 0.5f)), Library(solid.MapModule(14, 0.5f))},
        {"too short", trackImage.get(), a, P(a.x + 4.5f, a.y)},
        {"outside", trackImage.get(), P(-300, -50), P(-10, -50)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<VXPoint> crossings = {P(1, 2, 3, 4)};
        EXPECT_EQ(VXGetBWCrossingOnLine(row.p1, row.p2, 1.0f, 128, 0, 10.0f, row.image, &crossings, nullptr), 0);
        ASSERT_EQ(crossings.size(), 1u);
        EXPECT_EQ(crossings[0].weight, 3.0f);
    }
}

TEST(CrossingsOnLine, NoiseGivesFinitePointsOnTheSegment) {
    // Runs of random width: whatever the search keeps must lie on the segment.
    RenderOptions o = Options(4, 0, 0.6f, false);
    o.noiseSigma = 60.0f;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        o.seed = seed;
        ModuleMatrix m = AlternatingModules(40);
        for (int k = 0; k < 40; ++k) m.modules[k] = ((seed * 2654435761u) >> (k % 29)) & 1;
        const GreyImage rendered = Render(m, o);
        TestImage image(rendered);
        const VXPoint p1 = Library(rendered.MapModule(-3, 0.5f));
        const VXPoint p2 = Library(rendered.MapModule(43, 0.5f));
        std::vector<VXPoint> crossings;
        const int found = VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, 0, 10.0f, image.get(), &crossings, nullptr);
        ASSERT_EQ(crossings.size(), static_cast<size_t>(found));
        for (const VXPoint& p : crossings) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_TRUE(VXPointBetweenPoints(p, p1, p2) || VXDistanceBetweenTwoPoints(p, p1) < 60.0f ||
                        VXDistanceBetweenTwoPoints(p, p2) < 60.0f);
            EXPECT_TRUE(p.valid == 0 || p.valid == 1);
        }
    }
}

TEST(CrossingsOnLine, TheCountAloneIsTheLengthOfTheList) {
    // Without a vector the search counts the points it would list, never storing them:
    // the count must match the list on every line, whatever the list turns out to be
    // (clean tracks, noisy runs, perspective, segments sticking out of the image, lines
    // slanted across the track).
    std::vector<GreyImage> images;
    for (const TrackCase& c : Tracks()) images.push_back(Render(c.matrix, c.options));
    RenderOptions noisy = Options(4, 12, 0.6f, false);
    noisy.noiseSigma = 50.0f;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        noisy.seed = seed;
        ModuleMatrix m = AlternatingModules(36);
        for (int k = 0; k < 36; ++k) m.modules[k] = ((seed * 2654435761u) >> (k % 29)) & 1;
        images.push_back(Render(m, noisy));
    }
    int lists = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        TestImage image(images[i]);
        const float w = static_cast<float>(images[i].width);
        const float h = static_cast<float>(images[i].height);
        for (int a = 0; a < 12; ++a)
            for (int b = 0; b < 12; ++b) {
                SCOPED_TRACE(testing::Message() << "image " << i << " line " << a << "," << b);
                const VXPoint p1 = P(-6.0f + a * w / 20.0f, -3.0f + (a % 5) * h / 4.0f + 0.37f * b);
                const VXPoint p2 = P(w + 4.0f - b * w / 18.0f, h * 0.9f - (b % 4) * h / 5.0f + 0.21f * a);
                for (int polarity = 0; polarity <= 1; ++polarity) {
                    std::vector<VXPoint> crossings;
                    const int listed =
                        VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, polarity, 10.0f, image.get(), &crossings, nullptr);
                    EXPECT_EQ(static_cast<size_t>(listed), listed > 0 ? crossings.size() : 0u);
                    EXPECT_EQ(VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, polarity, 10.0f, image.get(), nullptr, nullptr),
                              listed);
                    lists += listed > 0;
                }
            }
    }
    // The lines must have found modules often enough for the comparison to mean something.
    EXPECT_GT(lists, 200);
}

TEST(ModulesFromEdge, ShiftsTheSegmentByTheOffset) {
    const GreyImage rendered = Render(AlternatingModules(14), Options(6, 0, 0, false));
    TestImage image(rendered);
    const VXPoint p1 = Library(rendered.MapModule(0, 0.5f));
    const VXPoint p2 = Library(rendered.MapModule(14, 0.5f));
    const VXPoint offset = P(0.0f, 9.0f);
    std::vector<VXPoint> direct, shifted;
    const int expected = VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, 0, 10.0f, image.get(), &direct, nullptr);
    ASSERT_EQ(expected, 14);
    EXPECT_EQ(GetModulesFromEdge(P(p1.x, p1.y - 9.0f), P(p2.x, p2.y - 9.0f), offset, 128, 0, 10.0f, image.get(),
                                 &shifted, nullptr),
              expected);
    ASSERT_EQ(shifted.size(), direct.size());
    for (size_t k = 0; k < direct.size(); ++k) {
        EXPECT_FLOAT_EQ(shifted[k].x, direct[k].x);
        EXPECT_FLOAT_EQ(shifted[k].y, direct[k].y);
    }
    // The boundary correction asks for the count only.
    EXPECT_EQ(GetModulesFromEdge(P(p1.x, p1.y - 9.0f), P(p2.x, p2.y - 9.0f), offset, 128, 0, 10.0f, image.get(),
                                 nullptr, nullptr),
              expected);
}

}  // namespace
