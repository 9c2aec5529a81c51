// QR read end to end through the decode entry point from rendered zint fixtures:
// every fixture, turned in 15-degree steps, in perspective, bent, inverted, mirrored,
// blurred and noisy; and nothing read where there is no valid symbol.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "support/TestData.h"
#include "twod/QRGrid.h"

namespace {
namespace qr_end_to_end {

constexpr float kModule = 4.0f;

std::vector<BaseResult> Decode(const GreyImage& g, bool everyDecoder = false) {
    return DecodeFrame(g, {NSVexilon::QR}, everyDecoder);
}

std::vector<std::string> QRFixtures() {
    std::vector<std::string> names;
    DIR* dir = opendir(TestDataPath("dumps").c_str());
    if (dir == nullptr) return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind("qr-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt")
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectRead(const GreyImage& g, const ModuleMatrix& m, const std::string& where) {
    const std::vector<BaseResult> results = Decode(g);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult expected = ReadGrid(m);
    EXPECT_EQ(results[0].binaryData, expected.binaryData) << where;
    EXPECT_EQ(results[0].textualData, expected.textualData) << where;
}

TEST(QREndToEnd, EveryFixture) {
    const std::vector<std::string> fixtures = QRFixtures();
    ASSERT_GE(fixtures.size(), 48u);
    for (const std::string& fixture : fixtures) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        RenderOptions o;
        o.moduleSize = kModule;
        o.quietZone = 6.0f;
        const GreyImage g = Render(m, o);
        const std::vector<BaseResult> results = Decode(g);
        ASSERT_EQ(results.size(), 1u) << fixture;
        const BaseResult& r = results[0];
        // The end-to-end result is what the exact module grid gives.
        ExpectReadAsQR(r, m, fixture);
        // The symbol's own corners, top-left first, within half a module.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(VXDistanceBetweenTwoPoints(r.location[k], g.corners[k]), 1.5f) << fixture << " corner " << k;
    }
}

const char* const kVersions[] = {"qr-v1-M-m1-alnum", "qr-v7-L-m4-utf8", "qr-v25-Q-m2-byte", "qr-v40-M-m5-eci11"};

TEST(QREndToEnd, EveryFifteenDegrees) {
    for (const char* fixture : kVersions) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        for (int degrees = 0; degrees < 360; degrees += 15) {
            RenderOptions o;
            o.moduleSize = kModule;
            o.quietZone = 6.0f;
            o.rotationDeg = static_cast<float>(degrees);
            ExpectRead(Render(m, o), m, std::string(fixture) + " at " + std::to_string(degrees));
        }
    }
}

const CameraView kViews[] = {
    {"perspective, one side a fifth shorter and sheared", ShortRightSide},
    {"bent", [](RenderOptions& o, float) { o.warp = 4.0f; }},
    {"inverted, turned 10", [](RenderOptions& o, float) { o.invert = true, o.rotationDeg = 10.0f; }},
    {"mirrored", [](RenderOptions& o, float) { o.mirror = true; }},
    {"mirrored, turned 100", [](RenderOptions& o, float) { o.mirror = true, o.rotationDeg = 100.0f; }},
    {"blurred, turned 5", [](RenderOptions& o, float) { o.blurSigma = 0.8f, o.rotationDeg = 5.0f; }},
    {"noisy, turned 20", [](RenderOptions& o, float) { o.noiseSigma = 20.0f, o.rotationDeg = 20.0f; }},
};

TEST(QREndToEnd, CameraLikeFrames) {
    for (const char* fixture : kVersions) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        for (const CameraView& v : kViews) {
            RenderOptions o;
            o.moduleSize = kModule;
            o.quietZone = 6.0f;
            v.apply(o, kModule * static_cast<float>(m.width));
            ExpectRead(Render(m, o), m, std::string(fixture) + " " + v.label);
        }
    }
}

TEST(QREndToEnd, MissingAlignmentPatterns) {
    // Version 25 has alignment patterns at 6, 32, 58, 84 and 110: the middle one, and
    // then a whole row of them, painted light. Their neighbours stand in for them.
    const ModuleMatrix m = LoadDumpFixture("qr-v25-L-m4-utf8");
    auto erase = [&m](ModuleMatrix& d, int column, int row) {
        for (int y = row - 2; y <= row + 2; ++y)
            for (int x = column - 2; x <= column + 2; ++x) d.modules[static_cast<size_t>(y) * m.width + x] = 0;
    };
    ModuleMatrix middle = m;
    erase(middle, 58, 58);
    ModuleMatrix row = m;
    for (const int column : {32, 58, 84}) erase(row, column, 58);
    RenderOptions o;
    o.moduleSize = kModule;
    o.rotationDeg = 8.0f;
    ExpectRead(Render(middle, o), m, "middle pattern missing");
    ExpectRead(Render(row, o), m, "a row of patterns missing");
}

// Versions 2 to 6 are sampled through one rectangle of the finder corners and the
// alignment pattern, and blur and perspective move the finder corners by most of a
// pixel: these small blurred symbols in perspective read only from the whole-symbol
// grid through the finder centres and the alignment pattern fitted to the edges.
TEST(QREndToEnd, BlurredSmallModulesInPerspective) {
    const struct {
        const char* fixture;
        float module;
        float blur;       // Gaussian sigma, pixels
        float shortSide;  // the right side shorter by this share
        int canvas;
    } kCases[] = {
        {"qr-v2-M-m1-alnum", 2.5f, 0.7f, 0.2f, 256},
        {"qr-v3-M-m2-url", 3.0f, 1.0f, 0.2f, 147},
        {"qr-v3-M-m2-url", 3.0f, 1.3f, 0.0f, 147},
        {"qr-v5-L-m6-byte", 3.0f, 1.0f, 0.2f, 171},
    };
    for (const auto& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        RenderOptions o;
        o.blurSigma = c.blur;
        o.canvasWidth = o.canvasHeight = c.canvas;
        o.useCorners = true;
        const float half = c.module * static_cast<float>(m.width) / 2.0f;
        const float centre = static_cast<float>(c.canvas) / 2.0f;
        const float right = half * (1.0f - c.shortSide);
        o.corners[0] = VXMakePoint(centre - half, centre - half);
        o.corners[1] = VXMakePoint(centre + half, centre - right);
        o.corners[2] = VXMakePoint(centre + half, centre + right);
        o.corners[3] = VXMakePoint(centre - half, centre + half);
        ExpectRead(Render(m, o), m,
                   std::string(c.fixture) + " at " + std::to_string(c.module) + " px, blur " + std::to_string(c.blur));
    }
}

// A small blurred symbol alone on a large white frame: in the illumination-corrected
// image its white lies near 146 and its blurred light modules below every fixed grey
// threshold; the grid reads at its finders' threshold.
TEST(QREndToEnd, SmallSymbolOnABrightFrame) {
    RenderOptions o;
    o.moduleSize = 2.5f;
    o.quietZone = 6.0f;
    o.blurSigma = 1.1f;
    o.canvasWidth = o.canvasHeight = 300;
    const ModuleMatrix m = LoadDumpFixture("qr-v1-M-m1-alnum");
    ExpectRead(Render(m, o), m, "version 1 on 300 x 300");
}

// Blur of half a module or more at 3 px modules: a light module among dark ones and a
// dark one among light ones end near the same grey, and no threshold parts the grid;
// it reads with each module judged against its neighbours.
TEST(QREndToEnd, BlurredPastEveryThreshold) {
    const struct {
        const char* fixture;
        float blur;  // Gaussian sigma, pixels
        float degrees;
    } kCases[] = {
        {"qr-v1-M-m1-alnum", 1.6f, 0.0f},
        {"qr-v1-Q-m2-byte", 1.6f, 10.0f},
        {"qr-v2-M-m1-alnum", 1.6f, 10.0f},
        {"qr-v2-L-m0-numeric", 1.8f, 10.0f},
    };
    for (const auto& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.blurSigma = c.blur;
        o.rotationDeg = c.degrees;
        ExpectRead(Render(m, o), m, std::string(c.fixture) + ", blur " + std::to_string(c.blur));
    }
}

// A second alignment pattern four modules beside the middle one of a version 10
// symbol is the first the search meets; the cells sampled through it do not decode.
// Far from where the transform fitted to the symbol's edges puts that grid point, it
// counts as not found and the cells around it are sampled through the others.
TEST(QREndToEnd, StrayAlignmentPattern) {
    const struct {
        const char* fixture;
        float module;
        float degrees;
        int column, row;  // the true pattern the stray one stands beside
    } kCases[] = {
        {"qr-v10-M-m1-alnum", 4.0f, 0.0f, 28, 28},
        {"qr-v10-L-m0-numeric", 3.0f, 7.0f, 50, 28},
        {"qr-v10-H-m3-kanji", 4.0f, 0.0f, 28, 50},
    };
    for (const auto& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        ModuleMatrix stray = m;
        // Dark ring, light ring, dark centre, four modules left of the true pattern:
        // its right ring is the true pattern's left one.
        for (int y = -2; y <= 2; ++y)
            for (int x = -2; x <= 2; ++x) {
                const int ring = std::max(std::abs(x), std::abs(y));
                stray.modules[static_cast<size_t>(c.row + y) * m.width + c.column - 4 + x] = ring != 1 ? 1 : 0;
            }
        RenderOptions o;
        o.moduleSize = c.module;
        o.quietZone = 6.0f;
        o.rotationDeg = c.degrees;
        ExpectRead(Render(stray, o), m, std::string(c.fixture) + " beside (" + std::to_string(c.column) + ", " +
                                            std::to_string(c.row) + ")");
    }
}

TEST(QREndToEnd, WithEveryDecoderEnabled) {
    const ModuleMatrix m = LoadDumpFixture("qr-v2-Q-m6-gs1");
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 30.0f;
    const std::vector<BaseResult> results = Decode(Render(m, o), true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].binaryData, ReadGrid(m).binaryData);
    EXPECT_EQ(results[0].isGS1, 1);
    EXPECT_EQ(results[0].barcodeTypeName, "QR");
}

// A symbol filling a small blurred frame: with DotCode on, the region over the whole
// region of interest must not hide the localiser's own region of the symbol.
TEST(QREndToEnd, FrameFillingSymbolWithEveryDecoderEnabled) {
    const ModuleMatrix m = LoadDumpFixture("qr-v1-short-url");
    RenderOptions o;
    o.moduleSize = 12.0f;
    o.quietZone = 10.0f / 12.0f;
    o.blurSigma = 1.0f;
    const std::vector<BaseResult> results = Decode(Render(m, o), true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].textualData, "http://cli.im");
    EXPECT_EQ(results[0].barcodeTypeName, "QR");
}

// A symbol whose modules outside its finders, timing and format areas are random:
// the finders and the format read, the codewords do not correct.
ModuleMatrix WithRandomData(const ModuleMatrix& m, uint32_t seed) {
    ModuleMatrix out = m;
    std::mt19937 rng(seed);
    const int n = m.width;
    auto function = [n](int x, int y) {
        const bool finder = (x < 9 && y < 9) || (x >= n - 8 && y < 9) || (x < 9 && y >= n - 8);
        return finder || x == 6 || y == 6;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (!function(x, y)) out.modules[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(rng() & 1);
    return out;
}

TEST(QREndToEnd, NothingWithoutAValidSymbol) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    RenderOptions blurred = o;
    blurred.blurSigma = 1.6f;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        for (const RenderOptions& r : {o, blurred}) {
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("qr-v1-M-m1-alnum"), seed), r)).empty()) << seed;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("qr-v2-L-m0-numeric"), seed), r)).empty())
                << seed;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("qr-v10-M-m1-alnum"), seed), r)).empty())
                << seed;
        }

        GreyImage noise;
        noise.width = 320;
        noise.height = 240;
        noise.pixels.resize(320 * 240);
        std::mt19937 rng(seed);
        for (uint8_t& p : noise.pixels) p = static_cast<uint8_t>(rng());
        EXPECT_TRUE(Decode(noise, true).empty()) << seed;
    }
}

TEST(QREndToEnd, DamagedSymbolsReadRightOrNotAtAll) {
    const ModuleMatrix m = LoadDumpFixture("qr-v7-H-m3-kanji");
    const BaseResult expected = ReadGrid(m);
    for (const int rows : {3, 8, 14}) {
        // A light band across the symbol's middle rows.
        ModuleMatrix damaged = m;
        for (int y = 20; y < 20 + rows; ++y)
            for (int x = 0; x < m.width; ++x) damaged.modules[static_cast<size_t>(y) * m.width + x] = 0;
        RenderOptions o;
        o.moduleSize = 3.0f;
        const std::vector<BaseResult> results = Decode(Render(damaged, o));
        ASSERT_LE(results.size(), 1u) << rows;
        if (rows == 3) EXPECT_EQ(results.size(), 1u);
        for (const BaseResult& r : results) EXPECT_EQ(r.binaryData, expected.binaryData) << rows;
    }
}

}  // namespace qr_end_to_end
}  // namespace
