// Row-by-row walk of a triangle's two edges, shared by the fast and the blended fill.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/VXTypes.h"

namespace vx_detail {

// Fill corners are rounded as the fills have always done: integer part of (v + 0.5).
inline void RoundFillCorners(VXQuad& quad) {
    for (VXPoint& p : quad.corners) {
        p.x = static_cast<float>(std::trunc(static_cast<double>(p.x) + 0.5));
        p.y = static_cast<float>(std::trunc(static_cast<double>(p.y) + 0.5));
    }
}

// Calls span(row, edgeA, edgeB) for each row of the triangle from the row of the top
// corner (rounded) down to lastRow, both edges advanced one step before each row. The
// upper half is drawn when the middle corner lies more than upperMin rows below the top,
// the lower half when the bottom lies more than lowerMin rows below the middle. Rows
// above firstRow are stepped over in one jump, so corners far outside cost nothing.
template <typename Span>
void ScanTriangle(VXPoint a, VXPoint b, VXPoint c, float upperMin, float lowerMin, long long firstRow,
                  long long lastRow, Span span) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(c.x) || !std::isfinite(c.y) || lastRow < firstRow)
        return;
    if (b.y < a.y) std::swap(a, b);
    if (c.y < a.y) std::swap(a, c);
    if (c.y < b.y) std::swap(b, c);
    const VXPoint& t = a;
    const VXPoint& m = b;
    const VXPoint& bot = c;

    const double longStep = static_cast<double>(bot.x - t.x) / static_cast<double>(bot.y - t.y);
    double longX = t.x;
    double shortX = t.x;
    double row = std::trunc(static_cast<double>(t.y) + 0.5);

    auto walk = [&](double limitY, double shortStep) {
        // Jump over the rows above the first one that may be written.
        const double rowsBelowLimit = std::ceil(limitY) - row;
        const double jump = std::min(static_cast<double>(firstRow) - row, rowsBelowLimit);
        if (jump > 0) {
            longX += jump * longStep;
            shortX += jump * shortStep;
            row += jump;
        }
        while (row < limitY && row <= static_cast<double>(lastRow)) {
            longX += longStep;
            shortX += shortStep;
            span(static_cast<long long>(row), longX, shortX);
            row += 1.0;
        }
    };

    if (std::fabs(m.y - t.y) <= upperMin) {
        shortX = m.x;
    } else {
        walk(m.y, static_cast<double>(m.x - t.x) / static_cast<double>(m.y - t.y));
    }
    if (std::fabs(bot.y - m.y) > lowerMin)
        walk(bot.y, static_cast<double>(bot.x - m.x) / static_cast<double>(bot.y - m.y));
}

}  // namespace vx_detail
