// Reading one binarised matrix: its format and version information, then the
// codewords in placement order.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "twod/qr/QRMatrixReader.h"

namespace {

// One module of the data region: where it lies, and bit m of `masks` set when data
// mask m flips it.
struct DataModule {
    uint8_t x;
    uint8_t y;
    uint8_t masks;
};

// The modules outside the version's function patterns in codeword order: column pairs
// from the right, alternately upwards and downwards; QR skips the vertical timing
// column.
std::vector<DataModule> BuildDataOrder(const Version& version, bool micro) {
    const QRBitMatrix function = QRMatrixReader::Version_buildFunctionPattern(version);
    const int n = function.height;
    std::vector<DataModule> order;
    order.reserve(static_cast<size_t>(version.totalCodewords) * 8);
    bool upward = true;
    for (int x = n - 1; x > 0; x -= 2) {
        if (!micro && x == 6) --x;
        for (int k = 0; k < n; ++k) {
            const int y = upward ? n - 1 - k : k;
            for (int c = x; c >= x - 1; --c) {
                if (QRMatrixReader::BitMatrix_get(&function, c, y)) continue;
                uint8_t masks = 0;
                for (int m = 0; m < 8; ++m)
                    if (QRMatrixReader::DataMaskFlips(m, y, c)) masks = static_cast<uint8_t>(masks | (1u << m));
                order.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(y), masks});
            }
        }
        upward = !upward;
    }
    return order;
}

// The order depends on nothing but the version, while a parser reads one matrix: each
// version's order is worked out once, on first use, and shared read-only after. A
// version record that is not the table's own gets an order of its own. The shared
// orders are never destroyed: a request still decoding while the process exits keeps
// reading them.
const std::vector<DataModule>& DataOrderFor(const Version& version, bool micro, std::vector<DataModule>& own) {
    struct Shared {
        std::once_flag once;
        std::vector<DataModule> order;
    };
    static std::array<Shared, kQRVersionCount>& shared = *new std::array<Shared, kQRVersionCount>();
    const int index = version.number - 1;
    if (index >= 0 && index < kQRVersionCount && micro == (version.number > 40) &&
        std::memcmp(&version, &QR_VERSION_TABLE[index], sizeof version) == 0) {
        Shared& slot = shared[static_cast<size_t>(index)];
        std::call_once(slot.once, [&] { slot.order = BuildDataOrder(QR_VERSION_TABLE[index], micro); });
        return slot.order;
    }
    own = BuildDataOrder(version, micro);
    return own;
}

}  // namespace

int QRMatrixReader::BitMatrixParser_init(QRBitMatrixParser* parser, const QRBitMatrix* matrix, QRType type,
                                    const Version& version) {
    const int n = matrix->height;
    const bool sizeOk = matrix->width == n && ((n >= 11 && n <= 17 && n % 2 == 1) ||
                                               (n >= 21 && n <= kQRMaxDimension && n % 4 == 1));
    if (!sizeOk) return -1;
    parser->type = type;
    // The matrix's rows only: nothing reads past them.
    QRBitMatrix& copy = parser->bitMatrix;
    copy.width = matrix->width;
    copy.height = matrix->height;
    copy.rowSize = matrix->rowSize;
    copy.size = std::clamp(matrix->size, 0, QRBitMatrix::kCapacity);
    std::copy(matrix->bits, matrix->bits + copy.size, copy.bits);
    parser->parsedVersion = type == QRTypeMicro ? version : Version{};
    parser->parsedFormatInfo = FormatInformation();
    return 0;
}

Version QRMatrixReader::BitMatrixParser_readVersion(QRBitMatrixParser* parser) {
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

int QRMatrixReader::BitMatrixParser_readFormatInformation(QRBitMatrixParser* parser) {
    if (parser->parsedFormatInfo.valid) return 0;
    return parser->type == QRTypeMicro ? BitMatrixParser_readFormatInformation_MicroQR(parser)
                                       : BitMatrixParser_readFormatInformation_StandardQR(parser);
}

int QRMatrixReader::BitMatrixParser_readFormatInformation_StandardQR(QRBitMatrixParser* parser) {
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

int QRMatrixReader::BitMatrixParser_readFormatInformation_MicroQR(QRBitMatrixParser* parser) {
    int word = 0;
    for (int x = 1; x <= 8; ++x) word = QRCopyBit(parser, x, 8, word);
    for (int y = 7; y >= 1; --y) word = QRCopyBit(parser, 8, y, word);
    parser->parsedFormatInfo = FormatInformation_decodeFormatInformation(
        static_cast<uint32_t>(word), static_cast<uint32_t>(word), QRTypeMicro);
    return parser->parsedFormatInfo.valid ? 0 : -1;
}

std::vector<uint8_t> QRMatrixReader::BitMatrixParser_readCodewords(QRBitMatrixParser* parser) {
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

    // The matrix is read through the mask rather than unmasked: it stays as read.
    const QRBitMatrix& matrix = parser->bitMatrix;
    std::vector<DataModule> own;
    const std::vector<DataModule>& order = DataOrderFor(version, micro, own);
    const int mask = format.dataMask;

    // The last data codeword of M1 and M3 holds 4 bits; it is kept in the high nibble.
    const int halfCodeword = version.number == 41 || version.number == 43 ? blocks.dataCodewords1 - 1 : -1;
    std::vector<uint8_t> codewords;
    codewords.reserve(static_cast<size_t>(version.totalCodewords));
    int current = 0;
    int bitsRead = 0;
    for (const DataModule& m : order) {
        const int bit = BitMatrix_get(&matrix, m.x, m.y) ^ ((m.masks >> mask) & 1);
        current = (current << 1) | bit;
        ++bitsRead;
        const int size = static_cast<int>(codewords.size()) == halfCodeword ? 4 : 8;
        if (bitsRead == size) {
            codewords.push_back(static_cast<uint8_t>(current << (8 - size)));
            current = 0;
            bitsRead = 0;
        }
    }
    if (static_cast<int>(codewords.size()) != version.totalCodewords) return {};
    return codewords;
}
