/*
 * Tests the error corrector on blocks built by an encoder that uses plain modular arithmetic, so a
 * mistake in the tables cannot hide itself. Encode makes a valid block, Damage spoils chosen
 * numbers of codewords, and Correct has to restore the block or refuse it and leave it untouched.
 * IsCodeword judges results independently of the decoder. The tests cover fixed limits, edge
 * positions, refused sizes, random damage and garbage, each over both prime fields.
 */
#include "core/ErrorsCorrectionVXM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Plain prime-field arithmetic for building test blocks, independent of the tables.
int PowMod(int base, int exponent, int p) {
    // Stays within int because factors are below p: at most 928 * 928 for the larger field. An
    // exponent of 0 gives 1.
    int result = 1;
    for (int i = 0; i < exponent; ++i) result = result * base % p;
    return result;
}

// Systematic codeword whose values at 3^1 .. 3^checkWords are all 0.
std::vector<int> Encode(const std::vector<int>& data, int checkWords, int p) {
    std::vector<int> g{1};  // product of (x - 3^j), highest power first
    for (int j = 1; j <= checkWords; ++j) {
        const int root = PowMod(3, j, p);
        std::vector<int> next(g.size() + 1, 0);
        // Multiplies g by (x - root): the first line adds x * g, the second -root * g, written as
        // p - root to keep values from going negative. For p = 929 and two check words, {1}
        // becomes {1, 926} and then {1, 917, 27}, which is x^2 - 12x + 27 with roots 3 and 9.
        for (size_t i = 0; i < g.size(); ++i) {
            next[i] = (next[i] + g[i]) % p;
            next[i + 1] = (next[i + 1] + (p - root) * g[i]) % p;
        }
        g = next;
    }
    std::vector<int> work(data);
    // The zeros appended multiply the data by x^checkWords and make room for the remainder.
    work.resize(data.size() + static_cast<size_t>(checkWords), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int lead = work[i];
        // One step of long division by g. It starts at j = 1 because g[0] is 1 and would only
        // cancel work[i], which is not read again.
        for (size_t j = 1; j < g.size(); ++j) work[i + j] = (work[i + j] + (p - lead) * g[j]) % p;
    }
    std::vector<int> codeword(data);
    // Appends the negated remainder, which makes the whole block divisible by g. The last % p
    // turns p - 0 back into 0.
    for (size_t i = data.size(); i < work.size(); ++i) codeword.push_back((p - work[i]) % p);
    return codeword;
}

// Evaluates the block at each root by Horner's rule, with the first codeword as the highest power.
// Values outside 0 to p - 1 are refused, so a left-over -1 or an unreduced value does not pass.
bool IsCodeword(const std::vector<int>& block, int checkWords, int p) {
    for (int j = 1; j <= checkWords; ++j) {
        const int x = PowMod(3, j, p);
        int value = 0;
        for (int c : block) {
            if (c < 0 || c >= p) return false;
            value = (value * x + c) % p;
        }
        if (value != 0) return false;
    }
    return true;
}

std::vector<int> RandomData(std::mt19937& rng, int count, int p) {
    std::uniform_int_distribution<int> value(0, p - 1);
    std::vector<int> data(static_cast<size_t>(count));
    for (int& v : data) v = value(rng);
    return data;
}

// Changes `errors` random positions to other values and marks `erasures` others -1.
std::vector<int> Damage(std::mt19937& rng, std::vector<int> block, int errors, int erasures, int p) {
    // Taking positions from a shuffled list keeps them distinct, so an erasure never lands on an
    // error. The caller has to keep errors + erasures within the block's length.
    std::vector<size_t> positions(block.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    std::shuffle(positions.begin(), positions.end(), rng);
    // Starts at 1 so that a damaged codeword really changes; adding 0 or p would leave it as it
    // was.
    std::uniform_int_distribution<int> delta(1, p - 1);
    for (int i = 0; i < errors; ++i) {
        int& v = block[positions[static_cast<size_t>(i)]];
        v = (v + delta(rng)) % p;
    }
    for (int i = errors; i < errors + erasures; ++i) block[positions[static_cast<size_t>(i)]] = -1;
    return block;
}

struct Field {
    const char* name;
    const ErrorCorrectionConfig* config;
};

class ErrorsCorrectionVXMTest : public ::testing::TestWithParam<Field> {
protected:
    int Prime() const { return GetParam().config->prime; }
    // The decoder is large; tests keep one like the decoders do and reuse it.
    std::unique_ptr<ErrorsCorrectionVXM> decoder = std::make_unique<ErrorsCorrectionVXM>(*GetParam().config);
};

TEST_P(ErrorsCorrectionVXMTest, CorrectsWithinItsLimits) {
    struct Row {
        const char* name;
        int n;
        int checkWords;
        int errors;
        int erasures;
        int expected;
    };
    const std::vector<Row> rows{
        {"Clean", 30, 10, 0, 0, 1},
        {"OneErasureFourCheckWords", 20, 4, 0, 1, 1},
        {"ThreeErrors", 40, 10, 3, 0, 1},           // 2e + f = 6 <= 10 - 2
        {"FourErrorsTwoErasures", 40, 10, 4, 2, 1},  // 10 <= 10
        {"FiveErrors", 40, 10, 5, 0, 1},             // 10 <= 10
        {"NineErasures", 40, 10, 0, 9, 0},           // 9 > 10 - 2
        {"ThreeErrorsThreeErasures", 40, 10, 3, 3, 0},  // 9 > 8 although within capacity
        {"OneErrorSevenErasures", 40, 10, 1, 7, 0},     // 9 > 8
        {"AsManyErasuresAsCheckWords", 40, 10, 0, 10, 0},
        {"OneErrorThreeCheckWords", 20, 3, 1, 0, 0},  // too few check words to solve
        {"OneErasureThreeCheckWords", 20, 3, 0, 1, 0},
        {"NoCheckWords", 20, 0, 0, 0, 0},
    };
    const int p = Prime();
    // The seed is fixed, so a failing row can be run again with the same blocks.
    std::mt19937 rng(77);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int trial = 0; trial < 5; ++trial) {
            const std::vector<int> codeword = Encode(RandomData(rng, row.n - row.checkWords, p), row.checkWords, p);
            ASSERT_TRUE(IsCodeword(codeword, row.checkWords, p));
            const std::vector<int> damaged = Damage(rng, codeword, row.errors, row.erasures, p);
            std::vector<int> block = damaged;
            EXPECT_EQ(decoder->Correct(block, row.checkWords), row.expected);
            // A refused block has to come back exactly as it was given, -1 marks included.
            EXPECT_EQ(block, row.expected == 1 ? codeword : damaged);
        }
    }
}

TEST_P(ErrorsCorrectionVXMTest, EndPositionsAndUnreducedValues) {
    const int p = Prime();
    std::mt19937 rng(5);
    const std::vector<int> codeword = Encode(RandomData(rng, 12, p), 8, p);

    // Location 0 (the last codeword) is found through the root 1 = 3^(p - 1).
    std::vector<int> block = codeword;
    block.back() = (block.back() + 1) % p;
    EXPECT_EQ(decoder->Correct(block, 8), 1);
    EXPECT_EQ(block, codeword);

    block = codeword;
    // One error at the highest power together with an erasure at the lowest: 2 + 1 = 3, well
    // within the eight check codewords.
    block.front() = (block.front() + 5) % p;
    block.back() = -1;
    EXPECT_EQ(decoder->Correct(block, 8), 1);
    EXPECT_EQ(block, codeword);

    // Values of p or more, and negative ones other than -1, count as their residue.
    block = codeword;
    block[3] += p;
    block[5] += 2 * p;
    // If the codeword here is p - 1, this gives -1 and counts as an erasure; the expected outcome
    // is the same, since one erasure can be corrected.
    block[7] -= p;
    EXPECT_EQ(decoder->Correct(block, 8), 1);
    EXPECT_EQ(block, codeword);
}

TEST_P(ErrorsCorrectionVXMTest, RefusesCountsOutsideItsArrays) {
    const int p = Prime();
    std::mt19937 rng(9);
    struct Row {
        const char* name;
        int n;
        int checkWords;
    };
    // A block may hold p - 1 codewords at most: the powers of 3 repeat after that, and two
    // positions would share a locator.
    for (const Row& row : {Row{"LongerThanTheField", p, 10}, Row{"NegativeCheckCount", 20, -1},
                           Row{"CheckCountBeyondTheArrays", 20, 513}}) {
        SCOPED_TRACE(row.name);
        std::vector<int> block = RandomData(rng, row.n, p);
        // A planted erasure, so that a decoder which wrote to the block before checking the counts
        // would be noticed.
        block[1] = -1;
        const std::vector<int> original = block;
        EXPECT_EQ(decoder->Correct(block, row.checkWords), 0);
        EXPECT_EQ(block, original);
    }

    ErrorsCorrectionVXM unset;  // no table block given
    // A valid codeword with nothing to correct, so the refusal can only come from the absent
    // tables.
    std::vector<int> block = Encode(RandomData(rng, 6, p), 4, p);
    const std::vector<int> original = block;
    EXPECT_EQ(unset.Correct(block, 4), 0);
    EXPECT_EQ(block, original);
}

TEST_P(ErrorsCorrectionVXMTest, RandomDamageIsCorrectedOrLeftAlone) {
    const int p = Prime();
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial) {
        // Keeps lengths to 112 in the smaller field and 120 in the larger one; at least one data
        // codeword remains, as checkWords ends at n - 1.
        const int n = std::uniform_int_distribution<int>(5, std::min(p - 1, 120))(rng);
        const int checkWords = std::uniform_int_distribution<int>(4, n - 1)(rng);
        const std::vector<int> codeword = Encode(RandomData(rng, n - checkWords, p), checkWords, p);
        // Goes past what can be corrected on purpose, so that refusals are tested too. The bound
        // on erasures below keeps the total within the block, as Damage needs.
        const int errors = std::uniform_int_distribution<int>(0, checkWords / 2 + 2)(rng);
        const int erasures = std::uniform_int_distribution<int>(0, std::min(n - errors, checkWords))(rng);
        const std::vector<int> damaged = Damage(rng, codeword, errors, erasures, p);
        std::vector<int> block = damaged;
        const int result = decoder->Correct(block, checkWords);

        // Up to three errors, two check codewords are held in reserve; with more, all may be used.
        // With ten check codewords, 3 errors and 3 erasures need 9 and exceed 8, while 4 errors
        // and 2 erasures need 10 and are accepted.
        const int limit = errors > 3 ? checkWords : checkWords - 2;
        const bool withinLimits = erasures < checkWords && 2 * errors + erasures <= limit &&
                                  (errors + erasures == 0 || checkWords >= 4);
        if (withinLimits) {
            ASSERT_EQ(result, 1) << "n " << n << " c " << checkWords << " e " << errors << " f " << erasures;
            ASSERT_EQ(block, codeword);
        } else if (result == 1) {
            // Damage beyond the limits can bring a block close to a different codeword, so the
            // result has to be valid but need not be the one encoded.
            ASSERT_TRUE(IsCodeword(block, checkWords, p));
        } else {
            ASSERT_EQ(block, damaged);
        }
    }
}

TEST_P(ErrorsCorrectionVXMTest, ArbitraryInputIsSafe) {
    // Garbage as an unreadable symbol gives it: odd lengths, check counts and values.
    const int p = Prime();
    std::mt19937 rng(4321);
    // The range takes in -1 marks, other negatives and values of p or more.
    std::uniform_int_distribution<int> value(-3, p + 3);
    for (int trial = 0; trial < 400; ++trial) {
        // Lengths run from empty to p + 1, two past the longest block. The check counts below may
        // be negative or exceed the block, and reach 520, past the 513 refused above.
        const int n = std::uniform_int_distribution<int>(0, p + 1)(rng);
        const int checkWords = std::uniform_int_distribution<int>(-2, std::min(n + 2, 520))(rng);
        std::vector<int> block(static_cast<size_t>(n));
        for (int& v : block) v = value(rng);
        const std::vector<int> original = block;
        // Success requires a true codeword with each value reduced to 0 to p - 1, whatever came
        // in.
        if (decoder->Correct(block, checkWords) == 1) {
            ASSERT_TRUE(IsCodeword(block, checkWords, p));
        } else {
            ASSERT_EQ(block, original);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, ErrorsCorrectionVXMTest,
                         ::testing::Values(Field{"PDF417", &pdfErrorCorrectionConfig},
                                           Field{"DotCode", &dotcodeErrorCorrectionConfig}),
                         [](const ::testing::TestParamInfo<Field>& info) { return info.param.name; });

}  // namespace
