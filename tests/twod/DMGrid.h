// Data Matrix module grids for the codec tests: a zint dump as the sampler holds it
// (a grey value per module), and the reading of such a grid into codewords, blocks
// and payload as the driver chains them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GaloisField.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "twod/DMVersion.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDecoder.h"
#include "twod/datamatrix/GridMatrix.h"

constexpr float kDMThreshold = 128.0f;

// Upright (row 0 the top clock track), or as a mirrored symbol reaches the sampler:
// transposed and turned half a turn, rows x columns.
inline GridMatrix DMGridFromMatrix(const ModuleMatrix& m, bool mirrored = false, bool inverted = false) {
    const int w = mirrored ? m.height : m.width;
    const int h = mirrored ? m.width : m.height;
    std::vector<float> values(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool dark = mirrored ? m.At(m.width - 1 - y, m.height - 1 - x) : m.At(x, y);
            values[static_cast<size_t>(y) * w + x] = (dark != inverted) ? 0.0f : 255.0f;
        }
    }
    return GridMatrix(w, h, std::move(values));
}

inline void DMFlipModule(ModuleMatrix& m, int column, int row) {
    uint8_t& cell = m.modules[static_cast<size_t>(row) * m.width + column];
    cell = cell ? 0 : 1;
}

// True when every check word of the block agrees with its data: all syndromes zero.
inline bool DMSyndromesZero(const DMDataBlock& block) {
    GaloisField* f = GaloisField::DATA_MATRIX_FIELD_256;
    const int ec = static_cast<int>(block.codewords.size()) - block.numDataCodewords;
    for (int j = 0; j < ec; ++j) {
        const int x = f->Exp(j + f->GeneratorBase());
        int s = 0;
        for (uint8_t c : block.codewords) s = f->Multiply(s, x) ^ c;
        if (s != 0) return false;
    }
    return true;
}

struct DMReading {
    std::vector<uint8_t> codewords;  // as placed in the symbol
    std::vector<DMDataBlock> blocks;
    std::vector<uint8_t> data;       // corrected data codewords; empty on failure
    int decoded = -1;                // what the encodation decoder returned
    std::string text;
    std::vector<uint8_t> bytes;
    std::string characterSet;
    int isGS1 = 0;
};

// Reads a grid as the driver does: codewords, blocks, correction, encodation.
inline DMReading DMRead(GridMatrix grid, int polarity = 0, int mirrored = 0, const std::string& charset = "") {
    DMReading r;
    r.codewords = grid.GetCodewords(kDMThreshold, polarity, mirrored, 0, 0, 0, 0, 0);
    const DMVersion* size = VersionForDimensions(grid.width, grid.height, 1, nullptr);
    if (r.codewords.empty() || size == nullptr) return r;
    r.blocks = DatamatrixContainer::GetDataBlocks(r.codewords, *size);
    NSVexilon::Config config;
    config.encodingCharacterSet = charset;
    DatamatrixContainer container;
    container.config = &config;
    DatamatrixDecoder decoder(&container);
    r.data = decoder.CorrectDataBlocks(r.blocks, r.codewords);
    if (r.data.empty()) return r;
    container.data = r.data;
    r.decoded = decoder.Decode(container);
    r.text = container.result.textualData;
    r.bytes = container.result.binaryData;
    r.characterSet = container.result.characterSet;
    r.isGS1 = container.isGS1;
    return r;
}

inline std::string DMDigits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}
