// The FFT adapter and the two spectrum paths against a DFT evaluated from its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

#include "dotcode/VXFFT.h"
#include "dotcode/VXFFTAdapter.h"

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586;

std::vector<Complex> Dft(const std::vector<Complex>& x) {
    const size_t n = x.size();
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t t = 0; t < n; ++t) out[k] += x[t] * std::polar(1.0, -kTwoPi * static_cast<double>(k * t % n) / n);
    return out;
}

// X(ky, kx) of an n x n block, row by row then column by column, in double precision.
std::vector<Complex> Dft2D(const std::vector<uint8_t>& block, int n) {
    std::vector<Complex> rows(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
        std::vector<Complex> line(block.begin() + r * n, block.begin() + (r + 1) * n);
        const std::vector<Complex> f = Dft(line);
        std::copy(f.begin(), f.end(), rows.begin() + r * n);
    }
    std::vector<Complex> out(rows.size());
    for (int c = 0; c < n; ++c) {
        std::vector<Complex> line(n);
        for (int r = 0; r < n; ++r) line[r] = rows[r * n + c];
        const std::vector<Complex> f = Dft(line);
        for (int r = 0; r < n; ++r) out[r * n + c] = f[r];
    }
    return out;
}

std::vector<uint8_t> RandomBlock(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> block(static_cast<size_t>(n) * n);
    for (uint8_t& v : block) v = static_cast<uint8_t>(rng() & 0xFF);
    return block;
}

// Float transforms of 8-bit blocks stay within this share of the total grey mass.
double Tolerance(const std::vector<uint8_t>& block) {
    double mass = 0;
    for (uint8_t v : block) mass += v;
    return 2e-6 * mass + 1e-3;
}

const int kSizes[] = {8, 16, 32, 64, 96, 128};

TEST(FFTAdapter, OrderedLayoutOfRealAndComplexTransforms) {
    for (int n : {2, 8, 12, 32, 96, 128}) {
        std::mt19937 rng(static_cast<uint32_t>(n));
        std::vector<float> real(n), complexIn(2 * n);
        std::vector<Complex> realRef(n), complexRef(n);
        for (int i = 0; i < n; ++i) {
            real[i] = static_cast<float>(rng() % 256);
            complexIn[2 * i] = static_cast<float>(rng() % 256);
            complexIn[2 * i + 1] = static_cast<float>(rng() % 256);
            realRef[i] = real[i];
            complexRef[i] = Complex(complexIn[2 * i], complexIn[2 * i + 1]);
        }
        const std::vector<Complex> R = Dft(realRef), C = Dft(complexRef);
        const double tol = 1e-4 * 256 * n;

        VXFFTPlan realPlan(VXFFTSetup{n, VXFFTKind::Real});
        ASSERT_TRUE(realPlan.Valid()) << n;
        std::vector<float> out(n);
        realPlan.TransformOrdered(real.data(), out.data());
        EXPECT_NEAR(out[0], R[0].real(), tol) << n;
        EXPECT_NEAR(out[1], R[n / 2].real(), tol) << n;
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(out[2 * k], R[k].real(), tol) << n << " k " << k;
            EXPECT_NEAR(out[2 * k + 1], R[k].imag(), tol) << n << " k " << k;
        }

        VXFFTPlan complexPlan(VXFFTSetup{n, VXFFTKind::Complex});
        ASSERT_TRUE(complexPlan.Valid()) << n;
        complexPlan.TransformOrdered(complexIn.data(), complexIn.data());  // in place
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(complexIn[2 * k], C[k].real(), tol) << n << " k " << k;
            EXPECT_NEAR(complexIn[2 * k + 1], C[k].imag(), tol) << n << " k " << k;
        }
    }
}

TEST(FFTAdapter, RefusesSizesItCannotTransform) {
    EXPECT_FALSE(VXFFTPlan(VXFFTSetup{7, VXFFTKind::Real}).Valid());
    EXPECT_FALSE(VXFFTPlan(VXFFTSetup{0, VXFFTKind::Real}).Valid());
    EXPECT_FALSE(VXFFTPlan(VXFFTSetup{0, VXFFTKind::Complex}).Valid());
    EXPECT_TRUE(VXFFTPlan(VXFFTSetup{7, VXFFTKind::Complex}).Valid());
    // An invalid plan leaves the output alone.
    float out[4] = {1, 2, 3, 4};
    const float in[4] = {9, 9, 9, 9};
    VXFFTPlan(VXFFTSetup{3, VXFFTKind::Real}).TransformOrdered(in, out);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(FFT2D, EqualsTheDirectTransformFrom8To128) {
    for (int n : kSizes) {
        const std::vector<uint8_t> block = RandomBlock(n, 100u + n);
        const std::vector<Complex> X = Dft2D(block, n);
        const std::vector<float> in(block.begin(), block.end());
        std::vector<float> out(2 * static_cast<size_t>(n) * n, -1.0f);
        const VXFFTSetup rows{n, VXFFTKind::Real}, columns{n, VXFFTKind::Complex};
        fft2Dpffft(in.data(), out.data(), n, &rows, &columns);
        const double tol = Tolerance(block);
        for (int ky = 0; ky < n; ++ky)
            for (int kx = 0; kx < n; ++kx) {
                const float re = out[2 * (ky * n + kx)], im = out[2 * (ky * n + kx) + 1];
                if (kx > n / 2) {
                    EXPECT_EQ(re, 0.0f);
                    EXPECT_EQ(im, 0.0f);
                    continue;
                }
                ASSERT_NEAR(re, X[ky * n + kx].real(), tol) << n << " at " << ky << "," << kx;
                ASSERT_NEAR(im, X[ky * n + kx].imag(), tol) << n << " at " << ky << "," << kx;
            }
    }
}

TEST(FFT2D, MismatchedSetupsGiveZeros) {
    const int n = 32;
    const std::vector<float> in(n * n, 100.0f);
    std::vector<float> out(2 * n * n, 5.0f);
    const VXFFTSetup rows{64, VXFFTKind::Real}, columns{n, VXFFTKind::Complex}, swapped{n, VXFFTKind::Complex};
    fft2Dpffft(in.data(), out.data(), n, &rows, &columns);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    fft2Dpffft(in.data(), out.data(), n, &swapped, &columns);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// Both spectrum paths put |X(ky, kx)|^2 at row (h - ky) mod n, column h - kx, and 0 in
// rows 0 and n - 1 and outside columns 1 to h.
TEST(FFTSpectrum, BothPathsGiveTheCentredPowerLayout) {
    for (int n : kSizes) {
        // The block sits at (5, 3) of a larger image with a different stride.
        const int width = n + 11, height = n + 7, bx = 5, by = 3;
        std::vector<uint8_t> img(static_cast<size_t>(width) * height);
        std::mt19937 rng(static_cast<uint32_t>(n) * 31u);
        for (uint8_t& v : img) v = static_cast<uint8_t>(rng() & 0xFF);
        std::vector<uint8_t> block(static_cast<size_t>(n) * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) block[r * n + c] = img[(by + r) * width + bx + c];
        const std::vector<Complex> X = Dft2D(block, n);
        const int h = n / 2;
        const double tol = Tolerance(block);

        std::vector<float> kiss(static_cast<size_t>(n) * n, -1.0f);
        VXFFTGetAmplitudes(img.data(), width, height, bx, by, n, kiss.data());
        std::vector<std::vector<float>> paths = {kiss};
        if (n % 32 == 0) {
            VXFFTInitTables();
            std::vector<float> ordered(static_cast<size_t>(n) * n, -1.0f);
            VXFFTGetAmplitudesPffft(img.data(), width, height, bx, by, n, ordered.data(), VXFFTRowSetup(n),
                                    VXFFTColumnSetup(n));
            paths.push_back(ordered);
        }
        for (size_t p = 0; p < paths.size(); ++p)
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) {
                    const float v = paths[p][r * n + c];
                    if (r == 0 || r == n - 1 || c < 1 || c > h) {
                        ASSERT_EQ(v, 0.0f) << n << " path " << p << " at " << r << "," << c;
                        continue;
                    }
                    const int ky = ((h - r) % n + n) % n, kx = h - c;
                    // Compare amplitudes: the power's error grows with the value.
                    ASSERT_NEAR(std::sqrt(v), std::abs(X[ky * n + kx]), tol)
                        << n << " path " << p << " at " << r << "," << c;
                }
    }
}

TEST(FFTSpectrum, BlocksOutsideTheImageOrOfOddSizeGiveZeros) {
    const std::vector<uint8_t> img(40 * 40, 200);
    struct Case {
        int x, y, n;
    } cases[] = {{-1, 0, 32}, {0, -1, 32}, {9, 0, 32}, {0, 9, 32}, {0, 0, 9}};
    for (const Case& c : cases) {
        std::vector<float> out(static_cast<size_t>(c.n) * c.n, 5.0f);
        VXFFTGetAmplitudes(img.data(), 40, 40, c.x, c.y, c.n, out.data());
        for (float v : out) ASSERT_EQ(v, 0.0f) << c.x << "," << c.y << " n " << c.n;
        if (c.n != 32) continue;
        std::fill(out.begin(), out.end(), 5.0f);
        VXFFTInitTables();
        VXFFTGetAmplitudesPffft(img.data(), 40, 40, c.x, c.y, c.n, out.data(), VXFFTRowSetup(32), VXFFTColumnSetup(32));
        for (float v : out) ASSERT_EQ(v, 0.0f) << c.x << "," << c.y;
    }
}

TEST(FFTTables, ConcurrentCallsShareOneSetOfSetups) {
    std::vector<std::thread> threads;
    std::vector<const VXFFTSetup*> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &seen] {
            VXFFTInitTables();
            seen[i] = VXFFTRowSetup(64);
        });
    for (std::thread& t : threads) t.join();
    for (const VXFFTSetup* s : seen) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, seen[0]);
    }
    for (int n : {32, 64, 96, 128}) {
        ASSERT_NE(VXFFTRowSetup(n), nullptr);
        EXPECT_EQ(VXFFTRowSetup(n)->n, n);
        EXPECT_EQ(VXFFTRowSetup(n)->kind, VXFFTKind::Real);
        EXPECT_EQ(VXFFTColumnSetup(n)->n, n);
        EXPECT_EQ(VXFFTColumnSetup(n)->kind, VXFFTKind::Complex);
    }
    for (int n : {0, 16, 48, 160}) {
        EXPECT_EQ(VXFFTRowSetup(n), nullptr) << n;
        EXPECT_EQ(VXFFTColumnSetup(n), nullptr) << n;
    }
}

}  // namespace
