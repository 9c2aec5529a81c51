// The lattice scans that read the states row by row (the box of the dots, the mean
// steps) against cell-by-cell readings through the checked accessors, on random
// lattices whose dots reach every edge of the lattice and bounds that run past it; and
// the spectrum of the lattice analysis, transformed only up to the frequencies it reads,
// against the whole one.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "dotcode/Dotcode.h"
#include "dotcode/VXFFT.h"
#include "records/Config.h"

namespace {
namespace dotcode_lattice_scan {

struct Lattice {
    NSVexilon::Config config;
    std::unique_ptr<Dotcode> dotcode = std::make_unique<Dotcode>(nullptr, nullptr, nullptr, &config, 1, nullptr);
    DotcodeContainer& c = *dotcode->container;

    // Cells of x0..x1 by y0..y1 made dots with probability `dots`, empty with `empties`,
    // at positions a little off the lattice's own.
    void Fill(std::mt19937& random, int x0, int y0, int x1, int y1, double dots, double empties) {
        std::memset(c.latticeState, kVXLatticeUnvisited, sizeof(c.latticeState));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double r = u(random);
                if (r >= dots + empties) continue;
                c.SetState(x, y, r < dots ? kVXLatticeDot : kVXLatticeEmpty);
                VXDot d;
                d.x = 7.0f * static_cast<float>(x) + static_cast<float>(u(random));
                d.y = 5.0f * static_cast<float>(y) + static_cast<float>(u(random));
                c.SetDot(x, y, d);
            }
    }
};

TEST(DotcodeLatticeScan, BoxOfDotsMatchesEveryCell) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, kVXLatticeSize - 1);
    const double densities[] = {0.0005, 0.01, 0.2, 0.6};
    for (int round = 0; round < 400; ++round) {
        Lattice l;
        int x0 = at(random), x1 = at(random), y0 = at(random), y1 = at(random);
        if (round % 4 == 0) {  // up to the lattice's edges
            x0 = 0;
            x1 = kVXLatticeSize - 1;
        }
        if (round % 8 == 1) {
            y0 = 0;
            y1 = kVXLatticeSize - 1;
        }
        l.Fill(random, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
               densities[round % 4], 0.2);
        int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        for (int y = 0; y < kVXLatticeSize; ++y)
            for (int x = 0; x < kVXLatticeSize; ++x)
                if (l.c.State(x, y) == kVXLatticeDot) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        // Untrimmed, the grid is the box of the dots when it spans at least 4 cells
        // each way.
        const VXRectInt b = l.dotcode->GetDataGridBoundary(0, nullptr);
        if (minX > maxX || maxX - minX < 4 || maxY - minY < 4) {
            EXPECT_EQ(b.spanX, 0) << "round " << round;
            continue;
        }
        EXPECT_EQ(b.minX, minX) << "round " << round;
        EXPECT_EQ(b.maxX, maxX) << "round " << round;
        EXPECT_EQ(b.minY, minY) << "round " << round;
        EXPECT_EQ(b.maxY, maxY) << "round " << round;
    }
}

TEST(DotcodeLatticeScan, MeanStepsMatchEveryCell) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> at(-20, kVXLatticeSize + 20);
    for (int round = 0; round < 200; ++round) {
        Lattice l;
        const int fx0 = std::max(0, std::min(at(random), kVXLatticeSize - 1));
        const int fy0 = std::max(0, std::min(at(random), kVXLatticeSize - 1));
        const int fx1 = std::min(kVXLatticeSize - 1, fx0 + 5 + round % 60);
        const int fy1 = std::min(kVXLatticeSize - 1, fy0 + 5 + round % 45);
        l.Fill(random, fx0, fy0, fx1, fy1, 0.45, 0.3);
        // Bounds around the filled part, some running past the lattice.
        VXRect bounds;
        bounds.origin.x = static_cast<float>(std::min(fx0, at(random)));
        bounds.origin.y = static_cast<float>(std::min(fy0, at(random)));
        bounds.width = static_cast<float>(std::max(fx1, at(random)) - static_cast<int>(bounds.origin.x) + 1);
        bounds.height = static_cast<float>(std::max(fy1, at(random)) - static_cast<int>(bounds.origin.y) + 1);

        // Cell by cell, in the same order.
        const int x0 = static_cast<int>(bounds.origin.x), y0 = static_cast<int>(bounds.origin.y);
        const int x1 = x0 + static_cast<int>(bounds.width) - 1, y1 = y0 + static_cast<int>(bounds.height) - 1;
        double ax = 0, ay = 0, bx = 0, by = 0;
        int nA = 0, nB = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (l.c.State(x, y) != kVXLatticeDot) continue;
                const VXDot& d = l.c.Dot(x, y);
                if (l.c.State(x + 1, y + 1) == kVXLatticeDot) {
                    ax += l.c.Dot(x + 1, y + 1).x - d.x;
                    ay += l.c.Dot(x + 1, y + 1).y - d.y;
                    ++nA;
                }
                if (l.c.State(x - 1, y + 1) == kVXLatticeDot) {
                    bx += l.c.Dot(x - 1, y + 1).x - d.x;
                    by += l.c.Dot(x - 1, y + 1).y - d.y;
                    ++nB;
                }
            }
        const std::vector<VXPoint> means = l.dotcode->GetAverageDeltas(bounds);
        if (nA < 2 || nB < 2) {
            EXPECT_TRUE(means.empty()) << "round " << round;
            continue;
        }
        ASSERT_EQ(means.size(), 2u) << "round " << round;
        EXPECT_EQ(means[0].x, static_cast<float>(ax / nA)) << "round " << round;
        EXPECT_EQ(means[0].y, static_cast<float>(ay / nA)) << "round " << round;
        EXPECT_EQ(means[1].x, static_cast<float>(bx / nB)) << "round " << round;
        EXPECT_EQ(means[1].y, static_cast<float>(by / nB)) << "round " << round;
        // Every visited cell of the bounds, and none other, takes the mean steps.
        for (int y = 0; y < kVXLatticeSize; ++y)
            for (int x = 0; x < kVXLatticeSize; ++x) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                const VXDot& d = l.c.Dot(x, y);
                const bool stepsSet = d.stepA.x == means[0].x && d.stepA.y == means[0].y &&
                                      d.stepB.x == means[1].x && d.stepB.y == means[1].y;
                if (l.c.State(x, y) != kVXLatticeUnvisited && inside) {
                    EXPECT_TRUE(stepsSet) << "round " << round << " cell " << x << "," << y;
                } else if (l.c.State(x, y) != kVXLatticeUnvisited) {
                    EXPECT_FALSE(stepsSet) << "round " << round << " cell " << x << "," << y;
                }
            }
    }
}

TEST(DotcodeLatticeScan, SpectrumUpToAQuarterMatchesTheWholeOne) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> grey(0, 255);
    for (const int n : {8, 16, 32, 64, 128}) {
        std::vector<uint8_t> block(static_cast<size_t>(n) * n);
        for (uint8_t& v : block) v = static_cast<uint8_t>(grey(random));
        const int h = n / 2, lastKx = h - n / 4;
        std::vector<float> whole(block.size()), part(block.size());
        VXFFTGetAmplitudes(block.data(), n, n, 0, 0, n, whole.data());
        VXFFTGetAmplitudes(block.data(), n, n, 0, 0, n, part.data(), lastKx);
        // Columns h - lastKx to h are the same floats; the others hold 0.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const size_t i = static_cast<size_t>(r) * n + c;
                if (c >= h - lastKx && c <= h)
                    EXPECT_EQ(part[i], whole[i]) << "n " << n << " at " << r << "," << c;
                else
                    EXPECT_EQ(part[i], 0.0f) << "n " << n << " at " << r << "," << c;
            }
        if (n < 32 || n > kVXFFTMaxSize) continue;
        VXFFTGetAmplitudesPffft(block.data(), n, n, 0, 0, n, part.data(), VXFFTRowSetup(n), VXFFTColumnSetup(n),
                                lastKx);
        for (int r = 0; r < n; ++r)
            for (int c = h - lastKx; c <= h; ++c)
                EXPECT_EQ(part[static_cast<size_t>(r) * n + c], whole[static_cast<size_t>(r) * n + c]) << "n " << n;
    }
}

}  // namespace dotcode_lattice_scan
}  // namespace
