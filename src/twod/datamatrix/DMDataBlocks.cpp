#include "twod/datamatrix/DatamatrixContainer.h"

namespace {

// 144 x 144: eight blocks of 156 data codewords and two of 155.
constexpr int kLargestVersion = 24;

}  // namespace

std::vector<DMDataBlock> DatamatrixContainer::GetDataBlocks(const std::vector<uint8_t>& codewords,
                                                            const DMVersion& size) {
    std::vector<DMDataBlock> blocks;
    GetDataBlocks(codewords, size, blocks);
    return blocks;
}

bool DatamatrixContainer::GetDataBlocks(const std::vector<uint8_t>& codewords, const DMVersion& size,
                                        std::vector<DMDataBlock>& blocks) {
    if (codewords.size() != static_cast<size_t>(size.TotalCodewords())) {
        blocks.clear();
        return false;
    }
    const int n = size.BlockCount();
    const int d = size.group1DataCodewords;
    const int ec = size.ecCodewords;
    const bool largest = size.versionNumber == kLargestVersion;
    blocks.resize(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) {
        const int data = b < size.group1Blocks ? size.group1DataCodewords : size.group2DataCodewords;
        blocks[static_cast<size_t>(b)].numDataCodewords = data;
        blocks[static_cast<size_t>(b)].codewords.resize(static_cast<size_t>(data + ec));
    }
    size_t next = 0;
    // All blocks share the first d - 1 data positions; the last one only the long blocks.
    for (int i = 0; i < n * (d - 1); ++i)
        blocks[static_cast<size_t>(i % n)].codewords[static_cast<size_t>(i / n)] = codewords[next++];
    for (int b = 0; b < n; ++b)
        if (!largest || b < 8) blocks[static_cast<size_t>(b)].codewords[static_cast<size_t>(d - 1)] = codewords[next++];
    // The check words go on counting from where the data stopped, so the round starts
    // at the block the data would have reached next.
    for (int p = d; p < d + ec; ++p) {
        for (int k = 0; k < n; ++k) {
            const int b = largest ? (k + 8) % n : k;
            const int position = largest && b >= 8 ? p - 1 : p;
            blocks[static_cast<size_t>(b)].codewords[static_cast<size_t>(position)] = codewords[next++];
        }
    }
    return true;
}
