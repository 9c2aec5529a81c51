// Version look-ups and the function-module layout of each version.
#include "twod/qr/QRMatrixReader.h"

// Finds version records by number, by symbol size or by version code, and marks the modules a
// version reserves for its fixed patterns. The look-ups all end in the first method, which returns
// the zero record for numbers outside 1 to 44, so callers can recognise failure by number 0. That
// record has dimension 0 and yields an empty function pattern.
Version QRMatrixReader::Version_getVersionForNumber(int number) {
    if (number < 1 || number > kQRVersionCount) return Version{};
    return QR_VERSION_TABLE[number - 1];
}

Version QRMatrixReader::Version_getProvisionalVersionForDimension(int dimension) {
    if (dimension < 11 || dimension > kQRMaxDimension) return Version{};
    // Sizes 11, 13, 15 and 17 give 41 to 44; 19 and 20 give 45, which becomes the zero record.
    if (dimension <= 20) return Version_getVersionForNumber((dimension - 11) / 2 + 41);
    // The division drops remainders, so 45 and 47 both give version 7.
    return Version_getVersionForNumber((dimension - 17) / 4);
}

Version QRMatrixReader::Version_decodeVersionInformation(int bits) {
    // The codes lie at least 8 bits apart: up to 3 wrong bits are still nearest to
    // their own code.
    int bestDifference = 33;
    // The table begins at version 7, so index i stands for version i + 7.
    int bestVersion = 0;
    for (int i = 0; i < 34; ++i) {
        const int code = QR_VERSION_INFO_TABLE[i];
        if (code == bits) return Version_getVersionForNumber(i + 7);
        const int difference = FormatInformationNumBitsDiffering(static_cast<uint32_t>(bits), static_cast<uint32_t>(code));
        if (difference < bestDifference) {
            bestDifference = difference;
            bestVersion = i + 7;
        }
    }
    return bestDifference <= 3 ? Version_getVersionForNumber(bestVersion) : Version{};
}

int QRMatrixReader::Version_getDimensionForVersion(const Version* version) {
    const int v = version->number;
    if (v >= 1 && v <= 40) return 4 * v + 17;
    if (v >= 41 && v <= 44) return 2 * v - 71;
    return 0;
}

QRBitMatrix QRMatrixReader::Version_buildFunctionPattern(const Version& version) {
    QRBitMatrix matrix;
    const int n = Version_getDimensionForVersion(&version);
    BitMatrix_init(&matrix, n, n);
    if (n == 0) return matrix;
    BitMatrix_setRegion(&matrix, 0, 0, 9, 9);  // finder, separator, format information
    if (version.number > 40) {
        // Micro QR: one finder, timing along row 0 and column 0.
        BitMatrix_setRegion(&matrix, 9, 0, n - 9, 1);
        BitMatrix_setRegion(&matrix, 0, 9, 1, n - 9);
        return matrix;
    }
    BitMatrix_setRegion(&matrix, n - 8, 0, 8, 9);
    BitMatrix_setRegion(&matrix, 0, n - 8, 9, 8);
    const int count = version.alignmentPatternCount;
    const int last = count - 1;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if ((i == 0 && (j == 0 || j == last)) || (i == last && j == 0)) continue;  // under a finder
            // Five modules square about the centre: centre 18 covers 16 to 20.
            BitMatrix_setRegion(&matrix, version.alignmentPatternCenters[j] - 2,
                                version.alignmentPatternCenters[i] - 2, 5, 5);
        }
    }
    // Runs from module 9 up to the far finder region: 9 to 12 for n = 21, where that region starts
    // at 13.
    BitMatrix_setRegion(&matrix, 6, 9, 1, n - 17);  // timing
    BitMatrix_setRegion(&matrix, 9, 6, n - 17, 1);
    if (version.number >= 7) {
        // Three modules wide, directly before the finder region: columns 34 to 36 for n = 45.
        BitMatrix_setRegion(&matrix, n - 11, 0, 3, 6);  // version information
        BitMatrix_setRegion(&matrix, 0, n - 11, 6, 3);
    }
    return matrix;
}
