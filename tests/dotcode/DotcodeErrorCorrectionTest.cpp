// Correction of whole DotCode symbols over GF(113): symbols of one to three interleaved
// blocks, built here with their check words, then damaged.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dotcode/DotcodeErrorCorrection.h"

namespace {
namespace dotcode_error_correction {

constexpr int kP = 113;

int Mul(int a, int b) { return a * b % kP; }

// A symbol of n codewords: arbitrary data, then n / 3 + 2 check words. Every block
// (positions b, b + c, b + 2c, ...) is a code word with roots 3^1 .. 3^h, h being the
// number of check words among its members, which come last in it.
std::vector<int> Symbol(int n) {
    const int checks = n / 3 + 2;
    const int blocks = (n + 111) / 112;
    std::vector<int> symbol(static_cast<size_t>(n));
    for (int i = 0; i < n - checks; ++i) symbol[static_cast<size_t>(i)] = (i * 37 + 11) % kP;
    for (int b = 0; b < blocks; ++b) {
        std::vector<size_t> members;
        int held = 0;
        for (int i = b; i < n; i += blocks) {
            members.push_back(static_cast<size_t>(i));
            if (i >= n - checks) ++held;
        }
        // Generator: product of (x - 3^i), highest degree first.
        std::vector<int> g{1};
        for (int i = 1, root = 3; i <= held; ++i, root = Mul(root, 3)) {
            std::vector<int> next(g.size() + 1, 0);
            for (size_t j = 0; j < g.size(); ++j) {
                next[j] = (next[j] + g[j]) % kP;
                next[j + 1] = (next[j + 1] + kP - Mul(g[j], root)) % kP;
            }
            g.swap(next);
        }
        // Remainder of data * x^held by g; the check words are its negation.
        const size_t dataCount = members.size() - static_cast<size_t>(held);
        std::vector<int> r(members.size(), 0);
        for (size_t j = 0; j < dataCount; ++j) r[j] = symbol[members[j]];
        for (size_t j = 0; j < dataCount; ++j) {
            const int f = r[j];
            if (f == 0) continue;
            for (size_t t = 0; t < g.size(); ++t) r[j + t] = (r[j + t] + kP - Mul(f, g[t])) % kP;
        }
        for (size_t j = dataCount; j < members.size(); ++j) symbol[members[j]] = (kP - r[j]) % kP;
    }
    return symbol;
}

struct Damage {
    int position;
    int change;  // -1: an erasure; otherwise added to the value
};

struct Case {
    const char* label;
    int n;
    std::vector<Damage> damage;
    bool corrected;
};

std::vector<Damage> Erasures(int from, int count, int step) {
    std::vector<Damage> d;
    for (int i = 0; i < count; ++i) d.push_back({from + i * step, -1});
    return d;
}

std::vector<Damage> Errors(int from, int count, int step) {
    std::vector<Damage> d;
    for (int i = 0; i < count; ++i) d.push_back({from + i * step, 1 + i % 5});
    return d;
}

std::vector<Damage> Plus(std::vector<Damage> a, const std::vector<Damage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DotcodeErrorCorrection, SymbolsOfOneToThreeBlocks) {
    const Case cases[] = {
        // 12 codewords hold 6 check words; the block is decoded with 5 of them. With at
        // most three errors the decoder keeps two check words in reserve (2e + f <= 3).
        {"12 clean", 12, {}, true},
        {"12, 3 erasures", 12, Erasures(0, 3, 4), true},
        {"12, 1 error", 12, Errors(6, 1, 1), true},
        {"12, 1 error and 1 erasure", 12, Plus(Errors(2, 1, 1), Erasures(9, 1, 1)), true},
        {"12, 4 erasures", 12, Erasures(0, 4, 3), false},
        {"12, 2 errors", 12, Errors(1, 2, 5), false},
        {"112, 19 errors", 112, Errors(0, 19, 5), true},
        // Two blocks of 57 and 56 decoded with 19 and 18 check words: nine errors each.
        {"113 clean", 113, {}, true},
        {"113, error in codeword 1", 113, Errors(1, 1, 1), true},
        {"113, 9 errors per block", 113, Errors(0, 18, 3), true},
        {"113, 17 erasures in block 0", 113, Erasures(0, 17, 2), true},
        {"113, 18 erasures in block 0", 113, Erasures(0, 18, 2), false},
        {"113, 16 erasures in block 1", 113, Erasures(1, 16, 2), true},
        {"113, 17 erasures in block 1", 113, Erasures(1, 17, 2), false},
        // Three blocks holding 26, 25 and 26 check words, decoded with 25, 25 and 24.
        {"226 clean", 226, {}, true},
        {"226, 12 errors per block", 226, Errors(0, 36, 1), true},
        {"226, 23 erasures in block 1", 226, Erasures(1, 23, 3), true},
        {"226, 24 erasures in block 1", 226, Erasures(1, 24, 3), false},
        {"226, 22 erasures in block 2", 226, Erasures(2, 22, 3), true},
        {"300, 16 errors per block", 300, Errors(0, 48, 1), true},
        {"300, 17 errors in block 2", 300, Errors(2, 17, 3), false},
    };
    for (const Case& c : cases) {
        const std::vector<int> symbol = Symbol(c.n);
        std::vector<int> read = symbol;
        for (const Damage& d : c.damage) {
            int& v = read[static_cast<size_t>(d.position)];
            v = d.change < 0 ? -1 : (v + d.change) % kP;
        }
        std::vector<int> corrected = read;
        DotcodeErrorCorrection correction;
        EXPECT_EQ(correction.Correct(corrected), c.corrected) << c.label;
        if (c.corrected)
            EXPECT_EQ(corrected, symbol) << c.label;
        else
            EXPECT_EQ(corrected, read) << c.label;  // the first block fails: nothing changes
    }
}

// A symbol read from too wide a grid: its 41 codewords, then two more, the last five
// positions unreadable. The true code word followed by zeros satisfies every check word of
// 41 codewords, the number a 43-codeword block is decoded with (one fewer than its 16), but
// not the 16th: the correction must fail and leave the reading as it was.
TEST(DotcodeErrorCorrection, ACodeWordFollowedByZerosIsNoLongerSymbol) {
    std::vector<int> read = Symbol(41);
    read.push_back(0);
    read.push_back(0);
    for (size_t i = 38; i < read.size(); ++i) read[i] = -1;
    const std::vector<int> before = read;
    DotcodeErrorCorrection correction;
    EXPECT_FALSE(correction.Correct(read));
    EXPECT_EQ(read, before);
}

TEST(DotcodeErrorCorrection, AFailingBlockKeepsTheBlocksBeforeItCorrected) {
    const std::vector<int> symbol = Symbol(226);
    std::vector<int> read = symbol;
    read[0] = (read[0] + 1) % kP;  // block 0: one error
    for (int i = 1; i < 226; i += 3) read[static_cast<size_t>(i)] = -1;  // block 1: all erased
    read[2] = (read[2] + 1) % kP;  // block 2: one error
    std::vector<int> corrected = read;
    DotcodeErrorCorrection correction;
    EXPECT_FALSE(correction.Correct(corrected));
    std::vector<int> expected = read;
    expected[0] = symbol[0];
    EXPECT_EQ(corrected, expected);
}

TEST(DotcodeErrorCorrection, ValuesPastTheFieldAreTakenModuloItAndAnEmptyListIsFine) {
    const std::vector<int> symbol = Symbol(20);
    std::vector<int> read = symbol;
    read[4] += kP;
    DotcodeErrorCorrection correction;
    EXPECT_TRUE(correction.Correct(read));
    EXPECT_EQ(read, symbol);

    std::vector<int> empty;
    EXPECT_TRUE(correction.Correct(empty));
    EXPECT_TRUE(empty.empty());
}

}  // namespace dotcode_error_correction
}  // namespace
