// The finder's four-at-a-time frame reads (each row's two pixels read as one pair,
// the last column's pair ending there) against the plain read of one position, on
// frames of every small width and on positions at and near the frame's last column
// and row, where the plain read takes an edge pixel twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXImage.h"
#include "twod/VXFinderSampling.h"

namespace {
namespace finder_pixel_pairs {

struct Shape {
    int width;
    int height;
    int frameColumns;  // 0: the whole width
    int frameRows;
};

TEST(FinderPixelPairs, FourAtATimeReadEqualsThePlainRead) {
    const Shape shapes[] = {{1, 1, 0, 0},  {1, 7, 0, 0},   {2, 2, 0, 0},    {3, 1, 0, 0},
                            {5, 9, 0, 0},  {17, 4, 0, 0},  {128, 128, 100, 77}, {130, 3, 129, 0},
                            {64, 64, 2, 5}, {33, 40, 33, 1}};
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
        VXImage* image = VXNewImage(shape.width, shape.height);
        for (int i = 0; i < image->size; ++i) image->data[i] = static_cast<uint8_t>(random() & 0xFF);
        image->frame.width = shape.frameColumns;
        image->frame.height = shape.frameRows;
        const VXFrameGrey frame(image);
        const float columns = static_cast<float>(VXFrameColumns(image));
        const float rows = static_cast<float>(VXFrameRows(image));
        std::uniform_real_distribution<float> across(0.0f, columns), down(0.0f, rows);
        // Positions anywhere, and on the last half pixel of a side, where the read is
        // clamped to the last column or row.
        std::vector<float> xs, ys;
        for (int n = 0; n < 400; ++n) {
            xs.push_back(across(random));
            ys.push_back(down(random));
        }
        for (const float edge : {0.0f, 0.25f, 0.5f, 0.75f}) {
            for (int n = 0; n < 8; ++n) {
                xs.push_back(std::nextafter(columns, 0.0f) - edge);
                ys.push_back(down(random));
                xs.push_back(across(random));
                ys.push_back(std::nextafter(rows, 0.0f) - edge);
                xs.push_back(columns - 0.5f - edge);
                ys.push_back(rows - 0.5f - edge);
            }
        }
        for (size_t i = 0; i + 4 <= xs.size(); i += 4) {
            for (size_t k = 0; k < 4; ++k) {
                xs[i + k] = std::max(xs[i + k], 0.0f);
                ys[i + k] = std::max(ys[i + k], 0.0f);
            }
            ASSERT_TRUE(frame.InsideFour(&xs[i], &ys[i]));
            float four[4];
            frame.AtFour(&xs[i], &ys[i], four);
            for (size_t k = 0; k < 4; ++k)
                ASSERT_EQ(four[k], frame.At(xs[i + k], ys[i + k]))
                    << shape.width << "x" << shape.height << " at " << xs[i + k] << "," << ys[i + k];
        }
        VXReleaseImage(image);
    }
}

}  // namespace finder_pixel_pairs
}  // namespace
