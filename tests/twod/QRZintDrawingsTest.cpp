// Clean QR symbols as zint draws them into PNG files (no quiet zone), read through the
// library's entry point as drawn and on a white border, at every speed: a version 1
// symbol of 4 px modules flush with the frame, whose fit to the outer edges cannot see
// the edges beyond the frame, and large symbols the localiser splits into a strip
// holding two finders and a region holding the third.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace qr_zint_drawings {

struct Drawing {
    const char* fixture;  // under images/qr-zint, without ".png"
    const char* text;
    int border;  // white pixels laid around the drawing; 0 reads it flush
};

const Drawing kDrawings[] = {
    {"v1-L-scale2", "CFba", 0},            // 4 px modules, flush
    {"v1-L-scale2", "CFba", 10},
    {"v40-H-scale3", "NNDLb4HD", 10},      // 6 px modules: split by the localiser
    {"v40-H-scale3", "NNDLb4HD", 0},
    {"v38-Q-scale1.5", "75cj6U", 10},      // 3 px modules: split by the localiser
    {"v38-Q-scale1.5", "75cj6U", 0},
    // 2 px modules: the data holds blobs that pass for alignment patterns, and the
    // search over a wide window meets one before the pattern itself (the bottom-right
    // one steers the whole grid); the bordered version 13 also needs the patterns
    // searched again where the finders put them.
    {"v9-H-scale1", "FQO6bXO", 0},
    {"v9-H-scale1", "FQO6bXO", 10},
    {"v13-L-scale1", "hKYWHJP", 0},
    {"v13-L-scale1", "hKYWHJP", 10},
    // 2 px modules the localiser cuts into regions that hold one or two finders each,
    // or none in a region whose score keeps the 2D decoders out: no triplet forms in
    // any region.
    {"v5-H-scale1", "T4Th", 10},
    {"v5-H-scale1", "T4Th", 0},
    {"v24-H-scale1", "0DSGfcg", 0},
    {"v24-H-scale1", "0DSGfcg", 10},
};

TEST(QRZintDrawings, CleanSymbolsReadAtEverySpeed) {
    for (const Drawing& d : kDrawings) {
        const GreyImage drawn = LoadImageFixture(std::string("qr-zint/") + d.fixture);
        ASSERT_GT(drawn.width, 0) << d.fixture;
        const GreyImage g = drawn.WithWhiteBorder(d.border);
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::vector<BaseResult> results = DecodeFrameAt(g, speed, {NSVexilon::QR}, false);
            const std::string where =
                std::string(d.fixture) + " border " + std::to_string(d.border) + ", speed " + std::to_string(speed);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].barcodeType, NSVexilon::QR) << where;
            EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), d.text) << where;
            // The symbol's own corners: zint draws it from the image's top-left pixel.
            const float side = static_cast<float>(drawn.width);
            const float b = static_cast<float>(d.border);
            const float expected[4][2] = {{b, b}, {b + side, b}, {b + side, b + side}, {b, b + side}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(results[0].location[k].x, expected[k][0], side / 20.0f) << where << " corner " << k;
                EXPECT_NEAR(results[0].location[k].y, expected[k][1], side / 20.0f) << where << " corner " << k;
            }
        }
    }
}

}  // namespace qr_zint_drawings
}  // namespace
