// Frames thinner than the localiser's blocks: apps that crop the barcode area,
// scanners that deliver one line and test suites all hand over strips a few pixels
// high. A strip that holds whole bars reads; one of noise or stripes reads nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "records/Symbologies.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {
namespace thin_frames {

using NSVexilon::DecoderType;

struct Symbol {
    const char* fixture;
    DecoderType type;
    std::string text;
    int checksumType = 0;
};

// One symbol of every linear symbology of the shared read-rate corpus.
std::vector<Symbol> Symbols() {
    using namespace NSVexilon;
    return {
        {"code128-hello", Code128, "Hello"},
        {"code93-text", Code93, "VEXILON-93 $/+%"},
        {"code39-plain", Code39, "VEXILON-39 1.5"},
        {"code32-12345678", Code32, "123456788"},
        {"codabar-mixed", Codabar, "40-2$:/.+9"},
        {"code11-c1", Code11, "0-98765", 1},
        {"msi-mod10", Msi, "1234567", 1},
        {"code25-even", NSVexilon::Code25, "12345678"},
        {"iata25-odd", IATA25, "1234567"},
        {"matrix25-even", Matrix25, "12345678"},
        {"datalogic25-odd", Datalogic25, "1234567"},
        {"itf-even", NSVexilon::Interleaved25, "12345670"},
        {"itf14", ITF14, "12345678901231"},
        {"telepen-ascii", NSVexilon::Telepen, "Vexilon 1.0!"},
        {"upca", UpcA, "036000291452"},
        {"upce", UpcE, "01359927"},
        {"upce1", UpcE1, "15684776"},
        {"ean13-5901234123457", Ean13, "5901234123457"},
        {"ean8", Ean8, "12345670"},
    };
}

// Decoded with `enabled` on, at `speed` (the configuration's own when negative).
std::vector<BaseResult> Decode(const GreyImage& g, const std::vector<DecoderType>& enabled, int checksumType,
                               int misshaped = 0, int speed = -1) {
    NSVexilon::Config config;
    for (DecoderType t : enabled) config.Enable(t);
    config.enableMisshaped1D = misshaped;
    if (speed >= 0) config.decodingSpeed = speed;
    config.code11Config.checksumType = checksumType;
    config.msiConfig.checksumType = checksumType;
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

// Every linear symbology on: none may read what is no symbol.
std::vector<DecoderType> Linear() {
    std::vector<DecoderType> list;
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (row.scanPosition >= 0) list.push_back(static_cast<DecoderType>(row.type));
    return list;
}

// Rows [y0, y0 + h) of g; turned, the same strip a quarter turn clockwise (its first
// row becomes its last column).
GreyImage Strip(const GreyImage& g, int y0, int h, bool turned) {
    GreyImage out;
    out.width = turned ? h : g.width;
    out.height = turned ? g.width : h;
    out.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < g.width; ++x) {
            const size_t at = turned ? static_cast<size_t>(x) * h + (h - 1 - y) : static_cast<size_t>(y) * g.width + x;
            out.pixels[at] = g.At(x, y0 + y);
        }
    return out;
}

// g in the middle of a white frame `length` pixels long and as high as g.
GreyImage InTheMiddleOfALongLine(const GreyImage& g, int length) {
    GreyImage line;
    line.width = length;
    line.height = g.height;
    line.pixels.assign(static_cast<size_t>(length) * g.height, 255);
    const int left = (length - g.width) / 2;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) line.pixels[static_cast<size_t>(y) * length + left + x] = g.At(x, y);
    return line;
}

// The symbol, the strip's sides and the speed, for failure messages.
std::string Where(const Symbol& s, const GreyImage& strip, int speed) {
    return std::string(s.fixture) + " " + std::to_string(strip.width) + " x " + std::to_string(strip.height) +
           " at speed " + std::to_string(speed);
}

std::string Texts(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}

const int kHeights[] = {1, 2, 4, 8, 11, 16};

class ThinStrips : public ::testing::TestWithParam<Symbol> {};

// Cut from the middle of the bars, every strip holds whole bars. Following the
// characters along their own bars (misshaped following) reads them too: where the bars
// are too short to follow, the characters are followed on the lines.
TEST_P(ThinStrips, ReadAtEveryHeightUprightAndTurned) {
    const Symbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    RenderOptions o;
    o.moduleSize = 2.0f;
    o.quietZone = 20.0f;  // Code 25 asks for four times its 3-module start bar
    o.barHeight = 20.0f;
    const GreyImage g = Render(m, o);
    for (const int misshaped : {0, 1})
        for (const bool turned : {false, true})
            for (const int h : kHeights) {
                const GreyImage strip = Strip(g, (g.height - h) / 2, h, turned);
                const std::string where = std::string(s.fixture) + " " + std::to_string(strip.width) + " x " +
                                          std::to_string(strip.height) + (misshaped ? ", misshaped" : "");
                const std::vector<BaseResult> results = Decode(strip, Linear(), s.checksumType, misshaped);
                EXPECT_EQ(results.size(), 1u) << where << Texts(results);
                if (results.size() != 1u) continue;
                EXPECT_EQ(results[0].barcodeType, s.type) << where;
                EXPECT_EQ(results[0].textualData, s.text) << where;
            }
}

INSTANTIATE_TEST_SUITE_P(Symbols, ThinStrips, ::testing::ValuesIn(Symbols()),
                         [](const auto& info) { return TestName(info.param.fixture); });

// A symbol in the middle of a long line (scanners deliver lines of thousands of pixels
// with the symbol anywhere on them) reads at every speed, whatever work the long light
// stretches around it are spared.
TEST(ThinStrips, SymbolsInTheMiddleOfALongLineReadAtEverySpeed) {
    const int length = 4096;
    for (const Symbol& s : {Symbols()[0], Symbols()[17]}) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        RenderOptions o;
        o.moduleSize = 2.0f;
        o.barHeight = 20.0f;
        const GreyImage line = InTheMiddleOfALongLine(Render(m, o), length);
        for (const int h : {1, 2, 5})
            for (const bool turned : {false, true}) {
                const GreyImage strip = Strip(line, (line.height - h) / 2, h, turned);
                for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
                    const std::vector<BaseResult> results = Decode(strip, Linear(), 0, 0, speed);
                    const std::string where = Where(s, strip, speed);
                    ASSERT_EQ(results.size(), 1u) << where << Texts(results);
                    EXPECT_EQ(results[0].barcodeType, s.type) << where;
                    EXPECT_EQ(results[0].textualData, s.text) << where;
                }
            }
    }
}

// Symbols of 1 px modules across a 4096 px strip 8 px thick, thick enough for their
// characters to be followed along their own bars. The stop, once found, is widened by
// probes across bars of a pixel, which measure its wide and narrow bars too roughly to
// tell them apart by more than their ratio. Each reads at the speeds listed (following
// along bars of a pixel is not yet sure at every speed).
TEST(ThinStrips, OnePixelModulesFollowedAlongTheirBars) {
    const int length = 4096;
    struct Case {
        Symbol symbol;
        bool turned;
        std::vector<int> speeds;
    };
    const std::vector<Symbol> all = Symbols();
    const std::vector<int> every = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};
    const std::vector<Case> cases = {
        {all[7], false, every},  // Code 25
        {all[7], true, every},
        {all[8], false, every},  // IATA 2 of 5
        {all[8], true, every},
        {all[10], false, {NSVexilon::Normal, NSVexilon::Slow}},  // Datalogic 2 of 5
        {all[10], true, {NSVexilon::Normal, NSVexilon::Slow}},
    };
    for (const Case& c : cases) {
        const Symbol& s = c.symbol;
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        RenderOptions o;
        o.moduleSize = 1.0f;
        o.quietZone = 20.0f;
        o.barHeight = 8.0f;
        const GreyImage line = InTheMiddleOfALongLine(Render(m, o), length);
        const GreyImage strip = Strip(line, (line.height - 8) / 2, 8, c.turned);
        for (const int speed : c.speeds) {
            const std::vector<BaseResult> results = Decode(strip, {s.type}, 0, 1, speed);
            const std::string where = Where(s, strip, speed);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            EXPECT_EQ(results[0].textualData, s.text) << where;
        }
    }
}

// Strips with no symbol, every linear symbology on: grey noise, even stripes of
// several widths and stripes of random widths, at each height, upright and turned.
TEST(ThinStrips, NoiseAndStripesReadNothing) {
    const int width = 600;
    const int tallest = *std::max_element(std::begin(kHeights), std::end(kHeights));
    std::mt19937 random(7);
    std::vector<std::pair<std::string, GreyImage>> cases;
    auto add = [&](const std::string& name, const std::vector<uint8_t>& pixels) {
        GreyImage g;
        g.width = width;
        g.height = tallest;
        g.pixels = pixels;
        cases.emplace_back(name, g);
    };
    auto rowsOf = [&](const std::vector<uint8_t>& row) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < tallest; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
        return pixels;
    };
    {
        std::uniform_int_distribution<int> grey(0, 255);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * tallest);
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(grey(random));
        add("noise", pixels);
    }
    for (const int period : {1, 2, 3, 4, 6}) {
        std::vector<uint8_t> row(width);
        for (int x = 0; x < width; ++x) row[x] = (x / period) % 2 == 0 ? 20 : 235;
        add("stripes of " + std::to_string(period), rowsOf(row));
    }
    for (const int widest : {4, 8}) {
        std::uniform_int_distribution<int> run(1, widest);
        std::vector<uint8_t> row;
        for (bool dark = false; static_cast<int>(row.size()) < width; dark = !dark)
            row.insert(row.end(), static_cast<size_t>(run(random)), dark ? 20 : 235);
        row.resize(width);
        add("random stripes up to " + std::to_string(widest), rowsOf(row));
    }
    for (const auto& [name, g] : cases)
        for (const int h : kHeights)
            for (const bool turned : {false, true}) {
                const GreyImage strip = Strip(g, 0, h, turned);
                const std::vector<BaseResult> results = Decode(strip, Linear(), 0);
                EXPECT_TRUE(results.empty()) << name << " " << strip.width << " x " << strip.height << Texts(results);
            }
}

}  // namespace thin_frames
}  // namespace
