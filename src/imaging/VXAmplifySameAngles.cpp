// Reinforcement of edge pixels by their like-angled neighbours.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/VXGeometry.h"
#include "imaging/VXImageProcessing_SW.h"

namespace {

constexpr int kAngleBins = 36;
constexpr int kSameAngle = 2;   // bins of difference still counted as the same direction
constexpr int kClassWidth = 4;  // bins around 0, 9, 18 and 27 that form each class

struct Offset {
    int dx, dy;
};

// The two neighbours read for a pixel of the given angle bin.
void NeighboursOf(int bin, Offset& first, Offset& second) {
    if (VXCircularDifference(bin, 0, kAngleBins) <= kClassWidth) {
        first = {0, -1}, second = {0, 1};  // above, below
    } else if (VXCircularDifference(bin, 18, kAngleBins) <= kClassWidth) {
        first = {-1, 0}, second = {1, 0};  // left, right
    } else if (VXCircularDifference(bin, 9, kAngleBins) <= kClassWidth) {
        first = {1, -1}, second = {-1, 1};  // upper right, lower left
    } else {
        first = {-1, -1}, second = {1, 1};  // upper left, lower right
    }
}

}  // namespace

int VXImageProcessing_SW::AmplifySameAngles(VXImage* angles, VXImage* magnitudes) {
    const int width = magnitudes->width, height = magnitudes->height;
    if (width < 3 || height < 3) return 1;
    std::vector<uint8_t> amplified(magnitudes->data, magnitudes->data + static_cast<size_t>(width) * height);
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const int own = magnitudes->rows[y][x];
            if (own == 0) continue;
            const int bin = angles->rows[y][x];
            Offset neighbours[2];
            NeighboursOf(bin, neighbours[0], neighbours[1]);
            int sum = own;
            bool added = false;
            for (const Offset& o : neighbours) {
                const int m = magnitudes->rows[y + o.dy][x + o.dx];
                // A weak neighbour has no direction to compare.
                if (m == 0 || VXCircularDifference(angles->rows[y + o.dy][x + o.dx], bin, kAngleBins) > kSameAngle)
                    continue;
                sum += m;
                added = true;
            }
            amplified[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(added ? std::min(255, sum) : 0);
        }
    std::memcpy(magnitudes->data, amplified.data(), amplified.size());
    return 1;
}
