/*
 * Checks the Code 128 width table, first by rules that every row must meet and by a few known
 * rows, then by reading whole symbols with it. Those symbols are matched directly on their
 * modules, with no image or scan line between, and the values go on to Code128DecodeValues.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "oned/Code128Patterns.h"
#include "oned/Code128Values.h"
#include "support/Rasterizer.h"

namespace {

TEST(Code128Patterns, EveryPatternSpansElevenModulesWithEvenBars) {
    for (int v = 0; v < kCode128PatternCount; ++v) {
        const auto& w = kCode128Widths[v];
        int modules = 0, bars = 0;
        for (int j = 0; j < 6; ++j) {
            EXPECT_GE(w[j], 1);
            EXPECT_LE(w[j], 4);
            modules += w[j];
            if (j % 2 == 0) bars += w[j];
        }
        // The stop has a seventh element that the six-column table leaves out. Its row sums to
        // 2+3+3+1+1+1 = 11 and kCode128StopBar brings it to 13; its bars are 2+3+1 = 6, even again
        // with that bar added.
        const bool stop = v == 106;
        EXPECT_EQ(modules + (stop ? kCode128StopBar : 0), stop ? 13 : 11) << "value " << v;
        EXPECT_EQ((bars + (stop ? kCode128StopBar : 0)) % 2, 0) << "value " << v;
    }
}

TEST(Code128Patterns, KnownRows) {
    struct Row {
        int value;
        std::array<uint8_t, 6> widths;
    };
    for (const Row& r : {Row{0, {2, 1, 2, 2, 2, 2}}, Row{33, {1, 1, 1, 3, 2, 3}}, Row{102, {4, 1, 1, 1, 3, 1}},
                         Row{103, {2, 1, 1, 4, 1, 2}}, Row{104, {2, 1, 1, 2, 1, 4}}, Row{105, {2, 1, 1, 2, 3, 2}},
                         Row{106, {2, 3, 3, 1, 1, 1}}})
        EXPECT_EQ(kCode128Widths[r.value], r.widths) << "value " << r.value;
}

// Reads a symbol straight from its module row: runs, six per character, each matched
// exactly against the table; then the codeword decoder gives the payload.
std::vector<int> ValuesOfRow(const ModuleMatrix& m) {
    std::vector<int> runs;
    for (int c = 0; c < m.width; ++c) {
        // The test for column 0 comes first: it avoids reading column -1 and ensures runs.back()
        // has an element.
        if (c == 0 || m.At(c, 0) != m.At(c - 1, 0))
            runs.push_back(1);
        else
            ++runs.back();
    }
    std::vector<int> values;
    // Only full groups of six are read, so the stop's terminating bar is left over: "Hello" has 49
    // runs, giving 8 values and one spare run.
    for (size_t k = 0; k + 6 <= runs.size(); k += 6) {
        int found = -1;
        for (int v = 0; v < kCode128PatternCount && found < 0; ++v) {
            bool same = true;
            for (int j = 0; j < 6; ++j) same = same && runs[k + j] == kCode128Widths[v][j];
            if (same) found = v;
        }
        // An unmatched group stays in the chain as -1, which the codeword decoder refuses, so a
        // misread cannot pass as a shorter symbol.
        values.push_back(found);
    }
    return values;
}

TEST(Code128Patterns, ReadZintSymbols) {
    struct Row {
        const char* fixture;
        const char* text;
    };
    for (const Row& r : {Row{"code128-hello", "Hello"}, Row{"code128-digits", "1234567890"},
                         Row{"code128-mixed", "Vexilon-128 ab"}}) {
        const ModuleMatrix m = LoadDumpFixture(r.fixture);
        ASSERT_FALSE(m.Empty()) << r.fixture;
        Code128Payload payload;
        ASSERT_EQ(Code128DecodeValues(ValuesOfRow(m), payload), 1) << r.fixture;
        EXPECT_EQ(std::string(payload.bytes.begin(), payload.bytes.end()), r.text);
    }
}

}  // namespace
