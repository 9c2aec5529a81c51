// The codeword pattern table against the symbology's own rules, and the matching of
// measured widths against it.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "pdf417/PDF417SymbolTable.h"
#include "pdf417/PDFDetector.h"

namespace {
namespace pdf417_patterns_test {

std::array<int, 7> Distances(int key) {
    std::array<int, 7> t{};
    for (int k = 0; k < 7; ++k) t[static_cast<size_t>(k)] = (key >> (4 * (6 - k))) & 0xF;
    return t;
}

// Element widths of a table key: t1..t7 fix w2..w8 once w1 is chosen, and only one
// w1 gives a pattern of 17 modules with every width at least 1.
std::vector<float> Widths(int key) {
    const std::array<int, 7> t = Distances(key);
    for (int w1 = 1; w1 <= 6; ++w1) {
        std::vector<float> w{static_cast<float>(w1)};
        bool ok = true;
        for (int k = 0; k < 7 && ok; ++k) {
            w.push_back(static_cast<float>(t[static_cast<size_t>(k)]) - w.back());
            ok = w.back() >= 1.0f;
        }
        float sum = 0.0f;
        for (float x : w) sum += x;
        if (ok && sum == 17.0f) return w;
    }
    return {};
}

TEST(PDF417SymbolTableTest, HoldsEveryCodewordOfEveryClusterOnceWithTheClusterRule) {
    std::set<std::pair<int, int>> codewords;
    std::set<int> prefixes;
    for (int i = 0; i < kPDF417SymbolCount; ++i) {
        const int key = PDF417_SYMBOL_TABLE.keys[static_cast<size_t>(i)];
        const int value = PDF417_SYMBOL_TABLE.values[static_cast<size_t>(i)];
        if (i > 0) {
            ASSERT_LT(PDF417_SYMBOL_TABLE.keys[static_cast<size_t>(i - 1)], key) << "sorted, no repeats";
        }
        const std::array<int, 7> t = Distances(key);
        for (int d : t) ASSERT_TRUE(d >= 2 && d <= 10) << std::hex << key;
        EXPECT_EQ(t[0] + t[2] + t[4] + t[6], 17) << std::hex << key;
        const int clusterIndex = value / 929;
        ASSERT_TRUE(clusterIndex >= 0 && clusterIndex <= 2) << value;
        EXPECT_EQ((t[0] - t[1] + t[4] - t[5] + 9) % 9, 3 * clusterIndex) << std::hex << key;
        EXPECT_TRUE(codewords.insert({clusterIndex, value % 929}).second) << value;
        EXPECT_TRUE(prefixes.insert(key >> 4).second) << "t1..t6 must identify the pattern: " << std::hex << key;
    }
    EXPECT_EQ(codewords.size(), 3u * 929u);
}

TEST(PDF417SymbolTableTest, FirstAndLastEntries) {
    EXPECT_EQ(PDF417_SYMBOL_TABLE.keys[0], 0x222236A);
    EXPECT_EQ(PDF417_SYMBOL_TABLE.values[0], 2 * 929 + 2);  // cluster 6, codeword 2
    EXPECT_EQ(PDF417_SYMBOL_TABLE.keys[1], 0x2222479);
    EXPECT_EQ(PDF417_SYMBOL_TABLE.values[1], 2 * 929 + 5);
    EXPECT_EQ(PDF417_SYMBOL_TABLE.keys[kPDF417SymbolCount - 1], 0x9734322);
    EXPECT_EQ(PDF417_SYMBOL_TABLE.values[kPDF417SymbolCount - 1], 929 + 885);  // cluster 3, codeword 885
}

TEST(PDF417SymbolTableTest, PackedLookUpWithAndWithoutTheLastNibble) {
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0x222236A, 0), 2 * 929 + 2);
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0x2222369, 0), -1);
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0x2222369, 1), 2 * 929 + 2);
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0x9734322, 1), 929 + 885);
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0, 0), -1);
    EXPECT_EQ(PDFDetector::GetCodewordFromPackedSymbol(0x7FFFFFFF, 1), -1);
}

TEST(PDFCheckSymbolTest, EveryPatternReadsBackAtAnyScale) {
    for (int i = 0; i < kPDF417SymbolCount; i += 7) {
        const int key = PDF417_SYMBOL_TABLE.keys[static_cast<size_t>(i)];
        const int value = PDF417_SYMBOL_TABLE.values[static_cast<size_t>(i)];
        std::vector<float> w = Widths(key);
        ASSERT_EQ(w.size(), 8u) << std::hex << key;
        for (float scale : {1.0f, 2.6f, 7.3f}) {
            std::vector<float> scaled;
            for (float x : w) scaled.push_back(x * scale);
            const VXPDFSymbolResult m = PDFDetector::CheckSymbol(scaled.data(), 0, 1);
            ASSERT_EQ(m.found, 1) << std::hex << key << " x" << scale;
            EXPECT_EQ(m.codeword, value % 929);
            EXPECT_EQ(m.cluster, 3 * (value / 929));
            EXPECT_EQ(m.step, 1);
            EXPECT_NEAR(m.error, 0.0f, 1e-4f);
        }
    }
}

TEST(PDFCheckSymbolTest, ReadsWidthsAtAStride) {
    // Cluster 6 codeword 2: t = 2 2 2 2 3 6 10, widths 1 1 1 1 1 2 4 6; between each
    // width of the pattern lies a value that must not be read.
    const std::vector<float> w = Widths(0x222236A);
    ASSERT_EQ(w.size(), 8u);
    std::vector<float> strided(1, 99.0f);
    for (float x : w) {
        strided.push_back(x);
        strided.push_back(50.0f);
    }
    const VXPDFSymbolResult m = PDFDetector::CheckSymbol(strided.data(), 1, 2);
    EXPECT_EQ(m.found, 1);
    EXPECT_EQ(m.codeword, 2);
    EXPECT_EQ(m.cluster, 6);
    EXPECT_EQ(m.step, 2);
}

TEST(PDFCheckSymbolTest, ALastDistanceOffTheTableStillMatchesAtTwiceTheError) {
    // Widths 1 1 1 1 1 2 4 6 read with a last space of 4.8 and everything rescaled:
    // t7 rounds to 9, not 10, while t1..t6 still name cluster 6 codeword 2.
    std::vector<float> w = Widths(0x222236A);
    w[7] = 4.8f;
    float sum = 0.0f;
    for (float x : w) sum += x;
    const float m17 = 17.0f / sum;
    float error = 0.0f;
    for (int k = 0; k < 7; ++k) {
        const float t = (w[static_cast<size_t>(k)] + w[static_cast<size_t>(k + 1)]) * m17;
        error += std::fabs(t - static_cast<float>(static_cast<int>(t + 0.5f)));
    }
    const VXPDFSymbolResult m = PDFDetector::CheckSymbol(w.data(), 0, 1);
    EXPECT_EQ(m.found, 1);
    EXPECT_EQ(m.codeword, 2);
    EXPECT_EQ(m.cluster, 6);
    EXPECT_NEAR(m.error, 2.0f * 0.25f * error, 1e-5f);
    EXPECT_GT(m.error, 0.0f);
}

struct RejectRow {
    const char* name;
    std::vector<float> widths;
    float error;  // the error summed up to the distance that failed
};

void PrintTo(const RejectRow& row, std::ostream* os) { *os << row.name; }

class PDFCheckSymbolRejectTest : public ::testing::TestWithParam<RejectRow> {};

TEST_P(PDFCheckSymbolRejectTest, ReportsNotFound) {
    const VXPDFSymbolResult m = PDFDetector::CheckSymbol(GetParam().widths.data(), 0, 1);
    EXPECT_EQ(m.found, 0);
    EXPECT_NEAR(m.error, GetParam().error, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PDFCheckSymbolRejectTest,
    ::testing::Values(
        // t1 = 1 module: below the narrowest distance, stops at once.
        RejectRow{"t1_below_2", {0.5f, 0.5f, 3, 3, 3, 3, 2, 2}, 0.0f},
        // t3 = 11: the distances before it were exact.
        RejectRow{"t3_above_10", {1, 1, 1, 10, 1, 1, 1, 1}, 0.0f},
        // t1 = 2.4 -> 2 (0.4), t2 = 2 (0), t3 = 1.0 stops with 0.4 + 0.
        RejectRow{"t3_rounds_to_1", {1.2f, 1.2f, 0.8f, 0.2f, 5.1f, 4.5f, 2.0f, 2.0f}, 0.4f},
        // 17 modules whose distances obey the cluster rule but name no codeword.
        RejectRow{"no_pattern", {1, 1, 1, 1, 1, 6, 4, 2}, 0.0f},
        // Nothing measured: no widths at all.
        RejectRow{"zero_widths", {0, 0, 0, 0, 0, 0, 0, 0}, 0.0f}),
    [](const ::testing::TestParamInfo<RejectRow>& info) { return info.param.name; });

}  // namespace pdf417_patterns_test
}  // namespace
