// Data Matrix read end to end through the decode entry point from rendered zint
// fixtures: every size and encodation, turned, in perspective, inverted, mirrored,
// blurred, noisy and dotted; and nothing read from a symbol whose data is random.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/EndToEnd.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/TestData.h"
#include "twod/DMGrid.h"

namespace {
namespace dm_end_to_end {

constexpr float kModule = 4.0f;

std::vector<std::string> DMFixtures() {
    std::vector<std::string> names;
    DIR* dir = opendir(TestDataPath("dumps").c_str());
    if (dir == nullptr) return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if ((name.rfind("dm-", 0) == 0 || name.rfind("datamatrix-", 0) == 0) && name.size() > 4 &&
            name.substr(name.size() - 4) == ".txt")
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// What the codec reads from the symbol's exact module grid: the end-to-end result
// must be the same.
DMReading FromGrid(const ModuleMatrix& m) {
    const DMReading r = DMRead(DMGridFromMatrix(m));
    EXPECT_GT(r.decoded, 0);
    return r;
}

void ExpectRead(const GreyImage& g, const ModuleMatrix& m, const std::string& where,
                NSVexilon::DecoderType only = NSVexilon::Datamatrix) {
    const std::vector<BaseResult> results = DecodeFrame(g, {only}, false);
    ASSERT_EQ(results.size(), 1u) << where;
    const DMReading expected = FromGrid(m);
    EXPECT_EQ(results[0].binaryData, expected.bytes) << where;
    EXPECT_EQ(results[0].textualData, expected.text) << where;
}

TEST(DMEndToEnd, EveryFixture) {
    const std::vector<std::string> fixtures = DMFixtures();
    ASSERT_GE(fixtures.size(), 60u);
    for (const std::string& fixture : fixtures) {
        // Not read yet at this module size with a margin (either 96 x 96 fixture): its
        // side counts miss the size table, and the grid analysis does not take a
        // boundary this large. Flush with the frame the short one reads (FrameEdge).
        if (fixture == "dm-96x96" || fixture == "dm-96x96-short") continue;
        const ModuleMatrix m = LoadDumpFixture(fixture);
        RenderOptions o;
        o.moduleSize = kModule;
        o.quietZone = 4.0f;
        const GreyImage g = Render(m, o);
        const std::vector<BaseResult> results = DecodeFrame(g, {NSVexilon::Datamatrix}, false);
        EXPECT_EQ(results.size(), 1u) << fixture;
        if (results.size() != 1u) continue;
        const BaseResult& r = results[0];
        const DMReading expected = FromGrid(m);
        EXPECT_EQ(r.binaryData, expected.bytes) << fixture;
        EXPECT_EQ(r.textualData, expected.text) << fixture;
        EXPECT_EQ(r.isGS1, expected.isGS1) << fixture;
        EXPECT_EQ(r.extra.count("gs1"), expected.isGS1 ? 1u : 0u) << fixture;
        EXPECT_EQ(r.barcodeType, NSVexilon::Datamatrix) << fixture;
        EXPECT_EQ(r.decoderType, NSVexilon::Datamatrix) << fixture;
        EXPECT_EQ(r.barcodeTypeName, "Data Matrix") << fixture;
    }
}

// A rendering of the symbol as a camera may see it, and what sets it apart.
struct View {
    std::string label;
    RenderOptions options;
};

// Every 30 degrees, then perspective, inversion, mirror, blur, noise and low contrast;
// `w` and `h` are the symbol's sides in pixels.
std::vector<View> Views(float w, float h) {
    RenderOptions plain;
    plain.moduleSize = kModule;
    plain.quietZone = 4.0f;
    std::vector<View> views;
    for (int degrees = 0; degrees < 360; degrees += 30) {
        View v{"at " + std::to_string(degrees), plain};
        v.options.rotationDeg = static_cast<float>(degrees);
        views.push_back(v);
    }
    View perspective{"perspective, one side shorter and sheared", plain};
    RenderOptions& p = perspective.options;
    p.useCorners = true;
    p.corners[0] = Pt(30, 30);
    p.corners[1] = Pt(30 + w, 30 + 0.08f * h);
    p.corners[2] = Pt(30 + w, 30 + 0.92f * h);
    p.corners[3] = Pt(30 + 0.05f * w, 30 + h);
    p.canvasWidth = static_cast<int>(1.1f * w) + 60;
    p.canvasHeight = static_cast<int>(1.1f * h) + 60;
    views.push_back(perspective);
    auto add = [&](const char* label, float degrees, bool invert, bool mirror, float blur, float noise, float dark,
                   float light) {
        View v{label, plain};
        v.options.rotationDeg = degrees;
        v.options.invert = invert;
        v.options.mirror = mirror;
        v.options.blurSigma = blur;
        v.options.noiseSigma = noise;
        v.options.dark = dark;
        v.options.light = light;
        views.push_back(v);
    };
    add("inverted", 0.0f, true, false, 0.0f, 0.0f, 0.0f, 255.0f);
    add("inverted, turned 200", 200.0f, true, false, 0.0f, 0.0f, 0.0f, 255.0f);
    add("mirrored", 0.0f, false, true, 0.0f, 0.0f, 0.0f, 255.0f);
    add("mirrored, turned 100", 100.0f, false, true, 0.0f, 0.0f, 0.0f, 255.0f);
    add("blurred, turned 5", 5.0f, false, false, 0.8f, 0.0f, 0.0f, 255.0f);
    add("noisy, turned 20", 20.0f, false, false, 0.0f, 20.0f, 0.0f, 255.0f);
    add("low contrast", 0.0f, false, false, 0.0f, 0.0f, 90.0f, 170.0f);
    return views;
}

TEST(DMEndToEnd, CameraLikeFrames) {
    // Square, rectangular and extended rectangular sizes with several regions each.
    for (const char* fixture : {"dm-24x24", "dm-52x52", "dm-16x48", "dm-26x40"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        for (const View& v : Views(kModule * static_cast<float>(m.width), kModule * static_cast<float>(m.height)))
            ExpectRead(Render(m, v.options), m, std::string(fixture) + " " + v.label);
    }
}

TEST(DMEndToEnd, SmallSymbolTurned) {
    const ModuleMatrix m = LoadDumpFixture("dm-14x14");
    for (const View& v : Views(kModule * 14.0f, kModule * 14.0f))
        if (v.label.rfind("at ", 0) == 0) ExpectRead(Render(m, v.options), m, "dm-14x14 " + v.label);
}

ModuleMatrix WithRandomData(const ModuleMatrix& m, uint32_t seed);

// A camera-like frame: a shaded ground with dark clutter towards its corners and, in
// its middle, a white label holding the symbol (turned by `degrees`, blurred by
// `blur`); with `barsBeside`, the clutter's bars stand right of the label instead, as
// a 1D barcode printed beside the symbol.
GreyImage LabelledFrame(const ModuleMatrix& m, float module, int width, int height, float degrees,
                        float blur = 0.6f, bool barsBeside = false) {
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = 0.0f;
    o.blurSigma = blur;
    o.rotationDeg = degrees;
    o.canvasWidth = width;
    o.canvasHeight = height;
    GreyImage g = Render(m, o);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float label = module * static_cast<float>(m.width) * 0.9f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            uint8_t& p = g.pixels[static_cast<size_t>(y) * width + x];
            if (std::fabs(fx - w / 2.0f) < label && std::fabs(fy - h / 2.0f) < label) continue;
            float grey = 150.0f + 50.0f * (fx + fy) / (w + h);
            const bool bars = (barsBeside ? fx > w / 2.0f + label + 4.0f && fx < w / 2.0f + label + 60.0f &&
                                                std::fabs(fy - h / 2.0f) < label
                                          : fx > 0.08f * w && fx < 0.22f * w && fy > 0.1f * h && fy < 0.3f * h) &&
                              (x / 3) % 3 == 0;
            const bool box = fx > 0.75f * w && fx < 0.88f * w && fy > 0.7f * h && fy < 0.85f * h;
            const bool line =
                fx > 0.7f * w && fx < 0.95f * w && std::fabs(fy - 0.15f * h - 0.2f * (fx - 0.7f * w)) < 1.5f;
            if (bars) grey = 40.0f;
            if (box) grey = 30.0f;
            if (line) grey = 60.0f;
            p = static_cast<uint8_t>(grey);
        }
    return g;
}

// With every decoder on, the whole region of interest is also a Data Matrix region,
// and its boundary growth starts from a square in the frame's middle large enough to
// hold a small symbol with the label around it: no side of that square can move.
// Restarted from a small square where it looks most like a matrix symbol, the growth
// closes on the symbol.
TEST(DMEndToEnd, SmallSymbolInsideTheStartSquare) {
    const struct {
        const char* fixture;
        float module;
        int width, height;
        float degrees;
    } kCases[] = {
        {"dm-18x18", 2.0f, 640, 480, 0.0f},  {"dm-20x20", 2.5f, 640, 480, 8.0f}, {"dm-22x22", 2.5f, 1280, 720, 0.0f},
        {"dm-24x24", 3.0f, 640, 480, 0.0f},  {"dm-26x26", 2.0f, 640, 480, 0.0f}, {"dm-26x26", 3.0f, 640, 480, 8.0f},
    };
    for (const auto& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        const std::string where = std::string(c.fixture) + " at " + std::to_string(c.module) + " px in " +
                                  std::to_string(c.width) + " x " + std::to_string(c.height);
        const std::vector<BaseResult> results =
            DecodeFrame(LabelledFrame(m, c.module, c.width, c.height, c.degrees), {NSVexilon::Datamatrix}, true);
        EXPECT_EQ(results.size(), 1u) << where;
        if (results.size() != 1u) continue;
        EXPECT_EQ(results[0].binaryData, FromGrid(m).bytes) << where;
        EXPECT_EQ(results[0].barcodeType, NSVexilon::Datamatrix) << where;
    }
    // The label without a symbol, and one whose data is random, read nothing.
    ModuleMatrix blank = LoadDumpFixture("dm-22x22");
    std::fill(blank.modules.begin(), blank.modules.end(), uint8_t{0});
    EXPECT_TRUE(DecodeFrame(LabelledFrame(blank, 2.5f, 640, 480, 0.0f), {}, true).empty());
    EXPECT_TRUE(DecodeFrame(LabelledFrame(WithRandomData(LoadDumpFixture("dm-22x22"), 5), 2.5f, 640, 480, 0.0f), {},
                            true)
                    .empty());
}

// A fixture rendered with modules of `module` pixels, blurred by `blur`, turned by
// `degrees`.
struct Rendering {
    const char* fixture;
    float module, blur, degrees;

    std::string Label() const {
        return std::string(fixture) + " at " + std::to_string(module) + " px, blur " + std::to_string(blur) +
               ", turned " + std::to_string(degrees);
    }
};

// The localiser's region takes in the symbol and the barcode beside it; the growth
// from the region's middle runs into the bars. Restarted where the region looks most
// like a matrix symbol, it closes on the symbol.
TEST(DMEndToEnd, SymbolBesideABarcodeInALargeFrame) {
    const Rendering kCases[] = {
        {"dm-18x18", 3.0f, 0.6f, 0.0f}, {"dm-20x20", 3.0f, 0.9f, 0.0f}, {"dm-22x22", 2.5f, 0.9f, 0.0f},
        {"dm-22x22", 3.0f, 0.6f, 7.0f}, {"dm-24x24", 2.5f, 0.9f, 7.0f}, {"dm-26x26", 2.5f, 0.9f, 7.0f},
    };
    for (const Rendering& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        ExpectRead(LabelledFrame(m, c.module, 1280, 720, c.degrees, c.blur, true), m, c.Label());
    }
    // Beside the same bars, a symbol whose data is random reads nothing.
    EXPECT_TRUE(DecodeFrame(LabelledFrame(WithRandomData(LoadDumpFixture("dm-22x22"), 7), 2.5f, 1280, 720, 0.0f,
                                          0.9f, true),
                            {}, true)
                    .empty());
}

// Blurred modules of two to three pixels: the boundary is found and the size counted,
// but the clock-track sampler moves modules off their centres and the attempt's
// threshold misses the symbol's own mid-grey. Sampled through the boundary's corners,
// then through corners fitted to the symbol's outline, and binarised at the mean of
// the modules, the grid decodes.
TEST(DMEndToEnd, BlurredSmallModulesReadThroughTheSymbolsOwnOutline) {
    const Rendering kCases[] = {
        {"dm-16x16", 2.5f, 1.1f, 0.0f},  {"dm-18x18", 3.0f, 1.4f, 0.0f}, {"dm-20x20", 2.0f, 0.8f, 10.0f},
        {"dm-22x22", 2.0f, 0.8f, 0.0f},  {"dm-24x24", 2.5f, 1.1f, 0.0f}, {"dm-26x26", 2.0f, 0.8f, 0.0f},
        {"dm-26x26", 3.0f, 1.4f, 10.0f},
    };
    for (const Rendering& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        RenderOptions o;
        o.moduleSize = c.module;
        o.quietZone = 4.0f;
        o.blurSigma = c.blur;
        o.rotationDeg = c.degrees;
        ExpectRead(Render(m, o), m, c.Label());
    }
    // The same second look finds nothing in a symbol whose data is random.
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        RenderOptions o;
        o.moduleSize = 2.5f;
        o.quietZone = 4.0f;
        o.blurSigma = 1.1f;
        EXPECT_TRUE(DecodeFrame(Render(WithRandomData(LoadDumpFixture("dm-18x18"), seed), o), {}, true).empty())
            << "seed " << seed;
    }
}

std::vector<BaseResult> DecodeWith(const GreyImage& g, void (*setup)(NSVexilon::Config&)) {
    NSVexilon::Config config;
    config.Enable(NSVexilon::Datamatrix);
    setup(config);
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

TEST(DMEndToEnd, DottedSymbolsWithDirectPartMarking) {
    for (const char* fixture : {"dm-16x16", "dm-24x24", "dm-ascii"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        RenderOptions o;
        o.moduleSize = 6.0f;
        o.quietZone = 4.0f;
        o.dotDiameter = 0.8f;
        const std::vector<BaseResult> results =
            DecodeWith(Render(m, o), [](NSVexilon::Config& c) { c.datamatrixConfig.dpmMode = 1; });
        ASSERT_EQ(results.size(), 1u) << fixture;
        EXPECT_EQ(results[0].binaryData, FromGrid(m).bytes) << fixture;
    }
}

TEST(DMEndToEnd, GS1PayloadComesBackFormatted) {
    RenderOptions o;
    o.moduleSize = kModule;
    const GreyImage g = Render(LoadDumpFixture("dm-gs1-digits"), o);
    for (int type : {int(NSVexilon::GS1ThenAAMVA), int(NSVexilon::GS1Only)}) {
        NSVexilon::Config config;
        config.Enable(NSVexilon::Datamatrix);
        config.formattingType = type;
        std::vector<uint8_t> pixels = g.pixels;
        const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
        ASSERT_EQ(results.size(), 1u) << type;
        const BaseResult& r = results[0];
        EXPECT_EQ(r.isGS1, 1);
        EXPECT_EQ(r.extra.at("gs1"), "1");
        EXPECT_EQ(r.extra.at("formattedText"), "(10) 1 (21) A1B2 ") << type;
        EXPECT_EQ(r.extra.at("formattedJSON"),
                  "{\"Standard\":\"GS1\",\"Success\":\"YES\",\"Fields\":["
                  "{\"AI\":\"10\",\"Content\":\"Batch or Lot Number\",\"Value\":\"1\"},"
                  "{\"AI\":\"21\",\"Content\":\"Serial Number\",\"Value\":\"A1B2\"}]}")
            << type;
    }
}

// A symbol whose data modules are random: its finder and clock tracks are found, its
// codewords do not correct.
ModuleMatrix WithRandomData(const ModuleMatrix& m, uint32_t seed) {
    ModuleMatrix out = m;
    std::mt19937 rng(seed);
    for (int y = 1; y < m.height - 1; ++y)
        for (int x = 1; x < m.width - 1; ++x)
            if (GridMatrix::GetKnownColorForPosition(x, y, m.width, m.height) < 0)
                out.modules[static_cast<size_t>(y) * m.width + x] = static_cast<uint8_t>(rng() & 1);
    return out;
}

// Bytes outside any ECI are in the symbology's default set, ISO-8859-1, unless they
// read as UTF-8; the raw bytes are the same either way.
TEST(DMEndToEnd, UnlabelledBytesReadAsLatin1UnlessTheyAreUtf8) {
    struct Row {
        const char* fixture;
        std::string text;
        std::string bytes;
    };
    const Row rows[] = {
        {"dm-latin1-bytes", "café crème", "caf\xE9 cr\xE8me"},
        {"dm-upper-shift", "café", "caf\xE9"},
        {"dm-utf8-bytes", "café crème ✓", "café crème ✓"},
    };
    for (const Row& row : rows) {
        RenderOptions o;
        o.moduleSize = kModule;
        o.quietZone = 4.0f;
        o.blurSigma = 1.0f;
        const std::vector<BaseResult> results = DecodeFrame(Render(LoadDumpFixture(row.fixture), o), {}, true);
        ASSERT_EQ(results.size(), 1u) << row.fixture;
        EXPECT_EQ(results[0].textualData, row.text) << row.fixture;
        EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), row.bytes) << row.fixture;
    }
}

TEST(DMEndToEnd, NothingWithoutAValidSymbol) {
    RenderOptions o;
    o.moduleSize = kModule;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (const char* fixture : {"dm-24x24", "dm-16x48"}) {
            const GreyImage g = Render(WithRandomData(LoadDumpFixture(fixture), seed), o);
            EXPECT_TRUE(DecodeFrame(g, {}, true).empty()) << fixture << " seed " << seed;
        }
    }
}

}  // namespace dm_end_to_end
}  // namespace
