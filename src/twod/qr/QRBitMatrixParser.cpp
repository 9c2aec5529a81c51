// Reading one binarised matrix: bit-matrix access, format and version information,
// unmasking and the codewords in placement order.
#include <cstring>

#include "twod/qr/QRDecoder.h"

namespace {

// The format codes lie at least 7 bits apart: 3 wrong bits are still nearest to
// their own code.
constexpr int kMaxFormatBitErrors = 3;
// Format information printed without its mask is read after XOR with the mask.
constexpr uint32_t kQRFormatMask = 0x5412;
constexpr uint32_t kMicroFormatMask = 0x4445;
// Micro QR mask reference 0..3 -> QR mask pattern.
constexpr uint8_t kMicroMaskMap[4] = {1, 4, 6, 7};

bool MaskPredicate(int mask, int i, int j) {
    switch (mask) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        default: return false;
    }
}

}  // namespace

void QRDecoder::BitMatrix_init(QRBitMatrix* matrix, int width, int height) {
    std::memset(matrix->bits, 0, sizeof matrix->bits);
    const int rowSize = width > 0 ? (width + 31) / 32 : 0;
    if (width <= 0 || height <= 0 || rowSize * height > QRBitMatrix::kCapacity) {
        matrix->width = matrix->height = matrix->rowSize = matrix->size = 0;
        return;
    }
    matrix->width = width;
    matrix->height = height;
    matrix->rowSize = rowSize;
    matrix->size = rowSize * height;
}

int QRDecoder::BitMatrix_get(const QRBitMatrix* matrix, int x, int y) {
    if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return 0;
    return (matrix->bits[y * matrix->rowSize + x / 32] >> (x % 32)) & 1u;
}

void QRDecoder::BitMatrix_set(QRBitMatrix* matrix, int x, int y) {
    if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return;
    matrix->bits[y * matrix->rowSize + x / 32] |= 1u << (x % 32);
}

void QRDecoder::BitMatrix_flip(QRBitMatrix* matrix, int x, int y) {
    if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return;
    matrix->bits[y * matrix->rowSize + x / 32] ^= 1u << (x % 32);
}

void QRDecoder::BitMatrix_setRegion(QRBitMatrix* matrix, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) BitMatrix_set(matrix, x, y);
}

void QRDecoder::UnmaskBitMatrix(int maskIndex, QRBitMatrix* matrix, int dimension) {
    for (int i = 0; i < dimension; ++i)
        for (int j = 0; j < dimension; ++j)
            if (MaskPredicate(maskIndex, i, j)) BitMatrix_flip(matrix, j, i);
}

int QRDecoder::QRCopyBit(const QRBitMatrixParser* parser, int x, int y, int bits) {
    return (bits << 1) | BitMatrix_get(&parser->bitMatrix, x, y);
}

ErrorCorrectionLevel QRDecoder::ErrorCorrectionLevel_forBits(int bits) {
    switch (bits & 3) {
        case 0: return {1, 0, 'M'};
        case 1: return {0, 1, 'L'};
        case 2: return {3, 2, 'H'};
        default: return {2, 3, 'Q'};
    }
}

ErrorCorrectionLevel QRDecoder::ErrorCorrectionLevel_forBitsMicro(int symbolNumber) {
    // Symbols M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M, M4-Q.
    switch (symbolNumber & 7) {
        case 0: return {0, 255, 'N'};  // M1 detects errors only
        case 1: case 3: case 5: return {0, 1, 'L'};
        case 2: case 4: case 6: return {1, 0, 'M'};
        default: return {2, 3, 'Q'};
    }
}

void QRDecoder::FormatInformation_init_QRStandard(FormatInformation* info, int value) {
    info->ecLevel = ErrorCorrectionLevel_forBits((value >> 3) & 3);
    info->dataMask = static_cast<uint8_t>(value & 7);
    info->microVersion = 0;
}

void QRDecoder::FormatInformation_init_QRMicro(FormatInformation* info, int value) {
    static constexpr int kVersionOfSymbol[8] = {41, 42, 42, 43, 43, 44, 44, 44};
    const int symbol = (value >> 2) & 7;
    info->ecLevel = ErrorCorrectionLevel_forBitsMicro(symbol);
    info->dataMask = kMicroMaskMap[value & 3];
    info->microVersion = kVersionOfSymbol[symbol];
}

void QRDecoder::FormatInformation_init(FormatInformation* info, int value, QRType type) {
    if (type == QRTypeMicro)
        FormatInformation_init_QRMicro(info, value);
    else
        FormatInformation_init_QRStandard(info, value);
    info->valid = 1;
}

int QRDecoder::FormatInformationNumBitsDiffering(uint32_t a, uint32_t b) {
    static constexpr int kBitsInNibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    uint32_t d = a ^ b;
    int count = 0;
    for (; d != 0; d >>= 4) count += kBitsInNibble[d & 0xF];
    return count;
}

namespace {

// The value of the format code nearest to a (or, for QR with two differing copies, to
// b), and its distance in bits; an exact match of either copy ends the search.
int NearestFormatValue(uint32_t a, uint32_t b, QRType type, int& distance) {
    const FormatInfoCode* table = type == QRTypeMicro ? MICRO_QR_FORMAT_INFO_TABLE : QR_FORMAT_INFO_TABLE;
    distance = 33;
    int value = 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t code = static_cast<uint32_t>(table[i].code);
        if (code == a || code == b) {
            distance = 0;
            return table[i].value;
        }
        int d = QRDecoder::FormatInformationNumBitsDiffering(a, code);
        if (d < distance) {
            distance = d;
            value = table[i].value;
        }
        if (type != QRTypeMicro && a != b) {
            d = QRDecoder::FormatInformationNumBitsDiffering(b, code);
            if (d < distance) {
                distance = d;
                value = table[i].value;
            }
        }
    }
    return value;
}

}  // namespace

FormatInformation QRDecoder::DoDecodeFormatInformation(uint32_t a, uint32_t b, QRType type) {
    FormatInformation info;
    int distance = 0;
    const int value = NearestFormatValue(a, b, type, distance);
    if (distance <= kMaxFormatBitErrors) FormatInformation_init(&info, value, type);
    return info;
}

FormatInformation QRDecoder::FormatInformation_decodeFormatInformation(uint32_t a, uint32_t b, QRType type) {
    // Symbols printed without the format mask are read too. An exact reading of either
    // kind wins: an unmasked Micro QR code can lie within 3 bits of a masked code of
    // another symbol. Otherwise the masked reading comes first, as printers mask.
    const uint32_t mask = type == QRTypeMicro ? kMicroFormatMask : kQRFormatMask;
    int maskedDistance = 0, unmaskedDistance = 0;
    const int masked = NearestFormatValue(a, b, type, maskedDistance);
    const int unmasked = NearestFormatValue(a ^ mask, b ^ mask, type, unmaskedDistance);
    FormatInformation info;
    if (maskedDistance == 0 || (unmaskedDistance != 0 && maskedDistance <= kMaxFormatBitErrors))
        FormatInformation_init(&info, masked, type);
    else if (unmaskedDistance <= kMaxFormatBitErrors)
        FormatInformation_init(&info, unmasked, type);
    return info;
}

int QRDecoder::BitMatrixParser_init(QRBitMatrixParser* parser, const QRBitMatrix* matrix, QRType type,
                                    const Version& version) {
    const int n = matrix->height;
    const bool sizeOk = matrix->width == n && ((n >= 11 && n <= 17 && n % 2 == 1) ||
                                               (n >= 21 && n <= kQRMaxDimension && n % 4 == 1));
    if (!sizeOk) return -1;
    parser->type = type;
    parser->bitMatrix = *matrix;
    parser->parsedVersion = type == QRTypeMicro ? version : Version{};
    parser->parsedFormatInfo = FormatInformation();
    return 0;
}

Version QRDecoder::BitMatrixParser_readVersion(QRBitMatrixParser* parser) {
    if (parser->type == QRTypeMicro) return parser->parsedVersion;
    const int n = parser->bitMatrix.height;
    if (n <= 44) return parser->parsedVersion = Version_getVersionForNumber((n - 17) / 4);

    // Versions 7 and up carry their number twice; the bottom-left copy stands in for a
    // damaged top-right one.
    int bits = 0;
    for (int y = 5; y >= 0; --y)
        for (int x = n - 9; x >= n - 11; --x) bits = QRCopyBit(parser, x, y, bits);
    Version version = Version_decodeVersionInformation(bits);
    if (Version_getDimensionForVersion(&version) == n) return parser->parsedVersion = version;

    bits = 0;
    for (int x = 5; x >= 0; --x)
        for (int y = n - 9; y >= n - 11; --y) bits = QRCopyBit(parser, x, y, bits);
    version = Version_decodeVersionInformation(bits);
    if (Version_getDimensionForVersion(&version) == n) return parser->parsedVersion = version;
    return parser->parsedVersion = Version{};
}

int QRDecoder::BitMatrixParser_readFormatInformation(QRBitMatrixParser* parser) {
    if (parser->parsedFormatInfo.valid) return 0;
    return parser->type == QRTypeMicro ? BitMatrixParser_readFormatInformation_MicroQR(parser)
                                       : BitMatrixParser_readFormatInformation_StandardQR(parser);
}

int QRDecoder::BitMatrixParser_readFormatInformation_StandardQR(QRBitMatrixParser* parser) {
    const int n = parser->bitMatrix.height;
    // Around the top-left finder...
    int first = 0;
    for (int x = 0; x < 6; ++x) first = QRCopyBit(parser, x, 8, first);
    first = QRCopyBit(parser, 7, 8, first);
    first = QRCopyBit(parser, 8, 8, first);
    first = QRCopyBit(parser, 8, 7, first);
    for (int y = 5; y >= 0; --y) first = QRCopyBit(parser, 8, y, first);
    // ...and split between the other two.
    int second = 0;
    for (int y = n - 1; y >= n - 7; --y) second = QRCopyBit(parser, 8, y, second);
    for (int x = n - 8; x < n; ++x) second = QRCopyBit(parser, x, 8, second);

    parser->parsedFormatInfo = FormatInformation_decodeFormatInformation(
        static_cast<uint32_t>(first), static_cast<uint32_t>(second), QRTypeStandard);
    return parser->parsedFormatInfo.valid ? 0 : -1;
}

int QRDecoder::BitMatrixParser_readFormatInformation_MicroQR(QRBitMatrixParser* parser) {
    int word = 0;
    for (int x = 1; x <= 8; ++x) word = QRCopyBit(parser, x, 8, word);
    for (int y = 7; y >= 1; --y) word = QRCopyBit(parser, 8, y, word);
    parser->parsedFormatInfo = FormatInformation_decodeFormatInformation(
        static_cast<uint32_t>(word), static_cast<uint32_t>(word), QRTypeMicro);
    return parser->parsedFormatInfo.valid ? 0 : -1;
}

std::vector<uint8_t> QRDecoder::BitMatrixParser_readCodewords(QRBitMatrixParser* parser) {
    if (BitMatrixParser_readFormatInformation(parser) < 0) return {};
    const FormatInformation& format = parser->parsedFormatInfo;
    if (format.dataMask > 7) return {};

    const Version version = BitMatrixParser_readVersion(parser);
    const bool micro = parser->type == QRTypeMicro;
    if (micro ? version.number < 41 || version.number > 44 : version.number < 1 || version.number > 40) return {};
    const int n = parser->bitMatrix.height;
    if (Version_getDimensionForVersion(&version) != n) return {};
    // A Micro QR symbol number belongs to one size: the grid must be that size.
    if (micro && format.microVersion != version.number) return {};
    const ECBlocks& blocks = version.ecBlocks[format.ecLevel.ordinal];
    if (blocks.groups == 0) return {};

    QRBitMatrix& matrix = parser->bitMatrix;
    UnmaskBitMatrix(format.dataMask, &matrix, n);
    const QRBitMatrix function = Version_buildFunctionPattern(version);

    // The last data codeword of M1 and M3 holds 4 bits; it is kept in the high nibble.
    const int halfCodeword = version.number == 41 || version.number == 43 ? blocks.dataCodewords1 - 1 : -1;
    std::vector<uint8_t> codewords;
    codewords.reserve(static_cast<size_t>(version.totalCodewords));
    int current = 0;
    int bitsRead = 0;
    bool upward = true;
    // Column pairs from the right, alternately upwards and downwards; QR skips the
    // vertical timing column.
    for (int x = n - 1; x > 0; x -= 2) {
        if (!micro && x == 6) --x;
        for (int k = 0; k < n; ++k) {
            const int y = upward ? n - 1 - k : k;
            for (int c = x; c >= x - 1; --c) {
                if (BitMatrix_get(&function, c, y)) continue;
                current = (current << 1) | BitMatrix_get(&matrix, c, y);
                ++bitsRead;
                const int size = static_cast<int>(codewords.size()) == halfCodeword ? 4 : 8;
                if (bitsRead == size) {
                    codewords.push_back(static_cast<uint8_t>(current << (8 - size)));
                    current = 0;
                    bitsRead = 0;
                }
            }
        }
        upward = !upward;
    }
    if (static_cast<int>(codewords.size()) != version.totalCodewords) return {};
    return codewords;
}
