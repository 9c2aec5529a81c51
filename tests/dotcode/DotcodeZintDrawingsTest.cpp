// DotCode as zint draws it into PNG files, read through the library's entry point: at
// every scale from 1.5 to 6 (dots 3 to 12 pixels apart), with a quiet zone and flush
// with the frame, and at scale 2 on a larger frame. At scale 2 zint's dots are
// three-pixel crosses four pixels apart, which every fourth pixel of every fourth row
// misses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/ReadingsAtEverySpeed.h"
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

// The image laid on a white frame of w x h with its top-left pixel at (left, top).
GreyImage OnWhiteFrame(const GreyImage& g, int w, int h, int left, int top) {
    GreyImage f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<size_t>(w) * h, 255);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            f.pixels[static_cast<size_t>(top + y) * w + left + x] = g.At(x, y);
    return f;
}

// Where a drawing is laid on a larger white frame.
struct Placement {
    int width, height, left, top;
};

// Decodes the fixture turned by `quarters` (and then laid on a larger frame, when `at` is
// given) at `speed` and expects exactly `text`, located around the drawing's centre
// (zint centres the symbol in its image).
void ExpectRead(const std::string& fixture, const std::string& text, float cell, int quarters, int speed,
                const Placement* at = nullptr) {
    const GreyImage drawn = LoadImageFixture("dotcode-zint/" + fixture);
    ASSERT_GT(drawn.width, 0) << fixture;
    const GreyImage turned = QuarterTurned(drawn, quarters);
    GreyImage g = at != nullptr ? OnWhiteFrame(turned, at->width, at->height, at->left, at->top) : turned;
    const float drawnCx = (at != nullptr ? at->left : 0) + turned.width / 2.0f;
    const float drawnCy = (at != nullptr ? at->top : 0) + turned.height / 2.0f;
    NSVexilon::Config config;
    config.Enable(NSVexilon::Dotcode);
    config.decodingSpeed = speed;
    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
    std::string where = fixture + " turned " + std::to_string(90 * quarters) + ", speed " + std::to_string(speed);
    if (at != nullptr) where += ", at " + std::to_string(at->left) + "," + std::to_string(at->top);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 27) << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), text) << where;
    float cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += r.location[i].x / 4;
        cy += r.location[i].y / 4;
    }
    EXPECT_NEAR(cx, drawnCx, 2 * cell) << where;
    EXPECT_NEAR(cy, drawnCy, 2 * cell) << where;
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

// The GS1 flag of zint's drawings, every decoder enabled, at every speed: a GS1 element
// string, and plain data that opens with a digit (eight digits, which zint marks with an
// FNC1 first; a digit and a letter, which it does not mark).
TEST(DotcodeZintDrawings, OnlyMessagesOpeningWithTwoDigitsAreGs1) {
    struct Row {
        const char* fixture;
        const char* text;
        int gs1;
    };
    const Row rows[] = {{"gs1-gtin-lot-scale2-margin", "010950110153000310AB", 1},
                        {"20240611-scale2-margin", "20240611", 0},
                        {"digit-letter-scale2-margin", "0U||yC", 0},
                        {"digit-capital-scale2-margin", "1Aabc", 0}};
    for (const Row& row : rows) {
        const GreyImage drawn = LoadImageFixture(std::string("dotcode-zint/") + row.fixture);
        ASSERT_GT(drawn.width, 0) << row.fixture;
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string where = std::string(row.fixture) + ", speed " + std::to_string(speed);
            GreyImage g = drawn;
            NSVexilon::Config config;
            for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
            config.decodingSpeed = speed;
            const std::vector<BaseResult> results =
                Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].barcodeType, 27) << where;
            EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), row.text) << where;
            EXPECT_EQ(results[0].isGS1, row.gs1) << where;
            EXPECT_EQ(results[0].extra.count("gs1"), row.gs1 != 0 ? 1u : 0u) << where;
        }
    }
}

TEST(DotcodeZintDrawings, FourPixelCellsReadAtEverySpeed) {
    for (const Payload& p : {Payload{"hello-123", "Hello 123"}, Payload{"abcdefgh", "ABCDEFGH"},
                             Payload{"20240611", "20240611"}, Payload{"dotcode-test", "dotcode test"}})
        for (const char* margin : {"margin", "flush"})
            for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow})
                ExpectRead(std::string(p.name) + "-scale2-" + margin, p.text, 4, 0, speed);
}

// A symbol's data can leave a row or column of the lattice with few dots: "YNg7Ub1X"
// has a row of 2 dots in 11 three rows from its edge, and drawn flush "jjB499aV5eB" has
// its top row on the frame's edge, where Slow finds 2 of its 7 dots. The boundary's
// trimming takes such a line for noise and every line beyond it with it; the box of all
// the lattice's dots is read as well. With a margin in every quarter turn (a sparse
// column then), flush upright and turned a half, at every speed. (Flush and turned a
// quarter, "YNg7Ub1X" is missed at Fast before any trimming: the lattice searches from
// the dots its small frame offers fail.)
TEST(DotcodeZintDrawings, SymbolsWithALineOfFewDotsReadWhole) {
    for (const Payload& p : {Payload{"sparse-row", "YNg7Ub1X"}, Payload{"sparse-edge-row", "jjB499aV5eB"}})
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            for (int quarters = 0; quarters < 4; ++quarters)
                ExpectRead(std::string(p.name) + "-scale1.5-margin", p.text, 3, quarters, speed);
            for (int quarters : {0, 2}) ExpectRead(std::string(p.name) + "-scale1.5-flush", p.text, 3, quarters, speed);
        }
}

// A small symbol's data can print nearly every cell of a patch. "9e" (13 x 10 cells)
// drawn flush fills a frame of 40 x 31 px whose one block with dots puts a dot of such
// a patch first, and the search from it is refused as too dense for DotCode; the
// block's other dots, away from that patch, seed the search that reads it. Flush
// upright and turned a quarter at every speed; with its margin at Normal and Slow (at
// Fast the second of its two searches, from the block's next dot, grows a lattice that
// does not read).
TEST(DotcodeZintDrawings, SmallSymbolSeededFromADensePatchReadFromAnotherDot) {
    struct Case {
        const char* margin;
        int quarters;
        std::vector<int> speeds;
    };
    const std::vector<int> every{NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};
    for (const Case& c : {Case{"flush", 0, every}, Case{"flush", 1, every},
                          Case{"margin", 0, {NSVexilon::Normal, NSVexilon::Slow}}})
        for (int speed : c.speeds)
            ExpectRead(std::string("dense-patch-scale1.5-") + c.margin, "9e", 3, c.quarters, speed);
}

// Laid on a larger frame at an odd row, every dot centre of a four-pixel lattice falls
// on a row the block analysis's row scan skips (it reads every second row), where the
// scanned rows cross only the dots' one-pixel tips; turned a quarter, the drawing's
// columns become those rows. At an even row they read as they always did.
TEST(DotcodeZintDrawings, FourPixelCellsReadInALargerFrameWithTheirCentresOnEitherRows) {
    for (const Payload& p : {Payload{"hello-123", "Hello 123"}, Payload{"abcdefgh", "ABCDEFGH"},
                             Payload{"20240611", "20240611"}, Payload{"lot", "Lot 42/B"}})
        for (int top : {200, 201})
            for (int quarters : {0, 1})
                for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
                    const Placement at{640, 480, 300, top};
                    ExpectRead(std::string(p.name) + "-scale2-flush", p.text, 4, quarters, speed, &at);
                }
}

// Laid across the corner of four blocks of the block analysis, each block holds too few
// dark pixels for a block full of dots: scale 2's thin crosses darken less than a tenth
// of a symbol, and scale 1.5's a sixth.
TEST(DotcodeZintDrawings, SmallCellsReadFromBlocksHoldingOnlyACornerOfTheSymbol) {
    struct Case {
        const char* fixture;
        const char* text;
        float cell;
        int left, top;
    };
    for (const Case& c : {Case{"hello-123-scale2-flush", "Hello 123", 4, 304, 150},
                          Case{"abcdefgh-scale2-flush", "ABCDEFGH", 4, 304, 150},
                          Case{"20240611-scale2-flush", "20240611", 4, 304, 150},
                          Case{"lot-scale2-flush", "Lot 42/B", 4, 304, 150},
                          Case{"lot-scale1.5-flush", "Lot 42/B", 3, 216, 168},
                          Case{"hello-world-scale1.5-flush", "HELLO WORLD", 3, 304, 150}})
        for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const Placement at{640, 480, c.left, c.top};
            ExpectRead(c.fixture, c.text, c.cell, 0, speed, &at);
        }
}

// zint's "guxC89Ccmna0pKeLdUJKKb9" (scale 2) on a label, a light patch over its left edge
// and grey ones beside its right, turned and saved as JPEG. At Normal its grid was taken
// two columns too wide, and the reading, the true codewords followed by unreadable ones,
// passed the check words the decoder tests: "guxC89Ccmna0pKeLdUJKKb952", a check word
// read as data. Its own payload or nothing at every speed, with DotCode alone and with
// every symbology; Slow reads it.
TEST(DotcodeZintDrawings, GridTooWideGivesNoTextOfItsOwn) {
    ForEachReadingAtEverySpeed("dotcode-zint/patched-jpeg-extra-columns", NSVexilon::Dotcode,
                               [](int speed, const std::string& where, const std::vector<BaseResult>& results) {
                                   for (const BaseResult& r : results)
                                       EXPECT_EQ(r.textualData, "guxC89Ccmna0pKeLdUJKKb9") << where;
                                   if (speed == NSVexilon::Slow) {
                                       EXPECT_EQ(results.size(), 1u) << where;
                                   }
                               });
}

}  // namespace dotcode_zint_drawings
}  // namespace
