// libFuzzer harness: the Data Matrix codec from the module grid down. The first byte
// chooses the target: the encodation decoder on data codewords, or a module grid read,
// de-interleaved, corrected and decoded. Layout in FuzzInputs.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInputs.h"
#include "records/Config.h"
#include "twod/DMVersion.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDecoder.h"
#include "twod/datamatrix/GridMatrix.h"

namespace {

void FuzzEncodation(const uint8_t* data, size_t size) {
    NSVexilon::Config config;
    DatamatrixContainer container;
    container.config = &config;
    container.data.assign(data, data + size);
    DatamatrixDecoder decoder(&container);
    decoder.Decode(container);
}

void FuzzGrid(const uint8_t* data, size_t size) {
    if (size < 4) return;
    const DMVersion& v = DM_VERSION_TABLE[data[0] % DM_VERSION_TABLE.size()];
    const int flags = data[1];
    // Sampled a module short or long now and then, as a tolerant match gives it.
    const int delta = (flags >> 4) % 3 - 1;
    const int width = v.symbolColumns + delta;
    const int height = v.symbolRows + delta;
    const int rotation = data[2] % 4;
    const int offset = data[3] % 3;
    data += 4;
    size -= 4;
    std::vector<float> values(static_cast<size_t>(width) * height, 0.0f);
    for (size_t i = 0; i < values.size() && i < size; ++i) values[i] = data[i];
    const bool counted = (flags & 4) != 0;
    GridMatrix grid(width, height, values);
    if (counted) {
        grid.width = v.symbolColumns;
        grid.height = v.symbolRows;
    }
    std::vector<uint8_t> codewords =
        grid.GetCodewords(128.0f, flags & 1, (flags & 2) ? 1 : 0, counted ? width : 0, counted ? height : 0, rotation,
                          offset, offset);
    const DMVersion* size2 = VersionForDimensions(grid.width, grid.height, 1, nullptr);
    if (codewords.empty() || size2 == nullptr) return;
    std::vector<DMDataBlock> blocks = DatamatrixContainer::GetDataBlocks(codewords, *size2);
    NSVexilon::Config config;
    DatamatrixContainer container;
    container.config = &config;
    DatamatrixDecoder decoder(&container);
    container.data = decoder.CorrectDataBlocks(blocks, codewords);
    if (!container.data.empty()) decoder.Decode(container);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 2) {
        case fuzz_inputs::kDatamatrixEncodation: FuzzEncodation(data + 1, size - 1); break;
        default: FuzzGrid(data + 1, size - 1); break;
    }
    return 0;
}
