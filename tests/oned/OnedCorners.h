// How far a 1D result's corners lie from the symbol's, for the end-to-end tests.
#pragma once

#include <algorithm>
#include <cmath>

#include "records/BaseResult.h"
#include "support/Rasterizer.h"

// Across the bars in modules, along the bars in pixels. Bar ends are found by probes
// whose last step is about 4 pixels, so along the bars the error is bounded in pixels,
// not modules.
struct OnedCornerError {
    float acrossModules = 1e9f;
    float alongPixels = 1e9f;
};

// The reading spans module columns 0 to endColumn of the rendered one-row matrix.
inline OnedCornerError OnedCorners(const BaseResult& r, const GreyImage& g, float endColumn) {
    const VXPoint truth[4] = {g.MapModule(0, 0), g.MapModule(endColumn, 0), g.MapModule(endColumn, 1),
                              g.MapModule(0, 1)};
    const VXPoint one = g.MapModule(1, 0);
    const float module = std::hypot(one.x - truth[0].x, one.y - truth[0].y);
    const float ux = (one.x - truth[0].x) / module, uy = (one.y - truth[0].y) / module;
    OnedCornerError best;
    // The result runs start side on its first line, end side on its first line, end side
    // on its last line, start side on its last line; its first line may be either the
    // symbol's top or its bottom.
    const int order[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    for (const auto& o : order) {
        OnedCornerError e{0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const float dx = r.location[k].x - truth[o[k]].x, dy = r.location[k].y - truth[o[k]].y;
            e.acrossModules = std::max(e.acrossModules, std::fabs(dx * ux + dy * uy) / module);
            e.alongPixels = std::max(e.alongPixels, std::fabs(-dx * uy + dy * ux));
        }
        if (e.acrossModules + e.alongPixels < best.acrossModules + best.alongPixels) best = e;
    }
    return best;
}
