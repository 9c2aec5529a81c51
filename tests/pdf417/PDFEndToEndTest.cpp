// PDF417 symbols drawn by zint, read through the library's entry point: every
// correction level, one to thirty columns, three to ninety rows, turned, inverted,
// small, blurred and noisy, at every speed; a licence payload comes back formatted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "parsers/ParserAAMVA.h"
#include "support/AAMVAPayloads.h"
#include "support/Rasterizer.h"

namespace {
namespace pdf417_end_to_end {

std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Symbol {
    const char* fixture;
    std::string payload;
};

// Level in the comment: the zint --secure value, or the level zint picks for the length.
const std::vector<Symbol>& Symbols() {
    static const std::vector<Symbol> symbols = {
        {"pdf417-eci26", "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xE2\x9C\x93"},  // level 0
        {"pdf417-rows3", "Three rows"},                                             // 1, 3 rows
        {"pdf417-cols1", "One data column"},                                        // 2, 1 column
        {"pdf417-hello", "Hello PDF417"},                                           // 2
        {"pdf417-cols6", "PDF417 pre-location: six data columns of codewords, stacked in rows of equal height."},  // 3
        {"pdf417-numeric", Rep("1234567890", 10)},                                  // 4
        {"pdf417-cols30", Rep("Thirty data columns across one row. ", 6)},          // 5, 30 columns
        {"pdf417-rows90", Rep("Ninety rows of two columns. ", 5)},                  // 5, 90 rows
        {"pdf417-ec6", "Level six: 64 check words"},                                // 6
        {"pdf417-ec7", "Error correction level seven"},                             // 7
        {"pdf417-cols8-ec8", Rep("Level 8, eight columns. ", 4)},                   // 8
        {"pdf417-cols10", "Ten data columns: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"},
    };
    return symbols;
}

struct Drawing {
    const char* label;
    float module = 3.0f;
    float rotation = 0.0f;
    bool invert = false;
    float blur = 0.0f;
    float noise = 0.0f;
    float quiet = 4.0f;  // modules; 0 draws the symbol flush with the frame
};

RenderOptions Options(const Drawing& d) {
    RenderOptions o;
    o.moduleSize = d.module;
    o.rowHeight = 3.0f;
    o.quietZone = d.quiet;
    o.rotationDeg = d.rotation;
    o.invert = d.invert;
    o.blurSigma = d.blur;
    o.noiseSigma = d.noise;
    return o;
}

std::vector<BaseResult> Decode(const GreyImage& g, int speed = NSVexilon::Normal, int formatting = 0) {
    NSVexilon::Config config;
    config.Enable(NSVexilon::PDF417);
    config.decodingSpeed = speed;
    config.formattingType = formatting;
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

// One result, the payload exactly, and each corner within `cornerModules` of the
// symbol's own corner (in either order round the symbol; 0 leaves the corners out).
void ExpectRead(const Symbol& s, const Drawing& d, int speed = NSVexilon::Normal, float cornerModules = 2.5f) {
    const GreyImage g = Render(LoadDumpFixture(s.fixture), Options(d));
    const std::vector<BaseResult> results = Decode(g, speed);
    const std::string where = std::string(s.fixture) + " " + d.label + " speed " + std::to_string(speed);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 15) << where;
    EXPECT_EQ(r.decoderType, 15) << where;
    EXPECT_EQ(r.barcodeTypeName, "PDF 417") << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), s.payload) << where;
    EXPECT_EQ(r.isGS1, 0) << where;
    for (int i = 0; i < 4 && cornerModules > 0.0f; ++i) {
        float nearest = 1e9f;
        for (int k = 0; k < 4; ++k)
            nearest = std::min(nearest, std::hypot(r.location[i].x - g.corners[k].x, r.location[i].y - g.corners[k].y));
        EXPECT_LT(nearest, cornerModules * d.module) << where << " corner " << i;
    }
}

TEST(PDFEndToEnd, EveryLevelAndSizeReadsUpright) {
    Drawing plain;
    plain.label = "upright 3 px";
    for (const Symbol& s : Symbols()) ExpectRead(s, plain);
}

TEST(PDFEndToEnd, TurnedInvertedSmallBlurredAndNoisyDrawingsRead) {
    std::vector<Drawing> drawings(8);
    drawings[0].label = "half turn";
    drawings[0].rotation = 180.0f;
    drawings[1].label = "+15 deg";
    drawings[1].rotation = 15.0f;
    drawings[2].label = "-15 deg";
    drawings[2].rotation = -15.0f;
    drawings[3].label = "inverted";
    drawings[3].invert = true;
    drawings[4].label = "2 px modules";
    drawings[4].module = 2.0f;
    drawings[5].label = "4 px modules";
    drawings[5].module = 4.0f;
    drawings[6].label = "blurred";
    drawings[6].blur = 1.0f;
    drawings[7].label = "noisy";
    drawings[7].noise = 12.0f;
    for (const Drawing& d : drawings)
        for (const char* name : {"pdf417-hello", "pdf417-cols6", "pdf417-cols8-ec8"})
            for (const Symbol& s : Symbols())
                if (std::string(s.fixture) == name) ExpectRead(s, d);
}

TEST(PDFEndToEnd, SymbolsDrawnFlushWithTheFrameRead) {
    // As a generator draws them: no light pixel between the start and stop patterns or
    // the first and last rows and the frame's edge, at 2 to 6 px per module. The start
    // pattern on the frame's edge is found, so the location reaches it; at 2 px it may end
    // short of the stop pattern's last bar. (Wide symbols at 6 px are located in pieces,
    // with or without a margin, and may come back without their start or stop column:
    // their payload alone is checked.)
    for (const float module : {2.0f, 3.0f, 4.0f, 6.0f})
        for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f, 4.0f}) {
            Drawing d;
            const std::string label = "flush " + std::to_string(module) + " px, " + std::to_string(rotation) + " deg";
            d.label = label.c_str();
            d.module = module;
            d.rotation = rotation;
            d.quiet = 0.0f;
            for (const char* name : {"pdf417-cols1", "pdf417-hello", "pdf417-cols6"})
                for (const Symbol& s : Symbols()) {
                    if (std::string(s.fixture) != name) continue;
                    const bool wide = module > 4.0f || std::string(name) == "pdf417-cols6";
                    ExpectRead(s, d, NSVexilon::Normal, wide ? 0.0f : 3.0f);
                }
        }
}

// A zint drawing read as drawn and on a white border at every speed: one PDF417 of the
// payload `bytes` (and of the text `text`, when given).
void ExpectReadAsDrawnAndBordered(const GreyImage& drawn, const std::string& bytes, const char* text = nullptr) {
    for (const int border : {0, 10})
        for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string where = "border " + std::to_string(border) + ", speed " + std::to_string(speed);
            const std::vector<BaseResult> results = Decode(drawn.WithWhiteBorder(border), speed);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].barcodeType, 15) << where;
            EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), bytes) << where;
            if (text != nullptr) EXPECT_EQ(results[0].textualData, text) << where;
        }
}

TEST(PDFEndToEnd, ThreeRowsOfTwoPixelModulesReadAtEverySpeed) {
    // As zint draws it by default: 2 px modules in rows three modules high, so three rows
    // are 18 px tall and every column edge shorter than the 20 px pre-location keeps at
    // first (flush with the frame, traced over 12 px at most). Read as drawn and on a
    // white border.
    const GreyImage drawn = LoadImageFixture("pdf417-zint/c8-rows3-scale1");
    ASSERT_EQ(drawn.height, 18);
    ExpectReadAsDrawnAndBordered(drawn, "hce7OLVJ7W2DiR");
}

TEST(PDFEndToEnd, OneDataCodewordReadAtEverySpeed) {
    // zint -b 55 --scale 1 -d U: the descriptor 2 and one data codeword ("U" and a final
    // shift) behind eight error-correction codewords, two columns of five rows.
    const GreyImage drawn = LoadImageFixture("pdf417-zint/one-char-scale1");
    ASSERT_GT(drawn.width, 0);
    ExpectReadAsDrawnAndBordered(drawn, "U", "U");
}

TEST(PDFEndToEnd, OneColumnCompactSymbolsReadAtEverySpeed) {
    // zint -b 56 --cols 1: start pattern, left row indicator, one data column and a
    // one-module stop bar. Read from its right, the left indicator passes for a right
    // one of other values, and no column beyond the data holds the right side's rows.
    const struct {
        const char* fixture;
        const char* payload;
    } cases[] = {
        {"pdf417-zint/compact-c1-az-scale2", "AZ"},    // check level 3, 4 px modules
        {"pdf417-zint/compact-c1-abc-scale3", "abc"},  // check level 1, 6 px modules
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const GreyImage drawn = LoadImageFixture(c.fixture);
        ASSERT_GT(drawn.width, 0);
        ExpectReadAsDrawnAndBordered(drawn, c.payload, c.payload);
    }
}

TEST(PDFEndToEnd, AnImpossibleMatrixReadInTheWrongOrderLeavesTheOtherOrder) {
    // Turned a quarter and flush with the frame, this symbol's columns taken in the wrong
    // order give row indicators of a matrix larger than a symbol holds: that reading found
    // nothing, and the columns are read in the other order.
    const Symbol s{"pdf417-flush1", "PDF417 flush 1"};
    Drawing d;
    d.label = "flush, 2 px, quarter turn";
    d.module = 2.0f;
    d.rotation = 90.0f;
    d.quiet = 0.0f;
    ExpectRead(s, d, NSVexilon::Normal, 0.0f);  // read without its start column: the payload is checked
}

TEST(PDFEndToEnd, EverySpeedReads) {
    Drawing d;
    d.label = "+8 deg";
    d.rotation = 8.0f;
    for (int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow})
        for (const Symbol& s : Symbols())
            if (std::string(s.fixture) == "pdf417-cols6" || std::string(s.fixture) == "pdf417-rows90")
                ExpectRead(s, d, speed);
}

// ECI designators inside one byte run (a stream zint does not write, drawn from its
// codewords), and bytes outside any ECI: ISO-8859-1 unless they read as UTF-8.
TEST(PDFEndToEnd, TextFollowsTheDesignatorsInsideByteRunsAndTheDefaultSet) {
    struct Row {
        const char* fixture;
        std::string bytes;
        std::string text;
    };
    const Row rows[] = {
        {"pdf417-eci-in-bytes", "AB\x93\x5F\xE4\xAA\x83\x65\xF7\xFE\xB0\xF2\xF4\xF6\xE1\xF2\xAC",
         "AB点茗テ齄膀赧αђŹ"},
        {"pdf417-latin1-bytes", "caf\xE9 cr\xE8me", "café crème"},
        {"pdf417-utf8-bytes", "café crème ✓", "café crème ✓"},
    };
    std::vector<Drawing> drawings(2);
    drawings[0].label = "upright";
    drawings[1].label = "blurred, +6 deg";
    drawings[1].blur = 1.0f;
    drawings[1].rotation = 6.0f;
    for (const Row& row : rows)
        for (const Drawing& d : drawings) {
            const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture(row.fixture), Options(d)));
            ASSERT_EQ(results.size(), 1u) << row.fixture << " " << d.label;
            EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), row.bytes)
                << row.fixture << " " << d.label;
            EXPECT_EQ(results[0].textualData, row.text) << row.fixture << " " << d.label;
        }
}

TEST(PDFEndToEnd, FramesWithoutASymbolReadNothing) {
    GreyImage blank;
    blank.width = 320;
    blank.height = 240;
    blank.pixels.assign(320u * 240u, 200);
    EXPECT_TRUE(Decode(blank).empty());
    // Stripes like a symbol's columns, but no codewords.
    GreyImage stripes = blank;
    for (int y = 40; y < 200; ++y)
        for (int x = 40; x < 280; ++x) stripes.pixels[static_cast<size_t>(y) * 320u + x] = (x / 3) % 3 == 0 ? 20 : 230;
    EXPECT_TRUE(Decode(stripes).empty());
    // A real symbol with PDF417 disabled.
    Drawing d;
    d.label = "disabled";
    const GreyImage g = Render(LoadDumpFixture("pdf417-hello"), Options(d));
    NSVexilon::Config config;
    config.Enable(NSVexilon::Code128);
    std::vector<uint8_t> pixels = g.pixels;
    EXPECT_TRUE(Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height).empty());
}

TEST(PDFEndToEnd, LicencePayloadComesBackFormatted) {
    const std::string licence = aamvatest::Licence2016();
    BaseResult expected;
    expected.binaryData.assign(licence.begin(), licence.end());
    ASSERT_EQ(NSVexilon::ParserAAMVA::Parse(expected), 100);
    Drawing d;
    d.label = "licence";
    d.rotation = 5.0f;
    d.module = 2.0f;
    const GreyImage g = Render(LoadDumpFixture("pdf417-aamva"), Options(d));
    for (int formatting : {NSVexilon::GS1ThenAAMVA, NSVexilon::AAMVAOnly}) {
        SCOPED_TRACE(formatting);
        const std::vector<BaseResult> results = Decode(g, NSVexilon::Normal, formatting);
        ASSERT_EQ(results.size(), 1u);
        const BaseResult& r = results[0];
        EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), licence);
        ASSERT_EQ(r.extra.count("formattedText"), 1u);
        ASSERT_EQ(r.extra.count("formattedJSON"), 1u);
        EXPECT_EQ(r.extra.at("formattedText"), expected.extra.at("formattedText"));
        EXPECT_EQ(r.extra.at("formattedJSON"), expected.extra.at("formattedJSON"));
        EXPECT_NE(r.extra.at("formattedText").find("Customer ID Number: D1234567"), std::string::npos);
    }
    const std::vector<BaseResult> plain = Decode(g, NSVexilon::Normal, NSVexilon::NoFormatting);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].extra.count("formattedText"), 0u);
}

}  // namespace pdf417_end_to_end
}  // namespace
