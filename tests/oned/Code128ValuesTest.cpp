/*
 * Tests Code128DecodeValues, which turns a chain of character values into payload bytes and a GS1
 * flag. Accepted chains are compared byte by byte; rejected ones must return the right code and
 * leave the payload as it was. Code128Symbol completes most chains with check character and stop.
 * Rows that spell these out do so to show a particular check value or to break the chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "oned/Code128Symbols.h"
#include "oned/Code128Values.h"
#include "support/TestNames.h"

namespace {

// Set B values are the character code less 32, so 'H' (72) becomes 40. The text must hold no
// character below the space, which would give a negative value.
std::vector<int> B(const std::string& text) {
    std::vector<int> v;
    for (char c : text) v.push_back(c - 32);
    return v;
}

// The first list is taken by value, so the insertion changes a copy and the caller's list stays as
// it was.
std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ValuesRow {
    const char* label;
    std::vector<int> values;
    std::vector<uint8_t> bytes;
    int isGS1;
};

void PrintTo(const ValuesRow& row, std::ostream* os) { *os << row.label; }

class Code128Values : public testing::TestWithParam<ValuesRow> {};

TEST_P(Code128Values, DecodesBytes) {
    const ValuesRow& row = GetParam();
    Code128Payload payload;
    ASSERT_EQ(Code128DecodeValues(row.values, payload), 1);
    EXPECT_EQ(payload.bytes, row.bytes);
    EXPECT_EQ(payload.isGS1, row.isGS1);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The hand-written checks are correct sums that happen to be codes: 104 + 33 + 2 x 84 = 305 leaves
// 99 (mod 103), the switch to set C; 104 + 33 + 2 x 33 = 203 leaves 100, FNC4 in set B; 104 + 33 +
// 2 x 34 = 205 leaves 102, FNC1. For {105, 12} the check is 117 mod 103 = 14, so the digits 14
// must not stay in the output. The same number also depends on the set: 99 switches to C from A or
// B, but is the digit pair 99 within C.
INSTANTIATE_TEST_SUITE_P(
    Sets, Code128Values,
    testing::Values(
        ValuesRow{"set C digit pairs", Code128Symbol({kStartC, 12, 34}), Bytes("1234"), 0},
        ValuesRow{"set B text", Code128Symbol(Cat({kStartB}, B("Hello"))), Bytes("Hello"), 0},
        ValuesRow{"set A controls and upper case", Code128Symbol({kStartA, 33, 64 + 13, 64 + 10}), Bytes("A\r\n"), 0},
        ValuesRow{"C to B to A to C", Code128Symbol({kStartC, 0, kCodeB, 65, kCodeA, 64, kCodeC, 99}),
                  {'0', '0', 'a', 0, '9', '9'}, 0},
        // Shift reads one value in the other set and returns.
        ValuesRow{"shift B to A", Code128Symbol(Cat({kStartB, 65, kShift, 64}, B("b"))), {'a', 0, 'b'}, 0},
        ValuesRow{"shift A to B", Code128Symbol({kStartA, 33, kShift, 65, 34}), Bytes("AaB"), 0},
        ValuesRow{"FNC1 first is GS1", Code128Symbol({kStartC, kFnc1, 1, 23, kFnc1, 45}), {'0', '1', '2', '3', 29, '4', '5'},
                  1},
        ValuesRow{"FNC1 after data is GS", Code128Symbol({kStartB, 33, kFnc1, 34}), {'A', 29, 'B'}, 0},
        ValuesRow{"FNC1 first in set B", Code128Symbol(Cat({kStartB, kFnc1}, B("X"))), Bytes("X"), 1},
        ValuesRow{"FNC4 single in B", Code128Symbol({kStartB, kFnc4B, 33, 33}), {193, 'A'}, 0},
        // Two FNC4 latch, a single one inside the latch gives one plain character, two
        // more unlatch.
        ValuesRow{"FNC4 latch", Code128Symbol({kStartB, kFnc4B, kFnc4B, 33, kFnc4B, 33, 33, kFnc4B, kFnc4B, 33}),
                  {193, 'A', 193, 'A'}, 0},
        // Every data character of set A takes +128 under FNC4, controls and
        // printables alike.
        ValuesRow{"FNC4 in A on 0..63 and 64..95", Code128Symbol({kStartA, kFnc4A, 33, kFnc4A, 64, kFnc4A, 0}),
                  {193, 128, 160}, 0},
        // The check character is decoded like data; what it wrote is taken back, and a
        // check that wrote nothing takes nothing.
        ValuesRow{"check character is a code switch", {kStartB, 33, 84, kCodeC, kStop}, Bytes("At"), 0},
        ValuesRow{"check character is FNC4", {kStartB, 33, 33, kFnc4B, kStop}, Bytes("AA"), 0},
        ValuesRow{"check character FNC1 takes its separator back", {kStartB, 33, 34, kFnc1, kStop}, Bytes("AB"), 0},
        ValuesRow{"check character in set C takes two digits back", Code128Symbol({kStartC, 12}), Bytes("12"), 0},
        ValuesRow{"values after the stop are ignored", Cat(Code128Symbol({kStartC, 12}), {5, 7}), Bytes("12"), 0},
        ValuesRow{"NUL kept in the bytes", Code128Symbol({kStartA, 64, 33}), {0, 'A'}, 0}),
    NameRowsByPrint());

struct RejectRow {
    const char* label;
    std::vector<int> values;
    int expected;
};

void PrintTo(const RejectRow& row, std::ostream* os) { *os << row.label; }

class Code128Rejects : public testing::TestWithParam<RejectRow> {};

TEST_P(Code128Rejects, WritesNothing) {
    Code128Payload payload;
    // A marker byte, so that clearing the output or writing part of it before a refusal shows up.
    payload.bytes = {'x'};
    EXPECT_EQ(Code128DecodeValues(GetParam().values, payload), GetParam().expected);
    EXPECT_EQ(payload.bytes, std::vector<uint8_t>{'x'});
    EXPECT_EQ(payload.isGS1, 0);
}

// The remainder keeps each value in 0 to 99, the digit pairs of set C; 100 and above are switches
// and function characters there.
std::vector<int> Long(int pairs) {
    std::vector<int> v = {kStartC};
    for (int i = 0; i < pairs; ++i) v.push_back(i % 100);
    return Code128Symbol(v);
}

// The check for 12, 34 is (105 + 12 + 68) mod 103 = 82 and becomes 83. The remainder keeps the
// altered value below the start codes, so the chain fails on its sum alone.
std::vector<int> BadCheck() {
    std::vector<int> v = Code128Symbol({kStartC, 12, 34});
    v[v.size() - 2] = (v[v.size() - 2] + 1) % 103;
    return v;
}

// Only a chain whose first value is not a start gives -1; an empty chain and every later error
// give 0. In the row without a stop, 14 is the correct check for 12, so the missing stop is its
// only error.
INSTANTIATE_TEST_SUITE_P(
    Errors, Code128Rejects,
    testing::Values(RejectRow{"empty", {}, 0}, RejectRow{"no start first", {33, 34, kStop}, -1},
                    RejectRow{"stop first", {kStop}, -1}, RejectRow{"bad check character", BadCheck(), 0},
                    RejectRow{"missing character", {kStartB, 33, -1, 34, kStop}, 0},
                    RejectRow{"start inside the data", {kStartB, 33, kStartC, 34, kStop}, 0},
                    RejectRow{"value out of range", {kStartB, 33, 107, 34, kStop}, 0},
                    RejectRow{"no stop", {kStartC, 12, 14}, 0},
                    RejectRow{"start and stop only", {kStartB, kStop}, 0},
                    // The check character's digits are written before they are taken
                    // back, so 249 pairs fill the 500 bytes and 250 do not fit.
                    RejectRow{"longer than the output room", Long(250), 0}),
    NameRowsByPrint());

TEST(Code128Values, FillsTheOutputRoomExactly) {
    Code128Payload payload;
    ASSERT_EQ(Code128DecodeValues(Long(249), payload), 1);
    // 249 pairs make 498 bytes, and the check character, 79 here, briefly fills the last two.
    EXPECT_EQ(payload.bytes.size(), static_cast<size_t>(kCode128MaxBytes - 2));
}

}  // namespace
