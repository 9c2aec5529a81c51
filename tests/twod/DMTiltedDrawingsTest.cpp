// Data Matrix symbols as zint draws them at its default scale (2 px modules), on a
// 20 px white border and turned (ImageMagick: `zint -b 71 --scale 1 -o f.png -d TEXT`,
// then `convert f.png -bordercolor white -border 20 -background white -rotate A
// -colorspace Gray`), read through the library's entry point at every speed. The
// localiser finds no tilted region for modules this small, and a growth at the frame's
// angle stops on the square around the symbol: one whose outline is counted at a size
// but sampled across its corners, one whose outline is counted at no size at all, and
// one turned by 45 degrees, where the square around it is the farthest from it. In the
// frame of 18x18-turn25 a rectangle is counted first, whose mirroring the square symbol
// found later must not keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace dm_tilted_drawings {

struct Drawing {
    const char* fixture;  // under images/dm-tilted, without ".png"
    const char* text;
};

const Drawing kDrawings[] = {
    {"18x18-turn20", "VGXS8T39NQJGH5PV8JGYK2C"},
    {"20x20-turn25", "IJKW4Z6FUM4C2OO2L6VKLC3D93TDG"},
    {"12x12-turn45", "F6Z1M"},
    {"18x18-turn25", "N1NNZ2Y86DMP3WU6S79NQ6OON"},
};

TEST(DMTiltedDrawings, SmallModulesTurnedFromTheFrameReadAtEverySpeed) {
    for (const Drawing& d : kDrawings) {
        const GreyImage g = LoadImageFixture(std::string("dm-tilted/") + d.fixture);
        ASSERT_GT(g.width, 0) << d.fixture;
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::vector<BaseResult> results = DecodeFrameAt(g, speed, {NSVexilon::Datamatrix}, false);
            const std::string where = std::string(d.fixture) + ", speed " + std::to_string(speed);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].barcodeType, NSVexilon::Datamatrix) << where;
            EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), d.text) << where;
        }
    }
}

}  // namespace dm_tilted_drawings
}  // namespace
