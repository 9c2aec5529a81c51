#include "core/VXArrayUtils.h"

// Cells of [x0, x1] x [y0, y1] from the centre outwards, so that a search over a
// lattice tries the likeliest cells first; long rectangles start with a longer first leg.
std::vector<VXPointInt> VXSpiralIteration2DArray(int, int, int x0, int y0, int x1, int y1, int growEvery) {
    std::vector<VXPointInt> out;
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    const int longer = w > h ? w : h;
    const int shorter = w > h ? h : w;
    int firstLeg = 4;
    if (shorter >= 0) {
        const float q = static_cast<float>(longer) / static_cast<float>(shorter);
        firstLeg = q > 2.0f ? 4 : q > 1.6f ? 3 : q > 1.3f ? 2 : 1;
    }
    const bool tall = x1 - x0 < y1 - y0;
    const bool wide = y1 - y0 < x1 - x0;

    int x = (x0 + x1) / 2;
    if (tall && (x0 + x1) % 2 != 0) x += 1;
    if (wide) x -= firstLeg / 2;
    int y = (y0 + y1) / 2;
    if (tall) y -= firstLeg / 2;

    int legX = wide ? firstLeg : 1;
    int legY = tall ? firstLeg : 1;
    bool alongX = !tall;
    int sign = 1;

    int skip = 0;
    int gap = 1;  // t: every emission is followed by t - 1 skipped candidates
    int emitted = 0;
    auto visit = [&](int cx, int cy) {
        if (cx < x0 || cx > x1 || cy < y0 || cy > y1) return;
        if (skip > 0) {
            --skip;
            return;
        }
        out.push_back({cx, cy});
        skip = gap - 1;
        ++emitted;
        if (growEvery <= 1 || emitted % growEvery == 0) ++gap;
    };

    visit(x, y);
    while (!((x < x0 || x > x1) && (y < y0 || y > y1))) {
        if (alongX) {
            for (int i = 0; i < legX; ++i) visit(x += sign, y);
            ++legX;
        } else {
            for (int i = 0; i < legY; ++i) visit(x, y += sign);
            ++legY;
            sign = -sign;  // a y leg turns the walk: the next x leg runs the other way
        }
        alongX = !alongX;
    }
    return out;
}
