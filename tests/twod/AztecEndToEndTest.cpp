// Aztec and Aztec Compact read end to end through the decode entry point from rendered
// fixtures: every size class and code set, turned, mirrored, inverted, in perspective,
// blurred and noisy; and nothing read where there is no valid symbol.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "twod/AztecCases.h"
#include "twod/FinderTestImages.h"

namespace {
namespace aztec_end_to_end {

std::vector<BaseResult> Decode(const std::vector<uint8_t>& image, int width, int height, bool everyDecoder = false) {
    return DecodeFrame(image, width, height, {NSVexilon::Aztec, NSVexilon::AztecCompact}, everyDecoder);
}

std::vector<BaseResult> Decode(const GreyImage& g, bool everyDecoder = false) {
    return Decode(g.pixels, g.width, g.height, everyDecoder);
}

const AztecCase& Case(const char* fixture) {
    static const std::vector<AztecCase> cases = AztecSymbols();
    for (const AztecCase& c : cases)
        if (std::string(c.fixture) == fixture) return c;
    throw std::invalid_argument(fixture);
}

TEST(AztecEndToEnd, EverySymbol) {
    for (const AztecCase& c : AztecSymbols()) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        const GreyImage g = Render(LoadDumpFixture(c.fixture), o);
        const std::vector<BaseResult> results = Decode(g);
        ASSERT_EQ(results.size(), 1u) << c.fixture;
        const BaseResult& r = results[0];
        EXPECT_EQ(r.binaryData, c.bytes) << c.fixture;
        if (!c.text.empty()) EXPECT_EQ(r.textualData, c.text) << c.fixture;
        EXPECT_EQ(r.barcodeType, c.compact ? NSVexilon::AztecCompact : NSVexilon::Aztec) << c.fixture;
        EXPECT_EQ(r.barcodeTypeName, c.compact ? "Aztec Compact" : "Aztec") << c.fixture;
        EXPECT_EQ(r.isGS1, c.isGS1) << c.fixture;
        if (c.isGS1 != 0) EXPECT_EQ(r.extra.at("gs1"), "1") << c.fixture;
        // The outer corners, in the symbol's own order, within a module.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(VXDistanceBetweenTwoPoints(r.location[k], g.corners[k]), 3.0f) << c.fixture << " corner " << k;
    }
}

struct Frame {
    const char* label;
    float rotation = 0.0f;
    bool mirror = false;
    bool invert = false;
    bool perspective = false;
    float blur = 0.0f;
    float noise = 0.0f;
    float module = 3.0f;
};

RenderOptions Options(const ModuleMatrix& m, const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.rotation;
    o.mirror = f.mirror;
    o.invert = f.invert;
    o.blurSigma = f.blur;
    o.noiseSigma = f.noise;
    if (f.perspective) {
        const float s = f.module * static_cast<float>(m.width);
        o.useCorners = true;
        o.corners[0] = Pt(40, 30);
        o.corners[1] = Pt(40 + 1.1f * s, 45);
        o.corners[2] = Pt(30 + s, 40 + 0.95f * s);
        o.corners[3] = Pt(50, 20 + s);
        o.canvasWidth = static_cast<int>(1.2f * s) + 80;
        o.canvasHeight = static_cast<int>(1.1f * s) + 80;
    }
    return o;
}

TEST(AztecEndToEnd, Geometries) {
    std::vector<Frame> frames;
    for (const float rotation : {90.0f, 180.0f, 270.0f, 30.0f, -12.0f}) {
        Frame f{"turned"};
        f.rotation = rotation;
        frames.push_back(f);
    }
    Frame mirrored{"mirrored"};
    mirrored.mirror = true;
    Frame mirroredTurned{"mirrored, turned 90"};
    mirroredTurned.mirror = true;
    mirroredTurned.rotation = 90.0f;
    Frame inverted{"inverted"};
    inverted.invert = true;
    Frame perspective{"perspective"};
    perspective.perspective = true;
    Frame noisy{"noise, turned 10"};
    noisy.noise = 25.0f;
    noisy.rotation = 10.0f;
    Frame large{"5 px modules"};
    large.module = 5.0f;
    frames.insert(frames.end(), {mirrored, mirroredTurned, inverted, perspective, noisy, large});

    for (const char* fixture : {"aztec-compact-3", "aztec-full-12", "aztec-eci-utf8"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        for (const Frame& f : frames) {
            const std::vector<BaseResult> results = Decode(Render(m, Options(m, f)));
            const std::string where = std::string(fixture) + " " + f.label + " " + std::to_string(f.rotation);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(results[0].binaryData, Case(fixture).bytes) << where;
        }
    }
}

TEST(AztecEndToEnd, BlurredFullRangeSymbols) {
    for (const char* fixture : {"aztec-full-5", "aztec-full-32"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        Frame blurred{"blur"};
        blurred.blur = 1.0f;
        blurred.rotation = 8.0f;
        const std::vector<BaseResult> results = Decode(Render(m, Options(m, blurred)));
        ASSERT_EQ(results.size(), 1u) << fixture;
        EXPECT_EQ(results[0].binaryData, Case(fixture).bytes) << fixture;
    }
}

TEST(AztecEndToEnd, WithEveryDecoderEnabled) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 20.0f;
    const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture("aztec-gs1"), o), true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].binaryData, Case("aztec-gs1").bytes);
    EXPECT_EQ(results[0].isGS1, 1);
}

// A symbol whose data modules, everything outside its bullseye and mode message, are
// replaced by random ones: the mode message reads, the codewords do not correct.
ModuleMatrix WithRandomData(const ModuleMatrix& m, int modeRing, uint32_t seed) {
    ModuleMatrix out = m;
    std::mt19937 rng(seed);
    const int c = m.width / 2;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (std::max(std::abs(x - c), std::abs(y - c)) > modeRing)
                out.modules[static_cast<size_t>(y) * m.width + x] = static_cast<uint8_t>(rng() & 1);
    return out;
}

TEST(AztecEndToEnd, NothingWithoutAValidSymbol) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    // Fewer than eight data codewords: refused by the mode-message check.
    EXPECT_TRUE(Decode(Render(LoadDumpFixture("aztec-short"), o)).empty());
    // A round bullseye is recorded by the finder search but is no Aztec symbol.
    const ImageView round = RoundBullseye(160, 160, 80.0f, 80.0f, 3.0f, 6);
    EXPECT_TRUE(Decode(round.pixels, round.width, round.height).empty());

    for (uint32_t seed = 1; seed <= 6; ++seed) {
        EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-compact-4"), 5, seed), o)).empty()) << seed;
        EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-full-5"), 7, seed), o)).empty()) << seed;

        std::mt19937 rng(seed);
        std::vector<uint8_t> noise(320 * 240);
        for (uint8_t& p : noise) p = static_cast<uint8_t>(rng());
        EXPECT_TRUE(Decode(noise, 320, 240, true).empty()) << seed;
    }
}

TEST(AztecEndToEnd, DamagedSymbolsReadRightOrNotAtAll) {
    const ModuleMatrix m = LoadDumpFixture("aztec-full-12");
    for (const int columns : {4, 12, 24}) {
        // A light band over the left columns of the symbol.
        ModuleMatrix damaged = m;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < columns; ++x) damaged.modules[static_cast<size_t>(y) * m.width + x] = 0;
        RenderOptions o;
        o.moduleSize = 3.0f;
        const std::vector<BaseResult> results = Decode(Render(damaged, o));
        ASSERT_LE(results.size(), 1u) << columns;
        if (columns == 4) EXPECT_EQ(results.size(), 1u);
        for (const BaseResult& r : results) EXPECT_EQ(r.binaryData, Case("aztec-full-12").bytes) << columns;
    }
}

}  // namespace aztec_end_to_end
}  // namespace
