// The finder search's column confirmation in two steps: the reading of the column's
// runs around a row, and the verdict for a run module.
#pragma once

#include <cstdint>

// A window limit no walk reaches.
constexpr long long kVXUnboundedColumn = 1LL << 40;

// What the walks up and down a column from row y saw: the central run and the runs
// beyond it, as far as the pattern needs them or until the runs every window holds
// (the centre and two on each side) take more than `limit` rows.
struct VXColumnReading {
    int first = 0;               // the first and last rows of the central run the walks saw
    int last = 0;
    long long limit = 0;         // the window limit the walks ran under
    bool complete = false;       // the walks ended within it
    long long window = 0;        // complete: the rows of the runs every window holds
    float centre = 0.0f;         // complete: the middle of the central run
    int found = 0;               // complete: the kinds the column's run counts match
    float columnModule = 0.0f;   // and their module
};

// The rows the runs every window holds may take for a run module: more and the ratio
// test refuses the column.
long long VXColumnWindowLimit(float moduleSize);

// Reads column x around row y (see VXCommon2D::ConfirmFinderVertically).
VXColumnReading VXReadColumn(uint8_t** rows, int x, int y, int kinds, long long limit, int maxY, uint8_t threshold,
                             int slope);

// ConfirmFinderVertically's result for row y and a run module, and the centre offset
// for row y, from a reading of a row of the same stretch of the central run, made under
// any limit when it is complete and under at least the module's own limit when not.
//
// A reading holds for every row of the stretch of the central run it saw: the central
// run counts whole whatever row it is entered from, the runs beyond do not depend on
// it, and walks that run over the limit do so from any of its rows. And it holds for
// other modules: complete under one limit, the walks under another read the same runs
// unless the window takes more rows than that limit allows (then they run over it);
// run over one limit, they run over any lower one.
int VXColumnVerdict(const VXColumnReading& reading, int y, float moduleSize, float* centreOffset);
