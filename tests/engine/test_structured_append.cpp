/*
 * Checks how the parts of a QR message split over several symbols are joined into one result. Each
 * table row builds a list of results with sequence extras, runs the merge on that list in place
 * and compares the texts left in it. The rows fix three outcomes: a complete message whose parity
 * agrees becomes one result behind the unrelated ones, a valid but incomplete or mismatching one
 * is dropped, and a symbol whose extras do not make it a valid part stays as it was. The last test
 * looks at what a joined result carries besides its text.
 */
#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "engine/VexilonResult.h"

namespace {

struct Symbol {
    std::string text;
    std::map<std::string, std::string> extra;
    // Last and with a default, so that a row can give text and extras alone; only the Micro QR row
    // names another type.
    int type = NSVexilon::QR;
};

BaseResult Make(const Symbol& s, float x) {
    BaseResult r = MakeResult(s.type, s.text, x, 10, x + 50, 60);
    r.extra = s.extra;
    return r;
}

// The parity belongs to the message and is the same in each of its parts, while the code is the
// symbol's own share: a message joins only if the codes of its parts XOR to the parity.
std::map<std::string, std::string> Seq(int index, int size, int parity, int code) {
    return {{"sequence_index", std::to_string(index)},
            {"sequence_size", std::to_string(size)},
            {"sequence_parity", std::to_string(parity)},
            {"code_parity", std::to_string(code)}};
}

struct AppendRow {
    const char* name;
    bool enabled;
    std::vector<Symbol> symbols;
    std::vector<std::string> texts;  // the list afterwards
};

class StructuredAppend : public ::testing::TestWithParam<AppendRow> {};

TEST_P(StructuredAppend, JoinsCompleteMessagesOnly) {
    const AppendRow row = GetParam();
    NSVexilon::Config config;
    config.qrConfig.multiPartMerge = row.enabled;
    std::vector<BaseResult> list;
    float x = 0;
    // x is raised before it is used, so the boxes are 100 to 150, 200 to 250 and so on, and no two
    // symbols overlap.
    for (const Symbol& s : row.symbols) list.push_back(Make(s, x += 100));
    VexilonResult::mergeMultiPartResults(list, config);
    std::vector<std::string> texts;
    for (const BaseResult& r : list) texts.push_back(r.textualData);
    EXPECT_EQ(texts, row.texts) << row.name;
}

// Code parities 1 ^ 2 ^ 4 = 7.
INSTANTIATE_TEST_SUITE_P(
    Rows, StructuredAppend,
    ::testing::Values(
        AppendRow{"off", false, {{"c", Seq(2, 3, 7, 4)}, {"a", Seq(0, 3, 7, 1)}, {"b", Seq(1, 3, 7, 2)}},
                 {"c", "a", "b"}},
        AppendRow{"joined_in_index_order", true,
                 {{"c", Seq(2, 3, 7, 4)}, {"plain", {}}, {"a", Seq(0, 3, 7, 1)}, {"b", Seq(1, 3, 7, 2)}},
                 {"plain", "abc"}},
        AppendRow{"parity_fails", true, {{"c", Seq(2, 3, 7, 5)}, {"a", Seq(0, 3, 7, 1)}, {"b", Seq(1, 3, 7, 2)}}, {}},
        AppendRow{"incomplete", true, {{"a", Seq(0, 3, 7, 1)}, {"b", Seq(1, 3, 7, 2)}}, {}},
        AppendRow{"two_messages_in_order_of_first_symbol", true,
                 {{"y1", Seq(1, 2, 3, 2)}, {"x0", Seq(0, 2, 6, 4)}, {"y0", Seq(0, 2, 3, 1)},
                  {"x1", Seq(1, 2, 6, 2)}, {"plain", {}}},
                 {"plain", "y0y1", "x0x1"}},
        AppendRow{"repeated_index_stays", true,
                 {{"a", Seq(0, 2, 3, 1)}, {"a2", Seq(0, 2, 3, 1)}, {"b", Seq(1, 2, 3, 2)}}, {"a2", "ab"}},
        AppendRow{"micro_qr_never_joins", true,
                 {{"a", Seq(0, 2, 3, 1), NSVexilon::QRMicro}, {"b", Seq(1, 2, 3, 2), NSVexilon::QRMicro}},
                 {"a", "b"}},
        AppendRow{"no_size_no_part", true, {{"a", {{"sequence_index", "0"}, {"code_parity", "1"}}}}, {"a"}},
        // Values the decoder never writes keep a symbol out of every message.
        AppendRow{"malformed_value", true,
                 {{"a", Seq(0, 2, 3, 1)}, {"b", {{"sequence_index", "1"}, {"sequence_size", "2x"},
                                                 {"sequence_parity", "3"}, {"code_parity", "2"}}}},
                 {"b"}},
        AppendRow{"missing_code_parity", true,
                 {{"a", Seq(0, 2, 3, 1)},
                  {"b", {{"sequence_index", "1"}, {"sequence_size", "2"}, {"sequence_parity", "3"}}}},
                 {"b"}},
        AppendRow{"out_of_range", true,
                 {{"a", {{"sequence_index", "0"}, {"sequence_size", "99999999999"}, {"sequence_parity", "3"},
                         {"code_parity", "3"}}}},
                 {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StructuredAppendMerge, KeepsMessageExtrasAndSpansTheParts) {
    NSVexilon::Config config;
    config.qrConfig.multiPartMerge = true;
    // The second part comes first in the list and lies to the right, so neither list order nor the
    // first entry's box can pass for the joined result.
    std::vector<BaseResult> list = {Make({"b", Seq(1, 2, 3, 2)}, 300), Make({"a", Seq(0, 2, 3, 1)}, 100)};
    list[1].extra["gs1"] = "1";
    // Bytes that differ from the text "a": the joined bytes must come from the parts' own bytes, a
    // zero byte included, and not from the joined text.
    list[1].binaryData = {0x61, 0x00};
    VexilonResult::mergeMultiPartResults(list, config);
    ASSERT_EQ(list.size(), 1u);
    const BaseResult& m = list[0];
    EXPECT_EQ(m.binaryData, (std::vector<uint8_t>{0x61, 0x00, 'b'}));
    // What describes a single symbol goes, what describes the message stays.
    EXPECT_EQ(m.extra.count("sequence_index"), 0u);
    EXPECT_EQ(m.extra.count("code_parity"), 0u);
    EXPECT_EQ(m.extra.at("sequence_size"), "2");
    EXPECT_EQ(m.extra.at("sequence_parity"), "3");
    EXPECT_EQ(m.extra.at("gs1"), "1");
    // The box spans both parts: from 100, the left edge of "a", to 300 + 50 = 350, the right edge
    // of "b".
    EXPECT_FLOAT_EQ(m.location[0].x, 100);
    EXPECT_FLOAT_EQ(m.location[1].x, 350);
    EXPECT_FLOAT_EQ(m.location[2].y, 60);
    EXPECT_FLOAT_EQ(m.location[3].x, 100);
    ASSERT_EQ(m.locationPoints.size(), 4u);
    EXPECT_FLOAT_EQ(m.locationPoints[2].x, 350);
}

}  // namespace
