// The ECC 200 Data Matrix sizes and the nearest-size lookup: the Data Matrix decoder
// samples and places by them, and the shared grid analysis verifies counted grids
// against them.
#pragma once

#include <array>
#include <vector>

// One size: its modules, the data modules of one data region, and its Reed-Solomon
// block structure.
struct DMVersion {
    int versionNumber;  // 1..52: 24 squares, 6 rectangles, 18 extension rectangles, 4 more
    int symbolRows;
    int symbolColumns;
    int regionRows;     // data modules of one region, borders excluded
    int regionColumns;
    int ecCodewords;    // per block
    int group1Blocks;
    int group1DataCodewords;  // per block
    int group2Blocks;
    int group2DataCodewords;

    int BlockCount() const { return group1Blocks + group2Blocks; }
    int DataCodewords() const { return group1Blocks * group1DataCodewords + group2Blocks * group2DataCodewords; }
    int TotalCodewords() const {
        return (ecCodewords + group1DataCodewords) * group1Blocks + (ecCodewords + group2DataCodewords) * group2Blocks;
    }
    bool IsSquare() const { return symbolRows == symbolColumns; }
};

// The data-region layout of a size as the sampler walks it.
struct DMVersionExtras {
    std::vector<int> regionStarts;  // the solid column of each region, left to right
    std::vector<int> regionEnds;    // the solid row of each region, top to bottom
    int horizontalRegions = 0;
    int verticalRegions = 0;
    // 1: a rectangle asked for lying on its side (the lists then follow the rows and
    // columns of the request); 0: a rectangle as it stands; -1: a square.
    int swapped = 0;
};

extern const std::array<DMVersion, 52> DM_VERSION_TABLE;

// The size nearest to a columns, b rows within `tolerance` modules in each direction
// (rectangles in either orientation); the first in table order on a tie; null when
// none is that near. Counts at most 4 apart are taken as a square. With `extras`,
// fills the size's region layout.
const DMVersion* VersionForDimensions(int a, int b, int tolerance, DMVersionExtras* extras);
