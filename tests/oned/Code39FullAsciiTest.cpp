// Code 39 read end to end: a symbol is converted to full ASCII only when every shift
// character pairs with a character the full ASCII table lists for it; any other symbol
// holding $ / + % keeps its characters as read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/Rasterizer.h"

namespace {
namespace code39_full_ascii {

std::vector<uint8_t> Chars(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<BaseResult> ReadCode39(const std::string& fixture, int checksumType) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    EXPECT_FALSE(m.Empty()) << fixture;
    RenderOptions o;
    o.moduleSize = 3;
    o.barHeight = 20;
    o.quietZone = 12;
    const GreyImage g = Render(m, o);
    NSVexilon::Config config;
    config.Enable(NSVexilon::Code39);
    config.code39Config.checksumType = checksumType;
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

void ExpectPayload(const std::string& fixture, int checksumType, const std::vector<uint8_t>& bytes) {
    const std::vector<BaseResult> r = ReadCode39(fixture, checksumType);
    ASSERT_EQ(r.size(), 1u) << fixture;
    EXPECT_EQ(r[0].barcodeTypeName, "Code 39") << fixture;
    EXPECT_EQ(r[0].binaryData, bytes) << fixture;
    // The text is the payload, a NUL included.
    EXPECT_EQ(r[0].textualData, std::string(bytes.begin(), bytes.end())) << fixture;
}

TEST(Code39FullAscii, StandardSymbolsWithShiftCharacters) {
    struct Case {
        const char* fixture;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        // A listed pair first and a shift ending the data; an unlisted pair before a
        // listed one at the end: standard symbols, every character as printed.
        {"code39-dollar-kept-1", Chars("$A1$")},
        {"code39-dollar-kept-2", Chars("1$2$A")},
        {"code39-slash-kept-1", Chars("/A1/")},
        {"code39-slash-kept-2", Chars("1/2/A")},
        {"code39-plus-kept-1", Chars("+A1+")},
        {"code39-plus-kept-2", Chars("1+2+A")},
        {"code39-percent-kept-1", Chars("%A1%")},
        {"code39-percent-kept-2", Chars("1%2%A")},
        // %% is no pair, though %X after it would be.
        {"code39-percent-twice", Chars("%%X+")},
        // Digits are written as themselves: /P is no pair, and /A beside it stays too.
        {"code39-slash-p", Chars("N/A/P")},
        {"code39-unlisted-w", Chars("DL 2B2-DJ/WPTJ$D$/26LN0A70C9V$Y6")},
        // Every pair listed: converted, in the middle and at the end.
        {"code39-dollar-pairs", {'1', 0x01, 0x1a}},
        {"code39-slash-pairs", Chars("1!:")},
        {"code39-plus-pairs", Chars("1az")},
        {"code39-percent-pairs", {'1', 0x1b, 0x7f}},
    };
    for (const Case& c : cases) ExpectPayload(c.fixture, 0, c.bytes);
}

// The check character is removed before the conversion: with the check setting off it
// is data, and here completes the pair $H.
TEST(Code39FullAscii, CheckCharacterInAPair) {
    ExpectPayload("code39-check-pair", 1, Chars("AB$"));
    ExpectPayload("code39-check-pair", 0, {'A', 'B', 0x08});
}

TEST(Code39FullAscii, EveryByte) {
    for (int first = 0; first < 128; first += 16) {
        std::vector<uint8_t> bytes;
        for (int c = first; c < first + 16; ++c) bytes.push_back(static_cast<uint8_t>(c));
        char fixture[32];
        std::snprintf(fixture, sizeof fixture, "code39-ascii-%03d", first);
        ExpectPayload(fixture, 0, bytes);
    }
}

}  // namespace code39_full_ascii
}  // namespace
