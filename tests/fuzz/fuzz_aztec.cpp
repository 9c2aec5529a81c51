// libFuzzer harness: the Aztec data decoder. Either arbitrary corrected bit streams go
// through the code sets, or arbitrary module grids go through the whole data decoder:
// layer reading, Reed-Solomon correction, unstuffing and the code sets. Layout in
// FuzzInputs.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzInputs.h"
#include "twod/aztec/AztecDecoder.h"

using namespace fuzz_inputs;

namespace {

void DecodeBits(AztecContainer& container, const uint8_t* data, size_t size) {
    AztecDecoder decoder(&container);
    // The largest symbol carries 1437 twelve-bit codewords.
    decoder.correctedBits = new std::vector<int>(UnpackBits(data, size, 1437 * 12));
    if (decoder.DecodeToBinary()) {
        decoder.DecodeToString();
        // Five bits give at most two bytes (a Punct pair), binary shift 8 bits one byte.
        if (container.result.binaryData.size() * 5 > decoder.correctedBits->size() * 2) std::abort();
    }
}

void DecodeGrid(AztecContainer& container, const uint8_t* data, size_t size) {
    if (size < 3) return;
    const bool compact = data[0] & 1;
    container.modeRingDistance = compact ? 5 : 7;
    container.layers = data[0] >> 1;  // 0 and past the largest symbol too
    container.dataCodewords = data[1] | data[2] << 8;
    std::memset(container.grid, 255, sizeof container.grid);
    const std::vector<int> modules = UnpackBits(data + 3, size - 3, kAztecGridSize * kAztecGridSize);
    // The symbol is no wider than the columns the input brings (or kFreeSide): past them
    // the grid would be unsampled, which no sampler leaves, and the correction of a large
    // symbol costs up to a tenth of a second under the sanitizers. Short inputs thus try
    // small symbols quickly; the largest come with inputs (and seeds) that fill them.
    constexpr int kFreeSide = 27;
    const int columns = std::max(static_cast<int>(modules.size()) / kAztecGridSize, kFreeSide);
    while (container.layers > 1 && container.layers <= 32 && AztecSymbolSize(container.layers, compact) > columns)
        --container.layers;
    for (size_t i = 0; i < modules.size(); ++i)
        container.grid[i / kAztecGridSize][i % kAztecGridSize] = static_cast<uint8_t>(modules[i]);
    AztecDecoder decoder(&container);
    decoder.DecodeBitMatrix();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    NSVexilon::Config config;
    config.encodingCharacterSet = kCharsets[(data[0] >> 1) % kCharsetCount];
    auto container = std::make_unique<AztecContainer>();
    container->config = &config;
    if ((data[0] & 1) == kAztecBits) {
        DecodeBits(*container, data + 1, size - 1);
    } else {
        DecodeGrid(*container, data + 1, size - 1);
    }
    return 0;
}
