// The 64-bit key of byte strings used to recognise repeats.
#include "core/VXHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint64_t HashOf(const std::string& s) {
    return VXHash_8(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

TEST(Hash8, KnownKeys) {
    struct Row {
        std::string input;
        uint64_t key;
    } rows[] = {
        {"", 0xFFFFFFFFFFFFFFFFull},
        {"abc", 0xFFFFFFFFFF9C9D9Eull},
        {"01234567", ~0x3736353433323130ull},
        // "8" flips bits 24, 32, 40 (column 0); "9" flips bits 2, 26, 34, 42 (column 2).
        {"0123456789", 0xC8C9CFCEC9CDCECBull},
    };
    for (const Row& r : rows) EXPECT_EQ(HashOf(r.input), r.key) << r.input;
    EXPECT_EQ(VXHash_8(nullptr, -5), 0xFFFFFFFFFFFFFFFFull);
}

TEST(Hash8, ColumnsOfLaterBytes) {
    // A single set bit at index i (i >= 8) lands in bit 0 of its column.
    const int expectedColumn[] = {0, 2, 3, 4, 5, 6, 7, 0, 1, 3, 4, 5, 6, 7, 0, 1, 2};
    for (int i = 8; i <= 24; ++i) {
        std::string s(static_cast<size_t>(i) + 1, '\0');
        s[static_cast<size_t>(i)] = 1;
        EXPECT_EQ(~HashOf(s), uint64_t{1} << expectedColumn[i - 8]) << i;
    }
}

TEST(Hash8, CancellationAndTrailingZeros) {
    std::string base = "ABCDEFGH" + std::string(10, '\0');
    std::string twin = base;
    twin[8] = 'Q';
    twin[15] = 'Q';  // same column as index 8
    EXPECT_EQ(HashOf(twin), HashOf(base));
    EXPECT_EQ(HashOf(std::string("xyz") + '\0'), HashOf("xyz"));
    EXPECT_EQ(HashOf(std::string("0123456789") + std::string(30, '\0')), HashOf("0123456789"));
    EXPECT_NE(HashOf("0123456789"), HashOf("0123456798"));
}

}  // namespace
