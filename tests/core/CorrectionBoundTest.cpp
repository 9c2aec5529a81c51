#include <gtest/gtest.h>

#include <cmath>

#include "core/CorrectionBound.h"

namespace {

TEST(CorrectionBound, ChanceThatARandomSetCorrectsAsWell) {
    // Eight eight-bit codewords, three of data: q^3 codewords among q^8 words.
    EXPECT_DOUBLE_EQ(Log2FalsePass(8, 0, 3, 8), -40.0);
    // Each codeword has 1 + 8 * 255 words within one error.
    EXPECT_NEAR(Log2FalsePass(8, 1, 3, 8), std::log2(2041.0) - 40.0, 1e-9);
    EXPECT_NEAR(Log2FalsePass(8, 2, 3, 8), std::log2(1.0 + 8 * 255.0 + 28 * 255.0 * 255.0) - 40.0, 1e-9);
    // Twelve-bit codewords: terms far apart in size still add up.
    EXPECT_NEAR(Log2FalsePass(1437, 1, 1000, 12), std::log2(1.0 + 1437.0 * 4095.0) - 437.0 * 12, 1e-6);
}

TEST(CorrectionBound, StandsOnlyWithinHalfTheCheckCodewordsAndTheFrameBound) {
    // Nothing corrected: the check codewords alone vouch for the set.
    EXPECT_TRUE(CorrectionStandsPerFrame(8, 0, 3, 8, 30.0));
    // Five check codewords: two errors at most, however few the decodings.
    EXPECT_TRUE(CorrectionStandsPerFrame(8, 2, 3, 8, -100.0));
    EXPECT_FALSE(CorrectionStandsPerFrame(8, 3, 3, 8, -100.0));
    // One error in 2^9 decodings: 2^-20.005 per frame; in 2^9.01, above 2^-20.
    EXPECT_TRUE(CorrectionStandsPerFrame(8, 1, 3, 8, 9.0));
    EXPECT_FALSE(CorrectionStandsPerFrame(8, 1, 3, 8, 9.01));
}

TEST(CorrectionBound, CountsTheCodewordsChanged) {
    EXPECT_EQ(CorrectedCodewords({1, 2, 3, 4}, {1, 2, 3, 4}), 0);
    EXPECT_EQ(CorrectedCodewords({1, 2, 3, 4}, {0, 2, 3, 5}), 2);
}

}  // namespace
