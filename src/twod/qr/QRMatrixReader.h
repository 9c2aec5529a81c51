// Reading one binarised QR or Micro QR matrix: bit-matrix access, format and version
// information, the function-module layout, codeword placement and the error-correction
// blocks. The decoder builds on these steps.
#pragma once

#include <cstdint>
#include <vector>

#include "twod/qr/QRTables.h"

struct FormatInformation {
    int32_t valid = 0;  // 1 once decoded
    ErrorCorrectionLevel ecLevel{};
    uint8_t dataMask = 0;  // QR mask pattern 0..7 (Micro QR references already mapped)
    int32_t microVersion = 0;  // Micro QR: the version (41..44) its symbol number names
};

// Module (x, y) is bit x % 32 of word y * rowSize + x / 32; a set bit is dark.
struct QRBitMatrix {
    static constexpr int kCapacity = 2250;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowSize = 0;  // 32-bit words per row
    uint32_t bits[kCapacity];
    int32_t size = 0;     // height * rowSize
};

struct QRBitMatrixParser {
    QRType type = QRTypeStandard;
    QRBitMatrix bitMatrix;
    Version parsedVersion{};
    FormatInformation parsedFormatInfo;
};

struct QRDataBlock {
    static constexpr int kCapacity = 156;
    int32_t numDataCodewords = 0;
    uint8_t codewords[kCapacity];
    int32_t numCodewords = 0;
};

class QRMatrixReader {
public:
    // Version look-ups; the zero version (number 0) for anything out of range.
    static Version Version_getVersionForNumber(int number);
    static Version Version_getProvisionalVersionForDimension(int dimension);
    static Version Version_decodeVersionInformation(int bits);
    // 0 for a number outside 1..44.
    static int Version_getDimensionForVersion(const Version* version);
    // Function modules (finders, separators, timing, format and version areas,
    // alignment patterns) of the version set; an empty matrix for an invalid version.
    static QRBitMatrix Version_buildFunctionPattern(const Version& version);

    // Reading one matrix.
    static int BitMatrixParser_init(QRBitMatrixParser* parser, const QRBitMatrix* matrix, QRType type,
                                    const Version& version);
    static Version BitMatrixParser_readVersion(QRBitMatrixParser* parser);
    static int BitMatrixParser_readFormatInformation(QRBitMatrixParser* parser);
    static int BitMatrixParser_readFormatInformation_StandardQR(QRBitMatrixParser* parser);
    static int BitMatrixParser_readFormatInformation_MicroQR(QRBitMatrixParser* parser);
    // The codewords in placement order, read through the data mask (the parser's
    // matrix is left as read); empty when the format, version or size do not fit.
    static std::vector<uint8_t> BitMatrixParser_readCodewords(QRBitMatrixParser* parser);
    static int QRCopyBit(const QRBitMatrixParser* parser, int x, int y, int bits) {
        return (bits << 1) | BitMatrix_get(&parser->bitMatrix, x, y);
    }

    // Format information.
    static ErrorCorrectionLevel ErrorCorrectionLevel_forBits(int bits);
    static ErrorCorrectionLevel ErrorCorrectionLevel_forBitsMicro(int symbolNumber);
    static void FormatInformation_init(FormatInformation* info, int value, QRType type);
    static void FormatInformation_init_QRStandard(FormatInformation* info, int value);
    static void FormatInformation_init_QRMicro(FormatInformation* info, int value);
    static int FormatInformationNumBitsDiffering(uint32_t a, uint32_t b) {
        constexpr int kBitsInNibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
        uint32_t d = a ^ b;
        int count = 0;
        for (; d != 0; d >>= 4) count += kBitsInNibble[d & 0xF];
        return count;
    }
    static FormatInformation DoDecodeFormatInformation(uint32_t a, uint32_t b, QRType type);
    static FormatInformation FormatInformation_decodeFormatInformation(uint32_t a, uint32_t b, QRType type);

    // Bit matrices. Coordinates outside the matrix read as light and are not written.
    static void BitMatrix_init(QRBitMatrix* matrix, int width, int height);
    static int BitMatrix_get(const QRBitMatrix* matrix, int x, int y) {
        if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return 0;
        return (matrix->bits[y * matrix->rowSize + x / 32] >> (x % 32)) & 1u;
    }
    static void BitMatrix_set(QRBitMatrix* matrix, int x, int y) {
        if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return;
        matrix->bits[y * matrix->rowSize + x / 32] |= 1u << (x % 32);
    }
    static void BitMatrix_flip(QRBitMatrix* matrix, int x, int y);
    static void BitMatrix_setRegion(QRBitMatrix* matrix, int left, int top, int width, int height);
    static void UnmaskBitMatrix(int maskIndex, QRBitMatrix* matrix, int dimension);
    // Whether data mask `mask` (0..7) flips the module in row i, column j.
    static bool DataMaskFlips(int mask, int i, int j);

    // Splits the interleaved codewords into the version's blocks for the level; the
    // number of blocks, or 0 when the codewords do not fit the structure. `blocks`
    // has room for kMaxBlocks.
    static constexpr int kMaxBlocks = 81;
    static int DataBlock_getDataBlocks(QRDataBlock* blocks, const std::vector<uint8_t>& codewords,
                                       const Version* version, const ErrorCorrectionLevel* level);
    // Reed-Solomon over GF(256) in place: 1 corrected (or already clean), -1 when the
    // block is uncorrectable, and then unchanged.
    static int CorrectErrors(uint8_t* codewords, int numCodewords, int numDataCodewords);
};
