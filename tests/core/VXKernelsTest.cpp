/*
 * Checks the one-dimensional filter kernels: how Gaussian, disc and lens taps are built, how
 * Gaussian ones are cached, and how taps are applied to float and byte rows. A small helper runs
 * the Gaussian builder and trims its buffer to the returned count; the sharpening and cache tests
 * take their reference taps from it, so they check agreement with the builder, while the
 * hand-computed taps check the builder itself. Float convolution is driven by a table, each case
 * run first into a second buffer and then in place. The byte-row test recomputes every output with
 * its own integer taps.
 */
#include "core/VXKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// The builder is given no buffer size, so the buffer has room for the maximum number of taps.
// Trimming to the returned count means a refused sigma gives an empty vector.
std::vector<float> Gauss(float sigma, float amount, int sharpen, float cutoff) {
    std::vector<float> out(VX_MAX_GAUSS_TAPS, -7.0f);
    const int n = VXMmakeGaussMatrix_1d_bySigma(out.data(), sigma, amount, sharpen, cutoff);
    out.resize(static_cast<size_t>(n));
    return out;
}

float Sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0f); }

TEST(GaussKernel, SigmaOneKeepsTapsDownToTheCutoff) {
    const std::vector<float> taps = Gauss(1.0f, 1.0f, 0, 0.005f);
    ASSERT_EQ(taps.size(), 5u);
    // Weights exp(-x * x / 2) for x = 0, 1, 2 are 1, 0.60653 and 0.13534. Over both sides they sum
    // to 2.48374, and 1 / 2.48374 = 0.40262 is the centre tap.
    const float expected[] = {0.05449f, 0.24420f, 0.40262f, 0.24420f, 0.05449f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(taps[i], expected[i], 2e-5f) << i;
    EXPECT_NEAR(Sum(taps), 1.0f, 1e-6f);
}

TEST(GaussKernel, LengthsFollowSigmaAndCutoff) {
    // Length depends on where the Gaussian falls below the cutoff. For sigma 1 the tap at distance
    // 3 is about 0.0044: kept at cutoff 0.004, giving 7 taps, but dropped at 0.005, giving 5.
    // Halving sigma does not halve the length, because the narrower curve has a higher peak.
    struct Row {
        float sigma, cutoff;
        size_t length;
    };
    // The pipeline's blur halves sigma 30 three times at cutoff 0.004.
    const Row rows[] = {{30.0f, 0.004f, 93}, {15.0f, 0.004f, 59}, {7.5f, 0.004f, 35},
                        {3.75f, 0.004f, 19}, {1.0f, 0.004f, 7}};
    for (const Row& r : rows) EXPECT_EQ(Gauss(r.sigma, 1.0f, 0, r.cutoff).size(), r.length) << r.sigma;
}

TEST(GaussKernel, UnmeetableCutoffGivesIdentity) {
    // No positive tap falls below a cutoff of 0, while 0.5 is above the peak of about 0.399 for
    // sigma 1. Both give a single tap of 1, which leaves data unchanged, and not the count of 0
    // that marks a refused sigma.
    for (float cutoff : {0.0f, 0.5f}) {
        const std::vector<float> taps = Gauss(1.0f, 1.0f, 0, cutoff);
        ASSERT_EQ(taps.size(), 1u) << cutoff;
        EXPECT_EQ(taps[0], 1.0f);
    }
}

TEST(GaussKernel, NonPositiveSigmaIsRefused) {
    // NaN needs its own case because it compares false with everything, so a plain "sigma <= 0"
    // test would let it through.
    for (float sigma : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // The initialiser sets only the first element to -7 and the rest to 0, so the check below
        // watches the first tap alone.
        float out[VX_MAX_GAUSS_TAPS] = {-7.0f};
        EXPECT_EQ(VXMmakeGaussMatrix_1d_bySigma(out, sigma, 1.0f, 0, 0.005f), 0) << sigma;
        EXPECT_EQ(out[0], -7.0f);
        EXPECT_TRUE(VXMakeKernel(sigma, VXKernelGaussian, 1.0f, 0.005f).empty());
    }
}

TEST(GaussKernel, SharpeningGivesUnsharpMask) {
    const std::vector<float> plain = Gauss(1.0f, 1.0f, 0, 0.005f);
    const std::vector<float> sharp = Gauss(1.0f, 0.5f, 1, 0.005f);
    ASSERT_EQ(sharp.size(), 5u);
    // The centre is 1 + amount = 1.5 and the surround sums to -0.5, so the total stays 1 and flat
    // areas keep their level. The neighbour of the centre, for example, is -0.5 * 0.24420 /
    // 0.59738 = -0.2044.
    EXPECT_NEAR(sharp[2], 1.5f, 1e-6f);
    // The surround is the Gaussian's, scaled to sum to -amount.
    const float surround = plain[0] + plain[1] + plain[3] + plain[4];
    for (size_t i : {0u, 1u, 3u, 4u}) EXPECT_NEAR(sharp[i], -0.5f * plain[i] / surround, 1e-6f) << i;
    EXPECT_NEAR(Sum(sharp), 1.0f, 1e-6f);
}

// The cache must hand out exactly the kernel the builder makes, on the call that fills
// it, on later calls and from threads racing to fill it; a refused sigma stays refused.
TEST(GaussKernel, CachedKernelsAreTheBuiltOnes) {
    const float sigmas[] = {30.0f, 15.0f, 7.5f, 3.75f, 1.0f, 0.4f, 2.3f};
    // Returns a flag instead of asserting, so that each thread can store its own result. Equality
    // is bitwise, and the element after the last tap must still be -7, which shows that the cache
    // copies no more than the kernel; the buffer therefore has to be longer than the longest
    // kernel here, 93 taps.
    auto cachedMatchesBuilt = [&] {
        bool same = true;
        for (float sigma : sigmas) {
            const std::vector<float> built = Gauss(sigma, 1.0f, 0, 0.004f);
            std::vector<float> cached(VX_MAX_GAUSS_TAPS, -7.0f);
            const int n = VXGaussKernelCached(cached.data(), sigma, 0.004f);
            same = same && n == static_cast<int>(built.size()) &&
                   std::memcmp(cached.data(), built.data(), built.size() * sizeof(float)) == 0 &&
                   cached[built.size()] == -7.0f;
        }
        return same;
    };
    // Elements are char because std::vector<bool> packs bits, and threads writing neighbouring
    // flags would then race on the same byte.
    std::vector<char> sameInThread(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < sameInThread.size(); ++t)
        threads.emplace_back([&, t] { sameInThread[t] = cachedMatchesBuilt() ? 1 : 0; });
    // Joining has to come before the flags are read; it is the only synchronisation between the
    // threads and this one.
    for (std::thread& t : threads) t.join();
    for (char same : sameInThread) EXPECT_TRUE(same);
    EXPECT_TRUE(cachedMatchesBuilt());
    // Another cutoff is another kernel.
    float out[VX_MAX_GAUSS_TAPS];
    // Sigma 1 was cached above with cutoff 0.004 and 7 taps. A cache keyed by sigma alone would
    // return those here instead of 5.
    EXPECT_EQ(VXGaussKernelCached(out, 1.0f, 0.005f), static_cast<int>(Gauss(1.0f, 1.0f, 0, 0.005f).size()));
    // The second round shows that a refusal is not turned into a cached kernel by the first.
    for (float sigma : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        for (int round = 0; round < 2; ++round) EXPECT_EQ(VXGaussKernelCached(out, sigma, 0.004f), 0) << sigma;
}

TEST(MakeKernel, DiscLensAndUnknownTypes) {
    // For this type the first argument is the length in taps, not a spread. The last tap is a sine
    // near pi, which rounding keeps from being exactly 0, hence the tolerance there.
    const std::vector<float> disc = VXMakeKernel(8.0f, VXKernelDisc, 1.0f, 0.005f);
    ASSERT_EQ(disc.size(), 8u);
    EXPECT_EQ(disc[0], 0.0f);
    EXPECT_NEAR(disc[7], 0.0f, 1e-6f);
    EXPECT_GT(disc[3], disc[1]);
    EXPECT_NEAR(disc[3], disc[4], 1e-6f);  // a half sine, symmetric about the middle
    EXPECT_NEAR(Sum(disc), 1.0f, 1e-6f);

    // A negative exponent gives the complement: high at the ends.
    const std::vector<float> inverse = VXMakeDiscKernel(8, -1.0f);
    EXPECT_GT(inverse[0], inverse[3]);
    EXPECT_NEAR(Sum(inverse), 1.0f, 1e-6f);

    const std::vector<float> lens = VXMakeKernel(9.0f, VXKernelLensBlur, 1.0f, 0.005f);
    ASSERT_EQ(lens.size(), 9u);
    EXPECT_NEAR(Sum(lens), 1.0f, 1e-6f);
    EXPECT_GT(lens[4], lens[0]);
    EXPECT_NEAR(lens[1], lens[7], 1e-6f);

    // A type outside the enumeration and a length of 0 both yield an empty kernel.
    EXPECT_TRUE(VXMakeKernel(8.0f, static_cast<VXKernelType>(5), 1.0f, 0.005f).empty());
    EXPECT_TRUE(VXMakeDiscKernel(0, 1.0f).empty());
    EXPECT_TRUE(VXMakeLensBlurKernel(0, 1.0f).empty());
}

struct ConvolutionRow {
    // The name becomes part of the test's name, so it has to be unique and alphanumeric.
    const char* name;
    std::vector<float> input;
    std::vector<float> kernel;
    int fillMode;
    std::vector<float> expected;
};

class Convolution : public testing::TestWithParam<ConvolutionRow> {};

TEST_P(Convolution, MatchesHandValues) {
    const ConvolutionRow& row = GetParam();
    std::vector<float> out(row.input.size(), -1.0f);
    std::vector<float> in = row.input;
    // The call returns its input pointer, also when the output is a separate buffer. This run
    // comes first because the in-place run overwrites the input copy.
    EXPECT_EQ(VXApplyGaus_1d_float(in.data(), out.data(), static_cast<int>(in.size()), row.kernel.data(),
                                   static_cast<int>(row.kernel.size()), row.fillMode),
              in.data());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], row.expected[i]) << i;
    // In place gives the same values, every output computed from the original inputs.
    VXApplyGaus_1d_float(in.data(), in.data(), static_cast<int>(in.size()), row.kernel.data(),
                         static_cast<int>(row.kernel.size()), row.fillMode);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_FLOAT_EQ(in[i], row.expected[i]) << i;
}

// Fill mode 0 repeats the end sample beyond the border: 0.25 * 10 + 0.5 * 10 = 7.5. Mode 1 puts 5
// there, halfway between 10 and 0: 0.25 * 5 + 0.5 * 10 = 6.25. For {4, 8} under five taps of 0.2,
// the first output sees 4, 4, 4, 8, 8 and gives 5.6.
INSTANTIATE_TEST_SUITE_P(
    Kernels, Convolution,
    testing::Values(
        ConvolutionRow{"impulse", {0, 0, 10, 0, 0}, {0.25f, 0.5f, 0.25f}, 0, {0, 2.5f, 5, 2.5f, 0}},
        ConvolutionRow{"edgeRepeats", {10, 0, 0}, {0.25f, 0.5f, 0.25f}, 0, {7.5f, 2.5f, 0}},
        ConvolutionRow{"edgeMidRange", {10, 0, 0}, {0.25f, 0.5f, 0.25f}, 1, {6.25f, 2.5f, 1.25f}},
        // kernel[0] weighs the sample half a kernel after i.
        ConvolutionRow{"asymmetricShifts", {1, 2, 3, 4}, {1, 0, 0}, 0, {2, 3, 4, 4}},
        ConvolutionRow{"emptyKernel", {1, 2, 3}, {}, 0, {0, 0, 0}},
        ConvolutionRow{"oneTapScales", {1, 2, 3}, {2}, 0, {2, 4, 6}},
        // Arrays shorter than the kernel take the border substitution at every sample.
        ConvolutionRow{"shorterThanKernel", {4, 8}, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, 0, {5.6f, 6.4f}}),
    [](const testing::TestParamInfo<ConvolutionRow>& info) { return std::string(info.param.name); });

TEST(ApplyKernel, PaddingSurroundsTheValues) {
    float data[] = {1, 1, 1};
    // Three samples of 0.5 stand on either side, so the first output is 0.25 * 0.5 + 0.5 + 0.25 =
    // 0.875. With a padding of 0, as below, the value 0.5 has no effect.
    VXApplyKernel({0.25f, 0.5f, 0.25f}, data, 3, 3, 0.5f);
    EXPECT_FLOAT_EQ(data[0], 0.875f);
    EXPECT_FLOAT_EQ(data[1], 1.0f);
    EXPECT_FLOAT_EQ(data[2], 0.875f);

    float plain[] = {1, 1, 1};
    VXApplyKernel({0.25f, 0.5f, 0.25f}, plain, 3, 0, 0.5f);
    for (float v : plain) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(ApplyKernel, AmplifyScalesAroundTheImpulse) {
    const float in[] = {0.25f, 0.5f, 0.25f};
    float out[3];
    // Each tap's difference from the identity kernel is doubled: the centre becomes 1 + 2 * (0.5 -
    // 1) = 0 and the sides 2 * 0.25 = 0.5. The sum stays 1.
    VXkernelAmplify_1d(in, out, 3, 2.0f);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
}

}  // namespace

namespace {

// The sharpening taps of sampled lines (3 and 7 long) on rows of every length around
// the kernel's: each output against the taps applied with repeated end values, the
// ends and the middle alike, so that a row with no middle or a one-sample middle is
// filtered whole.
TEST(ApplyKernelToRowInt, FixedTapsOnRowsAroundTheKernelLength) {
    const std::vector<std::vector<float>> kernels = {
        {-0.5f, 2.0f, -0.5f},
        {-0.1f, -0.2f, -0.4f, 2.4f, -0.4f, -0.2f, -0.1f},
    };
    for (const std::vector<float>& kernel : kernels) {
        const int klen = static_cast<int>(kernel.size());
        int taps[7];
        int sum = 0;
        // The cast truncates toward zero, so -0.5 becomes -7.5 and then -7, not -8. The taps -7,
        // 32, -7 sum to 18, and the centre is then lowered to 30 so that they sum to exactly 16.
        for (int j = 0; j < klen; ++j) sum += taps[j] = static_cast<int>(16.0f * kernel[j] + 0.5f);
        taps[klen / 2] += 16 - sum;
        for (int n = 1; n <= 2 * klen + 3; ++n) {
            std::vector<uint8_t> row(static_cast<size_t>(n));
            // Large jumps between neighbours (31, 128, 225, 66) make the sharpened values leave
            // the byte range both ways: with three taps the first sum is negative and the third
            // gives 337.
            for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 97 + 31) % 256);
            std::vector<uint8_t> out(static_cast<size_t>(n), 7);
            ASSERT_EQ(VXApplyKernelToRowInt(row.data(), out.data(), kernel.data(), n, klen), 1);
            for (int i = 0; i < n; ++i) {
                int acc = 0;
                for (int j = 0; j < klen; ++j) acc += taps[j] * row[static_cast<size_t>(std::clamp(i - klen / 2 + j, 0, n - 1))];
                // Taps sum to 16, so shifting by 4 restores the scale. Negative sums are set to 0
                // before any shift.
                const int expected = acc < 0 ? 0 : std::min(255, acc >> 4);
                EXPECT_EQ(out[static_cast<size_t>(i)], expected) << "taps " << klen << ", row " << n << ", sample " << i;
            }
        }
    }
}

}  // namespace
