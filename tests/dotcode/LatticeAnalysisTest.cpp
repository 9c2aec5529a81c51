// Lattice directions and periods from block spectra: crafted spectra pin the peak search
// and its normalisation, drawn dot lattices the angles and pitches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/VXPi.h"
#include "dotcode/BlockAnalyzer.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/VXDotsInfo.h"
#include "dotcode/VXFFT.h"
#include "dotcode/DotImages.h"
#include "support/Regions.h"

namespace {

// A spectrum of size n holding `value` at the listed cells and 0 elsewhere.
std::vector<float> Spectrum(int n, std::initializer_list<std::pair<int, int>> cells, float value) {
    // Cells are given as row, then column, both counted from the corner, so the zero frequency
    // sits at {n / 2, n / 2}. A cell listed twice is merely set twice.
    std::vector<float> a(static_cast<size_t>(n) * n, 0.0f);
    for (auto [r, c] : cells) a[r * n + c] = value;
    return a;
}

// The pixels may be null because the spectrum is passed in. The block is as large as the image it
// claims, centred at n / 2, so it just passes the bounds test.
VXDotsInfo Analyse(std::vector<float>& spectrum, int n, float centreWeight = 1.0f) {
    return VXFFTGetDotsInfo(nullptr, n, n, n / 2, n / 2, n, spectrum.data(), centreWeight);
}

TEST(LatticeAnalysis, PeakStrengthAndPitchFromTheSpectrum) {
    const int n = 64, h = 32;
    // Power n^8: amplitude n^4 / n^2, strength n^2 / n^2 x 100.
    const float power = std::pow(static_cast<float>(n), 8.0f);
    std::vector<float> a = Spectrum(n, {{h - 3, h - 4}, {h + 6, h - 8}}, power);
    // A quarter of the power is half the amplitude, so this peak comes second at strength 50 and
    // the order of the two is fixed.
    a[(h + 6) * n + h - 8] = power / 4;  // amplitude 0.5
    const VXDotsInfo info = Analyse(a, n);
    ASSERT_EQ(info.valid, 1);
    EXPECT_NEAR(info.strength1, 100.0f, 1e-3f);
    EXPECT_NEAR(info.strength2, 50.0f, 1e-3f);
    // Angles belong to the vector from the peak to the centre, with rows counted downwards: the
    // peak 3 rows up and 4 columns left gives (4, 3), the one 6 rows down and 8 left gives (8,
    // -6).
    EXPECT_NEAR(info.angle1, std::atan2(3.0f, 4.0f), 1e-6f);
    EXPECT_NEAR(info.angle2, std::atan2(-6.0f, 8.0f), 1e-6f);
    // The pitch is n over the peak's distance from the centre: hypot(3, 4) = 5 gives 12.8 pixels,
    // hypot(6, 8) = 10 gives 6.4.
    EXPECT_NEAR(info.pitch1, 64.0f / 5.0f, 1e-5f);
    EXPECT_NEAR(info.pitch2, 64.0f / 10.0f, 1e-5f);
    EXPECT_NEAR(info.angleDifference, 2 * std::atan2(3.0f, 4.0f), 1e-5f);
}

TEST(LatticeAnalysis, PeaksNearTheCentreAreIgnored) {
    // n = 64 clears the 5 x 5 centre square, n = 128 the 9 x 9 one.
    struct Case {
        int n, dr, dc;
        bool valid;
    } cases[] = {{64, 2, 2, false}, {64, 0, 2, false}, {64, 3, 0, true}, {64, 3, 3, true},
                 {128, 4, 4, false}, {128, 5, 1, true}, {32, 2, 1, false}, {32, 3, 1, true}};
    for (const Case& c : cases) {
        const int h = c.n / 2;
        // The larger of the two offsets decides: for n = 128, (4, 4) still lies in the cleared
        // square, while (5, 1) is out of it by its row alone.
        std::vector<float> a = Spectrum(c.n, {{h - c.dr, h - c.dc}}, 1e6f);
        EXPECT_EQ(Analyse(a, c.n).valid, c.valid ? 1 : 0) << c.n << " " << c.dr << "," << c.dc;
    }
}

TEST(LatticeAnalysis, SearchReachesAQuarterOfTheBlock) {
    // For n = 64 the peaks lie 16 cells or less from the centre in each direction.
    const int n = 64, h = 32;
    std::vector<float> inside = Spectrum(n, {{h - 16, h - 16}}, 1e6f);
    // Only the row is out of reach here, 17 against 16; the column offset of 5 would be accepted.
    std::vector<float> outside = Spectrum(n, {{h - 17, h - 5}}, 1e6f);
    const VXDotsInfo in = Analyse(inside, n);
    ASSERT_EQ(in.valid, 1);
    EXPECT_NEAR(in.pitch1, 64.0f / std::sqrt(512.0f), 1e-4f);  // about 2.8 pixels
    EXPECT_EQ(Analyse(outside, n).valid, 0);
}

TEST(LatticeAnalysis, EqualPeaksPutTheOneBelowTheCentreRowFirst) {
    const int n = 64, h = 32;
    // The two cells mirror each other about the centre row with the same power, so only the rule
    // for ties decides which becomes the first peak.
    std::vector<float> a = Spectrum(n, {{h - 5, h - 5}, {h + 5, h - 5}}, 1e6f);
    const VXDotsInfo info = Analyse(a, n);
    ASSERT_EQ(info.valid, 1);
    EXPECT_EQ(info.strength1, info.strength2);
    EXPECT_NEAR(info.angle1, -kVXPiF / 4, 1e-6f);
    EXPECT_NEAR(info.angle2, kVXPiF / 4, 1e-6f);
}

TEST(LatticeAnalysis, APeakOnTheCentreRowCanBeBothPeaks) {
    const int n = 64, h = 32;
    // The centre row belongs to the upper and the lower search alike, so with nothing else in the
    // spectrum this one cell wins both.
    std::vector<float> a = Spectrum(n, {{h, h - 6}}, 1e6f);
    const VXDotsInfo info = Analyse(a, n);
    ASSERT_EQ(info.valid, 1);
    EXPECT_EQ(info.angle1, 0.0f);
    EXPECT_EQ(info.angle2, 0.0f);
    EXPECT_EQ(info.angleDifference, 0.0f);
    EXPECT_EQ(info.pitch1, info.pitch2);
}

TEST(LatticeAnalysis, CentreWeightScalesTheCentreRowAndColumnTwice) {
    const int n = 64, h = 32;
    std::vector<float> full = Spectrum(n, {{h - 7, h}}, 1e8f);
    // The analysis takes a writable spectrum, so the second run gets a copy made before the first.
    std::vector<float> block = full;
    const VXDotsInfo f = Analyse(full, n, 1.0f);
    const VXDotsInfo b = Analyse(block, n, 0.1f);
    ASSERT_EQ(f.valid, 1);
    ASSERT_EQ(b.valid, 1);
    // The peak lies on the centre column, and a weight of 0.1 applied twice leaves 0.1 x 0.1 =
    // 0.01 of its strength.
    EXPECT_NEAR(b.strength1 / f.strength1, 0.01f, 1e-6f);
    EXPECT_NEAR(f.angle1, kVXPiF / 2, 1e-6f);
}

TEST(LatticeAnalysis, RefusesSmallBlocksAndBlocksPastTheImage) {
    std::vector<uint8_t> pixels(100 * 100, 128);
    EXPECT_EQ(VXFFTGetDotsInfo(pixels.data(), 100, 100, 50, 50, 7, nullptr, 1.0f).valid, 0);
    // The peak lies 12 cells from the centre both ways, well within the search, so in the calls
    // below only the block's position decides.
    std::vector<float> a = Spectrum(64, {{20, 20}}, 1e6f);
    EXPECT_EQ(VXFFTGetDotsInfo(pixels.data(), 100, 100, 69, 50, 64, a.data(), 1.0f).valid, 0);  // 69 + 32 > 100
    EXPECT_EQ(VXFFTGetDotsInfo(pixels.data(), 100, 100, 50, 31, 64, a.data(), 1.0f).valid, 0);
    // The far edge may touch the image's end: 68 + 32 = 100 is accepted, as the block's last pixel
    // is 99.
    EXPECT_EQ(VXFFTGetDotsInfo(pixels.data(), 100, 100, 68, 68, 64, a.data(), 1.0f).valid, 1);
}

// ---- drawn lattices ----

struct Lat {
    const char* label;
    float pitch;     // module pitch, pixels
    float degrees;   // rotation, clockwise on the image
    float diameter;  // dot diameter, pixels
    // Dots on every other module only, so each has two modules of area: 4 px dots at pitch 5 with
    // 60 % present give 12.6 / 50 x 0.6, about 15 % ink.
    bool checkerboard;
    bool darkDots;
};

// Densities stay within what the block analysis takes for dots (3 % to 15 % ink).
const Lat kLattices[] = {
    {"square 10 at 20", 10, 20, 4, false, true},     {"square 9 at -33", 9, -33, 3.5f, false, false},
    {"checker 4 at 0", 4, 0, 3.2f, true, true},      {"checker 5 at 10", 5, 10, 4, true, false},
    {"checker 6 at -25", 6, -25, 4.5f, true, true},  {"checker 5 at 37", 5, 37, 4, true, true},
    {"checker 3.5 at 15", 3.5f, 15, 2.8f, true, false},
};

struct Drawn {
    std::unique_ptr<DotImage> image;
    LatticePoint g1, g2;  // the two fundamental frequency vectors, cycles per pixel
};

Drawn Draw(const Lat& l, int size) {
    Drawn d;
    const uint8_t ground = l.darkDots ? 215 : 40, ink = l.darkDots ? 35 : 225;
    d.image = std::make_unique<DotImage>(size, size, ground);
    auto [a, b] = SquareBasis(l.pitch, l.degrees);
    if (l.checkerboard) {  // the dots' own lattice: the diagonals of the module grid
        // Both diagonals are taken from the old a and b before either is replaced.
        const LatticePoint s{a.x + b.x, a.y + b.y}, t{a.x - b.x, a.y - b.y};
        a = s;
        b = t;
    }
    const LatticePoint origin{size / 2.0f + 0.3f, size / 2.0f - 0.2f};
    // Like a symbol's data, about 40 % of the lattice places stay empty.
    std::mt19937 rng(7);
    // The margin of 10 px lets dots centred outside the image still put ink on its border. One
    // random number is drawn per place, so the fixed seed gives the same dots on each run.
    for (const LatticePoint& p : Lattice(origin, a, b, -10, -10, size + 10.0f, size + 10.0f))
        if (rng() % 5 >= 2) d.image->Disc(p.x, p.y, l.diameter, ink);
    // The reciprocal basis: g1 has product 1 with a and 0 with b, g2 the reverse. For a = (10, 0)
    // and b = (0, 10), det is 100 and g1 is (0.1, 0), which is 6.4 cells out in a spectrum of 64.
    const float det = a.x * b.y - a.y * b.x;
    d.g1 = {b.y / det, -b.x / det};
    d.g2 = {-a.y / det, a.x / det};
    return d;
}

// Distance in spectrum cells between the measured peak and the nearer of +-g.
float CellsOff(float angle, float pitch, LatticePoint g, int n) {
    const float fx = std::cos(angle) / pitch * n, fy = std::sin(angle) / pitch * n;
    const float gx = g.x * n, gy = g.y * n;
    // The spectrum of a real image is symmetric about its centre, so g and -g are the same peak
    // and either sign will do.
    return std::min(std::hypot(fx - gx, fy - gy), std::hypot(fx + gx, fy + gy));
}

// Both measured peaks lie within one spectrum cell of the two fundamentals, one each.
void ExpectLattice(const VXDotsInfo& info, const Drawn& d, int n, const std::string& where) {
    ASSERT_EQ(info.valid, 1) << where;
    // Which fundamental comes out stronger depends on the dots drawn, so both pairings are
    // accepted, but each peak must have its own.
    const bool direct = CellsOff(info.angle1, info.pitch1, d.g1, n) <= 1.0f &&
                        CellsOff(info.angle2, info.pitch2, d.g2, n) <= 1.0f;
    const bool crossed = CellsOff(info.angle1, info.pitch1, d.g2, n) <= 1.0f &&
                         CellsOff(info.angle2, info.pitch2, d.g1, n) <= 1.0f;
    EXPECT_TRUE(direct || crossed) << where << ": angles " << info.angle1 << ", " << info.angle2 << " pitches "
                                   << info.pitch1 << ", " << info.pitch2;
    EXPECT_GT(info.strength2, 0.0f) << where;
}

TEST(LatticeAnalysis, DrawnLatticesThroughTheRegionPath) {
    for (const Lat& l : kLattices) {
        const Drawn d = Draw(l, 160);
        for (int n : {64, 128}) {
            const VXDotsInfo info =
                VXFFTGetDotsInfo(d.image->get()->data, 160, 160, 80, 80, n, nullptr, 1.0f);
            ExpectLattice(info, d, n, std::string(l.label) + " n " + std::to_string(n));
        }
    }
}

TEST(LatticeAnalysis, DrawnLatticesThroughTheSeedBlock) {
    VXFFTInitTables();
    for (const Lat& l : kLattices) {
        const Drawn d = Draw(l, 192);
        DotsDetector detector(d.image->get());
        DotsDetectorConfig config;
        BlockAnalyzer block;
        block.image = d.image->get();
        // The middle one of the 3 x 3 blocks of 64 px in the 192 px image, with its last row and
        // column inclusive.
        block.x0 = block.y0 = 64;
        block.x1 = block.y1 = 127;
        block.GetThresholds();
        ASSERT_GE(block.GetDotsWithAutomaticThreshold(detector, config), 5) << l.label;
        EXPECT_EQ(block.dots[0].kind, l.darkDots ? 1 : 0) << l.label;
        // The same dots are analysed twice, from the block's own pixels and from discs in their
        // place; both must show the lattice.
        for (int pixels : {1, 0}) {
            block.GetAnglesFFT(pixels);
            ExpectLattice(block.dotsInfo, d, 64, std::string(l.label) + (pixels ? " pixels" : " discs"));
        }
    }
}

TEST(LatticeAnalysis, SeedBlockOfAnUnsupportedSizeOrWithoutDotsIsNotAnalysed) {
    DotImage image(128, 128, 200);
    BlockAnalyzer block;
    block.image = image.get();
    // Set beforehand, so that the check fails if the refusal leaves an earlier result standing.
    block.dotsInfo.valid = 1;
    block.GetAnglesFFT(1);  // no dots
    EXPECT_EQ(block.dotsInfo.valid, 0);
    // With a dot present, only the size of 48, not a power of two, can be the reason for the
    // refusal.
    block.dots.push_back(VXDot());
    block.width = block.height = 48;
    block.dotsInfo.valid = 1;
    block.GetAnglesFFT(0);
    EXPECT_EQ(block.dotsInfo.valid, 0);
}

// ---- the region path ----

TEST(RegionDotsInfo, AnalysesACentredPowerOfTwoSquare) {
    const Drawn d = Draw(kLattices[3], 400);
    // 300 x 300: a third is 100, so the square is 128 (the cap).
    VXRegion region = RegionBox(50, 40, 350, 340, 1, 0.5f, 1.0f);
    // The square sits on the region's middle, (50 + 350) / 2 = 200 by (40 + 340) / 2 = 190, and
    // its side is a third of the shorter side taken up to a power of two.
    const VXDotsInfo info = VXGetRegionDotsInfo(region, *d.image->get());
    const VXDotsInfo direct = VXFFTGetDotsInfo(d.image->get()->data, 400, 400, 200, 190, 128, nullptr, 1.0f);
    ASSERT_EQ(info.valid, 1);
    EXPECT_EQ(info.angle1, direct.angle1);
    EXPECT_EQ(info.pitch1, direct.pitch1);
    EXPECT_EQ(info.strength2, direct.strength2);
    // The region's own angle of 1.0 is replaced by the first peak's, with its sign turned.
    EXPECT_EQ(region.angle, -info.angle1);
    // 90 x 60: a third of 60 is 20, so the square is 32.
    VXRegion small = RegionBox(150, 170, 240, 230, 1, 0.5f, 1.0f);
    const VXDotsInfo s = VXGetRegionDotsInfo(small, *d.image->get());
    const VXDotsInfo s32 = VXFFTGetDotsInfo(d.image->get()->data, 400, 400, 195, 200, 32, nullptr, 1.0f);
    EXPECT_EQ(s.valid, s32.valid);
    EXPECT_EQ(s.angle1, s32.angle1);
}

TEST(RegionDotsInfo, LeavesTheRegionAloneWhenTooSmallOrMalformed) {
    DotImage image(300, 300, 128);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VXRegion regions[] = {RegionBox(10, 10, 33, 210, 1, 0.5f, 0.7f),  // 23 / 3 = 7
                          RegionBox(nan, 10, 200, 200, 1, 0.5f, 0.7f),
                          RegionBox(0, 0, 1e30f, 1e30f, 1, 0.5f, 0.7f)};
    for (VXRegion& r : regions) {
        EXPECT_EQ(VXGetRegionDotsInfo(r, *image.get()).valid, 0);
        // A region refused before any analysis keeps the angle it came with.
        EXPECT_EQ(r.angle, 0.7f);
    }
}

TEST(RegionDotsInfo, ASquarePastTheImageGivesNoAngle) {
    DotImage image(200, 200, 128);
    // Its centre is (250, 250), already outside the 200 px image. The size itself is acceptable,
    // so the analysis is tried, and the angle of 0.7 is overwritten with 0 although no lattice is
    // found.
    VXRegion r = RegionBox(100, 100, 400, 400, 1, 0.5f, 0.7f);  // the 128 square leaves the image
    EXPECT_EQ(VXGetRegionDotsInfo(r, *image.get()).valid, 0);
    EXPECT_EQ(r.angle, 0.0f);
}

}  // namespace
