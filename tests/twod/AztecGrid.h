// Aztec containers filled from module matrices and codewords, for tests of the data
// decoder that need no picture.
#pragma once

#include <cstdint>
#include <vector>

#include "support/Rasterizer.h"
#include "twod/aztec/AztecContainer.h"
#include "twod/aztec/AztecDetector.h"

// Copies the matrix into the container's grid and reads its mode message straight from
// the matrix, as the detector does from the image: returns what GetParameters returns
// (0, or -1 for a refused or uncorrectable mode message).
inline int LoadAztecGrid(const ModuleMatrix& m, bool compact, AztecContainer* c) {
    c->modeRingDistance = compact ? 5 : 7;
    for (int x = 0; x < m.width && x < kAztecGridSize; ++x)
        for (int y = 0; y < m.height && y < kAztecGridSize; ++y) c->grid[x][y] = m.At(x, y) ? 1 : 0;

    const int n = c->modeRingDistance, half = m.width / 2;
    const auto at = [&](int mx, int my) { return static_cast<char>(m.At(half + mx, half + my) ? 1 : 0); };
    char bits[40];
    int count = 0;
    for (int side = 0; side < 4; ++side)
        for (int i = 2; i <= 2 * n - 2; ++i) {
            if (!compact && i == n) continue;
            const int a = -n + i;
            const char b = side == 0 ? at(a, -n) : side == 1 ? at(n, a) : side == 2 ? at(-a, n) : at(-n, -a);
            bits[count++] = b;
        }
    AztecDetector detector(c, nullptr);
    if (detector.CorrectParameterData(bits, compact ? 1 : 0) != 0) return -1;
    return detector.GetParameters(reinterpret_cast<uint8_t*>(bits));
}

// The data bits of a symbol as the grid holds them: the unused leading bits, then the
// codewords, most significant bit first.
inline std::vector<int> AztecRawBits(int layers, bool compact, const std::vector<int>& codewords) {
    const int total = AztecLayerBits(layers, compact);
    const int width = AztecCodewordBits(layers);
    std::vector<int> bits(static_cast<size_t>(total % width), 0);
    for (int cw : codewords)
        for (int b = width - 1; b >= 0; --b) bits.push_back((cw >> b) & 1);
    return bits;
}
