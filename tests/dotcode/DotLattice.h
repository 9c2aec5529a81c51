// DotCode module matrices placed straight into a decoder's lattice, as a perfect grid
// search would leave them: a dot cell holds 1, an empty cell of the dots' checkerboard
// 0, every other cell stays unvisited. Each cell's record carries a pixel position of
// 5 pixels per cell, so that the outline can be mapped.
#pragma once

#include <cstring>

#include "dotcode/DotcodeContainer.h"
#include "support/Rasterizer.h"

enum class LatticeTurn { None, Quarter, Half, ThreeQuarters, Mirror };

inline ModuleMatrix Turned(const ModuleMatrix& m, LatticeTurn turn) {
    ModuleMatrix t;
    const bool swap = turn == LatticeTurn::Quarter || turn == LatticeTurn::ThreeQuarters;
    t.width = swap ? m.height : m.width;
    t.height = swap ? m.width : m.height;
    t.modules.assign(static_cast<size_t>(t.width) * t.height, 0);
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            int x = c, y = r;
            switch (turn) {
                case LatticeTurn::Quarter: x = m.height - 1 - r; y = c; break;  // clockwise
                case LatticeTurn::Half: x = m.width - 1 - c; y = m.height - 1 - r; break;
                case LatticeTurn::ThreeQuarters: x = r; y = m.width - 1 - c; break;
                case LatticeTurn::Mirror: x = m.width - 1 - c; break;
                case LatticeTurn::None: break;
            }
            t.modules[static_cast<size_t>(y) * t.width + x] = m.At(c, r) ? 1 : 0;
        }
    return t;
}

// Clears the lattice and places the matrix with its top-left module near cell
// (left, top), moved by one column where needed to put the dots on even cells.
inline void PlaceInLattice(DotcodeContainer& c, const ModuleMatrix& m, int left = 80, int top = 80) {
    std::memset(c.latticeState, kVXLatticeUnvisited, sizeof(c.latticeState));
    int dotParity = 0;
    for (int i = 0; i < m.width * m.height; ++i)
        if (m.modules[static_cast<size_t>(i)] != 0) {
            dotParity = (i % m.width + i / m.width) % 2;
            break;
        }
    if ((left + top + dotParity) % 2 != 0) ++left;
    for (int r = 0; r < m.height; ++r)
        for (int col = 0; col < m.width; ++col) {
            const int x = left + col, y = top + r;
            if (!DotcodeContainer::InLattice(x, y)) continue;
            VXDot d;
            d.x = 5.0f * col;
            d.y = 5.0f * r;
            d.kind = 1;
            d.quality = 1.0f;
            if (m.At(col, r)) {
                c.latticeState[y][x] = kVXLatticeDot;
                c.SetDot(x, y, d);
            } else if ((col + r) % 2 == dotParity) {
                c.latticeState[y][x] = kVXLatticeEmpty;
                c.SetDot(x, y, d);
            }
        }
}
