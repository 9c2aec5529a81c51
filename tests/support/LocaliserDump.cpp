/*
 * Paints a grey picture of the localiser's block grid and writes it as a PGM. Each block's type is
 * computed again from the angle and magnitude images through BarcodeRegions, shaded, and then
 * overlaid with the outlines of the regions passed in.
 */
#include "support/LocaliserDump.h"

#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "support/Rasterizer.h"

namespace {

// Any other type falls to 20, still distinct from the 0 of seams and of pixels outside the grid.
uint8_t Shade(int type) {
    switch (type) {
        case BLOCK_TEXTURED: return 80;
        case BLOCK_1D: return 150;
        case BLOCK_2D: return 210;
        default: return 20;
    }
}

void DrawSegment(GreyImage& image, VXPoint a, VXPoint b) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // An infinite or NaN length cannot be converted to a step count.
    if (!std::isfinite(length)) return;
    // Two samples a pixel leave no gaps: length 10 gives 21 steps. The added one avoids dividing
    // by zero when both ends coincide, and the cap bounds the loop for far-off corners.
    const int steps = static_cast<int>(std::min(length * 2.0f, 100000.0f)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        // Clips point by point, so a region partly off the image still shows its visible edges.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        image.pixels[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] = 255;
    }
}

}  // namespace

bool WriteLocaliserDump(const std::string& path, VXImage* angles, VXImage* magnitudes, int blockSize,
                        const NSVexilon::Rect* roi, const std::vector<VXRegion>& regions) {
    GreyImage image;
    image.width = angles->width;
    image.height = angles->height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    const BlockGrid grid = BarcodeRegions::MakeBlockGrid(angles->width, angles->height, blockSize, roi);
    int maxMagnitude = 0;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const VXdataOfBlocks b = BarcodeRegions::GetAngleHistogramAndBlockData(angles, magnitudes, blockSize, r, c,
                                                                                   grid.y0, grid.x0, &maxMagnitude);
            for (int y = 0; y < blockSize; ++y) {
                for (int x = 0; x < blockSize; ++x) {
                    const size_t at = static_cast<size_t>(grid.y0 + r * blockSize + y) * image.width + grid.x0 +
                                      c * blockSize + x;
                    // A one-pixel seam keeps neighbouring blocks apart.
                    image.pixels[at] = (x == 0 || y == 0) ? 0 : Shade(b.type);
                }
            }
        }
    }
    // Drawn after the blocks, which would otherwise paint over the outlines.
    for (const VXRegion& region : regions) {
        for (int i = 0; i < 4; ++i) DrawSegment(image, region.corners[i], region.corners[(i + 1) % 4]);
    }
    return WritePgm(path, image);
}
