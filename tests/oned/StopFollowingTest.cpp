// Stop following of misshaped symbols on rendered 2 of 5 symbols: from the last
// character's block, stop lines laid along its bars find the stop with the quiet zone
// its test asks for, and a decoder that checks its stops against their character
// keeps only a stop as wide as that character says.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/ImageForTests.h"
#include "oned/Code25.h"
#include "oned/Interleaved25.h"
#include "records/Config.h"
#include "support/Rasterizer.h"

namespace {
namespace stop_following {

struct Drawn {
    GreyImage grey;
    TestImage image;
    VXRegion region;

    explicit Drawn(GreyImage g) : grey(g), image(std::move(g)) {
        for (int k = 0; k < 4; ++k) region.corners[k] = grey.corners[k];
    }
};

Drawn Draw(const char* fixture, float module = 3.0f) {
    RenderOptions o;
    o.moduleSize = module;
    o.barHeight = 30.0f;
    o.quietZone = 20.0f;
    return Drawn(Render(LoadDumpFixture(fixture), o));
}

// A data character's block between module columns c0 and c1, over the middle of the
// bars, read forwards at level `level`.
VXCharacterBlock CharacterBlock(const GreyImage& g, float c0, float c1, int value, int level) {
    VXCharacterBlock b;
    b.corners[0] = g.MapModule(c0, 0.2f);
    b.corners[1] = g.MapModule(c1, 0.2f);
    b.corners[2] = g.MapModule(c0, 0.8f);
    b.corners[3] = g.MapModule(c1, 0.8f);
    b.value = value;
    b.type = VXCharData;
    b.direction = 1;
    b.colour = 1;
    b.threshold = 128;
    b.barsAngle = 0.0f;
    b.valid = 1;
    b.lines = 8;
    b.elements = 10;
    b.level = level;
    b.parent = kVXNoParent;
    b.qualities = {OnedBase::MakeThresholdQuality(128, 0.1f, 8)};
    return b;
}

// Stop blocks that following added as children of block 0.
std::vector<VXCharacterBlock> Stops(OnedBase& d) {
    std::vector<VXCharacterBlock> stops;
    for (int c : d.blocks[0].children)
        if (d.blocks[static_cast<size_t>(c)].type == VXCharStop) stops.push_back(d.blocks[static_cast<size_t>(c)]);
    return stops;
}

TEST(StopFollowing, Code25StopWithTheQuietZoneItNeeds) {
    // 12345678: a 10-module start, eight 14-module digits, the 9-module stop; the stop's
    // test asks for four of its 3-module bars of light after it.
    for (float module : {3.0f, 2.0f}) {
        Drawn d = Draw("code25-even", module);
        NSVexilon::Config config;
        Code25 decoder(d.image.get(), &config, &d.region);
        decoder.blocks.push_back(CharacterBlock(d.grey, 108, 122, 8, 8));
        decoder.CheckNextStop(0);
        const std::vector<VXCharacterBlock> stops = Stops(decoder);
        ASSERT_FALSE(stops.empty()) << module;
        for (const VXCharacterBlock& s : stops) {
            EXPECT_EQ(s.value, 11) << module;  // the Code 25 stop row
            EXPECT_EQ(s.parent, 0) << module;
            EXPECT_EQ(s.level, 9) << module;
            // The stop spans module columns 122 to 131 on every line.
            for (int k = 0; k < 4; ++k) {
                const float column = k % 2 == 0 ? 122.0f : 131.0f;
                EXPECT_NEAR(s.corners[k].x, d.grey.MapModule(column, 0).x, module) << module << " " << k;
            }
        }
    }
}

TEST(StopFollowing, OnlyFromValidCharacterBlocks) {
    Drawn d = Draw("code25-even");
    NSVexilon::Config config;
    for (int variant : {0, 1}) {
        Code25 decoder(d.image.get(), &config, &d.region);
        VXCharacterBlock b = CharacterBlock(d.grey, 108, 122, 8, 8);
        if (variant == 0) b.type = VXCharStart;
        if (variant == 1) b.valid = 0;
        decoder.blocks.push_back(b);
        decoder.CheckNextStop(0);
        EXPECT_EQ(decoder.blocks.size(), 1u) << variant;
        EXPECT_TRUE(decoder.blocks[0].children.empty()) << variant;
    }
}

TEST(StopFollowing, StopWhoseQuietZoneEndsAtTheFramesEdge) {
    // Interleaved 2 of 5 12345670: a 4-module start, four 18-module pairs, the 5-module
    // stop, then 6 modules of light to the frame's edge (the stop asks for 4): the stop
    // line ends in the quiet zone. The last pair's block ends where it should (column
    // 76) or a module early, inside its last space, so that the line begins in the
    // pair's last bar and the stop is its third run.
    ModuleMatrix m = LoadDumpFixture("itf-even");
    ModuleMatrix framed;
    framed.height = 1;
    framed.modules = m.modules;
    framed.modules.insert(framed.modules.end(), 6, 0);
    framed.width = static_cast<int>(framed.modules.size());
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.barHeight = 30.0f;
    o.quietZone = 0.0f;
    Drawn d(Render(framed, o));
    NSVexilon::Config config;
    for (float end : {76.0f, 75.0f}) {
        Interleaved25 decoder(d.image.get(), &config, &d.region);
        decoder.blocks.push_back(CharacterBlock(d.grey, 58, end, 170, 4));
        decoder.CheckNextStop(0);
        const std::vector<VXCharacterBlock> stops = Stops(decoder);
        ASSERT_FALSE(stops.empty()) << end;
        for (const VXCharacterBlock& s : stops) {
            EXPECT_EQ(s.value, 11) << end;  // the Interleaved 2 of 5 stop row
            EXPECT_NEAR(s.corners[0].x, d.grey.MapModule(76, 0).x, 3.0f) << end;
            EXPECT_NEAR(s.corners[1].x, d.grey.MapModule(81, 0).x, 3.0f) << end;
        }
    }
}

TEST(StopFollowing, CheckedStopsMatchTheirCharactersWidth) {
    // Datalogic 2 of 5 1234567: a 4-module start, seven 10-module digits, the 5-module
    // stop, which checks against its character: a stop 1.8 times narrower than it.
    Drawn d = Draw("datalogic25-odd");
    NSVexilon::Config config;
    // The last digit: its stop follows (on lines further apart than the stop is wide,
    // each line may give a block of its own, all the same stop).
    {
        Interleaved25 decoder(d.image.get(), &config, &d.region, 0, 1, 0);
        decoder.blocks.push_back(CharacterBlock(d.grey, 64, 74, 7, 7));
        // A digit's five runs, then its gap: the stop begins with a bar.
        decoder.blocks[0].elements = decoder.elementsPerCharacter;
        decoder.CheckNextStop(0);
        const std::vector<VXCharacterBlock> stops = Stops(decoder);
        ASSERT_FALSE(stops.empty());
        for (const VXCharacterBlock& s : stops) {
            EXPECT_EQ(s.value, 14);  // the Datalogic stop row
            EXPECT_NEAR(s.corners[1].x, d.grey.MapModule(79, 0).x, 3.0f);
        }
    }
    // A block as wide as the last two digits, ending at the same place: the same stop
    // is then far narrower than its character says.
    Interleaved25 decoder(d.image.get(), &config, &d.region, 0, 1, 0);
    decoder.blocks.push_back(CharacterBlock(d.grey, 54, 74, 7, 7));
    decoder.blocks[0].elements = decoder.elementsPerCharacter;
    decoder.CheckNextStop(0);
    EXPECT_TRUE(Stops(decoder).empty());
}

}  // namespace stop_following
}  // namespace
