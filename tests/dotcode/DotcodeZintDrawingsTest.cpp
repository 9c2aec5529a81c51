// DotCode as zint draws it into PNG files, read through the library's entry point: at
// every scale from 1.5 to 6 (dots 3 to 12 pixels apart), with a quiet zone and flush
// with the frame. At scale 2 zint's dots are three-pixel crosses four pixels apart,
// which every fourth pixel of every fourth row misses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/Rasterizer.h"

namespace {
namespace dotcode_zint_drawings {

// The image turned clockwise by `quarters` quarter turns.
GreyImage QuarterTurned(const GreyImage& g, int quarters) {
    GreyImage t = g;
    for (int q = 0; q < quarters % 4; ++q) {
        const GreyImage s = t;
        t.width = s.height;
        t.height = s.width;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                t.pixels[static_cast<size_t>(x) * t.width + (s.height - 1 - y)] = s.At(x, y);
    }
    return t;
}

// Decodes the fixture turned by `quarters` at `speed` and expects exactly `text`, located
// around the image's centre (zint centres the symbol in its image).
void ExpectRead(const std::string& fixture, const std::string& text, float cell, int quarters, int speed) {
    const GreyImage drawn = LoadImageFixture("dotcode-zint/" + fixture);
    ASSERT_GT(drawn.width, 0) << fixture;
    GreyImage g = QuarterTurned(drawn, quarters);
    NSVexilon::Config config;
    config.Enable(NSVexilon::Dotcode);
    config.decodingSpeed = speed;
    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
    const std::string where = fixture + " turned " + std::to_string(90 * quarters) + ", speed " + std::to_string(speed);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 27) << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), text) << where;
    float cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += r.location[i].x / 4;
        cy += r.location[i].y / 4;
    }
    EXPECT_NEAR(cx, g.width / 2.0f, 2 * cell) << where;
    EXPECT_NEAR(cy, g.height / 2.0f, 2 * cell) << where;
}

struct Payload {
    const char* name;
    const char* text;
};

TEST(DotcodeZintDrawings, ReadAtEveryScaleWithAMarginAndFlushInEveryQuarterTurn) {
    for (const Payload& p : {Payload{"lot", "Lot 42/B"}, Payload{"price", "price 19.99 EUR"},
                             Payload{"hello-world", "HELLO WORLD"}})
        for (const char* scale : {"1.5", "2", "2.5", "3", "4", "5", "6"})
            for (const char* margin : {"margin", "flush"})
                for (int quarters = 0; quarters < 4; ++quarters)
                    ExpectRead(std::string(p.name) + "-scale" + scale + "-" + margin, p.text,
                               2 * std::stof(scale), quarters, NSVexilon::Normal);
}

TEST(DotcodeZintDrawings, FourPixelCellsReadAtEverySpeed) {
    for (const Payload& p : {Payload{"hello-123", "Hello 123"}, Payload{"abcdefgh", "ABCDEFGH"},
                             Payload{"20240611", "20240611"}, Payload{"dotcode-test", "dotcode test"}})
        for (const char* margin : {"margin", "flush"})
            for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow})
                ExpectRead(std::string(p.name) + "-scale2-" + margin, p.text, 4, 0, speed);
}

}  // namespace dotcode_zint_drawings
}  // namespace
