// Symbol lengths the README states, end to end: the longest Code 128 and Code 93
// symbols whose characters are followed from start to stop, and the default minimum
// lengths of Codabar and MSI with the way a caller lowers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {

RenderOptions LengthLimitRendering() {
    RenderOptions o;
    o.moduleSize = 3;
    o.barHeight = 20;
    o.quietZone = 12;
    return o;
}

// The first n characters of `alphabet` repeated, as the fixtures write their payloads.
std::string RepeatedAlphabet(const std::string& alphabet, size_t n) {
    std::string s;
    while (s.size() < n) s += alphabet;
    return s.substr(0, n);
}

TEST(LengthLimitsEndToEnd, CharactersAreFollowedThroughSixtyTwoPatterns) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string code93 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Start, characters, check characters and stop: 62 patterns are read, 63 are not.
    const struct {
        const char* fixture;
        NSVexilon::DecoderType type;
        std::string text;
        bool read;
    } rows[] = {
        {"code128-long59", NSVexilon::Code128, RepeatedAlphabet(letters, 59), true},
        {"code128-long60", NSVexilon::Code128, RepeatedAlphabet(letters, 60), false},
        {"code93-long58", NSVexilon::Code93, RepeatedAlphabet(code93, 58), true},
        {"code93-long59", NSVexilon::Code93, RepeatedAlphabet(code93, 59), false},
    };
    for (const auto& row : rows) {
        const GreyImage g = Render(LoadDumpFixture(row.fixture), LengthLimitRendering());
        const std::vector<BaseResult> r = DecodeFrame(g, {row.type}, false);
        if (!row.read) {
            EXPECT_TRUE(r.empty()) << row.fixture;
            continue;
        }
        ASSERT_EQ(r.size(), 1u) << row.fixture;
        EXPECT_EQ(r[0].textualData, row.text) << row.fixture;
    }
}

TEST(LengthLimitsEndToEnd, ShortSymbolsReadOnceTheDefaultMinimumIsLowered) {
    // Data characters under the default minimum (Codabar 4, MSI 5; start, stop and check
    // digits are not counted).
    const struct {
        const char* fixture;
        NSVexilon::DecoderType type;
        const char* text;
    } rows[] = {
        {"codabar-short", NSVexilon::Codabar, "123"},
        {"msi-short", NSVexilon::Msi, "1234"},
    };
    for (const auto& row : rows) {
        const GreyImage g = Render(LoadDumpFixture(row.fixture), LengthLimitRendering());
        NSVexilon::Config config;
        config.Enable(row.type);
        std::vector<uint8_t> pixels = g.pixels;
        EXPECT_TRUE(Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height).empty()) << row.fixture;
        ASSERT_EQ(config.SetLengthRange(row.type, 1, 0), 0) << row.fixture;
        pixels = g.pixels;
        const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
        ASSERT_EQ(r.size(), 1u) << row.fixture;
        EXPECT_EQ(r[0].textualData, row.text) << row.fixture;
    }
}

}  // namespace
