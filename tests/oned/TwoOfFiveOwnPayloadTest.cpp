// Degraded 2 of 5 frames that were read with a payload other than the one drawn: each
// must give its own payload or nothing, at every speed, with its own symbology alone,
// beside the one it was mistaken for and with every symbology on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace two_of_five_own_payload {

const int kSpeeds[] = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};

std::string Listed(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}

// zint -b 4 --vers=1 -d 588960730899026 beside a Telepen symbol, turned -19 deg, low
// contrast, JPEG 52. At Slow the IATA start, read from its right end, passed as the
// stop (two narrow bars taken for wide and narrow, the wide measuring the narrower),
// and the symbol was read backwards: 2086992673609224, each digit its mirror.
TEST(TwoOfFiveOwnPayload, IataIsNotReadBackwards) {
    const GreyImage frame = LoadImageFixture("two-of-five/iata25-beside-telepen-jpeg");
    ASSERT_GT(frame.width, 0);
    for (const int speed : kSpeeds) {
        for (const bool every : {false, true}) {
            const std::string where = "speed " + std::to_string(speed) + (every ? ", every symbology" : "");
            const auto results = DecodeFrameAt(frame, speed, {NSVexilon::IATA25}, every);
            int iata = 0;
            for (const BaseResult& r : results) {
                if (r.barcodeType != NSVexilon::IATA25) continue;
                ++iata;
                EXPECT_EQ(r.textualData, "5889607308990268") << where;
            }
            // Alone, every speed read it before the backward reading took its place.
            EXPECT_EQ(iata, every ? std::min(iata, 1) : 1) << where << Listed(results);
        }
    }
}

// zint -b 2 -d 4667499467666928 turned -14 deg, in perspective, blurred (3), low
// contrast, noise, JPEG 39. The end of its stop passed COOP's narrow-wide-wide stop with
// the bar COOP wants wide measuring a quarter of the one it wants narrow, and the digits,
// five-element patterns that COOP's table gives other digits, were read as COOP 2 of 5
// 2661255261666548.
TEST(TwoOfFiveOwnPayload, MatrixIsNotReadAsCoop) {
    const GreyImage frame = LoadImageFixture("two-of-five/matrix25-blurred-jpeg");
    ASSERT_GT(frame.width, 0);
    for (const int speed : kSpeeds) {
        const std::string where = "speed " + std::to_string(speed);
        for (const auto& results : {DecodeFrameAt(frame, speed, {NSVexilon::COOP25}, false),
                                    DecodeFrameAt(frame, speed, {NSVexilon::Matrix25, NSVexilon::COOP25}, false),
                                    DecodeFrameAt(frame, speed, {NSVexilon::COOP25}, true)}) {
            for (const BaseResult& r : results) {
                EXPECT_EQ(r.barcodeType, NSVexilon::Matrix25) << where << Listed(results);
                EXPECT_EQ(r.textualData, "4667499467666928") << where << Listed(results);
            }
        }
    }
}

}  // namespace two_of_five_own_payload
}  // namespace
