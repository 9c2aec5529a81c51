// libFuzzer harness: the codeword-level decoders that payload bytes reach directly.
// The first byte chooses the target, the rest is its input:
//   0  Code 128 character values (one byte each, 0..255 so that bad values appear too)
//   1  Reed-Solomon over a GF(2^m) field: field, check count, then codewords
//   2  prime-field errors and erasures (PDF417 or DotCode tables): check count, codewords
//   3  the bit reader: a list of widths to read, then the data bytes
//   4  the QR bit-stream parser: version number, then the data codewords
//   5  the QR decoder: dimension, flags (Micro QR, inverted), then grey module values
//   6  Code 39 / Code 32 chains: a settings byte, then character values
//   7  Codabar chains: a settings byte, then character values
//   8  Code 93 chains: a settings byte, then character values
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Bits.h"
#include "core/ErrorCorrectionConfig.h"
#include "core/ErrorsCorrectionVXM.h"
#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"
#include "oned/Codabar.h"
#include "oned/Code128Values.h"
#include "oned/Code39.h"
#include "oned/Code93.h"
#include "twod/qr/BitStreamParser.h"
#include "twod/qr/QRDecoder.h"

namespace {

void FuzzCode128(const uint8_t* data, size_t size) {
    std::vector<int> values(data, data + size);
    Code128Payload payload;
    Code128DecodeValues(values, payload);
}

// Settings byte: bit 0 Code 39 check character, bit 1 VIN mode, bit 2 Code 32 on, bit 3
// Code 39 off, bits 4 to 7 a length limit (minimum when bit 3 of it is clear).
NSVexilon::Config ChainConfig(uint8_t settings) {
    NSVexilon::Config config;
    config.code39Config.enabled = (settings & 8) == 0;
    config.code39Config.checksumType = settings & 1;
    config.enableVINRestrictions = (settings >> 1) & 1;
    config.code32Config.enabled = ((settings >> 2) & 1) != 0;
    const int limit = settings >> 4;
    for (NSVexilon::SpecificConfig* s : {static_cast<NSVexilon::SpecificConfig*>(&config.code39Config),
                                         static_cast<NSVexilon::SpecificConfig*>(&config.code32Config),
                                         static_cast<NSVexilon::SpecificConfig*>(&config.codabarConfig),
                                         static_cast<NSVexilon::SpecificConfig*>(&config.code93Config)}) {
        s->minimumLength = limit < 8 ? limit : 0;
        s->maximumLength = limit >= 8 ? limit - 8 : 0;
    }
    return config;
}

// The decoders of chains: values start first, guards included; signed bytes, so values
// no matcher gives (negative, past the tables) come too.
template <class Decoder>
void FuzzChain(const uint8_t* data, size_t size) {
    if (size < 1) return;
    NSVexilon::Config config = ChainConfig(data[0]);
    Decoder decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult result;
    for (size_t i = 1; i < size; ++i) result.values.push_back(static_cast<int8_t>(data[i]));
    decoder.Decode(&result);
}

void FuzzReedSolomon(const uint8_t* data, size_t size) {
    if (size < 2) return;
    GaloisField* const fields[] = {GaloisField::AZTEC_DATA_12, GaloisField::AZTEC_DATA_10,
                                   GaloisField::AZTEC_DATA_6,  GaloisField::AZTEC_PARAM,
                                   GaloisField::QR_CODE_FIELD_256, GaloisField::DATA_MATRIX_FIELD_256};
    GaloisField* field = fields[data[0] % 6];
    // Signed so that negative and oversized check counts are tried as well.
    const int twoS = static_cast<int8_t>(data[1]);
    auto received = std::make_shared<std::vector<int>>();
    // Two bytes per codeword: values up to 65535 also cover those outside the field.
    for (size_t i = 2; i + 1 < size; i += 2) received->push_back(data[i] | (data[i + 1] << 8));
    ReedSolomonDecoder decoder(field);
    decoder.Decode(received, twoS);
}

void FuzzPrimeField(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const ErrorCorrectionConfig& tables = (data[0] & 1) ? dotcodeErrorCorrectionConfig : pdfErrorCorrectionConfig;
    const int checkWords = static_cast<int16_t>(data[1] | (data[2] << 8));
    std::vector<int> codewords;
    // Two bytes per codeword; 0xFFFF stands for an erasure (-1).
    for (size_t i = 3; i + 1 < size; i += 2) {
        const int v = data[i] | (data[i + 1] << 8);
        codewords.push_back(v == 0xFFFF ? -1 : v);
    }
    ErrorsCorrectionVXM decoder(tables);  // on the stack, as its callers keep it
    decoder.Correct(codewords, checkWords);
}

void FuzzBits(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const size_t reads = data[0] % 32;
    if (size < 1 + reads) return;
    std::vector<unsigned char> bytes(data + 1 + reads, data + size);
    Bits bits(bytes);
    for (size_t i = 0; i < reads; ++i) {
        const int n = static_cast<int8_t>(data[1 + i]);
        bits.PreviewBits(n);
        bits.ReadBits(n);
    }
}

void FuzzQRBitStream(const uint8_t* data, size_t size) {
    if (size < 1) return;
    auto container = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    container->codewords.assign(data + 1, data + size);
    Version version = QRDecoder::Version_getVersionForNumber(data[0] % 46);
    std::string text;
    BitStreamParser(nullptr).Decode(*container, version, ErrorCorrectionLevel{0, 1, 'L'}, {}, text);
}

void FuzzQRGrid(const uint8_t* data, size_t size) {
    if (size < 2) return;
    auto container = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    // No wider than the columns the input brings (25 free): a grid mostly left light is
    // no sampler's, and a version-40 grid costs many times a small one. Steps of 4
    // keep the dimension's kind (a version's, or none).
    int dimension = data[0];
    while (dimension > 25 && static_cast<int>(size - 2) / (dimension + 1) < dimension) dimension -= 4;
    container->dimension = dimension;
    container->isMicro = data[1] & 1;
    container->inverted = (data[1] >> 1) & 1;
    container->version = QRDecoder::Version_getProvisionalVersionForDimension(dimension);
    // Grey values column by column; the rest of the grid stays light.
    size_t i = 2;
    for (int a = 0; a < kQRMaxDimension && i < size; ++a)
        for (int b = 0; b < container->dimension + 1 && b < kQRMaxDimension && i < size; ++b)
            container->moduleGrid[a][b] = data[i++];
    QRDecoder(container.get()).Decode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 9) {
        case 0: FuzzCode128(data + 1, size - 1); break;
        case 1: FuzzReedSolomon(data + 1, size - 1); break;
        case 2: FuzzPrimeField(data + 1, size - 1); break;
        case 3: FuzzBits(data + 1, size - 1); break;
        case 4: FuzzQRBitStream(data + 1, size - 1); break;
        case 5: FuzzQRGrid(data + 1, size - 1); break;
        case 6: FuzzChain<Code39>(data + 1, size - 1); break;
        case 7: FuzzChain<Codabar>(data + 1, size - 1); break;
        case 8: FuzzChain<Code93>(data + 1, size - 1); break;
    }
    return 0;
}
