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
constexpr size_t kReservedRegions = 100;

VXRegionLocal MakeLocalRegion(float angle, float angle2, const VXDoubleFloat* vertices, const float* lines) {
    VXRegionLocal r;
    r.angle = angle;
    r.angle2 = angle2;
    std::copy(vertices, vertices + 4, r.vertices);
    r.slope1 = lines[0];
    r.slope2 = lines[1];
    r.intercept1Min = lines[2];
    r.intercept1Max = lines[3];
    r.intercept2Min = lines[4];
    r.intercept2Max = lines[5];
    r.area = VXRegionArea(r.vertices);
    return r;
}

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

    const size_t blockCount = static_cast<size_t>(rows) * cols;
    // Every list below holds at most one entry per block: a small frame reserves no more
    // than it has blocks, so its request does not grow the heap for room it never uses.
    auto reserved = [blockCount](size_t usual) { return std::min(usual, blockCount); };
    std::vector<VXdataOfBlocks> blockArray(blockCount);
    VXdataOfBlocks* blocks = blockArray.data();
    int maxMagnitude = 0;
    for (int r = 0; r < rows; ++r) GetBlockRowData(angles, magnitudes, grid, r, blocks + r * cols, &maxMagnitude);

    // Every vote sees the types of the histogram pass: changes are applied afterwards.
    std::vector<orderingBlocks> changes;
    changes.reserve(reserved(kReservedTypeChanges));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int t = AdjustingBlockTypeToNeighborhood(blocks, 0, rows, cols, r, c, 0, 0, cols);
            if (t >= -9) changes.push_back({r, c, t});
        }
    }
    ApplyTypeChanges(changes, blocks, cols);

    std::vector<orderingBlocks> seeds1D, seeds2D;
    seeds1D.reserve(reserved(kReservedSeeds));
    seeds2D.reserve(reserved(kReservedSeeds));
    changes = Eliminating1Dand2DToInLineSimilarity(blocks, 0, rows, cols, cols, maxMagnitude, 0, 0, seeds1D, seeds2D);
    std::sort(seeds1D.begin(), seeds1D.end(), possibleRepresentativeBlocksCompare);
    std::sort(seeds2D.begin(), seeds2D.end(), possibleRepresentativeBlocksCompare);
    ApplyTypeChanges(changes, blocks, cols);

    std::vector<uint8_t> mark1D(blockCount, 0);
    std::vector<uint8_t> mark2D(blockCount, 0);
    std::vector<VXRegionLocal> regions1D, regions2D;
    regions1D.reserve(reserved(kReservedRegions));
    regions2D.reserve(reserved(kReservedRegions));

    // Strongest seeds first (the end of the sorted list); a seed inside a region
    // already grown starts nothing.
    for (auto seed = seeds1D.rbegin(); seed != seeds1D.rend(); ++seed) {
        if (mark1D[seed->row * cols + seed->col]) continue;
        if (Region1DExpansionInHeighOrWidthForABlock(seed->row, seed->col, regions1D, mark1D.data(), blocks,
                                                     blockSize, rows, cols, cols, 0, 0)) {
            continue;
        }
        float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
        const GrownRegion1D grown = DynamicDetermination1DRegions(seed->row, seed->col, blocks, blockSize, rows, cols,
                                                                  cols, 0, 0, mark1D.data(), lines);
        if (lines[0] == undefFloat) continue;
        regions1D.push_back(MakeLocalRegion(grown.angle, grown.angle, grown.vertices, lines));
    }

    // Largest first: an entry's first member fixes its key and its unwrap window. The
    // stable sort keeps equal areas in growth order on every standard library.
    std::stable_sort(regions1D.begin(), regions1D.end(), representativeRegionsCompare);
    VXMergeMap merged1D;
    merge1DRegions(regions1D, merged1D);
    for (const auto& entry : merged1D) emit1DRegion(entry.second, grid, blocks, mark2D.data(), regions);

    // 2-D growth starts nowhere inside a merged 1-D region: scoring marked those blocks.
    for (auto seed = seeds2D.rbegin(); seed != seeds2D.rend(); ++seed) {
        if (mark2D[seed->row * cols + seed->col]) continue;
        float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
        const GrownRegion2D grown = DynamicDetermination2DRegions(seed->row, seed->col, blocks, blockSize, rows, cols,
                                                                  cols, 0, 0, mark2D.data(), lines);
        if (lines[0] == undefFloat) continue;
        regions2D.push_back(MakeLocalRegion(grown.angle, grown.angle2, grown.vertices, lines));
    }

    std::stable_sort(regions2D.begin(), regions2D.end(), representativeRegionsCompare);
    VXMergeMap merged2D;
    merge2DRegions(regions2D, merged2D);
    for (const auto& entry : merged2D) emit2DRegion(entry.second, grid, blocks, regions);
    return regions;
}
