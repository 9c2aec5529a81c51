// Version look-ups, format information and the properties of the QR tables.
#include <gtest/gtest.h>

#include "twod/qr/QRDecoder.h"

namespace {

TEST(QRVersions, LookUpsByDimensionAndNumber) {
    struct Case {
        int dimension, number;
    };
    // A standard symbol is 4 * number + 17 modules wide, so 45 gives version 7 and 177 gives
    // version 40; Micro QR widths 11, 13 and 17 map to 41, 42 and 44. The last four widths fit no
    // version, whether between two sizes, too small, too large or negative, and must give number
    // 0.
    for (const Case& c : {Case{11, 41}, Case{13, 42}, Case{17, 44}, Case{21, 1}, Case{45, 7}, Case{177, 40},
                          Case{19, 0}, Case{10, 0}, Case{178, 0}, Case{-21, 0}}) {
        const Version v = QRDecoder::Version_getProvisionalVersionForDimension(c.dimension);
        EXPECT_EQ(v.number, c.number) << c.dimension;
        if (c.number != 0) {
            EXPECT_EQ(QRDecoder::Version_getDimensionForVersion(&v), c.dimension);
        }
    }
    // Valid numbers run from 1 to 44, so 0 and 45 sit just outside each end.
    EXPECT_EQ(QRDecoder::Version_getVersionForNumber(0).number, 0);
    EXPECT_EQ(QRDecoder::Version_getVersionForNumber(45).number, 0);
}

TEST(QRVersions, VersionInformationToleratesThreeWrongBits) {
    // The top six of the 18 bits carry the version: 0x07C94 >> 12 is 7 and 0x28C69 >> 12 is 40.
    EXPECT_EQ(QRDecoder::Version_decodeVersionInformation(0x07C94).number, 7);
    EXPECT_EQ(QRDecoder::Version_decodeVersionInformation(0x28C69 ^ 0x10101).number, 40);
    // 0x10101 flips three bits and 0x10111 a fourth. Valid words differ in at least eight bits, so
    // four errors can no longer be settled and the answer is number 0.
    EXPECT_EQ(QRDecoder::Version_decodeVersionInformation(0x28C69 ^ 0x10111).number, 0);
    EXPECT_EQ(QRDecoder::Version_decodeVersionInformation(0).number, 0);
}

// Every version's codewords fill exactly the modules its function pattern leaves:
// the table and the layout agree (QR leaves 0, 3, 4 or 7 remainder bits; M1 and M3
// end on a 4-bit codeword).
TEST(QRVersions, CodewordsFillTheDataModules) {
    for (int number = 1; number <= kQRVersionCount; ++number) {
        const Version v = QRDecoder::Version_getVersionForNumber(number);
        const QRBitMatrix function = QRDecoder::Version_buildFunctionPattern(v);
        const int n = QRDecoder::Version_getDimensionForVersion(&v);
        int dataModules = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) dataModules += !QRDecoder::BitMatrix_get(&function, x, y);
        // Version 2 leaves 359 modules for 44 codewords: 359 - 352 = 7. M1 leaves 36 for 5
        // codewords, the last only four modules long but counted as eight: 36 - 40 = -4.
        const int remainder = dataModules - 8 * v.totalCodewords;
        if (number == 41 || number == 43)
            EXPECT_EQ(remainder, -4) << number;
        else if (number > 40)
            EXPECT_EQ(remainder, 0) << number;
        else
            EXPECT_TRUE(remainder == 0 || remainder == 3 || remainder == 4 || remainder == 7) << number;
        for (int level = 0; level < 4; ++level) {
            const ECBlocks& b = v.ecBlocks[level];
            // A level the version does not offer has no block groups, so there is no sum to check.
            if (b.groups == 0) continue;
            // Both groups share one error correction length. Version 5 at level Q has (2 + 2) * 18
            // + 2 * 15 + 2 * 16 = 134 codewords.
            EXPECT_EQ((b.count1 + b.count2) * b.ecCodewordsPerBlock + b.count1 * b.dataCodewords1 +
                          b.count2 * b.dataCodewords2,
                      v.totalCodewords)
                << number << " level " << level;
        }
    }
}

TEST(QRFormat, EveryCodeIsReadWithThreeWrongBits) {
    for (QRType type : {QRTypeStandard, QRTypeMicro}) {
        const FormatInfoCode* table = type == QRTypeMicro ? MICRO_QR_FORMAT_INFO_TABLE : QR_FORMAT_INFO_TABLE;
        for (int i = 0; i < 32; ++i) {
            // 0x4021 sets bits 14, 5 and 0, so each code gets exactly three errors.
            const uint32_t damaged = static_cast<uint32_t>(table[i].code) ^ 0x4021u;
            const FormatInformation exact = QRDecoder::FormatInformation_decodeFormatInformation(
                static_cast<uint32_t>(table[i].code), static_cast<uint32_t>(table[i].code), type);
            // Both copies carry the same damage, so neither can make up for the other.
            const FormatInformation near = QRDecoder::FormatInformation_decodeFormatInformation(damaged, damaged, type);
            ASSERT_EQ(near.valid, 1) << type << " " << i;
            EXPECT_EQ(near.dataMask, exact.dataMask);
            EXPECT_EQ(near.ecLevel.name, exact.ecLevel.name);
        }
    }
    // Four wrong bits in both copies are too many.
    const uint32_t far = 0x5412u ^ 0x4023u;
    EXPECT_EQ(QRDecoder::FormatInformation_decodeFormatInformation(far, far, QRTypeStandard).valid, 0);
}

TEST(QRFormat, LevelsAndMasks) {
    struct Case {
        QRType type;
        int value;
        char level;
        int mask;
        int microVersion;
    };
    // Standard values hold two level bits above a three-bit mask: 8 | 5 is L with mask 5. Micro
    // values hold a symbol number above a two-bit mask, which is translated to the standard mask
    // numbering: 0, 1, 2, 3 become 1, 4, 6, 7.
    for (const Case& c : {Case{QRTypeStandard, 0, 'M', 0, 0}, Case{QRTypeStandard, 8 | 5, 'L', 5, 0},
                          Case{QRTypeStandard, 16 | 7, 'H', 7, 0}, Case{QRTypeStandard, 24 | 2, 'Q', 2, 0},
                          Case{QRTypeMicro, 0, 'N', 1, 41}, Case{QRTypeMicro, (2 << 2) | 1, 'M', 4, 42},
                          Case{QRTypeMicro, (3 << 2) | 2, 'L', 6, 43}, Case{QRTypeMicro, (7 << 2) | 3, 'Q', 7, 44}}) {
        FormatInformation info;
        QRDecoder::FormatInformation_init(&info, c.value, c.type);
        EXPECT_EQ(info.ecLevel.name, c.level) << c.value;
        EXPECT_EQ(info.dataMask, c.mask) << c.value;
        EXPECT_EQ(info.microVersion, c.microVersion) << c.value;
    }
}

}  // namespace
