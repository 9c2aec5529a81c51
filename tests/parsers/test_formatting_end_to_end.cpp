/*
 * Renders a Code 128 fixture to a grey image, decodes it under a chosen formatting type and
 * compares the formatted text and JSON found in the result's extras. One fixture carries GS1
 * fields, the other a licence, and each runs under the same four formatting types. A type that
 * does not cover the payload must still give one decoded result, only without the two formatted
 * entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/Rasterizer.h"

namespace {
namespace formatting_end_to_end {

// A blank follows each value, the last one included, so the expected text ends in a blank.
const char* const kGS1Text = "(01) 09501101530003 (10) AB1 (21) XY9 ";
const char* const kGS1Json =
    "{\"Standard\":\"GS1\",\"Success\":\"YES\",\"Fields\":["
    "{\"AI\":\"01\",\"Content\":\"Global Trade Item Number (GTIN)\",\"Value\":\"09501101530003\"},"
    "{\"AI\":\"10\",\"Content\":\"Batch or Lot Number\",\"Value\":\"AB1\"},"
    "{\"AI\":\"21\",\"Content\":\"Serial Number\",\"Value\":\"XY9\"}]}";

// A licence holding one element, carried by a Code 128 symbol.
const char* const kAAMVAText =
    "Standard: AAMVA2\nVersion: 09\nFile Type: ANSI \nCard Type: Driver License\n\nIIN: 636014\n"
    "State: California\nCustomer ID Number: D1234567\n";
// The blank in "ANSI " belongs to the value. The text's version line has no counterpart in the
// JSON.
const char* const kAAMVAJson =
    "{\"Standard\":\"AAMVA2\",\"Success\":\"YES\",\"File Type\":\"ANSI \",\"Card Type\":\"Driver License\","
    "\"IIN\":\"636014\",\"State\":\"California\",\"Customer ID Number\":\"D1234567\"}";

std::vector<BaseResult> DecodeFixture(const char* fixture, int formattingType) {
    RenderOptions o;
    o.moduleSize = 2;
    o.barHeight = 20;
    const GreyImage g = Render(LoadDumpFixture(fixture), o);
    NSVexilon::Config config;
    config.Enable(NSVexilon::Code128);
    config.formattingType = formattingType;
    // g is const and gives only read access to its pixels; this copy supplies a writable buffer
    // that lives until the call returns.
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

TEST(FormattingEndToEnd, DecodedPayloadsComeBackFormatted) {
    struct Case {
        const char* fixture;
        int formattingType;
        const char* text;  // null: no formatted output
        const char* json;
    };
    const Case cases[] = {
        {"code128-gs1", NSVexilon::GS1ThenAAMVA, kGS1Text, kGS1Json},
        {"code128-gs1", NSVexilon::GS1Only, kGS1Text, kGS1Json},
        {"code128-gs1", NSVexilon::AAMVAOnly, nullptr, nullptr},
        {"code128-gs1", NSVexilon::NoFormatting, nullptr, nullptr},
        {"code128-aamva", NSVexilon::GS1ThenAAMVA, kAAMVAText, kAAMVAJson},
        {"code128-aamva", NSVexilon::AAMVAOnly, kAAMVAText, kAAMVAJson},
        {"code128-aamva", NSVexilon::GS1Only, nullptr, nullptr},
        {"code128-aamva", NSVexilon::NoFormatting, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " formatting " + std::to_string(c.formattingType));
        const std::vector<BaseResult> results = DecodeFixture(c.fixture, c.formattingType);
        // Stops before results[0] is read when nothing was decoded, and refuses a second result
        // for the one symbol.
        ASSERT_EQ(results.size(), 1u);
        const BaseResult& r = results[0];
        // A null text implies a null json. The entries are counted here because at() throws on a
        // missing key.
        if (c.text == nullptr) {
            EXPECT_EQ(r.extra.count("formattedText"), 0u);
            EXPECT_EQ(r.extra.count("formattedJSON"), 0u);
        } else {
            EXPECT_EQ(r.extra.at("formattedText"), c.text);
            EXPECT_EQ(r.extra.at("formattedJSON"), c.json);
        }
    }
}

}  // namespace formatting_end_to_end
}  // namespace
