// The DotCode front object and its working record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dotcode/Dotcode.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/DotImages.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"

namespace {

// Keeps a copy of each result it is handed, in order of arrival, so a test can inspect them after
// the call that reported them.
class CollectingSink : public VXResultSink {
public:
    void Accept(const BaseResult& result) override { accepted.push_back(result); }
    size_t Count() const override { return accepted.size(); }
    std::vector<BaseResult> accepted;
};

TEST(DotcodeContainer, BudgetsFollowTheDecodingSpeed) {
    struct Case {
        int speed;
        int block, gridSearch, spiral, rays;
    } cases[] = {
        {NSVexilon::Fast, 4, 2, 3, 7},
        {NSVexilon::Normal, 10, 5, 5, 12},
        {NSVexilon::Slow, 16, 8, 7, 16},
        // Anything else decodes as Normal.
        {-1, 10, 5, 5, 12},
        {3, 10, 5, 5, 12},
        {1000, 10, 5, 5, 12},
    };
    for (const Case& c : cases) {
        NSVexilon::Config config;
        // The speed has to be set before the container is built: the budgets are checked straight
        // after construction, with no call in between that could update them.
        config.decodingSpeed = c.speed;
        // The lattice arrays make the record too large for a test's stack.
        const auto owned = std::make_unique<DotcodeContainer>(nullptr, nullptr, nullptr, &config, 2);
        const DotcodeContainer& container = *owned;
        EXPECT_EQ(container.blockBudget, c.block) << c.speed;
        EXPECT_EQ(container.gridSearchBudget, c.gridSearch) << c.speed;
        EXPECT_EQ(container.spiralGrowEvery, c.spiral) << c.speed;
        EXPECT_EQ(container.dotSpeedValue, c.rays) << c.speed;
        // Slow's 16 rays are the most in the table, so this holds only while kVXMaxDotRays is at
        // least 16.
        EXPECT_LE(container.dotSpeedValue, kVXMaxDotRays);
        EXPECT_EQ(container.gs1Flag, 0);
        EXPECT_EQ(container.scale, 2);
        // The same address, not an equal copy: the container refers to the caller's config, which
        // must therefore outlive it.
        EXPECT_EQ(container.config, &config);
    }
}

TEST(Dotcode, HoldsItsContainerAndFindsNothingYet) {
    const GreyImage g = Render(LoadDumpFixture("dotcode-vexilon"), [] {
        RenderOptions o;
        o.moduleSize = 6;
        o.dotDiameter = 0.8f;
        return o;
    }());
    // ASSERT leaves the test here, so an empty or too small drawing never reaches the code below.
    ASSERT_GT(g.width, 128);
    DotImage image(g);
    NSVexilon::Config config;
    VXRegion region = RegionBox(0, 0, static_cast<float>(image.width()), static_cast<float>(image.height()), 1, 0.5f);
    region.kind = RegionKindWholeROI;
    CollectingSink sink;
    Dotcode dotcode(image.get(), nullptr, &region, &config, 1, &sink);
    // Fatal on null, because the checks below dereference the container.
    ASSERT_NE(dotcode.container, nullptr);
    // The decoder works on this same container, not on one of its own, so what either writes there
    // the other sees.
    EXPECT_EQ(dotcode.decoder.container, dotcode.container);
    EXPECT_EQ(dotcode.container->image, image.get());
    EXPECT_EQ(dotcode.container->region, &region);
    EXPECT_EQ(dotcode.region, &region);
    EXPECT_EQ(dotcode.sink, &sink);
    EXPECT_EQ(dotcode.container->gs1Flag, 0);
    dotcode.Decode();
    // A result could show up in the object's own list or in the sink, so both are checked.
    EXPECT_TRUE(dotcode.results.empty());
    EXPECT_TRUE(sink.accepted.empty());
}

}  // namespace
