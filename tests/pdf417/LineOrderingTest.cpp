// Ordering column edges across the symbol: the regular run is kept, its gaps filled
// and its ends extrapolated; without one the lines are only sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "LineFixtures.h"
#include "core/VXGeometry.h"
#include "pdf417/VXPDFLines.h"

namespace {

constexpr float kNoOrdering = 10000000.0f;

std::vector<float> EvenColumns(int count, float first = 20.0f, float width = 17.0f) {
    std::vector<float> xs;
    for (int k = 0; k < count; ++k) xs.push_back(first + width * static_cast<float>(k));
    return xs;
}

// Lines between the boundaries at y 10 and 110, with the weights the stretching
// across the band gives a full edge.
std::vector<VXMagnitudeLine> Columns(std::vector<float> xs) {
    std::vector<VXMagnitudeLine> lines = VerticalEdges(xs, 10, 110);
    for (VXMagnitudeLine& line : lines) line.weight = 1.0f;
    // The ordering must not rely on the order it is given.
    std::reverse(lines.begin() + static_cast<long>(lines.size() / 2), lines.end());
    std::rotate(lines.begin(), lines.begin() + static_cast<long>(lines.size() / 3), lines.end());
    return lines;
}

TEST(OrderLinesMicro, EvenColumnsWithOneMissingGetAMadeUpEdgeAndTwoMoreAtEachEnd) {
    std::vector<float> xs = EvenColumns(8);
    xs.erase(xs.begin() + 3);
    std::vector<VXMagnitudeLine> lines = Columns(xs);
    VXLinesBoundary band = HorizontalBand(0, 300, 10, 110);
    float quality = 0.0f;
    VXOrderLinesMicro(lines, band, &quality);

    ASSERT_EQ(lines.size(), 12u);
    EXPECT_LT(quality, kNoOrdering);
    for (size_t k = 0; k < lines.size(); ++k) {
        const float expected = 20.0f + 17.0f * (static_cast<float>(k) - 2.0f);
        EXPECT_NEAR(lines[k].start.x, expected, 0.3f) << k;
        EXPECT_NEAR(lines[k].end.x, expected, 0.3f) << k;
        EXPECT_NEAR(lines[k].start.y, 10.0f, 0.3f) << k;
        const bool madeUp = k < 2 || k == 5 || k > 9;
        EXPECT_EQ(lines[k].weight, madeUp ? 0.5f : 1.0f) << k;
        if (k >= 2 && k <= 9) {
            EXPECT_NEAR(lines[k].startPosition, 17.0f * (static_cast<float>(k) - 2.0f), 0.3f) << k;
        }
    }
    // The band now ends at the first and the last edge of the run.
    EXPECT_NEAR(band.startBoundary.start.x, 20.0f, 1e-3f);
    EXPECT_NEAR(band.startBoundary.end.x, 139.0f, 1e-3f);
    EXPECT_NEAR(band.endBoundary.start.x, 20.0f, 1e-3f);
    EXPECT_NEAR(band.endBoundary.end.x, 139.0f, 1e-3f);
    EXPECT_NEAR(band.endBoundary.end.y, 110.0f, 1e-3f);
}

TEST(OrderLinesMicro, FollowsSpacingThatWidensUnderPerspective) {
    std::vector<float> xs;
    float x = 20.0f, width = 15.0f;
    for (int k = 0; k < 12; ++k, width *= 1.05f) {
        xs.push_back(x);
        x += width;
    }
    std::vector<VXMagnitudeLine> lines = Columns(xs);
    VXLinesBoundary band = HorizontalBand(0, 400, 10, 110);
    float quality = 0.0f;
    VXOrderLinesMicro(lines, band, &quality);
    ASSERT_EQ(lines.size(), xs.size() + 4);
    for (size_t k = 0; k < xs.size(); ++k) {
        EXPECT_NEAR(lines[k + 2].start.x, xs[k], 1e-3f) << k;
        EXPECT_EQ(lines[k + 2].weight, 1.0f) << k;
    }
    // The extrapolated edges continue the last spacing.
    EXPECT_NEAR(lines.back().start.x - lines[lines.size() - 2].start.x, xs[11] - xs[10], 1e-2f);
}

TEST(OrderLinesMicro, LinesOffTheRegularPositionsLeaveTheRun) {
    std::vector<float> xs = EvenColumns(20);
    xs[0] -= 3.5f;  // 3.5 px off: the search takes it, the fit over twenty edges does not
    xs.push_back(20 + 17 * 4 + 8);  // an edge inside a column
    std::vector<VXMagnitudeLine> lines = Columns(xs);
    VXLinesBoundary band = HorizontalBand(0, 400, 10, 110);
    float quality = 0.0f;
    VXOrderLinesMicro(lines, band, &quality);
    ASSERT_EQ(lines.size(), 24u);
    for (size_t k = 0; k < 20; ++k) {
        EXPECT_NEAR(lines[k + 2].start.x, 20.0f + 17.0f * static_cast<float>(k), 0.5f) << k;
        EXPECT_EQ(lines[k + 2].weight, k == 0 ? 0.5f : 1.0f) << k;
    }
}

TEST(OrderLinesMicro, WithoutARegularRunTheLinesAreOnlySorted) {
    struct Row {
        const char* name;
        std::vector<float> xs;
    };
    const Row rows[] = {
        {"two lines", {60, 20}},
        {"three regular lines", {54, 20, 37}},
        {"irregular spacing", {95, 20, 170, 23, 50, 101}},
    };
    for (const Row& r : rows) {
        std::vector<VXMagnitudeLine> lines = Columns(r.xs);
        VXLinesBoundary band = HorizontalBand(0, 300, 10, 110);
        float quality = 0.0f;
        VXOrderLinesMicro(lines, band, &quality);
        EXPECT_EQ(quality, kNoOrdering) << r.name;
        ASSERT_EQ(lines.size(), r.xs.size()) << r.name;
        std::vector<float> sorted = r.xs;
        if (sorted.size() > 2) std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].start.x, sorted[k]) << r.name << " " << k;
        EXPECT_EQ(band.startBoundary.start.x, 0.0f) << r.name;
        EXPECT_EQ(band.endBoundary.end.x, 300.0f) << r.name;
    }
}

// The ordering measures each pair of neighbouring lines once and reads the measure
// for steps in both directions: the spacing and the weight product must come out the
// same to the bit whichever line comes first.
TEST(OrderLinesMicro, NeighbourMeasuresAreTheSameEitherWay) {
    auto bits = [](auto v) {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof v);
        return b;
    };
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
    std::uniform_real_distribution<float> weight(0.0f, 2.0f);
    const float big = std::numeric_limits<float>::max();
    std::vector<std::pair<VXPoint, VXPoint>> pairs = {{VXMakePoint(0.0f, 0.0f), VXMakePoint(0.0f, 0.0f)},
                                                      {VXMakePoint(-big, big), VXMakePoint(big, -big)},
                                                      {VXMakePoint(1e-30f, 0.0f), VXMakePoint(0.0f, 1e-30f)}};
    for (int k = 0; k < 2000; ++k)
        pairs.push_back({VXMakePoint(coordinate(rng), coordinate(rng)), VXMakePoint(coordinate(rng), coordinate(rng))});
    for (const auto& [a, b] : pairs) {
        ASSERT_EQ(bits(VXDistanceBetweenTwoPoints(a, b)), bits(VXDistanceBetweenTwoPoints(b, a)))
            << a.x << "," << a.y << " " << b.x << "," << b.y;
        const float wa = weight(rng) / (1.0f + weight(rng)), wb = weight(rng) * 1e10f;
        ASSERT_EQ(bits(std::sqrt(static_cast<double>(wa) * wb)), bits(std::sqrt(static_cast<double>(wb) * wa)));
    }
}

}  // namespace
