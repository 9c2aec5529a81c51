#include "core/Bits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Bits MakeBits(std::vector<unsigned char> bytes) { return Bits(bytes); }

struct ReadStep {
    int n;
    int value;
    int byteOffset;  // after the read
    int bitOffset;
};

struct ReadCase {
    const char* name;
    std::vector<unsigned char> bytes;
    std::vector<ReadStep> steps;
};

class BitsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BitsReadTest, ReadsFieldsMostSignificantBitFirst) {
    const ReadCase& c = GetParam();
    Bits bits = MakeBits(c.bytes);
    for (const ReadStep& step : c.steps) {
        SCOPED_TRACE(step.n);
        const int availableBefore = bits.AvailableBits();
        EXPECT_EQ(bits.PreviewBits(step.n), step.value);
        EXPECT_EQ(bits.ReadBits(step.n), step.value);
        EXPECT_EQ(bits.ByteOffset(), step.byteOffset);
        EXPECT_EQ(bits.BitOffset(), step.bitOffset);
        if (step.value != -1 || step.n == 32) {
            EXPECT_EQ(bits.AvailableBits(), availableBefore - step.n);
        } else {
            EXPECT_EQ(bits.AvailableBits(), availableBefore);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BitsReadTest,
    ::testing::Values(
        // Fields that straddle a byte, then a refused over-long read and a retry.
        ReadCase{"Straddling", {0xA5, 0x3C}, {{3, 5, 0, 3}, {9, 0x53, 1, 4}, {5, -1, 1, 4}, {4, 0xC, 2, 0}}},
        // Reads that end exactly on byte boundaries, and a zero-length read at the end.
        ReadCase{"ByteAligned", {0x12, 0x34, 0x56}, {{8, 0x12, 1, 0}, {16, 0x3456, 3, 0}, {0, 0, 3, 0}, {1, -1, 3, 0}}},
        // A partial byte then whole bytes then a tail inside one read.
        ReadCase{"LongUnaligned", {0xFF, 0x00, 0xAA, 0x0F, 0xF0}, {{4, 0xF, 0, 4}, {24, 0xF00AA0, 3, 4}, {8, 0xFF, 4, 4}}},
        // Full 32-bit reads: the first bit lands in the sign bit.
        ReadCase{"ThirtyTwoBits", {0x81, 0x02, 0x03, 0x04, 0x7F, 0xFF, 0xFF, 0xFF},
                 {{32, static_cast<int>(0x81020304u), 4, 0}, {32, 0x7FFFFFFF, 8, 0}}},
        ReadCase{"ThirtyTwoOnesLookLikeFailure", {0xFF, 0xFF, 0xFF, 0xFF}, {{32, -1, 4, 0}}},
        ReadCase{"WithinOneByte", {0xB4}, {{1, 1, 0, 1}, {2, 1, 0, 3}, {3, 5, 0, 6}, {2, 0, 1, 0}, {0, 0, 1, 0}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(BitsTest, BadCountsChangeNothing) {
    for (int n : {-1, 33, -100, 1000}) {
        Bits bits = MakeBits({0xA5, 0x3C, 0x11, 0x22, 0x33});
        ASSERT_EQ(bits.ReadBits(3), 5);
        EXPECT_EQ(bits.ReadBits(n), -1) << n;
        EXPECT_EQ(bits.PreviewBits(n), -1) << n;
        EXPECT_EQ(bits.ByteOffset(), 0);
        EXPECT_EQ(bits.BitOffset(), 3);
        EXPECT_EQ(bits.AvailableBits(), 37);
    }
}

TEST(BitsTest, EmptyReader) {
    Bits bits = MakeBits({});
    EXPECT_EQ(bits.AvailableBits(), 0);
    EXPECT_EQ(bits.ReadBits(0), 0);
    EXPECT_EQ(bits.PreviewBits(0), 0);
    EXPECT_EQ(bits.ReadBits(1), -1);
    EXPECT_EQ(bits.PreviewBits(1), -1);
    EXPECT_EQ(bits.ByteOffset(), 0);
    EXPECT_EQ(bits.BitOffset(), 0);
}

TEST(BitsTest, ConstructorsCopyTheBytes) {
    // Signed chars above 0x7F still read as the unsigned byte values.
    std::vector<char> signedBytes{static_cast<char>(0xF0), 0x0F};
    Bits fromChars(signedBytes);
    signedBytes[0] = 0;  // the reader owns its copy
    EXPECT_EQ(fromChars.ReadBits(12), 0xF00);

    std::vector<unsigned char> bytes{0x80, 0x01};
    Bits original(bytes);
    bytes.clear();
    ASSERT_EQ(original.ReadBits(5), 0x10);
    Bits copy(original);
    EXPECT_EQ(copy.ByteOffset(), 0);
    EXPECT_EQ(copy.BitOffset(), 5);
    EXPECT_EQ(copy.ReadBits(11), 1);
    EXPECT_EQ(original.AvailableBits(), 11);  // the copy reads on its own
}

}  // namespace
