// Clean Data Matrix symbols as zint draws them by default into PNG files (scale 1:
// 2 px modules, no quiet zone; one at 4 px), read through the library's entry point as
// drawn and on a white border, at every speed: a 96 x 96 whose fine modules give its
// region the angle of the grid's diagonal, an 8-row rectangle 16 px tall whose sides
// are too short for the usual count, a 10 x 10 flush with the frame that the grid
// analysis counts whole but does not read, and a 96 x 96 of 4 px modules whose fitted
// sides stand a module inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace dm_zint_drawings {

struct Drawing {
    const char* fixture;  // under images/datamatrix-zint, without ".png"
    const char* text;
    int border;    // white pixels laid around the drawing; 0 reads it flush
    float module = 2.0f;  // pixels a module
};

const Drawing kDrawings[] = {
    {"96x96-scale1", "4D", 0},     {"96x96-scale1", "4D", 10},
    {"8x32-scale1", "d30d", 0},    {"8x32-scale1", "d30d", 10},
    {"10x10-scale1", "C3", 0},     {"10x10-scale1", "C3", 10},
    {"96x96-scale2", "R", 10, 4.0f},
};

TEST(DMZintDrawings, SmallModuleSymbolsReadAtEverySpeed) {
    for (const Drawing& d : kDrawings) {
        const GreyImage drawn = LoadImageFixture(std::string("datamatrix-zint/") + d.fixture);
        ASSERT_GT(drawn.width, 0) << d.fixture;
        const GreyImage g = drawn.WithWhiteBorder(d.border);
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string where = d.fixture + (" border " + std::to_string(d.border)) + " at speed " +
                                      std::to_string(speed);
            const std::vector<BaseResult> read = DecodeFrameAt(g, speed, {NSVexilon::Datamatrix}, false);
            ASSERT_EQ(read.size(), 1u) << where;
            const BaseResult& r = read.front();
            EXPECT_EQ(r.barcodeType, NSVexilon::Datamatrix) << where;
            EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), d.text) << where;
            // Located on the symbol's outline (zint draws it from the image's top-left
            // pixel), within two modules; the corners come in the symbol's own order, so
            // only the set of them is compared.
            const float b = static_cast<float>(d.border);
            const float w = static_cast<float>(drawn.width), h = static_cast<float>(drawn.height);
            const float outline[4][2] = {{b, b}, {b + w, b}, {b + w, b + h}, {b, b + h}};
            for (const auto& corner : outline) {
                bool near = false;
                for (const VXPoint& p : r.location)
                    near = near || (std::abs(p.x - corner[0]) <= 2.0f * d.module &&
                                    std::abs(p.y - corner[1]) <= 2.0f * d.module);
                EXPECT_TRUE(near) << where << " corner (" << corner[0] << ", " << corner[1] << ")";
            }
        }
    }
}

}  // namespace dm_zint_drawings
}  // namespace
