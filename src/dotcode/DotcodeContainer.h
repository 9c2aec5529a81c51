// The working record of one DotCode decode: the speed budgets and the lattice through
// which the grid search, the data-grid boundary and the codeword reading meet.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VXImage.h"
#include "dotcode/VXDot.h"
#include "records/Config.h"
#include "imaging/VXImagesSet.h"
#include "core/VXRegion.h"

// Lattice cells per side; the seed dot sits in the middle cell.
constexpr int kVXLatticeSize = 200;
// latticeState values.
constexpr uint8_t kVXLatticeUnvisited = 0xFF;
constexpr uint8_t kVXLatticeEmpty = 0;
constexpr uint8_t kVXLatticeDot = 1;

struct DotcodeContainer {
    DotcodeContainer(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale);
    ~DotcodeContainer() = default;
    DotcodeContainer(const DotcodeContainer&) = delete;
    DotcodeContainer& operator=(const DotcodeContainer&) = delete;

    // Budgets by decoding speed; speeds outside Fast..Slow take Normal's.
    int blockBudget = 0;       // seed blocks a region may spend on lattice tests
    int gridSearchBudget = 0;  // lattice searches per region
    int spiralGrowEvery = 0;   // the block order thins out after this many blocks
    int dotSpeedValue = 0;     // rays of every dot quality test

    VXImage* image = nullptr;        // grey image of the scale being decoded, not owned
    VXImagesSet* imagesSet = nullptr;  // the request's images, not owned
    VXRegion* region = nullptr;
    int scale = 1;
    NSVexilon::Config* config = nullptr;  // not owned

    // [row][column] of lattice cells, reset by every lattice search. Read and written
    // through the checked accessors below: bounds grown by the codeword reading and the
    // probes at the lattice's rim may name cells outside it.
    uint8_t latticeState[kVXLatticeSize][kVXLatticeSize];
    // Dot records in square tiles of cells, each made blank on the first write into it:
    // a search visits a few hundred cells round the middle of the lattice, and a whole
    // lattice of blank records, a megabyte and a half of fresh pages, cost more than the
    // search itself on a small frame.
    static constexpr int kTileSize = 8;
    static const VXDot kBlank;
    static constexpr int kTilesPerSide = (kVXLatticeSize + kTileSize - 1) / kTileSize;
    std::unique_ptr<VXDot[]> latticeTiles[kTilesPerSide * kTilesPerSide];

    static bool InLattice(int x, int y) {
        return static_cast<unsigned>(x) < static_cast<unsigned>(kVXLatticeSize) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(kVXLatticeSize);
    }
    // Cells outside the lattice read as never visited, so they hold no dot.
    uint8_t State(int x, int y) const { return InLattice(x, y) ? latticeState[y][x] : kVXLatticeUnvisited; }
    // A write outside the lattice is dropped.
    void SetState(int x, int y, uint8_t state) {
        if (InLattice(x, y)) latticeState[y][x] = state;
    }
    // Outside the lattice, or in a tile never written: a blank record. (Inline: the
    // lattice search and its averages read a record per cell they visit.)
    const VXDot& Dot(int x, int y) const {
        if (!InLattice(x, y)) return kBlank;
        const std::unique_ptr<VXDot[]>& tile = latticeTiles[(y / kTileSize) * kTilesPerSide + x / kTileSize];
        return tile ? tile[(y % kTileSize) * kTileSize + x % kTileSize] : kBlank;
    }
    void SetDot(int x, int y, const VXDot& dot) {
        if (InLattice(x, y)) MutableDot(x, y) = dot;
    }
    // The record of a cell inside the lattice, its tile made blank first if need be.
    VXDot& MutableDot(int x, int y) {
        std::unique_ptr<VXDot[]>& tile = latticeTiles[(y / kTileSize) * kTilesPerSide + x / kTileSize];
        if (!tile) tile.reset(new VXDot[kTileSize * kTileSize]());
        return tile[(y % kTileSize) * kTileSize + x % kTileSize];
    }

    int gs1Flag = 0;  // set by the codeword decoding for a GS1 message
};
