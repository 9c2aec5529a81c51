/*
 * Checks the logarithm, antilogarithm and inverse tables used for error correction over the prime
 * fields 929 and 113. One parameterised test derives what each table must hold from the prime
 * alone, and a second pins a few entries by number and builds a table at compile time.
 */
#include "core/ErrorCorrectionConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BlockCase {
    const char* name;
    const ErrorCorrectionConfig* config;
    int prime;
};

class ErrorCorrectionConfigTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ErrorCorrectionConfigTest, TablesDescribeTheFieldWithPrimitiveElementThree) {
    const ErrorCorrectionConfig& c = *GetParam().config;
    const int p = GetParam().prime;
    ASSERT_EQ(c.prime, p);
    EXPECT_EQ(c.maxDegree, 513);
    EXPECT_EQ(c.log[0], -1);
    // The power of 3 is 1 at exponent 0 and again at p - 1; the table keeps the larger exponent,
    // 928 for the prime 929.
    EXPECT_EQ(c.log[1], p - 1);  // a root at 1 means position 0
    EXPECT_EQ(c.log[3], 1);
    EXPECT_EQ(c.antilog[0], 1);
    EXPECT_EQ(c.antilog[1], 3);
    EXPECT_EQ(c.antilog[p - 1], 1);
    EXPECT_EQ(c.inverse[0], -1);
    EXPECT_EQ(c.inverse[1], 1);

    std::vector<bool> seen(static_cast<size_t>(p), false);
    // Walks the exponents 0 to p - 2. Each power must be nonzero and new, so the p - 1 steps reach
    // every nonzero value once, and each entry must be three times the one before.
    for (int k = 0; k < p - 1; ++k) {
        const int a = c.antilog[k];
        ASSERT_TRUE(a > 0 && a < p && !seen[static_cast<size_t>(a)]) << "3 must generate GF(" << p << ")*";
        seen[static_cast<size_t>(a)] = true;
        EXPECT_EQ(c.antilog[k + 1], a * 3 % p);
    }
    // Starts at 1 because 0 has neither inverse nor logarithm; both tables hold -1 there.
    for (int j = 1; j < p; ++j) {
        EXPECT_EQ(j * c.inverse[j] % p, 1) << j;
        EXPECT_EQ(c.log[c.antilog[j]], j) << j;
    }
    // The arrays have one fixed size for both primes, so the entries from p on must stay zero.
    for (int i = p; i < kErrorCorrectionTableSize; ++i) {
        ASSERT_EQ(c.log[i], 0);
        ASSERT_EQ(c.antilog[i], 0);
        ASSERT_EQ(c.inverse[i], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ErrorCorrectionConfigTest,
                         ::testing::Values(BlockCase{"PDF417", &pdfErrorCorrectionConfig, 929},
                                           BlockCase{"DotCode", &dotcodeErrorCorrectionConfig, 113}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(ErrorCorrectionBlocksTest, KnownEntries) {
    EXPECT_EQ(pdfErrorCorrectionConfig.log[1], 928);
    EXPECT_EQ(pdfErrorCorrectionConfig.inverse[3], 310);  // 3 * 310 = 930
    EXPECT_EQ(dotcodeErrorCorrectionConfig.log[1], 112);
    EXPECT_EQ(dotcodeErrorCorrectionConfig.antilog[112], 1);
    // The builder is a constant expression: the blocks need no start-up code.
    static_assert(BuildErrorCorrectionConfig(113).antilog[2] == 9, "");
}

}  // namespace
