// The UPC/EAN template pass of the 1D scan on blurred rendered symbols: when it runs,
// what it reports, where, and that disagreeing lines report nothing; and the same
// symbols read end to end only when the configuration asks for deblurring.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ImageForTests.h"
#include "engine/Vexilon.h"
#include "oned/OnedCorners.h"
#include "oned/OnedMain.h"
#include "oned/Templates.h"
#include "support/Rasterizer.h"

namespace {
namespace template_pass {

using NSVexilon::DecoderType;

const std::vector<DecoderType> kAllUpcEan{NSVexilon::UpcA, NSVexilon::UpcE, NSVexilon::UpcE1, NSVexilon::Ean13,
                                          NSVexilon::Ean8};

constexpr float kModule = 3.0f;
constexpr float kBarHeight = 30.0f;

// Blur in modules: a Gaussian of that many modules' sigma.
RenderOptions Blurred(float blurModules) {
    RenderOptions o;
    o.moduleSize = kModule;
    o.blurSigma = blurModules * kModule;
    o.barHeight = kBarHeight;
    o.quietZone = 12;
    return o;
}

struct Settings {
    int deblur = 1;
    float sharpness = 50.0f;
    bool expandUpcE = false;
    bool expandUpcE1 = false;
};

NSVexilon::Config MakeConfig(const Settings& s) {
    Templates::InitTemplatesSets();
    NSVexilon::Config config;
    for (DecoderType t : kAllUpcEan) config.Enable(t);
    config.upcEanDeblur = s.deblur;
    config.upcEConfig.expandToUPCA = s.expandUpcE;
    config.upcE1Config.expandToUPCA = s.expandUpcE1;
    return config;
}

// The region the symbol covers, as the localiser would hand it over, scanned by the
// template pass alone (no element decoder is listed).
struct Scene {
    GreyImage drawn;
    TestImage image;
    VXRegion region;

    explicit Scene(GreyImage g, float sharpness) : drawn(g), image(std::move(g)) {
        for (int k = 0; k < 4; ++k) region.corners[k] = drawn.corners[k];
        region.sharpness = sharpness;
    }
    std::vector<BaseResult> Scan(NSVexilon::Config& config) {
        OnedMain scan(image.get(), &region, {}, &config);
        scan.Scan();
        return scan.results;
    }
};

Scene Draw(const char* fixture, float blurModules, float sharpness = 50.0f) {
    return Scene(Render(LoadDumpFixture(fixture), Blurred(blurModules)), sharpness);
}

TEST(TemplatePass, ReadsBlurredSymbolsWhereTheLinesAgree) {
    struct Case {
        const char* fixture;
        float blur;
        Settings settings;
        int type;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"upca", 1.0f, {}, NSVexilon::UpcA, "UPC-A", "036000291452"},
        {"ean13-1", 1.0f, {}, NSVexilon::Ean13, "EAN-13", "1123456789011"},
        {"ean13-1", 1.5f, {}, NSVexilon::Ean13, "EAN-13", "1123456789011"},
        {"ean8", 1.2f, {}, NSVexilon::Ean8, "EAN-8", "12345670"},
        {"upce", 1.0f, {}, NSVexilon::UpcE, "UPC-E", "01359927"},
        // Number system 0 expands under the UPC-E setting only, number system 1 under
        // the UPC-E1 setting only.
        {"upce", 1.0f, Settings{1, 50.0f, true, false}, NSVexilon::UpcE, "UPC-E", "013200005997"},
        {"upce", 1.0f, Settings{1, 50.0f, false, true}, NSVexilon::UpcE, "UPC-E", "01359927"},
        {"upce1", 1.2f, {}, NSVexilon::UpcE1, "UPC-E1", "15684776"},
        {"upce1", 1.2f, Settings{1, 50.0f, false, true}, NSVexilon::UpcE1, "UPC-E1", "156847000076"},
        {"upce1", 1.2f, Settings{1, 50.0f, true, false}, NSVexilon::UpcE1, "UPC-E1", "15684776"},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.fixture) + " blur " + std::to_string(c.blur) + " -> " + c.text;
        Scene scene = Draw(c.fixture, c.blur);
        NSVexilon::Config config = MakeConfig(c.settings);
        const std::vector<BaseResult> results = scene.Scan(config);
        ASSERT_EQ(results.size(), 1u) << where;
        const BaseResult& r = results[0];
        EXPECT_EQ(r.barcodeType, c.type) << where;
        EXPECT_EQ(r.decoderType, c.type) << where;
        EXPECT_EQ(r.barcodeTypeName, c.name) << where;
        EXPECT_EQ(r.textualData, c.text) << where;
        EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), c.text) << where;
        EXPECT_EQ(r.mergeableLocation, 1) << where;
        EXPECT_EQ(scene.region.done, 1) << where;
        ASSERT_EQ(r.locationPoints.size(), 4u) << where;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r.locationPoints[static_cast<size_t>(k)].x, r.location[k].x) << where;
            EXPECT_EQ(r.locationPoints[static_cast<size_t>(k)].y, r.location[k].y) << where;
        }
        // The span's ends lie at the outer guard bars, on two of the scan lines.
        const OnedCornerError e = OnedCorners(r, scene.drawn, static_cast<float>(LoadDumpFixture(c.fixture).width));
        EXPECT_LE(e.acrossModules, 1.5f) << where;
        EXPECT_LE(e.alongPixels, kBarHeight * kModule) << where;
    }
}

TEST(TemplatePass, RunsOnlyOnSharpRegionsWithDeblurOnAndOnce) {
    {
        Scene scene = Draw("upca", 1.0f, 40.0f);
        NSVexilon::Config config = MakeConfig({});
        EXPECT_TRUE(scene.Scan(config).empty()) << "sharpness 40";
    }
    {
        Scene scene = Draw("upca", 1.0f);
        NSVexilon::Config config = MakeConfig(Settings{0});
        EXPECT_TRUE(scene.Scan(config).empty()) << "deblur off";
        EXPECT_EQ(scene.region.done, 0);
    }
    {
        Scene scene = Draw("upca", 1.0f);
        NSVexilon::Config config = MakeConfig({});
        config.Disable(NSVexilon::UpcA);
        config.Disable(NSVexilon::UpcE);
        config.Disable(NSVexilon::UpcE1);
        config.Disable(NSVexilon::Ean13);
        config.Disable(NSVexilon::Ean8);
        EXPECT_TRUE(scene.Scan(config).empty()) << "no UPC/EAN type enabled";
    }
    Scene scene = Draw("upca", 1.0f);
    NSVexilon::Config config = MakeConfig({});
    EXPECT_EQ(scene.Scan(config).size(), 1u);
    EXPECT_EQ(scene.region.done, 1);
    // Another pass over the region, as at the next scale, does not read it again.
    EXPECT_TRUE(scene.Scan(config).empty());
}

TEST(TemplatePass, LinesReadingDifferentDigitsGiveNothing) {
    // Two EAN-13 symbols of one size stacked without a gap: the upper lines read one,
    // the lower lines the other.
    const GreyImage top = Render(LoadDumpFixture("ean13-1"), Blurred(1.0f));
    const GreyImage bottom = Render(LoadDumpFixture("ean13-2"), Blurred(1.0f));
    ASSERT_EQ(top.width, bottom.width);
    GreyImage both = top;
    both.height = top.height + bottom.height;
    both.pixels.insert(both.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
    Scene scene(both, 50.0f);
    scene.region.corners[2].y += static_cast<float>(top.height);
    scene.region.corners[3].y += static_cast<float>(top.height);
    NSVexilon::Config config = MakeConfig({});
    EXPECT_TRUE(scene.Scan(config).empty());
    EXPECT_EQ(scene.region.done, 0);

    // Each half alone reads.
    for (const char* fixture : {"ean13-1", "ean13-2"}) {
        Scene alone = Draw(fixture, 1.0f);
        EXPECT_EQ(alone.Scan(config).size(), 1u) << fixture;
    }
}

TEST(TemplatePass, LocationSpansTheTwoReadsWithTheFarthestStarts) {
    auto read = [](float sx, float sy, float ex, float ey) {
        TMLineScanResult r;
        r.found = 1;
        r.startPoint.x = sx;
        r.startPoint.y = sy;
        r.stopPoint.x = ex;
        r.stopPoint.y = ey;
        return r;
    };
    std::vector<TMLineScanResult> reads = {read(10, 5, 110, 6), read(10, 25, 111, 26), read(10, 45, 109, 46),
                                           read(10, 35, 110, 36)};
    const VXQuad q = OnedMain::GetLocationFromTMResults(reads);
    const float want[4][2] = {{10, 5}, {110, 6}, {109, 46}, {10, 45}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q.corners[k].x, want[k][0]) << k;
        EXPECT_EQ(q.corners[k].y, want[k][1]) << k;
    }
    // All starts in one place: the first read on both sides.
    std::vector<TMLineScanResult> same = {read(10, 5, 110, 6), read(10, 5, 120, 7)};
    const VXQuad s = OnedMain::GetLocationFromTMResults(same);
    EXPECT_EQ(s.corners[1].x, 110.0f);
    EXPECT_EQ(s.corners[2].x, 110.0f);
}

// Through the decode entry point: the element decoders cannot read these blurred
// symbols, the template pass can, and only when asked to.
TEST(TemplatePass, BlurredSymbolsDecodeEndToEndOnlyWithDeblur) {
    struct Case {
        const char* fixture;
        const char* text;
    };
    for (const Case& c : {Case{"upca", "036000291452"}, Case{"ean13-1", "1123456789011"}, Case{"ean8", "12345670"}}) {
        const GreyImage g = Render(LoadDumpFixture(c.fixture), Blurred(1.0f));
        for (int deblur : {0, 1}) {
            NSVexilon::Config config = MakeConfig(Settings{deblur});
            std::vector<uint8_t> pixels = g.pixels;
            const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
            if (deblur == 0) {
                EXPECT_TRUE(results.empty()) << c.fixture;
                continue;
            }
            ASSERT_EQ(results.size(), 1u) << c.fixture;
            EXPECT_EQ(results[0].textualData, c.text) << c.fixture;
        }
    }
}

// An EAN-13 whose first digit is 0 (all left digits of odd parity) is a UPC-A: asked
// for EAN-13 alone, the template reader returns it as that EAN-13, with its 13 digits;
// otherwise as UPC-A. The element decoders cannot read these blurred symbols; the
// template pass after them can.
TEST(TemplatePass, FirstDigitZeroIsEan13WhenUpcAIsNotAsked) {
    using NSVexilon::Ean13;
    using NSVexilon::UpcA;
    struct Case {
        std::vector<DecoderType> enabled;
        int type;
        const char* name;
        const char* text;
    };
    const GreyImage g = Render(LoadDumpFixture("ean13-0"), Blurred(1.0f));
    for (const Case& c : {Case{{Ean13}, Ean13, "EAN-13", "0123456789012"}, Case{{UpcA}, UpcA, "UPC-A", "123456789012"},
                          Case{{UpcA, Ean13}, UpcA, "UPC-A", "123456789012"}}) {
        Templates::InitTemplatesSets();
        NSVexilon::Config config;
        for (DecoderType t : c.enabled) config.Enable(t);
        config.upcEanDeblur = 1;
        std::vector<uint8_t> pixels = g.pixels;
        const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
        ASSERT_EQ(results.size(), 1u) << c.text;
        EXPECT_EQ(results[0].barcodeType, c.type) << c.text;
        EXPECT_EQ(results[0].barcodeTypeName, c.name) << c.text;
        EXPECT_EQ(results[0].textualData, c.text) << c.text;
        EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), c.text) << c.text;
    }
}

}  // namespace template_pass
}  // namespace
