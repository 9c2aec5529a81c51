// Aztec and Aztec Compact read end to end through the decode entry point from rendered
// fixtures: every size class and code set, turned, mirrored, inverted, in perspective,
// blurred and noisy; and nothing read where there is no valid symbol.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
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

// Compact symbols of 3 px modules, blurred, each alone in a small frame: the bullseye's
// corners rounded off, its one-module centre dark enough on one row only, light
// modules among dark ones darkened past any threshold.
TEST(AztecEndToEnd, BlurredCompactSymbols) {
    const struct {
        const char* fixture;
        const char* text;
        float blur;  // Gaussian sigma, pixels
    } rows[] = {
        {"aztec-short", "YDGO", 1.4f},
        {"aztec-short-3-8", "Gate 7-B", 1.4f},
        {"aztec-compact-3", "Three layers of compact 0123456789", 1.2f},
        {"aztec-compact-3", "Three layers of compact 0123456789", 1.4f},
        {"aztec-compact-4", "Four layers hold 76 bytes of compact Aztec: lower, UPPER, 1234567890 & more!", 1.2f},
    };
    for (const auto& row : rows) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.blurSigma = row.blur;
        const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture(row.fixture), o));
        const std::string where = std::string(row.fixture) + ", blur " + std::to_string(row.blur);
        ASSERT_EQ(results.size(), 1u) << where;
        EXPECT_EQ(results[0].binaryData, AztecBytes(row.text)) << where;
        EXPECT_EQ(results[0].barcodeType, NSVexilon::AztecCompact) << where;
    }
}

// zint's drawing of `text` (under images/aztec-zint) on each border at each speed, with
// both Aztec kinds enabled and with every decoder as `everyDecoder` lists: one symbol,
// of `type`, reading `text`.
void ExpectZintDrawingRead(const char* fixture, const char* text, int type, std::initializer_list<int> borders,
                           std::initializer_list<int> speeds, std::initializer_list<bool> everyDecoder) {
    const GreyImage drawn = LoadImageFixture(std::string("aztec-zint/") + fixture);
    ASSERT_GT(drawn.width, 0) << fixture;
    for (const int border : borders) {
        for (const bool every : everyDecoder) {
            for (const int speed : speeds) {
                const std::string where = std::string(fixture) + " border " + std::to_string(border) +
                                          (every ? ", every decoder" : "") + ", speed " + std::to_string(speed);
                const std::vector<BaseResult> results = DecodeFrameAt(
                    drawn.WithWhiteBorder(border), speed, {NSVexilon::Aztec, NSVexilon::AztecCompact}, every);
                ASSERT_EQ(results.size(), 1u) << where;
                EXPECT_EQ(results[0].barcodeType, type) << where;
                EXPECT_EQ(results[0].textualData, text) << where;
            }
        }
    }
}

// Full-range symbols of 2 px modules as zint draws them, on a white border, at Normal
// and Slow with every decoder: their bullseye's outline is square on a few rows only,
// and the checks of the tile's other candidates must leave units for those rows.
TEST(AztecEndToEnd, FullRangeBullseyeOfTwoPixelModules) {
    ExpectZintDrawingRead("full18-scale1", "YhN", NSVexilon::Aztec, {16}, {NSVexilon::Normal, NSVexilon::Slow}, {true});
    ExpectZintDrawingRead("full22-scale1", "ax7", NSVexilon::Aztec, {16}, {NSVexilon::Normal, NSVexilon::Slow}, {true});
}

// Compact symbols as zint draws them (4 px modules), flush and on a white border, at
// every speed with both Aztec kinds enabled (and with every decoder): the search's
// eleven-ring outline, cast for a full-range bullseye, runs into their data, whose
// modules there leave it no square; their own seven rings are square.
TEST(AztecEndToEnd, CompactBullseyeWhoseDataSpoilsTheWiderOutline) {
    const struct {
        const char* fixture;
        const char* text;
    } rows[] = {
        {"compact3-digits-scale2", "7531754142958727367499093162809540085618329543962297496754550467983411"},
        {"compact4-digits-scale2",
         "636091617886733572439073972824848546590985180330584775579078256973243600475491174868912146"},
    };
    for (const auto& row : rows)
        ExpectZintDrawingRead(row.fixture, row.text, NSVexilon::AztecCompact, {0, 10},
                              {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}, {false, true});
}

// A compact symbol's grid extrapolated from its bullseye's corners misses the outer
// layers under perspective; its outline places them.
TEST(AztecEndToEnd, CompactSymbolsInPerspective) {
    const struct {
        const char* fixture;
        const char* text;
        float shortSide;  // the right side shorter by this share
        float blur;
    } rows[] = {
        {"aztec-compact-4", "Four layers hold 76 bytes of compact Aztec: lower, UPPER, 1234567890 & more!", 0.1f,
         0.0f},
        {"aztec-compact-4", "Four layers hold 76 bytes of compact Aztec: lower, UPPER, 1234567890 & more!", 0.2f,
         0.8f},
        {"aztec-short-3-10", "Gate 7-B12", 0.3f, 0.0f},
    };
    for (const auto& row : rows) {
        const ModuleMatrix m = LoadDumpFixture(row.fixture);
        RenderOptions o;
        o.blurSigma = row.blur;
        o.canvasWidth = o.canvasHeight = 160;
        o.useCorners = true;
        const float half = 1.5f * static_cast<float>(m.width), right = half * (1.0f - row.shortSide);
        o.corners[0] = Pt(80.0f - half, 80.0f - half);
        o.corners[1] = Pt(80.0f + half, 80.0f - right);
        o.corners[2] = Pt(80.0f + half, 80.0f + right);
        o.corners[3] = Pt(80.0f - half, 80.0f + half);
        const GreyImage g = Render(m, o);
        const std::vector<BaseResult> results = Decode(g);
        const std::string where = std::string(row.fixture) + ", right side " + std::to_string(row.shortSide);
        ASSERT_EQ(results.size(), 1u) << where;
        EXPECT_EQ(results[0].binaryData, AztecBytes(row.text)) << where;
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(VXDistanceBetweenTwoPoints(results[0].location[k], g.corners[k]), 1.5f) << where << " " << k;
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

// A fixture, the text it holds and the symbology it reads as.
struct TextSymbol {
    const char* fixture;
    const char* text;
    NSVexilon::DecoderType type;
};

// Short symbols, of fewer than eight data codewords: what tickets and labels carry.
TEST(AztecEndToEnd, ShortSymbols) {
    const std::string ticket = "Gate 7-B12";
    for (int layers = 1; layers <= 4; ++layers)
        for (int n = 1; n <= static_cast<int>(ticket.size()); ++n) {
            const std::string fixture = "aztec-short-" + std::to_string(layers) + "-" + std::to_string(n);
            RenderOptions o;
            o.moduleSize = 3.0f;
            o.rotationDeg = static_cast<float>(37 * (n + layers));
            const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture(fixture), o));
            ASSERT_EQ(results.size(), 1u) << fixture;
            EXPECT_EQ(results[0].binaryData, AztecBytes(ticket.substr(0, static_cast<size_t>(n)))) << fixture;
            EXPECT_EQ(results[0].barcodeType, NSVexilon::AztecCompact) << fixture;
        }
    const TextSymbol rows[] = {
        {"aztec-short", "YDGO", NSVexilon::AztecCompact},
        {"aztec-full-word", "Word", NSVexilon::Aztec},
    };
    for (const auto& row : rows) {
        Frame blurred{"blur"};
        blurred.blur = 0.8f;
        blurred.rotation = -20.0f;
        const ModuleMatrix m = LoadDumpFixture(row.fixture);
        for (const Frame& f : {Frame{"plain"}, blurred}) {
            const std::vector<BaseResult> results = Decode(Render(m, Options(m, f)));
            ASSERT_EQ(results.size(), 1u) << row.fixture << " " << f.label;
            EXPECT_EQ(results[0].binaryData, AztecBytes(row.text)) << row.fixture << " " << f.label;
            EXPECT_EQ(results[0].barcodeType, row.type) << row.fixture << " " << f.label;
        }
    }
}

// The reader-initialisation flag sits in the top bit of the mode message's count of
// data codewords; the payload reads as without it.
TEST(AztecEndToEnd, ReaderInitialisationSymbols) {
    const TextSymbol rows[] = {
        {"aztec-init", "ABCDEFGHIJKLMNOP", NSVexilon::Aztec},
        {"aztec-init-compact", "Gate 7", NSVexilon::AztecCompact},
        {"aztec-init-full-22", "Reader initialisation, 22 layers", NSVexilon::Aztec},
    };
    for (const auto& row : rows) {
        RenderOptions o;
        o.moduleSize = 4.0f;
        const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture(row.fixture), o));
        ASSERT_EQ(results.size(), 1u) << row.fixture;
        EXPECT_EQ(results[0].binaryData, AztecBytes(row.text)) << row.fixture;
        EXPECT_EQ(results[0].textualData, row.text) << row.fixture;
        EXPECT_EQ(results[0].barcodeType, row.type) << row.fixture;
    }
}

// Concentric squares one module wide around a dark centre module: square `d` from the
// centre is dark when `dark(d)` says so, out to `rings`, with a light margin.
template <typename Dark>
ModuleMatrix ConcentricSquares(int rings, Dark dark) {
    ModuleMatrix m;
    m.width = m.height = 2 * rings + 1;
    m.modules.resize(static_cast<size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            m.modules[static_cast<size_t>(y) * m.width + x] =
                dark(std::max(std::abs(x - rings), std::abs(y - rings))) ? 1 : 0;
    return m;
}

// Frames that hold bullseyes but no symbol: squares and rings that go on past the
// bullseye, target logos, and bullseyes among random modules. A false ring most
// often names a short symbol (an empty mode ring reads as one layer, one data
// codeword); none of these may read.
TEST(AztecEndToEnd, NothingReadFromBullseyesWithoutASymbol) {
    const auto bullseye = [](int d) { return d % 2 == 0; };
    const struct {
        const char* label;
        int rings;
        std::function<bool(int)> dark;
    } squares[] = {
        {"alternating to 8", 8, bullseye},
        {"alternating to 16", 16, bullseye},
        {"dark from 5 on", 9, [&](int d) { return d >= 5 || bullseye(d); }},
        {"dark from 7 on", 11, [&](int d) { return d >= 7 || bullseye(d); }},
        {"light from 5 on", 9, [&](int d) { return d < 5 && bullseye(d); }},
        {"dark ring at 5, light beyond", 9, [&](int d) { return d == 5 || (d < 5 && bullseye(d)); }},
        {"dark ring at 7, light beyond", 11, [&](int d) { return d == 7 || (d < 7 && bullseye(d)); }},
        {"dark ring at 5, pairs beyond", 13, [&](int d) { return d == 5 || (d < 5 && bullseye(d)) || d % 4 >= 2; }},
        {"two-module rings", 14, [](int d) { return (d + 1) / 2 % 2 == 0; }},
    };
    for (const auto& sq : squares)
        for (const float rotation : {0.0f, 15.0f})
            for (const float blur : {0.0f, 1.4f}) {
                RenderOptions o;
                o.moduleSize = 3.0f;
                o.rotationDeg = rotation;
                o.blurSigma = blur;
                EXPECT_TRUE(Decode(Render(ConcentricSquares(sq.rings, sq.dark), o)).empty())
                    << sq.label << " turned " << rotation << ", blur " << blur;
            }

    // Rings one module wide, and target logos: a few thick rings.
    for (const auto& [module, rings] : {std::pair{3.0f, 6}, std::pair{3.0f, 10}, std::pair{4.0f, 14},
                                        std::pair{10.0f, 2}, std::pair{14.0f, 3}, std::pair{8.0f, 4}}) {
        const ImageView v = RoundBullseye(320, 320, 160.0f, 160.0f, module, rings);
        EXPECT_TRUE(Decode(v.pixels, v.width, v.height).empty()) << module << " px, " << rings << " rings";
    }

    // A bullseye among random modules, its mode ring random too; and a short symbol's
    // bullseye and mode message (four data codewords) among random data. Blurred, the
    // data that do not correct are read again through the outline and module by
    // module against the neighbours.
    RenderOptions o;
    o.moduleSize = 3.0f;
    RenderOptions blurred = o;
    blurred.blurSigma = 1.3f;
    for (uint32_t seed = 1; seed <= 40; ++seed)
        for (const RenderOptions& r : {o, blurred}) {
            const std::string where = std::to_string(seed) + (r.blurSigma > 0.0f ? ", blurred" : "");
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-short-1-3"), 4, seed), r)).empty())
                << where;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-full-word"), 6, seed), r)).empty())
                << where;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-short"), 5, seed), r)).empty()) << where;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-full-word"), 7, seed), r)).empty())
                << where;
            EXPECT_TRUE(Decode(Render(WithRandomData(LoadDumpFixture("aztec-compact-4"), 5, seed), r)).empty())
                << where;
        }
}

// A dark wedge across the bullseye makes up to six neighbouring directions through
// its centre unreadable; the outline is bridged from the directions on either side.
TEST(AztecEndToEnd, DarkWedgeAcrossTheBullseye) {
    const struct {
        const char* fixture;
        int ring;  // the mode ring's distance from the centre
    } symbols[] = {{"aztec-compact-3", 5}, {"aztec-full-5", 7}};
    for (const auto& s : symbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        RenderOptions o;
        o.moduleSize = 4.0f;
        o.rotationDeg = 20.0f;
        const GreyImage clean = Render(m, o);
        const float c = static_cast<float>(m.width) / 2.0f;
        const VXPoint centre = clean.MapModule(c, c);
        // Across the middle of the bullseye's left side, out to the mode ring.
        const VXPoint side = clean.MapModule(c - static_cast<float>(s.ring), c);
        const float reach = VXDistanceBetweenTwoPoints(centre, side);
        for (int degrees = 2; degrees <= 22; degrees += 4) {
            GreyImage g = clean;
            DarkWedge(g, centre, side, static_cast<float>(degrees), reach);
            const std::vector<BaseResult> results = Decode(g);
            EXPECT_EQ(results.size(), 1u) << s.fixture << ", " << degrees << " degrees";
            if (results.size() != 1u) continue;
            EXPECT_EQ(results[0].binaryData, Case(s.fixture).bytes) << s.fixture << ", " << degrees << " degrees";
        }
    }
}

// A bullseye printed darker than the rest of the symbol (grey 60 on 150, the rest
// 145 on 220): the finder holds at thresholds 18 to 78 around its own 48, where the
// mode message and the data read only at the top of that range. 48 + 20 and 48 + 40
// lie beyond it; the retry at its end, 78, reads the symbol.
TEST(AztecEndToEnd, ThresholdRetryAtTheFindersRangeEnd) {
    const ModuleMatrix m = LoadDumpFixture("aztec-compact-3");
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.dark = 145.0f;
    o.light = 220.0f;
    GreyImage g = Render(m, o);
    o.dark = 60.0f;
    o.light = 150.0f;
    const GreyImage bullseye = Render(m, o);
    const float c = static_cast<float>(m.width) / 2.0f;
    const VXPoint from = g.MapModule(c - 4.5f, c - 4.5f), to = g.MapModule(c + 4.5f, c + 4.5f);
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x)
            g.pixels[static_cast<size_t>(y) * g.width + x] = bullseye.At(x, y);
    const std::vector<BaseResult> results = Decode(g);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].binaryData, Case("aztec-compact-3").bytes);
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
