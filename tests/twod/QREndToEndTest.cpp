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
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("qr-v2-L-m0-numeric"), seed), o)).empty()) << seed;
        EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("qr-v10-M-m1-alnum"), seed), o)).empty()) << seed;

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
