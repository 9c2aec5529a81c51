// Format information: error-correction level and data mask from the 15 format bits.
#include "twod/qr/QRMatrixReader.h"

namespace {

// The format codes lie at least 7 bits apart: 3 wrong bits are still nearest to
// their own code.
constexpr int kMaxFormatBitErrors = 3;
// Format information printed without its mask is read after XOR with the mask.
constexpr uint32_t kQRFormatMask = 0x5412;
constexpr uint32_t kMicroFormatMask = 0x4445;
// Micro QR mask reference 0..3 -> QR mask pattern.
constexpr uint8_t kMicroMaskMap[4] = {1, 4, 6, 7};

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
        int d = QRMatrixReader::FormatInformationNumBitsDiffering(a, code);
        if (d < distance) {
            distance = d;
            value = table[i].value;
        }
        if (type != QRTypeMicro && a != b) {
            d = QRMatrixReader::FormatInformationNumBitsDiffering(b, code);
            if (d < distance) {
                distance = d;
                value = table[i].value;
            }
        }
    }
    return value;
}

}  // namespace

ErrorCorrectionLevel QRMatrixReader::ErrorCorrectionLevel_forBits(int bits) {
    switch (bits & 3) {
        case 0: return {1, 0, 'M'};
        case 1: return {0, 1, 'L'};
        case 2: return {3, 2, 'H'};
        default: return {2, 3, 'Q'};
    }
}

ErrorCorrectionLevel QRMatrixReader::ErrorCorrectionLevel_forBitsMicro(int symbolNumber) {
    // Symbols M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M, M4-Q.
    switch (symbolNumber & 7) {
        case 0: return {0, 255, 'N'};  // M1 detects errors only
        case 1: case 3: case 5: return {0, 1, 'L'};
        case 2: case 4: case 6: return {1, 0, 'M'};
        default: return {2, 3, 'Q'};
    }
}

void QRMatrixReader::FormatInformation_init_QRStandard(FormatInformation* info, int value) {
    info->ecLevel = ErrorCorrectionLevel_forBits((value >> 3) & 3);
    info->dataMask = static_cast<uint8_t>(value & 7);
    info->microVersion = 0;
}

void QRMatrixReader::FormatInformation_init_QRMicro(FormatInformation* info, int value) {
    static constexpr int kVersionOfSymbol[8] = {41, 42, 42, 43, 43, 44, 44, 44};
    const int symbol = (value >> 2) & 7;
    info->ecLevel = ErrorCorrectionLevel_forBitsMicro(symbol);
    info->dataMask = kMicroMaskMap[value & 3];
    info->microVersion = kVersionOfSymbol[symbol];
}

void QRMatrixReader::FormatInformation_init(FormatInformation* info, int value, QRType type) {
    if (type == QRTypeMicro)
        FormatInformation_init_QRMicro(info, value);
    else
        FormatInformation_init_QRStandard(info, value);
    info->valid = 1;
}

FormatInformation QRMatrixReader::DoDecodeFormatInformation(uint32_t a, uint32_t b, QRType type) {
    FormatInformation info;
    int distance = 0;
    const int value = NearestFormatValue(a, b, type, distance);
    if (distance <= kMaxFormatBitErrors) FormatInformation_init(&info, value, type);
    return info;
}

FormatInformation QRMatrixReader::FormatInformation_decodeFormatInformation(uint32_t a, uint32_t b, QRType type) {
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
