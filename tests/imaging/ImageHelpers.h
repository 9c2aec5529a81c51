// Small image builders shared by the pixel-routine tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/VXImage.h"

struct ImageDeleter {
    void operator()(VXImage* image) const { VXReleaseImage(image); }
};
using ImagePtr = std::unique_ptr<VXImage, ImageDeleter>;

// The side in pixels of the localiser's blocks in the tests' grids and frames.
constexpr int kBlock = 12;

inline ImagePtr MakeImage(int width, int height, const std::function<int(int, int)>& pixel) {
    ImagePtr image(VXNewImage(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->rows[y][x] = static_cast<uint8_t>(pixel(x, y));
    return image;
}

inline ImagePtr MakeImage(int width, int height, const std::vector<int>& pixels) {
    return MakeImage(width, height, [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; });
}

inline ImagePtr Uniform(int width, int height, int value) {
    return MakeImage(width, height, [value](int, int) { return value; });
}

inline int At(const VXImage* image, int x, int y) { return image->rows[y][x]; }
