// A Code 93 symbol whose start pattern matches again a few modules further on (zint -b
// 25 --scale 2 -d '32s~', 4 px modules, on a 10 px white border): on every line the
// start is found twice, 32 px apart. With the nine lines of Slow the second match took
// over a side of the first one's block, which then spanned one line, and the
// characters after the start were looked for on no line: Slow read nothing where Fast
// and Normal read the symbol.
#include <gtest/gtest.h>

#include <string>

#include "core/DecodingSpeed.h"
#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace start_matched_again {

TEST(StartMatchedAgain, Code93ReadAtEverySpeed) {
    const GreyImage frame = LoadImageFixture("short-linear/code93-start-again");
    ASSERT_GT(frame.width, 0);
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        for (const bool every : {false, true}) {
            const std::string where = "speed " + std::to_string(speed) + (every ? ", every symbology" : "");
            const auto results = DecodeFrameAt(frame, speed, {NSVexilon::Code93}, every);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].barcodeType, NSVexilon::Code93) << where;
            EXPECT_EQ(results[0].textualData, "32s~") << where;
        }
    }
}

}  // namespace start_matched_again
}  // namespace
