/*
 * Checks the JSON text built by ResultsJson and ErrorJson and the byte repair done by ValidUtf8.
 * Most JSON tests parse the output back with rapidjson, so they judge values instead of layout;
 * exact substrings are compared only where the escaping itself matters. Strings that may hold a
 * NUL are rebuilt from pointer and length, since a C string comparison would stop early.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "ScanOutput.h"

using namespace VexilonScan;

TEST(ScanOutput, JsonCarriesEveryFieldOfAResult) {
    BaseResult r;
    r.barcodeType = 4;
    r.barcodeTypeName = "Code 128";
    r.textualData = "A\"b\n\xC3\xA9";
    r.binaryData = {0x00, 0x41, 0xFF};
    // Corner i is (10i, 0.5 + i), so corner 3 must come back as (30, 3.5). These values are exact
    // in binary, which lets the float fields be compared as doubles.
    for (int i = 0; i < 4; ++i) r.location[i].x = 10.0f * i, r.location[i].y = 0.5f + i;
    r.extra = {{"gs1", "1"}};
    // The default-constructed second result shows that a result without extras still gets an empty
    // object.
    const std::string json = ResultsJson("dir/a b.png", {r, BaseResult()});

    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(json.c_str()).HasParseError()) << json;
    ASSERT_TRUE(d.IsArray());
    ASSERT_EQ(d.Size(), 2u);
    const auto& o = d[0];
    EXPECT_STREQ(o["file"].GetString(), "dir/a b.png");
    EXPECT_EQ(o["type"].GetInt(), 4);
    EXPECT_STREQ(o["name"].GetString(), "Code 128");
    EXPECT_EQ(std::string(o["text"].GetString(), o["text"].GetStringLength()), r.textualData);
    EXPECT_STREQ(o["bytes"].GetString(), "0041ff");
    ASSERT_EQ(o["corners"].Size(), 4u);
    EXPECT_DOUBLE_EQ(o["corners"][3][0].GetDouble(), 30.0);
    EXPECT_DOUBLE_EQ(o["corners"][3][1].GetDouble(), 3.5);
    EXPECT_STREQ(o["extras"]["gs1"].GetString(), "1");
    EXPECT_TRUE(d[1]["extras"].ObjectEmpty());
}

TEST(ScanOutput, ANulInATextIsEscapedAndKept) {
    BaseResult r;
    r.barcodeType = 4;
    // The NUL is appended as a char because a literal with it inside would be cut at "AB" when
    // converted to a string.
    r.textualData = std::string("AB") + '\0' + "CD";
    r.binaryData = {'A', 'B', 0, 'C', 'D'};
    r.extra = {{"formattedText", std::string("x") + '\0'}};
    const std::string json = ResultsJson("a.png", {r});
    EXPECT_NE(json.find("\"text\":\"AB\\u0000CD\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"formattedText\":\"x\\u0000\""), std::string::npos) << json;
    // A raw NUL would also end the c_str() text parsed below.
    EXPECT_EQ(json.find('\0'), std::string::npos);
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_EQ(std::string(d[0]["text"].GetString(), d[0]["text"].GetStringLength()), r.textualData);
}

TEST(ScanOutput, NoResultsIsAnEmptyArray) { EXPECT_EQ(ResultsJson("x.png", {}), "[]"); }

TEST(ScanOutput, AFileThatCannotBeDecodedGivesOneEntryWithItsError) {
    const std::string json = ErrorJson("dir/\xE9.png", "cannot open: \"x\"");
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(json.c_str()).HasParseError()) << json;
    ASSERT_TRUE(d.IsArray());
    ASSERT_EQ(d.Size(), 1u);
    EXPECT_STREQ(d[0]["file"].GetString(), "dir/\xEF\xBF\xBD.png");
    EXPECT_STREQ(d[0]["error"].GetString(), "cannot open: \"x\"");
    EXPECT_FALSE(d[0].HasMember("text"));
}

TEST(ScanOutput, InvalidUtf8BecomesReplacementCharacters) {
    const struct {
        std::string in, out;
    } rows[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xE9z", "a\xEF\xBF\xBDz"},             // Latin-1 byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
    };
    // Each byte that belongs to no valid sequence gives its own U+FFFD, so the surrogate ED A0 80
    // becomes three.
    for (const auto& row : rows) EXPECT_EQ(ValidUtf8(row.in), row.out) << row.in;
}
