// Every vector form of the pixel routines against the scalar reference, byte for byte,
// on every target this build has and this processor runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ImageHelpers.h"
#include "core/VXVectorTargets.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "support/VectorTargets.h"

namespace {
namespace vector_forms {

// Pixel content: the angle bins and the strong/weak threshold need all of uniform
// noise, pure black and white (the steepest gradients, Gy = 0 and Gx = 0 exactly),
// gentle ramps whose energy sits near the threshold, and flat areas.
enum class Content { Noise, BlackWhite, Ramps, Flat };

uint8_t PixelFor(Content c, std::mt19937& rng, int x, int y) {
    switch (c) {
        case Content::Noise: return static_cast<uint8_t>(rng() & 255u);
        case Content::BlackWhite: return (rng() & 1u) ? 255 : 0;
        case Content::Ramps: return static_cast<uint8_t>((x * 7 + y * 3 + static_cast<int>(rng() % 9u)) & 255);
        case Content::Flat: return 77;
    }
    return 0;
}

// An image whose rows lie stride bytes apart in a larger buffer, starting offset bytes
// into it (unaligned): the routines must go by the row table only.
struct StridedImage {
    std::vector<uint8_t> buffer;
    ImagePtr view;
};

StridedImage Strided(int width, int height, int stride, int offset, Content c, std::mt19937& rng) {
    StridedImage s;
    s.buffer.assign(static_cast<size_t>(offset) + static_cast<size_t>(stride) * static_cast<size_t>(height) + 64, 0xA5);
    s.view.reset(VXNewImageView(s.buffer.data() + offset, width, height));
    for (int y = 0; y < height; ++y) {
        s.view->rows[y] = s.buffer.data() + offset + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) s.view->rows[y][x] = PixelFor(c, rng, x, y);
    }
    return s;
}

std::vector<uint8_t> Pixels(const VXImage* image) {
    std::vector<uint8_t> out;
    for (int y = 0; y < image->height; ++y) out.insert(out.end(), image->rows[y], image->rows[y] + image->width);
    return out;
}

// Angles and magnitudes of rows 1 .. height - 2 of src under the active target, into
// strided outputs prefilled with a marker so that unwritten pixels show.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> GradientRows(VXImage* src, int stride, std::mt19937& rng) {
    StridedImage angles = Strided(src->width, src->height, stride, 3, Content::Flat, rng);
    StridedImage magnitudes = Strided(src->width, src->height, stride, 5, Content::Flat, rng);
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON_MT(src, angles.view.get(), magnitudes.view.get(), 1,
                                                                    src->height - 2);
    return {Pixels(angles.view.get()), Pixels(magnitudes.view.get())};
}

TEST(VectorForms, GradientRowsEqualTheScalarFormOnOddSizesAndStrides) {
    std::mt19937 rng(2024);
    // Widths below, at and just past every vector length (4 to 16 lanes of 32 bits
    // cover 6 to 18 columns), odd widths, and a camera-frame row.
    const int widths[] = {3, 4, 5, 7, 9, 17, 18, 19, 33, 35, 63, 101, 1283};
    const Content contents[] = {Content::Noise, Content::BlackWhite, Content::Ramps, Content::Flat};
    for (VXVectorTarget target : RunnableVectorTargets()) {
        for (int width : widths) {
            for (Content content : contents) {
                const int height = 8 + static_cast<int>(rng() % 6u);  // one band of rows at least
                const int stride = width + static_cast<int>(rng() % 40u);
                const int offset = static_cast<int>(rng() % 31u);
                StridedImage src = Strided(width, height, stride, offset, content, rng);
                SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " width " + std::to_string(width) + " content " +
                             std::to_string(static_cast<int>(content)));
                VXSelectVectorTarget(VXVectorTarget::Scalar);
                const auto reference = GradientRows(src.view.get(), stride, rng);
                VectorTargetScope scope(target);
                const auto vector = GradientRows(src.view.get(), stride, rng);
                EXPECT_EQ(vector.first, reference.first);
                EXPECT_EQ(vector.second, reference.second);
            }
        }
    }
}

TEST(VectorForms, WholeGradientImagesEqualTheScalarForm) {
    // The full routine with its frame and band handling, one thread and several.
    std::mt19937 rng(7);
    const int sizes[][2] = {{9, 8}, {31, 13}, {127, 45}, {641, 361}};
    for (VXVectorTarget target : RunnableVectorTargets()) {
        for (const auto& size : sizes) {
            ImagePtr src = MakeImage(size[0], size[1], [&](int x, int y) {
                return PixelFor((x / 16 + y / 16) % 2 ? Content::Noise : Content::BlackWhite, rng, x, y);
            });
            for (int threads : {1, 3}) {
                SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " " + std::to_string(size[0]) + "x" +
                             std::to_string(size[1]) + " threads " + std::to_string(threads));
                const auto run = [&] {
                    ImagePtr angles = Uniform(size[0], size[1], 0xEE);
                    ImagePtr magnitudes = Uniform(size[0], size[1], 0xEE);
                    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src.get(), angles.get(),
                                                                                 magnitudes.get(), threads);
                    return std::make_pair(Pixels(angles.get()), Pixels(magnitudes.get()));
                };
                VXSelectVectorTarget(VXVectorTarget::Scalar);
                const auto reference = run();
                VectorTargetScope scope(target);
                EXPECT_EQ(run(), reference);
            }
        }
    }
}

TEST(VectorForms, IlluminationFixEqualsTheScalarFormForEveryPairAndOddSizes) {
    // Every (source, blur) pair once: the saturation at both ends included.
    ImagePtr all = MakeImage(256, 256, [](int x, int) { return x; });
    ImagePtr allBlur = MakeImage(256, 256, [](int, int y) { return y; });
    std::mt19937 rng(99);
    struct Pair {
        ImagePtr src, blur;
    };
    std::vector<Pair> cases;
    cases.push_back({std::move(all), std::move(allBlur)});
    for (int size : {1, 7, 15, 33, 65, 257}) {
        const int w = size, h = 1 + static_cast<int>(rng() % 5u);
        cases.push_back({MakeImage(w, h, [&](int, int) { return static_cast<int>(rng() & 255u); }),
                         MakeImage(w, h, [&](int, int) { return static_cast<int>(rng() & 255u); })});
    }
    for (VXVectorTarget target : RunnableVectorTargets()) {
        for (const Pair& c : cases) {
            SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " " + std::to_string(c.src->width) + "x" +
                         std::to_string(c.src->height));
            VXSelectVectorTarget(VXVectorTarget::Scalar);
            ImagePtr reference(VXImageProcessing_SW_SIMD::IlluminationFix(c.src.get(), c.blur.get()));
            VectorTargetScope scope(target);
            ImagePtr vector(VXImageProcessing_SW_SIMD::IlluminationFix(c.src.get(), c.blur.get()));
            EXPECT_EQ(Pixels(vector.get()), Pixels(reference.get()));
        }
    }
}

TEST(VectorForms, HalfAndDoubleSizeImagesEqualTheScalarForm) {
    // Widths around the 32-pixel groups of the halving and the 8-pixel groups of the
    // doubling, and around every vector length; odd heights.
    std::mt19937 rng(5);
    const int sizes[][2] = {{1, 1}, {2, 3}, {9, 5}, {31, 7}, {32, 2}, {33, 9}, {64, 3}, {65, 11},
                            {97, 4}, {130, 13}, {257, 6}, {1283, 5}};
    for (VXVectorTarget target : RunnableVectorTargets()) {
        for (const auto& size : sizes) {
            ImagePtr src = MakeImage(size[0], size[1], [&](int x, int y) {
                return PixelFor((x / 8 + y) % 3 == 0 ? Content::BlackWhite : Content::Noise, rng, x, y);
            });
            SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            VXSelectVectorTarget(VXVectorTarget::Scalar);
            ImagePtr halfReference(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
            ImagePtr doubleReference(VXImageProcessing_SW_SIMD::ScaleUp2x(src.get()));
            VectorTargetScope scope(target);
            ImagePtr half(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
            ImagePtr doubled(VXImageProcessing_SW_SIMD::ScaleUp2x(src.get()));
            EXPECT_EQ(Pixels(half.get()), Pixels(halfReference.get()));
            EXPECT_EQ(Pixels(doubled.get()), Pixels(doubleReference.get()));
        }
    }
}

TEST(VectorForms, AutoLevelsStretchEqualsTheScalarForm) {
    // Ranges from one grey step (the largest factor) to just below the threshold, at
    // odd sizes so that every vector form leaves a tail to the scalar loop.
    const int ranges[][2] = {{100, 101}, {0, 2}, {17, 24}, {3, 130}, {0, 248}, {6, 255}};
    std::mt19937 rng(5);
    for (VXVectorTarget target : RunnableVectorTargets()) {
        for (const auto& range : ranges) {
            for (int width : {1, 15, 67, 641, 4099}) {
                const int height = 1 + static_cast<int>(rng() % 4u);
                const int low = range[0], high = range[1];
                ImagePtr src = MakeImage(width, height, [&](int, int) {
                    return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
                });
                src->rows[0][0] = static_cast<uint8_t>(low);
                src->rows[height - 1][width - 1] = static_cast<uint8_t>(high);
                SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " range " + std::to_string(low) + ".." +
                             std::to_string(high) + " width " + std::to_string(width));
                ImagePtr reference = MakeImage(width, height, [&](int x, int y) { return At(src.get(), x, y); });
                VXSelectVectorTarget(VXVectorTarget::Scalar);
                VXImageProcessing_SW_SIMD::AutoLevels(reference.get(), reference.get(), 250);
                VectorTargetScope scope(target);
                VXImageProcessing_SW_SIMD::AutoLevels(src.get(), src.get(), 250);
                EXPECT_EQ(Pixels(src.get()), Pixels(reference.get()));
                EXPECT_EQ(At(reference.get(), 0, 0), 0);
            }
        }
    }
}

TEST(VectorForms, TargetsThisProcessorCannotRunAreRefused) {
    const VXVectorTarget before = VXActiveVectorTarget();
    for (VXVectorTarget t : {VXVectorTarget::SSE4, VXVectorTarget::AVX2, VXVectorTarget::AVX512, VXVectorTarget::NEON})
        if (!VXProcessorRuns(t)) EXPECT_FALSE(VXSelectVectorTarget(t)) << VXVectorTargetName(t);
    EXPECT_EQ(VXActiveVectorTarget(), before);
    // The scalar reference is always there, and the default is the best compiled target
    // the processor runs.
    EXPECT_TRUE(VXSelectVectorTarget(VXVectorTarget::Scalar));
    VXResetVectorTarget();
    const std::vector<VXVectorTarget> runnable = RunnableVectorTargets();
    EXPECT_EQ(VXActiveVectorTarget(), runnable.empty() ? VXVectorTarget::Scalar : runnable.front());
}

}  // namespace vector_forms
}  // namespace
