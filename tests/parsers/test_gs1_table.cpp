/*
 * Pins the GS1 field table: its row order, lengths, flags and titles, and how it fits the parser's
 * choice of key. A row is found by its key, which may be shorter than the AI in the payload or
 * hold a letter in place of a digit. The last test runs through the four-digit prefixes to show
 * that the keys the parser picks and the rows of the table match in both directions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "parsers/GS1FieldTable.h"
#include "parsers/ParserGS1.h"

namespace {
namespace gs1_table {

using NSVexilon::FindGS1Field;
using NSVexilon::GS1FieldTable;
using NSVexilon::GSField;

TEST(GS1FieldTable, KeysAreUniqueAndInTableOrder) {
    std::set<std::string> keys;
    // Rows must be taken by reference: copying a GSField clears its ai, so a loop by value would
    // see only empty keys.
    for (const GSField& row : GS1FieldTable()) {
        EXPECT_TRUE(keys.insert(row.ai).second) << row.ai;
        // Table rows are definitions; values belong to the fields read from a payload.
        EXPECT_TRUE(row.value.empty()) << row.ai;
    }
    // Agrees with the last boundary below, where index 183 holds "99". Adding or removing a row
    // shifts the indexes after it as well as this count.
    EXPECT_EQ(keys.size(), 184u);
    const auto& t = GS1FieldTable();
    // Group boundaries of the row order.
    const std::pair<int, const char*> at[] = {{0, "00"},     {13, "235"},   {23, "30"},    {24, "310"},
                                              {31, "320"},   {77, "37"},    {82, "394n"},  {83, "395n"},
                                              {104, "4300"}, {130, "7001"}, {144, "703s"}, {150, "nnn"},
                                              {151, "723s"}, {152, "7240"}, {173, "8200"}, {183, "99"}};
    for (const auto& [index, key] : at) EXPECT_EQ(t[static_cast<size_t>(index)].ai, key) << index;
    // The lookup takes whole keys, not AIs or prefixes: "3103" is not found although row "310"
    // serves it, and "724" is not found although "7240" is.
    for (const char* missing : {"14", "252", "338", "4309", "7011", "8009", "8014", "724", "3103"})
        EXPECT_EQ(FindGS1Field(missing), nullptr) << missing;
}

TEST(GS1FieldTable, RowsReadAsDefined) {
    struct Expected {
        const char* key;
        // aiLength counts the AI's digits in the payload, not the key's characters: key "310" has
        // 4. The longest value is length plus extraLength, as in 421 with 3 + 9 = 12.
        int aiLength, length, extraLength, fixed, fnc1;
        bool readsFixed;
    };
    // A row is read by count only with fixed 1 and fnc1 0. Rows with both set, such as 402 and
    // 8006, are read up to a separator, so "40212345" and a separator give the value "12345"
    // although length is 17.
    const Expected rows[] = {
        {"00", 2, 18, 0, 1, 0, true},    {"01", 2, 14, 0, 1, 0, true},    {"10", 2, 20, 0, 0, 1, false},
        {"17", 2, 6, 0, 1, 0, true},     {"20", 2, 2, 0, 1, 0, true},     {"37", 2, 8, 0, 0, 1, false},
        {"90", 2, 30, 0, 0, 1, false},   {"97", 2, 90, 0, 0, 1, false},   {"235", 3, 28, 0, 0, 1, false},
        {"253", 3, 13, 17, 0, 1, false}, {"255", 3, 13, 12, 0, 1, false}, {"402", 3, 17, 0, 1, 1, false},
        {"414", 3, 13, 0, 1, 0, true},   {"421", 3, 3, 9, 0, 1, false},   {"426", 3, 3, 0, 1, 1, false},
        {"427", 3, 3, 0, 0, 1, false},   {"310", 4, 6, 0, 0, 1, false},   {"316", 4, 6, 0, 0, 1, false},
        {"320", 4, 6, 0, 1, 0, true},    {"369", 4, 6, 0, 1, 0, true},    {"391", 4, 3, 15, 0, 1, false},
        {"394n", 4, 4, 0, 0, 1, false},  {"395n", 4, 6, 0, 1, 1, false},  {"4307", 4, 2, 0, 0, 1, false},
        {"4321", 4, 1, 0, 1, 1, false},  {"7006", 4, 6, 0, 1, 0, true},   {"703s", 4, 3, 27, 0, 1, false},
        {"723s", 4, 30, 28, 0, 1, false}, {"7240", 4, 20, 0, 0, 1, false}, {"8006", 4, 14, 2, 1, 1, false},
        {"8008", 4, 8, 4, 0, 1, false},  {"8026", 4, 18, 2, 1, 1, false}, {"8200", 4, 70, 0, 0, 1, false},
        {"nnn", 3, 20, 0, 0, 1, false},
    };
    for (const Expected& e : rows) {
        const GSField* row = FindGS1Field(e.key);
        // Stops before the null pointer is used when a key has no row.
        ASSERT_NE(row, nullptr) << e.key;
        EXPECT_EQ(row->aiLength, e.aiLength) << e.key;
        EXPECT_EQ(row->length, e.length) << e.key;
        EXPECT_EQ(row->extraLength, e.extraLength) << e.key;
        EXPECT_EQ(row->fixed, e.fixed) << e.key;
        EXPECT_EQ(row->fnc1, e.fnc1) << e.key;
        EXPECT_EQ(row->ReadsFixedLength(), e.readsFixed) << e.key;
    }
    // No fixed-length row carries further data: the counted read would skip it unread.
    for (const GSField& row : GS1FieldTable()) {
        if (row.ReadsFixedLength()) {
            EXPECT_EQ(row.extraLength, 0) << row.ai;
        }
    }
}

TEST(GS1FieldTable, TitlesAreReportedAsTheyStand) {
    // Titles go into the JSON output unchanged, so they are compared whole, punctuation included.
    const std::pair<const char*, const char*> titles[] = {
        {"01", "Global Trade Item Number (GTIN)"},
        {"17", "Expiration Date (YYMMDD)"},
        {"310", "Net weight, kilograms (Variable Measure Trade Item)"},
        {"326", "Width, diameter, or second dimension, yards (Variable Measure Trade Item"},
        {"346", "Width, diameter, or second dimension, yard"},
        {"400", "Customer's Purchase Order Number"},
        {"710", "National Healthcare Reimbursement Number (NHRN) \u2013 Germany PZN"},
        {"nnn", "National Healthcare Reimbursement Number (NHRN) \u2013 Country \u201c" "A\u201d NHRN"},
        {"7240", "Protocol ID"},
        {"8018", "Global Service Relation Number to identify the relationship between an organisation offering "
                 "services and the recipient of services"},
        {"99", "Company Internal Information"},
    };
    for (const auto& [key, title] : titles) EXPECT_EQ(FindGS1Field(key)->title, title) << key;
    EXPECT_EQ(FindGS1Field("426")->shortName, "COUNTRY \u2013 FULL PROCESS");
    EXPECT_EQ(FindGS1Field("8110")->shortName, "-");
}

TEST(GS1FieldTable, CopyIsAFreshFieldOfTheSameDefinition) {
    // The numbers are aiLength 4, length 6, extraLength 1, fixed 0 and fnc1 1. Different values
    // for fixed and fnc1 let a mix-up of the two show.
    GSField filled("3103", "a title", 4, 6, 1, 0, 1, "SHORT");
    filled.value = "001250";
    const GSField copy(filled);
    // The key and value are dropped while the definition is kept, so a field copied from row "310"
    // does not start out with the row's key as its AI.
    EXPECT_EQ(copy.ai, "");
    EXPECT_EQ(copy.value, "");
    EXPECT_EQ(copy.title, "a title");
    EXPECT_EQ(copy.shortName, "SHORT");
    EXPECT_EQ(std::vector<int>({copy.aiLength, copy.length, copy.extraLength, copy.fixed, copy.fnc1}),
              std::vector<int>({4, 6, 1, 0, 1}));
}

// The AI digits reach exactly the rows of the table: every key the parser selects has a row,
// and every row but "nnn" is selected by some AI.
TEST(GS1FieldTable, EveryAIPrefixMeetsARowAndEveryRowIsReached) {
    // A set, since many prefixes share a key: 0100 to 0199 all begin with AI 01.
    std::set<std::string> reached;
    for (int ai = 0; ai < 10000; ++ai) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04d", ai);
        // Takes the four digits without the terminating NUL. The padding matters: 100 becomes
        // "0100", which starts with AI 01.
        const std::vector<uint8_t> bytes(digits, digits + 4);
        const NSVexilon::GS1ReadingPosition at{bytes, 0};
        const std::string key = NSVexilon::ParserGS1::AIKeyAt(at);
        // An empty key means no AI starts with these digits. Prefixes from 1400 to 1499 must end
        // here, as key "14" has no row and would fail the next check.
        if (key.empty()) continue;
        ASSERT_NE(FindGS1Field(key), nullptr) << digits << " -> " << key;
        reached.insert(key);
    }
    std::set<std::string> rows;
    for (const GSField& row : GS1FieldTable()) rows.insert(row.ai);
    // Without this the comparison could not hold, as no digits select "nnn". It would also fail if
    // the parser began to pick that key.
    rows.erase("nnn");
    // The assertion in the loop catches a key without a row; this one also catches a row that no
    // prefix reaches.
    EXPECT_EQ(reached, rows);
}

}  // namespace gs1_table
}  // namespace
