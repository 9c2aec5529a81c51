// The search for the cell that looks most like a matrix symbol tests only the corner
// samples of a cell against the image's bounds and counts colour changes a lattice row
// at a time; it must find, bit for bit, what testing every sample and comparing every
// neighbouring pair one at a time finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "twod/datamatrix/DatamatrixDetector.h"

namespace {

// Every sample tested and read one at a time, every pair of neighbours compared.
bool OneSampleAtATime(VXImage* image, const VXPoint* area, int threshold, int maxCells, VXPoint* centre,
                      float* side) {
    // Corner 0 is the origin of the area, corner 1 ends its across edge and corner 3 its down
    // edge; corner 2 is not read.
    const float across = VXDistanceBetweenTwoPoints(area[0], area[1]);
    const float down = VXDistanceBetweenTwoPoints(area[0], area[3]);
    const float limit = static_cast<float>(image->width + image->height);
    // Written as a negated comparison so that a NaN length is rejected along with zero.
    if (!(across > 0.0f) || !(down > 0.0f) || across > limit || down > limit) return false;
    // Cells aim at 12 pixels, or a quarter of the shorter edge if that is less, but grow so the
    // longer edge holds at most maxCells. Edges of 200 and 100 with maxCells 16 give max(12.5, 12)
    // = 12.5, so 16 by 8 cells; with 128 they give 12, so 17 by 8.
    const float cell = std::max(std::max(across, down) / static_cast<float>(maxCells),
                                std::min(12.0f, std::min(across, down) / 4.0f));
    const int cellsX = std::max(1, static_cast<int>(across / cell + 0.5f));
    const int cellsY = std::max(1, static_cast<int>(down / cell + 0.5f));
    // Samples per cell side, about one a pixel: a cell of 0.75 pixels still gets 2, one of 12 gets
    // 8.
    const int m = std::clamp(static_cast<int>(cell + 0.5f), 2, 8);
    const VXPoint ex = VXMakePoint((area[1].x - area[0].x) / static_cast<float>(cellsX),
                                   (area[1].y - area[0].y) / static_cast<float>(cellsX));
    const VXPoint ey = VXMakePoint((area[3].x - area[0].x) / static_cast<float>(cellsY),
                                   (area[3].y - area[0].y) / static_cast<float>(cellsY));
    // A cell needs m changes each way out of m * (m - 1) neighbouring pairs: 8 of 56 for m = 8,
    // but both of the 2 for m = 2, which only a checkerboard reaches.
    const int least = m;
    std::vector<int> scores(static_cast<size_t>(cellsX) * cellsY, 0);
    int best = -1;
    std::vector<uint8_t> dark(static_cast<size_t>(m) * m);
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            bool inside = true;
            for (int j = 0; j < m && inside; ++j) {
                for (int i = 0; i < m; ++i) {
                    const float u = static_cast<float>(cx) + (static_cast<float>(i) + 0.5f) / static_cast<float>(m);
                    const float v = static_cast<float>(cy) + (static_cast<float>(j) + 0.5f) / static_cast<float>(m);
                    // The added half makes the later truncation round to the nearest pixel.
                    // Regrouping these float terms could round differently and pick another pixel,
                    // breaking the bit-for-bit comparison.
                    const float x = area[0].x + u * ex.x + v * ey.x + 0.5f;
                    const float y = area[0].y + u * ex.y + v * ey.y + 0.5f;
                    // Tested before the casts to int, so the row and column read are in range; NaN
                    // fails too.
                    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(image->width) &&
                          y < static_cast<float>(image->height))) {
                        // One sample outside drops the whole cell, whose score stays 0.
                        inside = false;
                        break;
                    }
                    const uint8_t grey = image->rows[static_cast<int>(y)][static_cast<int>(x)];
                    dark[static_cast<size_t>(j) * m + i] = grey < threshold ? 1 : 0;
                }
            }
            if (!inside) continue;
            int changesAcross = 0, changesDown = 0;
            for (int j = 0; j < m; ++j)
                for (int i = 1; i < m; ++i) {
                    // Here j is the row and i the column; the next line swaps their roles to count
                    // down the columns in the same loop.
                    changesAcross += dark[static_cast<size_t>(j) * m + i] != dark[static_cast<size_t>(j) * m + i - 1];
                    changesDown += dark[static_cast<size_t>(i) * m + j] != dark[static_cast<size_t>(i - 1) * m + j];
                }
            // The smaller count decides, so plain stripes, which change in one direction only,
            // score 0.
            const int score = std::min(changesAcross, changesDown);
            scores[static_cast<size_t>(cy) * cellsX + cx] = score;
            // Strictly greater, so among equal scores the first cell in row order wins; the tested
            // search has to break ties the same way.
            if (score >= least && (best < 0 || score > scores[static_cast<size_t>(best)])) best = cy * cellsX + cx;
        }
    }
    // Returns with centre and side untouched, which the test checks through its starting values.
    if (best < 0) return false;
    // The centre step is not what this search changes: the reference reports through it too.
    DatamatrixDetector::EvidenceCentre(scores, cellsX, cellsY, best, least, area[0], ex, ey, centre, side);
    return true;
}

// Comparing bit patterns tells 0.0 from -0.0 and lets identical NaNs match, unlike comparing
// floats.
uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

// Blocks of random size and grey: cells that change colour often, seldom or never.
struct Frame {
    std::vector<uint8_t> pixels;
    VXImage* image;
    Frame(int w, int h, std::mt19937& rng) : pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {
        std::uniform_int_distribution<int> block(1, 9);
        std::uniform_int_distribution<int> grey(0, 255);
        const int bw = block(rng), bh = block(rng);
        // The extra block each way covers the remainder: width 37 with blocks of 5 needs 8
        // columns, as x = 36 falls in block 7.
        std::vector<uint8_t> greys(static_cast<size_t>((w / bw + 1) * (h / bh + 1)));
        for (uint8_t& g : greys) g = static_cast<uint8_t>(grey(rng));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = greys[static_cast<size_t>((y / bh) * (w / bw + 1) + x / bw)];
        image = VXNewImageView(pixels.data(), w, h);
    }
    // Runs before the pixels member is destroyed, so the view is released while its pixels still
    // exist.
    ~Frame() { VXReleaseImage(image); }
};

TEST(MatrixEvidence, CornerBoundsAndRowBitsFindWhatEverySampleFinds) {
    // A fixed seed repeats the same cases on every run with the same standard library.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> turn(-3.2f, 3.2f);
    std::uniform_int_distribution<int> threshold(1, 255);
    const int sizes[][2] = {{160, 120}, {64, 64}, {37, 129}, {300, 41}, {9, 9}};
    int found = 0, compared = 0;
    for (const auto& size : sizes) {
        const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
        for (int f = 0; f < 4; ++f) {
            Frame frame(size[0], size[1], rng);
            for (int trial = 0; trial < 150; ++trial) {
                // Parallelograms of any turn, inside the frame, across its edges or
                // beyond it, from a few pixels to larger than the frame.
                const VXPoint origin = VXMakePoint(-0.3f * w + 1.4f * w * unit(rng), -0.3f * h + 1.4f * h * unit(rng));
                // The second edge lies 1.2 to 1.9 radians from the first, about 69 to 109 degrees,
                // so the area never collapses to a line.
                const float a = turn(rng), b = a + 1.2f + 0.7f * unit(rng);
                // On the 300 x 41 frame an edge can reach 363 pixels, past the limit of 341, so
                // the length rejection is reachable too.
                const float la = 3.0f + 1.2f * std::max(w, h) * unit(rng), lb = 3.0f + 1.2f * std::max(w, h) * unit(rng);
                VXPoint area[4];
                area[0] = origin;
                area[1] = VXMakePoint(origin.x + la * std::cos(a), origin.y + la * std::sin(a));
                area[3] = VXMakePoint(origin.x + lb * std::cos(b), origin.y + lb * std::sin(b));
                area[2] = VXMakePoint(area[1].x + area[3].x - origin.x, area[1].y + area[3].y - origin.y);
                const int t = threshold(rng);
                for (int maxCells : {16, 128}) {
                    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " trial " << trial << " cells "
                                                    << maxCells);
                    // Both sides start from the same values, so a search that writes its outputs
                    // when it finds nothing shows up as a difference.
                    VXPoint centre = VXMakePoint(-7.0f, -7.0f), expectedCentre = centre;
                    float side = -7.0f, expectedSide = side;
                    const bool got = DatamatrixDetector::Strongest2DEvidence(frame.image, area, t, maxCells, &centre,
                                                                             &side);
                    const bool expected = OneSampleAtATime(frame.image, area, t, maxCells, &expectedCentre,
                                                           &expectedSide);
                    // Stops at the first disagreement, since the centres mean nothing if only one
                    // side found a cell.
                    ASSERT_EQ(got, expected);
                    EXPECT_EQ(Bits(centre.x), Bits(expectedCentre.x));
                    EXPECT_EQ(Bits(centre.y), Bits(expectedCentre.y));
                    EXPECT_EQ(Bits(side), Bits(expectedSide));
                    found += got ? 1 : 0;
                    ++compared;
                }
            }
        }
    }
    // The cases reach both outcomes.
    EXPECT_GT(found, compared / 10);
    // With 5 sizes, 4 frames, 150 trials and 2 cell limits, compared is 6000, so found must lie
    // between 601 and 5999.
    EXPECT_LT(found, compared);
}

}  // namespace
