// Linear symbols crossed by another symbol or a fold: the bars of some characters are
// changed on some of the lines that cross them, and a neighbour pattern fits there. A
// result is built from one symbol crossed consistently: its payload or nothing, at
// every speed, with every symbology on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace crossed_symbols {

struct Case {
    const char* fixture;      // tests/data/images/crossed/<fixture>.png
    NSVexilon::DecoderType type;
    std::string payload;
    bool readsAtEverySpeed;   // the consistent reading is still there
};

// Each was read with a substituted character before: at the speeds in the comments.
const Case kCases[] = {
    // zint -b 2 --vers=1 --scale=3 -d 46457 under a light fold line 8 px wide, cut at
    // the bottom: the third digit read on one line only, poorly fitted, as 0 at Normal
    // and 2 at Fast. Nothing is read now.
    {"matrix25-fold", NSVexilon::Matrix25, "464574", false},
    // A DotCode laid over the start of a full ASCII Code 39: its shift '%' read as 'S'
    // on a few lines under the dots, at Slow ("SFkkI%?'^V").
    {"code39-under-dotcode", NSVexilon::Code39, ";kkI%?'^V", true},
    // A UPC-A over a Code 39: its 'U' read as 'O' (Fast, Normal) and 'N' (Slow) on a
    // short stretch beside the UPC-A's bars.
    {"code39-under-upca-thin", NSVexilon::Code39, "3CUC+Jwx", true},
    // A UPC-A over a Code 39: its shift '+' and the UPC-A's bars read as '1' fit alike on
    // the lines on either side; at Slow the '1' was taken ("031ZUC+Jw1BBA").
    {"code39-under-upca-tie", NSVexilon::Code39, "03zUC+Jw1BBA", false},
};

TEST(CrossedSymbols, PayloadOrNothingAtEverySpeed) {
    for (const Case& c : kCases) {
        const GreyImage frame = LoadImageFixture(std::string("crossed/") + c.fixture);
        ASSERT_GT(frame.width, 0) << c.fixture;
        for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string where = std::string(c.fixture) + ", speed " + std::to_string(speed);
            bool read = false;
            for (const BaseResult& r : DecodeFrameAt(frame, speed, {}, true)) {
                if (r.barcodeType != c.type) continue;
                EXPECT_EQ(r.textualData, c.payload) << where;
                read = read || r.textualData == c.payload;
            }
            if (c.readsAtEverySpeed) EXPECT_TRUE(read) << where;
        }
    }
}

}  // namespace crossed_symbols
}  // namespace
