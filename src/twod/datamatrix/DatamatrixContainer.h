// What one Data Matrix attempt shares between its detector, its sampler and its
// decoder, and the de-interleaving of the codeword stream into Reed-Solomon blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/DMVersion.h"
#include "twod/VXCommon2D.h"
#include "twod/datamatrix/GridMatrix.h"

// One Reed-Solomon block: its data codewords followed by its check words.
struct DMDataBlock {
    int numDataCodewords = 0;
    std::vector<uint8_t> codewords;
};

struct DatamatrixContainer {
    std::unique_ptr<GridMatrix> grid;  // the sampler of the current attempt
    VXImage* image = nullptr;          // not owned, as the three below
    VXImagesSet* imagesSet = nullptr;
    VXRegion* region = nullptr;
    int columns = 0;  // modules of the current boundary
    int rows = 0;
    int scale = 1;
    int boundaryMode = -1;  // both polarities
    int polarity = 0;       // 0 dark modules on light, anything else light on dark
    int mirrored = -1;      // -1 undecided, 1 the grid is the symbol's mirror image
    BaseResult result;
    NSVexilon::Config* config = nullptr;
    std::vector<uint8_t> data;  // corrected data codewords of the current attempt
    int isGS1 = 0;
    // How the detector's growths of its last detection took the symbol's data. Kept
    // here rather than in the detector: it fits in this record's padding, and each
    // held look pays for every byte of its detector.
    VXGrowthAcrossData across;

    // Splits the stream as the symbol interleaves it: codeword i of the data and of
    // the check words goes to block i mod n. Empty when the count is not the size's.
    static std::vector<DMDataBlock> GetDataBlocks(const std::vector<uint8_t>& codewords, const DMVersion& size);
    // The same into `blocks`, whose storage is reused; false (blocks emptied) when the
    // count is not the size's.
    static bool GetDataBlocks(const std::vector<uint8_t>& codewords, const DMVersion& size,
                              std::vector<DMDataBlock>& blocks);
};
