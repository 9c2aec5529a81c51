// Rendered DotCode symbols: the best seed block of the driver's block pass passes the
// lattice test, and its lattice follows the symbol's rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "dotcode/BlockAnalyzer.h"
#include "dotcode/BlockPass.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/DotImages.h"
#include "support/Rasterizer.h"

namespace {

struct Frame {
    const char* fixture;
    float module;    // pixels per module
    float degrees;   // clockwise on the image
    bool invert;     // light dots on a dark ground
    float blur;
    float noise;
};

std::string Label(const Frame& f) {
    return std::string(f.fixture) + " " + std::to_string(f.module).substr(0, 3) + " px " +
           std::to_string(static_cast<int>(f.degrees)) + " deg" + (f.invert ? " inverted" : "") +
           (f.blur > 0 ? " blur" : "") + (f.noise > 0 ? " noise" : "");
}

GreyImage RenderFrame(const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.degrees;
    o.quietZone = 6;
    o.dotDiameter = 0.8f;
    o.invert = f.invert;
    o.dark = 25;
    o.light = 230;
    o.blurSigma = f.blur;
    o.noiseSigma = f.noise;
    return Render(LoadDumpFixture(f.fixture), o);
}

// The driver's acceptance of a block's spectrum as a dot lattice.
bool LooksLikeALattice(const VXDotsInfo& i) {
    return i.valid == 1 && static_cast<double>(VXMinAnglesDifferencePi(kVXPiF / 2, i.angleDifference)) < 0.8 &&
           static_cast<double>(i.strength1) > 0.001 && static_cast<double>(i.strength2) > 0.001 &&
           VXPositiveDeviation(i.strength1, i.strength2) < 2.0f &&
           static_cast<double>(VXPositiveDeviation(i.pitch1, i.pitch2)) < 1.3;
}

struct SeedOutcome {
    bool seeded = false;
    bool accepted = false;
    bool neededDiscs = false;
    VXDotsInfo info;
    int dots = 0;
};

// Every whole 64 x 64 block analysed as the driver does, the seed chosen by dot count
// times the seed dot's area, then the lattice test on its pixels and, failing that, on
// its dots drawn as discs.
SeedOutcome BestSeed(DotImage& image, int rays) {
    std::vector<BlockAnalyzer> blocks = AnalyseBlocks(image, rays);
    SeedOutcome out;
    BlockAnalyzer* seed = nullptr;
    float best = 0;
    for (BlockAnalyzer& b : blocks) {
        if (b.dots.size() < 5) continue;
        const float score = static_cast<float>(b.dots.size() * static_cast<double>(b.dots[0].size) * b.dots[0].size);
        if (score > best) {
            best = score;
            seed = &b;
        }
    }
    if (seed == nullptr) return out;
    out.seeded = true;
    out.dots = static_cast<int>(seed->dots.size());
    seed->GetAnglesFFT(1);
    out.accepted = LooksLikeALattice(seed->dotsInfo);
    if (!out.accepted) {
        out.neededDiscs = true;
        seed->GetAnglesFFT(0);
        out.accepted = LooksLikeALattice(seed->dotsInfo);
    }
    out.info = seed->dotsInfo;
    return out;
}

// Difference of two directions of lines, 0 to pi/2.
float LineAngleOff(float a, float b) { return VXMinAnglesDifferencePi(a, b); }

const Frame kFrames[] = {
    {"dotcode-vexilon", 6, 0, false, 0, 0},      {"dotcode-vexilon", 5, 17, true, 0, 0},
    {"dotcode-text", 4, 0, false, 0, 0},         {"dotcode-text", 5, -28, false, 0.7f, 0},
    {"dotcode-text", 6, 8, true, 0, 8},          {"dotcode-gs1", 5, 33, false, 0, 6},
    {"dotcode-gs1", 7, -10, true, 0.9f, 0},      {"dotcode-gs1", 4.5f, 22, false, 0.5f, 4},
};

TEST(RenderedDotcode, SeedBlocksPassTheLatticeTest) {
    for (const Frame& f : kFrames) {
        DotImage image(RenderFrame(f));
        for (int rays : {7, 12, 16}) {
            const std::string where = Label(f) + ", " + std::to_string(rays) + " rays";
            const SeedOutcome s = BestSeed(image, rays);
            ASSERT_TRUE(s.seeded) << where;
            EXPECT_TRUE(s.accepted) << where << (s.neededDiscs ? " (discs)" : "") << ": angles " << s.info.angle1
                                    << ", " << s.info.angle2 << " strengths " << s.info.strength1 << ", "
                                    << s.info.strength2 << " pitches " << s.info.pitch1 << ", " << s.info.pitch2;
            if (!s.accepted) continue;
            // The dots lie along the diagonals of the module grid, sqrt(2) modules apart.
            const float theta = f.degrees * kVXPiF / 180.0f;
            for (float a : {s.info.angle1, s.info.angle2})
                EXPECT_LT(std::min(LineAngleOff(a, theta + kVXPiF / 4), LineAngleOff(a, theta - kVXPiF / 4)), 0.15f)
                    << where << ": angle " << a;
            for (float p : {s.info.pitch1, s.info.pitch2})
                EXPECT_NEAR(p / (f.module * std::sqrt(2.0f)), 1.0f, 0.15f) << where << ": pitch " << p;
        }
    }
}

}  // namespace
