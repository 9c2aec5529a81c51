/*
 * Feeds hand-built GS1 payloads to the parser and checks its return code, 100 or -1, together with
 * what it leaves in the result's extras. A payload is cut into fields, each an AI followed by its
 * value, and these become one text and one JSON entry. A refused payload must leave the extras as
 * they were, while the lower-level field reader keeps the fields it read before the failure.
 * Entries already stored win over new ones, so each case starts from a fresh result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/ParserGS1.h"
#include "records/Symbologies.h"

namespace {
namespace gs1_parse {

using NSVexilon::ParserGS1;

// Ends a variable-length field that stops short of its maximum; inside a counted field the same
// byte is plain data.
const std::string GS = "\x1d";
const std::string kGTIN = "0109501101530003";  // AI 01 and fourteen digits

// Copying through iterators keeps NUL bytes in the payload. The isGS1 flag must be set, since the
// parser refuses a result without it.
BaseResult GS1Result(const std::string& payload, int barcodeType = NSVexilon::Code128) {
    BaseResult r;
    r.barcodeType = barcodeType;
    r.isGS1 = 1;
    r.binaryData.assign(payload.begin(), payload.end());
    return r;
}

// A payload the parser takes, and the text it writes: "(AI) value " per field.
struct Taken {
    const char* name;
    // A std::string rather than a char pointer, so that a payload or text with a NUL inside keeps
    // its full length.
    std::string payload;
    std::string text;
};

TEST(GS1Parse, PayloadsAndTheirFields) {
    // Counted fields need no separator: "011234567", GS and "901234" give AI 01 and 7 + 1 + 6 = 14
    // bytes of value, after which "10" starts the next AI. Variable fields end at a separator or
    // at their maximum: 421 takes 3 + 9 = 12 characters, so "17" is read as an AI straight after
    // "076123456789". Both empty and identifier-only payloads succeed with empty text.
    const Taken cases[] = {
        {"empty", "", ""},
        {"one byte", "0", ""},
        {"only separators and an identifier", GS + GS + "]d2", ""},
        {"GTIN, lot, expiry", kGTIN + "10ABC" + GS + "17250101", "(01) 09501101530003 (10) ABC (17) 250101 "},
        {"identifier first", "]C1" + kGTIN, "(01) 09501101530003 "},
        {"identifier after the last field", kGTIN + "]C1", "(01) 09501101530003 "},
        {"identifier between fields", kGTIN + "]d2" + "17250101", "(01) 09501101530003 (17) 250101 "},
        {"two separators in a row", "10AB" + GS + GS + "17250101", "(10) AB (17) 250101 "},
        {"weight 3103 under 310", "3103001250", "(3103) 001250 "},
        {"fixed measure 3202", "3202000150" "17250101", "(3202) 000150 (17) 250101 "},
        {"protocol 7240", "7240PROTO-1", "(7240) PROTO-1 "},
        {"7241 read with 7240", "7241XY" + GS + "10A", "(7241) XY (10) A "},
        {"fixed field cut short", "0112345", "(01) 12345 "},
        {"GS inside a fixed field is data", "011234567" + GS + "901234" "10AB", "(01) 1234567\x1d" "901234 (10) AB "},
        {"variable field stops at its maximum", "10" + std::string(20, 'A') + "17250101",
         "(10) " + std::string(20, 'A') + " (17) 250101 "},
        {"maximum includes the extra length", "421" "076123456789" "17250101", "(421) 076123456789 (17) 250101 "},
        {"both flags set reads to the separator", "40212345" + GS + "10AB", "(402) 12345 (10) AB "},
        {"variable AI followed by GS", "10" + GS + "17250101", "(10)  (17) 250101 "},
        {"variable AI at the end", kGTIN + "10", "(01) 09501101530003 (10)  "},
        {"short AI at the end keeps its bytes", kGTIN + "310", "(01) 09501101530003 (310)  "},
        {"single byte after the last field is not read", kGTIN + "X", "(01) 09501101530003 "},
        {"four-digit variable AI", "8200https://example.com/p?q=1", "(8200) https://example.com/p?q=1 "},
        {"NUL inside a field is data", "10A" + std::string(1, '\0') + "B" + GS + "17250101",
         "(10) A" + std::string(1, '\0') + "B (17) 250101 "},
    };
    for (const Taken& c : cases) {
        BaseResult r = GS1Result(c.payload);
        // A refused payload stores no text, and at() below would then throw, so the test stops
        // here first.
        ASSERT_EQ(ParserGS1::Parse(r), 100) << c.name;
        EXPECT_EQ(r.extra.at("formattedText"), c.text) << c.name;
        // Two entries, the text and the JSON, and nothing besides.
        EXPECT_EQ(r.extra.size(), 2u) << c.name;
    }
}

TEST(GS1Parse, PayloadsThatAreNotElementStrings) {
    // Two leftover bytes, "X1", are read as the start of an AI and fail, whereas a lone "X" is
    // ignored. Cut to three digits, "430" fails because its rows have four-digit keys such as
    // 4300; "310" passes because three digits already name its row.
    const std::pair<const char*, std::string> cases[] = {
        {"AI without a row", "14123456"},
        {"AI 5 has no row", "51234"},
        {"letter where an AI stands", "ABC"},
        {"byte after a fixed field", kGTIN + "X1"},
        {"four-digit AI cut short", kGTIN + "430"},
        {"unknown AI after good fields", kGTIN + "10AB" + GS + "7011X"},
    };
    for (const auto& [name, payload] : cases) {
        BaseResult r = GS1Result(payload);
        // With one entry present beforehand, a size of 1 afterwards shows that the failed parse
        // neither added to the extras nor emptied them.
        r.extra["gs1"] = "1";
        EXPECT_EQ(ParserGS1::Parse(r), -1) << name;
        EXPECT_EQ(r.extra.size(), 1u) << name;
    }
}

TEST(GS1Parse, FieldsReadBeforeAFailureStayInTheList) {
    // The GTIN and the lot "AB" are read before AI 14, which has no row, stops the reader: two
    // fields remain.
    BaseResult r = GS1Result(kGTIN + "10AB" + GS + "14");
    NSVexilon::GS1FieldList fields;
    EXPECT_EQ(ParserGS1::ParseBinaryDataToFields(r, fields), -1);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1]->ai, "10");
    EXPECT_EQ(fields[1]->value, "AB");
    // The failed read does not empty the list, so the caller has to, just as after a successful
    // one.
    ParserGS1::CleanUp(fields);
    EXPECT_TRUE(fields.empty());
}

TEST(GS1Parse, OnlyGS1ResultsOfSymbologiesThatCarryThem) {
    // Walks the enumerators as integers from Aztec to Dotcode. A symbology added between them is
    // expected to be accepted unless it is named among the refused ones below.
    for (int type = NSVexilon::Aztec; type <= NSVexilon::Dotcode; ++type) {
        BaseResult r = GS1Result(kGTIN, type);
        const bool refused = type == NSVexilon::Code25 || type == NSVexilon::Interleaved25 ||
                             type == NSVexilon::IATA25 || type == NSVexilon::Matrix25 ||
                             type == NSVexilon::Datalogic25 || type == NSVexilon::COOP25;
        EXPECT_EQ(ParserGS1::Parse(r), refused ? -1 : 100) << type;
        EXPECT_EQ(r.extra.size(), refused ? 0u : 2u) << type;
    }
    // Same payload and symbology as an accepted case, so the cleared flag alone causes the
    // refusal.
    BaseResult plain = GS1Result(kGTIN);
    plain.isGS1 = 0;
    EXPECT_EQ(ParserGS1::Parse(plain), -1);
    EXPECT_TRUE(plain.extra.empty());
}

TEST(GS1Parse, JsonText) {
    BaseResult r = GS1Result(kGTIN + "10ABC" + GS + "17250101");
    ASSERT_EQ(ParserGS1::Parse(r), 100);
    EXPECT_EQ(r.extra.at("formattedJSON"),
              "{\"Standard\":\"GS1\",\"Success\":\"YES\",\"Fields\":["
              "{\"AI\":\"01\",\"Content\":\"Global Trade Item Number (GTIN)\",\"Value\":\"09501101530003\"},"
              "{\"AI\":\"10\",\"Content\":\"Batch or Lot Number\",\"Value\":\"ABC\"},"
              "{\"AI\":\"17\",\"Content\":\"Expiration Date (YYMMDD)\",\"Value\":\"250101\"}]}");

    // The title comes from the row with key 310, but the AI is reported with all four digits as
    // read, 3103.
    BaseResult one = GS1Result("]C1" "3103001250");
    ASSERT_EQ(ParserGS1::Parse(one), 100);
    EXPECT_EQ(one.extra.at("formattedJSON"),
              "{\"Standard\":\"GS1\",\"Success\":\"YES\",\"Fields\":[{\"AI\":\"3103\",\"Content\":\"Net weight, "
              "kilograms (Variable Measure Trade Item)\",\"Value\":\"001250\"}]}");

    // An identifier with no fields after it is a success with an empty array, not a failure.
    BaseResult none = GS1Result("]C1");
    ASSERT_EQ(ParserGS1::Parse(none), 100);
    EXPECT_EQ(none.extra.at("formattedJSON"), "{\"Standard\":\"GS1\",\"Success\":\"YES\",\"Fields\":[]}");
}

TEST(GS1Parse, JsonEscapesOnlyQuotesBackslashesAndControlBytes) {
    // Eleven bytes, below the 20 that AI 10 allows, so the separator ends the field. The NUL is
    // appended as a char because a literal's conversion to a string would stop at it.
    const std::string value = std::string("a\"b\\c\x01\x7f\xc3\xa9") + '\0' + "z";
    // The second field is counted: 3 digits, the separator and 10 digits make the 14 bytes of AI
    // 01, which puts a control byte inside a value.
    BaseResult r = GS1Result("10" + value + GS + "01123" + GS + "4567890123");
    ASSERT_EQ(ParserGS1::Parse(r), 100);
    const std::string& json = r.extra.at("formattedJSON");
    EXPECT_NE(json.find("\"Value\":\"a\\\"b\\\\c\\u0001\x7f\xc3\xa9\\u0000z\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Value\":\"123\\u001D4567890123\"}"), std::string::npos) << json;
    // The text form escapes nothing. The literal is split after \x1d because a hex escape would
    // otherwise swallow the digits that follow.
    EXPECT_EQ(r.extra.at("formattedText"), "(10) " + value + " (01) 123\x1d" "4567890123 ");
}

TEST(GS1Parse, StoredValuesStay) {
    BaseResult r = GS1Result(kGTIN);
    // An existing text blocks only its own entry: the parse still succeeds and adds the JSON.
    r.extra["formattedText"] = "kept";
    ASSERT_EQ(ParserGS1::Parse(r), 100);
    EXPECT_EQ(r.extra.at("formattedText"), "kept");
    EXPECT_EQ(r.extra.count("formattedJSON"), 1u);
}

}  // namespace gs1_parse
}  // namespace
