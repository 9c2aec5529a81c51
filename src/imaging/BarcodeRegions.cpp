// The block-grid localiser of one pyramid level: blocks typed by their edge
// directions, cleaned against their neighbours, scored along their own direction,
// grown into regions from the best seeds, merged and scored.

#include "imaging/BarcodeRegions.h"

#include <algorithm>

#include "imaging/LocaliserGeometry.h"

bool possibleRepresentativeBlocksCompare(orderingBlocks a, orderingBlocks b) {
    if (a.value != b.value) return a.value < b.value;
    if (a.row != b.row) return a.row > b.row;
    return a.col > b.col;
}

bool representativeRegionsCompare(VXRegionLocal a, VXRegionLocal b) { return a.area > b.area; }

int intArrayGetValuePosition(int* values, int count, int key) {
    for (int i = 0; i < count; ++i) {
        if (values[i] == key) return i;
    }
    return -1;
}

namespace {

constexpr size_t kReservedTypeChanges = 1000;
constexpr size_t kReservedSeeds = 5000;

void ApplyTypeChanges(const std::vector<orderingBlocks>& changes, VXdataOfBlocks* blocks, int stride) {
    for (const orderingBlocks& c : changes) blocks[c.row * stride + c.col].type = c.value;
}

bool SameSize(const VXImage* a, const VXImage* b) {
    return a && b && a->data && b->data && a->width == b->width && a->height == b->height;
}

}  // namespace

std::vector<VXRegion> BarcodeRegions::VX_GetRegionsFromImage(VXImage* angles, VXImage* magnitudes, int blockSize,
                                                             NSVexilon::Rect* roi) {
    std::vector<VXRegion> regions;
    // Both images are read with one stride: they must describe the same pixels.
    if (!SameSize(angles, magnitudes)) return regions;
    const BlockGrid grid = MakeBlockGrid(angles->width, angles->height, blockSize, roi);
    const int rows = grid.rows, cols = grid.cols;
    if (rows <= 0 || cols <= 0) return regions;

    std::vector<VXdataOfBlocks> blockArray(static_cast<size_t>(rows) * cols);
    VXdataOfBlocks* blocks = blockArray.data();
    int maxMagnitude = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            blocks[r * cols + c] = GetAngleHistogramAndBlockData(angles, magnitudes, blockSize, r, c, grid.y0,
                                                                 grid.x0, &maxMagnitude);
        }
    }

    // Every vote sees the types of the histogram pass: changes are applied afterwards.
    std::vector<orderingBlocks> changes;
    changes.reserve(kReservedTypeChanges);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int t = AdjustingBlockTypeToNeighborhood(blocks, 0, rows, cols, r, c, 0, 0, cols);
            if (t >= -9) changes.push_back({r, c, t});
        }
    }
    ApplyTypeChanges(changes, blocks, cols);

    std::vector<orderingBlocks> seeds1D, seeds2D;
    seeds1D.reserve(kReservedSeeds);
    seeds2D.reserve(kReservedSeeds);
    changes = Eliminating1Dand2DToInLineSimilarity(blocks, 0, rows, cols, cols, maxMagnitude, 0, 0, seeds1D, seeds2D);
    std::sort(seeds1D.begin(), seeds1D.end(), possibleRepresentativeBlocksCompare);
    std::sort(seeds2D.begin(), seeds2D.end(), possibleRepresentativeBlocksCompare);
    ApplyTypeChanges(changes, blocks, cols);

    std::vector<uint8_t> mark2D(static_cast<size_t>(rows) * cols, 0);
    std::vector<VXRegionLocal> regions1D, regions2D;

    // Largest first: an entry's first member fixes its key and its unwrap window. The
    // stable sort keeps equal areas in growth order on every standard library.
    std::stable_sort(regions1D.begin(), regions1D.end(), representativeRegionsCompare);
    VXMergeMap merged1D;
    merge1DRegions(regions1D, merged1D);
    for (const auto& entry : merged1D) emit1DRegion(entry.second, grid, blocks, mark2D.data(), regions);

    std::stable_sort(regions2D.begin(), regions2D.end(), representativeRegionsCompare);
    VXMergeMap merged2D;
    merge2DRegions(regions2D, merged2D);
    for (const auto& entry : merged2D) emit2DRegion(entry.second, grid, blocks, regions);
    return regions;
}
