// The driver's block pass over a frame, for the tests: every whole 64 x 64 block
// analysed for dots as the driver analyses it.
#pragma once

#include <vector>

#include "dotcode/BlockAnalyzer.h"
#include "dotcode/DotImages.h"
#include "dotcode/DotsDetector.h"

// The blocks row by row, each with its grey statistics and its dots found with a
// quality test of `rays` rays.
inline std::vector<BlockAnalyzer> AnalyseBlocks(DotImage& image, int rays) {
    DotsDetector detector(image.get());
    DotsDetectorConfig config;
    config.width = image.width();
    config.height = image.height();
    config.rayCount = rays;
    std::vector<BlockAnalyzer> blocks;
    for (int row = 0; row < image.height() / 64; ++row)
        for (int column = 0; column < image.width() / 64; ++column) {
            BlockAnalyzer b;
            b.image = image.get();
            b.x0 = column * 64;
            b.y0 = row * 64;
            b.x1 = b.x0 + 63;
            b.y1 = b.y0 + 63;
            b.column = column;
            b.row = row;
            config.thresholds.clear();
            b.GetThresholds();
            b.GetDotsWithAutomaticThreshold(detector, config);
            blocks.push_back(b);
        }
    return blocks;
}
