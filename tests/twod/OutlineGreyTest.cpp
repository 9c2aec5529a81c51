// The outline's mean grey read side by side gives, bit for bit, the mean of mapping each
// module with transformPointsVX and reading it with VXBilinear one at a time, under
// every vector target and without one, whatever the layout of the image's rows.
#include "twod/VXOutlineGrey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "support/VectorTargets.h"

namespace {

float OneAtATime(const std::vector<VXPoint>& modules, const TransformationMatrix& m, const VXImage* image) {
    std::vector<VXPoint> mapped = modules;
    transformPointsVX(mapped.data(), static_cast<int>(mapped.size()), m);
    float sum = 0.0f;
    for (const VXPoint& p : mapped) sum += VXInsideInset(image, p.x, p.y) ? VXBilinear(image, p.x, p.y) : 0.0f;
    return sum / static_cast<float>(mapped.size());
}

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof(b));
    return b;
}

// How a frame's rows lie in memory: back to back, evenly apart with bytes between them
// (a view into a wider buffer), or unevenly apart (no common stride: the vector form
// cannot address them from one base and the form without it reads them).
enum class Rows { BackToBack, Strided, Uneven };

struct Frame {
    std::vector<uint8_t> pixels;
    VXImage* image;
    Frame(int w, int h, std::mt19937& rng, Rows layout = Rows::BackToBack) {
        const int stride = layout == Rows::BackToBack ? w : w + 7;
        pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(h) + 2, 0);
        std::uniform_int_distribution<int> grey(0, 255);
        for (uint8_t& p : pixels) p = static_cast<uint8_t>(grey(rng));
        image = VXNewImageView(pixels.data(), w, h);
        if (layout == Rows::BackToBack) return;
        for (int r = 0; r < h; ++r) {
            const size_t shift = layout == Rows::Uneven ? static_cast<size_t>(r % 3) : 0;
            image->rows[r] = pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(stride) + shift;
        }
    }
    ~Frame() { VXReleaseImage(image); }
};

// The scalar form first, then every vector target this processor runs.
std::vector<VXVectorTarget> Forms() {
    std::vector<VXVectorTarget> forms{VXVectorTarget::Scalar};
    for (VXVectorTarget t : RunnableVectorTargets()) forms.push_back(t);
    return forms;
}

// Module positions of a w x h grid's outline and the ring outside it, as the corner
// search reads them, plus positions off the grid.
std::vector<VXPoint> Modules(int n, std::mt19937& rng) {
    std::uniform_real_distribution<float> at(-3.0f, 40.0f);
    std::vector<VXPoint> modules;
    for (int i = 0; i < n; ++i) {
        const float x = i % 3 == 0 ? static_cast<float>(i % 23 - 1) : at(rng);
        const float y = i % 3 == 1 ? static_cast<float>(i % 17 - 1) : at(rng);
        modules.push_back(VXMakePoint(x, y));
    }
    return modules;
}

TransformationMatrix GridOnto(int w, int h, const float* c) {
    return quadrilateralToQuadrilateral(-0.5f, -0.5f, w - 0.5f, -0.5f, w - 0.5f, h - 0.5f, -0.5f, h - 0.5f, c[0],
                                        c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

TEST(OutlineGrey, MeanIsTheOneAtATimeMeanBitForBit) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> corner(-30.0f, 150.0f);
    std::uniform_real_distribution<float> jitter(-0.75f, 0.75f);
    // Frames that the mapped outline fills, overhangs or misses, down to ones too small
    // for any position inside their border; counts that do and do not fill the last
    // vector (four, eight or sixteen positions).
    const int sizes[][2] = {{120, 100}, {64, 64}, {37, 129}, {3, 3}, {2, 2}, {1, 1}};
    for (VXVectorTarget form : Forms()) {
        VectorTargetScope scope(form);
        for (Rows layout : {Rows::BackToBack, Rows::Strided, Rows::Uneven}) {
            for (const auto& size : sizes) {
                Frame frame(size[0], size[1], rng, layout);
                for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 58, 103, 161}) {
                    const std::vector<VXPoint> modules = Modules(n, rng);
                    VXOutlineGrey outline(modules);
                    for (int trial = 0; trial < 60; ++trial) {
                        float c[8];
                        for (float& v : c) v = corner(rng);
                        if (trial % 2 == 0) {
                            // Near a square, as the corner search moves it.
                            const float s[8] = {10, 10, 90, 12, 88, 91, 11, 89};
                            for (int k = 0; k < 8; ++k) c[k] = s[k] + jitter(rng) + (trial % 4 == 0 ? 0.0f : 0.5f);
                        }
                        const TransformationMatrix m = GridOnto(20, 20, c);
                        ASSERT_EQ(Bits(outline.Mean(m, frame.image)), Bits(OneAtATime(modules, m, frame.image)))
                            << VXVectorTargetName(form) << " rows " << static_cast<int>(layout) << " " << size[0]
                            << "x" << size[1] << " n=" << n << " trial " << trial;
                    }
                }
            }
        }
    }
}

// One outline read over one frame, then over another of other rows at another size (the
// row layout worked out for the first must not be used for the second), then the
// first again.
TEST(OutlineGrey, EachFrameReadWithItsOwnRows) {
    std::mt19937 rng(99);
    const std::vector<VXPoint> modules = Modules(103, rng);
    const float c[8] = {10, 10, 90, 12, 88, 91, 11, 89};
    const TransformationMatrix m = GridOnto(20, 20, c);
    for (VXVectorTarget form : Forms()) {
        VectorTargetScope scope(form);
        Frame a(120, 100, rng);
        Frame b(110, 96, rng, Rows::Strided);
        Frame uneven(100, 100, rng, Rows::Uneven);
        VXOutlineGrey outline(modules);
        for (Frame* f : {&a, &b, &uneven, &a, &uneven, &b})
            ASSERT_EQ(Bits(outline.Mean(m, f->image)), Bits(OneAtATime(modules, m, f->image)))
                << VXVectorTargetName(form);
    }
}

// Two groups read together give each group's mean as the group read alone does, bit for
// bit, whichever vector a group's first and last positions fall in.
TEST(OutlineGrey, TwoGroupsReadTogetherGiveEachGroupsOwnMean) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> jitter(-0.75f, 0.75f);
    for (VXVectorTarget form : Forms()) {
        VectorTargetScope scope(form);
        Frame frame(120, 100, rng);
        for (const auto& counts : {std::pair<int, int>{1, 1}, {3, 9}, {8, 8}, {16, 1}, {39, 73}, {15, 17}}) {
            const std::vector<VXPoint> first = Modules(counts.first, rng);
            const std::vector<VXPoint> second = Modules(counts.second, rng);
            VXOutlineGrey both(first, second);
            for (int trial = 0; trial < 20; ++trial) {
                const float s[8] = {10, 10, 90, 12, 88, 91, 11, 89};
                float c[8];
                for (int k = 0; k < 8; ++k) c[k] = s[k] + jitter(rng);
                const TransformationMatrix m = GridOnto(20, 20, c);
                float a = 0.0f, b = 0.0f;
                both.Means(m, frame.image, a, b);
                ASSERT_EQ(Bits(a), Bits(OneAtATime(first, m, frame.image))) << VXVectorTargetName(form);
                ASSERT_EQ(Bits(b), Bits(OneAtATime(second, m, frame.image))) << VXVectorTargetName(form);
                ASSERT_EQ(Bits(both.Mean(m, frame.image)), Bits(a)) << VXVectorTargetName(form);
            }
        }
    }
}

// Whole vectors of positions outside the frame between vectors with positions inside
// (and a last vector only partly filled): each vector's greys come from its own
// positions, the ones outside read as 0, whatever the vector width.
TEST(OutlineGrey, VectorsWhollyOutsideBetweenVectorsInside) {
    std::mt19937 rng(5);
    const float c[8] = {10, 10, 90, 12, 88, 91, 11, 89};
    const TransformationMatrix m = GridOnto(20, 20, c);
    std::vector<VXPoint> modules;
    // Runs of 16 (a vector of every width) outside, inside, outside, then 5 inside.
    for (int run = 0; run < 4; ++run)
        for (int i = 0; i < (run == 3 ? 5 : 16); ++i)
            modules.push_back(run % 2 == 0 ? VXMakePoint(-40.0f - i, 60.0f) : VXMakePoint(i * 1.1f, 3.0f + i % 7));
    for (VXVectorTarget form : Forms()) {
        VectorTargetScope scope(form);
        Frame frame(120, 100, rng);
        VXOutlineGrey outline(modules);
        const float mean = outline.Mean(m, frame.image);
        ASSERT_EQ(Bits(mean), Bits(OneAtATime(modules, m, frame.image))) << VXVectorTargetName(form);
        ASSERT_GT(mean, 0.0f) << VXVectorTargetName(form);
        const std::vector<VXPoint> outside(modules.begin(), modules.begin() + 16);
        const std::vector<VXPoint> rest(modules.begin() + 16, modules.end());
        VXOutlineGrey both(outside, rest);
        float a = 1.0f, b = 0.0f;
        both.Means(m, frame.image, a, b);
        ASSERT_EQ(a, 0.0f) << VXVectorTargetName(form);
        ASSERT_EQ(Bits(b), Bits(OneAtATime(rest, m, frame.image))) << VXVectorTargetName(form);
    }
}

// Transforms that send positions to infinity or to no number read them as 0, as the
// one-at-a-time read does.
TEST(OutlineGrey, PositionsMappedToNoNumberReadZero) {
    for (VXVectorTarget form : Forms()) {
        VectorTargetScope scope(form);
        std::mt19937 rng(7);
        Frame frame(50, 40, rng);
        std::vector<VXPoint> modules = {VXMakePoint(0, 0), VXMakePoint(1, 0), VXMakePoint(2, 3), VXMakePoint(5, 5),
                                        VXMakePoint(-1, 4), VXMakePoint(3, 3)};
        VXOutlineGrey outline(modules);
        TransformationMatrix m;
        m.a11 = 4.0, m.a22 = 4.0, m.a31 = 10.0, m.a32 = 8.0;
        m.a13 = 1.0, m.a33 = -2.0;  // w = x - 2: zero at x = 2, negative below
        EXPECT_EQ(Bits(outline.Mean(m, frame.image)), Bits(OneAtATime(modules, m, frame.image)));
        m.a13 = 0.0, m.a33 = 0.0;  // every w zero: infinities and 0 / 0
        EXPECT_EQ(Bits(outline.Mean(m, frame.image)), Bits(OneAtATime(modules, m, frame.image)));
        EXPECT_EQ(outline.Mean(m, frame.image), 0.0f);
        m.a31 = std::numeric_limits<double>::quiet_NaN(), m.a33 = 1.0;
        EXPECT_EQ(outline.Mean(m, frame.image), 0.0f);
    }
}

}  // namespace
