// MicroPDF417: the row address pattern look-up, the pattern test on run widths, the
// size choice, and symbols drawn by zint in all 34 sizes read through the library's
// entry point, upright and turned by half a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Vexilon.h"
#include "imaging/ImageHelpers.h"
#include "pdf417/PDF.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFMicroRAP.h"
#include "pdf417/PDFMicroRAPPatterns.h"
#include "pdf417/PDFMicroVersions.h"
#include "support/EndToEnd.h"
#include "support/Points.h"
#include "support/Rasterizer.h"

namespace {
namespace micro_pdf417_test {

// The six widths of a table pattern, bar first.
std::vector<float> PatternWidths(int32_t digits) {
    std::vector<float> w(6);
    for (int k = 5; k >= 0; --k, digits /= 10) w[static_cast<size_t>(k)] = static_cast<float>(digits % 10);
    return w;
}

// Runs around a pattern of `scale` samples per module: a quiet run of `quiet`
// modules before a left pattern, or the one-module bar and the quiet run after a
// right one.
std::vector<float> Runs(int32_t digits, bool right, float scale, float quiet) {
    std::vector<float> runs;
    if (!right) runs.push_back(quiet * scale);
    for (float w : PatternWidths(digits)) runs.push_back(w * scale);
    if (right) {
        runs.push_back(scale);
        runs.push_back(quiet * scale);
    }
    return runs;
}

TEST(MicroPDF417Tables, SumTableIsSortedStablyWithItsGroupStarts) {
    PDF::StaticInitialize();
    ASSERT_EQ(VXPDF_STATIC_INITIALIZED.load(), 1);
    EXPECT_EQ(VXPDFMICRO_RAP_STARTS[0], 18);
    EXPECT_EQ(VXPDFMICRO_RAP_STARTS[1], 37);
    EXPECT_EQ(VXPDFMICRO_RAP_STARTS[2], 49);
    EXPECT_EQ(VXPDFMICRO_RAP_TABLE_SUM[0][0], 3);
    // Pattern 1 (221311 / 112231) is the first with first sum 4.
    const uint8_t first4[12] = {4, 3, 4, 4, 2, 2, 2, 3, 4, 5, 4, 0};
    for (int b = 0; b < 12; ++b) EXPECT_EQ(VXPDFMICRO_RAP_TABLE_SUM[18][b], first4[b]) << "byte " << b;
    std::vector<bool> seen(52, false);
    for (int k = 0; k < 52; ++k) {
        if (k > 0) {
            EXPECT_LE(VXPDFMICRO_RAP_TABLE_SUM[k - 1][0], VXPDFMICRO_RAP_TABLE_SUM[k][0]);
            if (VXPDFMICRO_RAP_TABLE_SUM[k - 1][0] == VXPDFMICRO_RAP_TABLE_SUM[k][0])
                EXPECT_LT(VXPDFMICRO_RAP_TABLE_SUM[k - 1][11], VXPDFMICRO_RAP_TABLE_SUM[k][11]);
        }
        seen[VXPDFMICRO_RAP_TABLE_SUM[k][11]] = true;
    }
    for (int p = 0; p < 52; ++p) EXPECT_TRUE(seen[static_cast<size_t>(p)]) << "pattern " << p;
}

TEST(MicroPDF417Tables, ConcurrentCallersSeeCompleteTables) {
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (size_t t = 0; t < ok.size(); ++t)
        threads.emplace_back([&ok, t] {
            PDF::StaticInitialize();
            ok[t] = VXPDF_STATIC_INITIALIZED.load() == 1 && VXPDFMICRO_RAP_STARTS[2] == 49 ? 1 : 0;
        });
    for (std::thread& t : threads) t.join();
    for (int v : ok) EXPECT_EQ(v, 1);
}

TEST(MicroPDF417RAP, EveryPatternIsIdentifiedOnEitherSideAndReadingDirection) {
    PDF::StaticInitialize();
    for (int p = 0; p < 52; ++p) {
        const int32_t digits = PDF_MICRO_RAP_PATTERNS[static_cast<size_t>(p)][0];
        for (int right = 0; right <= 1; ++right) {
            std::vector<float> runs = Runs(digits, right == 1, 4.0f, 6.0f);
            VXPDFSymbolResult m = PDFDetector::CheckIndicatorMicro(runs.data(), right ? 0 : 1, 1, right);
            ASSERT_EQ(m.found, 1) << "pattern " << p + 1 << " right " << right;
            EXPECT_EQ(m.rowNumber, p);
            EXPECT_NEAR(m.error, 0.0f, 0.05f);
            // The same runs read from their far end (a symbol turned by half a turn).
            std::vector<float> reversed(runs.rbegin(), runs.rend());
            const int start = static_cast<int>(reversed.size()) - 1 - (right ? 0 : 1);
            m = PDFDetector::CheckIndicatorMicro(reversed.data(), start, -1, right);
            ASSERT_EQ(m.found, 1) << "reversed pattern " << p + 1;
            EXPECT_EQ(m.rowNumber, p);
        }
    }
}

TEST(MicroPDF417RAP, NarrowQuietRunsOrFirstRunGiveNoMatch) {
    PDF::StaticInitialize();
    // Pattern 10 (412111): a first bar of 4 modules; pattern 51 (211411): of 2.
    struct Case {
        const char* label;
        int32_t digits;
        int right;
        float quiet;
        int found;
    };
    const Case cases[] = {
        {"left, quiet 5 modules", 412111, 0, 5.0f, 1},
        {"left, quiet 4.8 modules", 412111, 0, 4.8f, 0},
        {"right, quiet 5 modules", 412111, 1, 5.0f, 1},
        {"right, quiet 4.8 modules", 412111, 1, 4.8f, 0},
        {"first run 2 modules", 211411, 0, 8.0f, 1},
    };
    for (const Case& c : cases) {
        std::vector<float> runs = Runs(c.digits, c.right == 1, 10.0f, c.quiet);
        const VXPDFSymbolResult m = PDFDetector::CheckIndicatorMicro(runs.data(), c.right ? 0 : 1, 1, c.right);
        EXPECT_EQ(m.found, c.found) << c.label;
    }
    // A first run shrunk below 1.5 modules (the module comes from the six widths).
    std::vector<float> runs = Runs(211411, false, 10.0f, 8.0f);
    runs[1] = 12.0f;
    runs[2] = 18.0f;
    EXPECT_EQ(PDFDetector::CheckIndicatorMicro(runs.data(), 1, 1, 0).found, 0);
}

TEST(MicroPDF417Size, VersionIsTheNearestOfItsColumnCount) {
    // Row 23: 4 columns, 4 rows, left pattern 47, right 47 + 2 * 24 - 52 = 43.
    EXPECT_EQ(PDFDetector::GetMicroVersion(4, 47, 43, 4), 23);
    // Every size is found from its own first row.
    for (int v = 0; v < kPDFMicroVersionCount; ++v) {
        const auto& row = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(v)];
        int right = row[kMicroLeftRAP] + (row[kMicroColumns] <= 2 ? 1 : 2) * row[kMicroRAPOffset];
        if (right > 52) right -= 52;
        EXPECT_EQ(PDFDetector::GetMicroVersion(row[kMicroColumns], row[kMicroLeftRAP], right, row[kMicroRows]), v)
            << "size " << v;
    }
    EXPECT_EQ(PDFDetector::GetMicroVersion(5, 1, 1, 10), -1);
}

// ---- End to end ----

struct Size {
    int columns;
    int rows;
    std::string payload;
};

std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// The 34 sizes as scripts/make-fixtures draws them.
std::vector<Size> Sizes() {
    std::vector<Size> sizes;
    const int lengths[4][11][2] = {
        {{11, 1}, {14, 9}, {17, 18}, {20, 27}, {24, 33}, {28, 45}},
        {{8, 1}, {11, 21}, {14, 36}, {17, 53}, {20, 68}, {23, 83}, {26, 94}},
        {{6, 1}, {8, 15}, {10, 27}, {12, 0}, {15, 50}, {20, 68}, {26, 97}, {32, 133}, {38, 168}, {44, 203}},
        {{4, 0}, {6, 21}, {8, 33}, {10, 50}, {12, 68}, {15, 86}, {20, 112}, {26, 156}, {32, 209}, {38, 262}, {44, 314}},
    };
    for (int c = 0; c < 4; ++c)
        for (const auto& rl : lengths[c]) {
            if (rl[0] == 0) break;
            std::string payload = Digits(rl[1]);
            if (c == 2 && rl[0] == 12) payload = "MicroPDF417 three columns";
            if (c == 3 && rl[0] == 4) payload = "AB";
            sizes.push_back({c + 1, rl[0], payload});
        }
    return sizes;
}

std::vector<BaseResult> Decode(const GreyImage& g, NSVexilon::DecoderType type) {
    NSVexilon::Config config;
    config.Enable(type);
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

// With PDF417 enabled beside MicroPDF417: a cut symbol must read as neither.
std::vector<BaseResult> DecodeEither(const GreyImage& g) {
    NSVexilon::Config config;
    config.Enable(NSVexilon::PDF417Micro);
    config.Enable(NSVexilon::PDF417);
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

RenderOptions Drawn(float rotation, bool invert = false) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rowHeight = 2.0f;
    // The pattern test wants 5 light modules beside each address column.
    o.quietZone = 10.0f;
    o.rotationDeg = rotation;
    o.invert = invert;
    return o;
}

// Corners within `tolerance` modules of the symbol's own.
void ExpectRead(const Size& s, const RenderOptions& o, const std::string& label, float tolerance = 2.0f) {
    const std::string fixture = "micropdf417-c" + std::to_string(s.columns) + "-r" + std::to_string(s.rows);
    const GreyImage g = Render(LoadDumpFixture(fixture), o);
    const std::vector<BaseResult> results = Decode(g, NSVexilon::PDF417Micro);
    const std::string where = fixture + " " + label;
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 16) << where;
    EXPECT_EQ(r.decoderType, 16) << where;
    EXPECT_EQ(r.barcodeTypeName, "PDF 417 Micro") << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), s.payload) << where;
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(DistanceToNearestCorner(r.location[i], g.corners), tolerance * o.moduleSize)
            << where << " corner " << i;
}

TEST(MicroPDF417EndToEnd, EverySizeReadsUprightAndTurnedByHalfATurn) {
    for (const Size& s : Sizes()) {
        ExpectRead(s, Drawn(0.0f), "upright");
        ExpectRead(s, Drawn(180.0f), "half turn");
    }
}

TEST(MicroPDF417EndToEnd, TiltedAndInvertedSymbolsRead) {
    const std::vector<Size> sizes = Sizes();
    ExpectRead(sizes[2], Drawn(12.0f), "+12 deg");
    ExpectRead(sizes[10], Drawn(-8.0f), "-8 deg");
    ExpectRead(sizes[16], Drawn(0.0f, true), "inverted");
    ExpectRead(sizes[27], Drawn(180.0f, true), "inverted half turn");
}

TEST(MicroPDF417EndToEnd, FiveModulesOfMarginUpToTheFramesEdgeAreEnough) {
    // The frame ends 5 modules beside the address columns on every side: the light
    // runs reach its edge and are measured up to the outer border of its last pixel.
    const std::vector<Size> sizes = Sizes();
    for (const size_t k : {size_t{1}, size_t{7}, size_t{15}, size_t{27}}) {
        const std::string fixture =
            "micropdf417-c" + std::to_string(sizes[k].columns) + "-r" + std::to_string(sizes[k].rows);
        for (const float module : {3.0f, 4.0f}) {
            for (const float rotation : {0.0f, 180.0f}) {
                RenderOptions o = Drawn(rotation);
                o.moduleSize = module;
                o.quietZone = 5.0f;
                const std::vector<BaseResult> results = Decode(Render(LoadDumpFixture(fixture), o), NSVexilon::PDF417Micro);
                const std::string where = fixture + " at " + std::to_string(module) + " px, " + std::to_string(rotation);
                ASSERT_EQ(results.size(), 1u) << where;
                EXPECT_EQ(std::string(results[0].binaryData.begin(), results[0].binaryData.end()), sizes[k].payload)
                    << where;
            }
        }
    }
}

// The symbol's leftmost and rightmost image columns (upright or turned by half a turn).
std::pair<float, float> SymbolColumns(const GreyImage& g) {
    float lo = g.corners[0].x;
    float hi = lo;
    for (const VXPoint& c : g.corners) {
        lo = std::min(lo, c.x);
        hi = std::max(hi, c.x);
    }
    return {lo, hi};
}

std::string Payload(const BaseResult& r) { return std::string(r.binaryData.begin(), r.binaryData.end()); }

TEST(MicroPDF417EndToEnd, SymbolsCroppedTightToTheFrameRead) {
    // The frame cuts the quiet zone beside an address column down to a module or two:
    // what lies between the frame's edge and the pattern stands for it.
    const std::vector<Size> sizes = Sizes();
    const float margins[][2] = {{1, 10}, {10, 1}, {1, 1}, {2, 2}, {0.5, 0.5}};  // left, right, in modules
    for (const size_t k : {size_t{7}, size_t{15}, size_t{27}}) {
        const std::string fixture =
            "micropdf417-c" + std::to_string(sizes[k].columns) + "-r" + std::to_string(sizes[k].rows);
        for (const float rotation : {0.0f, 180.0f}) {
            for (const bool invert : {false, true}) {
                const RenderOptions o = Drawn(rotation, invert);
                const GreyImage g = Render(LoadDumpFixture(fixture), o);
                const auto [left, right] = SymbolColumns(g);
                for (const auto& m : margins) {
                    const int x0 = std::max(0, static_cast<int>(std::floor(left - m[0] * o.moduleSize)));
                    const int x1 = std::min(g.width, static_cast<int>(std::ceil(right + m[1] * o.moduleSize)));
                    const std::vector<BaseResult> results =
                        Decode(g.Cropped(x0, 0, x1 - x0, g.height), NSVexilon::PDF417Micro);
                    const std::string where = fixture + " margins " + std::to_string(m[0]) + "/" +
                                              std::to_string(m[1]) + " turned " + std::to_string(rotation) +
                                              (invert ? " inverted" : "");
                    ASSERT_EQ(results.size(), 1u) << where;
                    EXPECT_EQ(Payload(results[0]), sizes[k].payload) << where;
                }
            }
        }
    }
}

TEST(MicroPDF417EndToEnd, ACutSymbolGivesItsPayloadOrNothing) {
    // Cut through its columns by the frame's left or right edge, a symbol must never
    // read as a narrower one.
    const std::vector<Size> sizes = Sizes();
    for (const size_t k : {size_t{7}, size_t{15}, size_t{27}}) {
        const std::string fixture =
            "micropdf417-c" + std::to_string(sizes[k].columns) + "-r" + std::to_string(sizes[k].rows);
        const RenderOptions o = Drawn(0.0f);
        const GreyImage g = Render(LoadDumpFixture(fixture), o);
        const auto [left, right] = SymbolColumns(g);
        for (float cut = left + 2.0f * o.moduleSize; cut < right - o.moduleSize; cut += 2.0f * o.moduleSize) {
            const int x = static_cast<int>(cut);
            for (const bool keepLeft : {true, false}) {
                const GreyImage part = keepLeft ? g.Cropped(0, 0, x, g.height) : g.Cropped(x, 0, g.width - x, g.height);
                for (const BaseResult& r : DecodeEither(part))
                    EXPECT_EQ(Payload(r), sizes[k].payload)
                        << fixture << " cut at x " << x << (keepLeft ? ", left part" : ", right part");
            }
        }
    }
}

// One size of each column count: 1 x 11, 2 x 11, 3 x 10 and 4 x 10.
constexpr size_t kFlushSizes[] = {0, 7, 15, 26};

RenderOptions Flush(float module, float rotation, bool invert = false) {
    RenderOptions o = Drawn(rotation, invert);
    o.moduleSize = module;
    o.quietZone = 0.0f;
    return o;
}

TEST(MicroPDF417EndToEnd, SymbolsDrawnFlushWithTheFrameRead) {
    // As a generator draws them: the address patterns' outer bars and the first and last
    // rows on the frame's edge, which stands for the margin.
    struct Drawing {
        float module;
        float rotation;
        bool invert;
    };
    const Drawing drawings[] = {{2, 0, false},   {3, 0, false},  {4, 0, false},   {6, 0, false},  {2, 180, false},
                                {3, 90, false},  {4, 270, false}, {6, 180, false}, {3, 5, false},  {4, -3, false},
                                {3, 0, true},    {4, 180, true},  {6, 0, true}};
    const std::vector<Size> sizes = Sizes();
    // At 2 px the row on the frame's edge may go unseen, and the corners end a row short.
    for (const size_t k : kFlushSizes)
        for (const Drawing& d : drawings)
            ExpectRead(sizes[k], Flush(d.module, d.rotation, d.invert),
                       "flush " + std::to_string(d.module) + " px, " + std::to_string(d.rotation) + " deg" +
                           (d.invert ? " inverted" : ""),
                       2.5f);
}

// A one-column symbol at 2 px per module (rows of 4 px) with 8 px of margin on the left,
// right and top and little or none below: its only edges through every row are the
// outer edges of its address patterns and data column, too few to order, so it reads
// where the pre-location's strips cross rows whose address patterns complete them.
// Fast's one strip may cross none; a second look with two strips reads it at every
// speed.
TEST(MicroPDF417EndToEnd, AOneColumnSymbolAtTwoPixelsWithLittleMarginBelowReadsAtEverySpeed) {
    struct Case {
        const char* fixture;
        const char* payload;
    };
    const Case cases[] = {{"micropdf417-micropdf", "MicroPDF"}, {"micropdf417-c1-r14", "012345678"}};
    const int speeds[] = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};
    for (const Case& c : cases) {
        RenderOptions o = Drawn(0.0f);
        o.moduleSize = 2.0f;
        o.quietZone = 4.0f;
        const GreyImage g = Render(LoadDumpFixture(c.fixture), o);
        for (const int below : {0, 1, 2, 4}) {
            const GreyImage frame = g.CutAway(3, 8 - below);
            // The frame: 92 x 64, flush with the bottom edge.
            if (std::string(c.fixture) == "micropdf417-micropdf" && below == 0) {
                ASSERT_EQ(frame.width, 92);
                ASSERT_EQ(frame.height, 64);
            }
            for (const int speed : speeds) {
                const std::string where = std::string(c.fixture) + ", " + std::to_string(below) +
                                          " px below, speed " + std::to_string(speed);
                const std::vector<BaseResult> results = DecodeFrameAt(frame, speed, {NSVexilon::PDF417Micro}, false);
                ASSERT_EQ(results.size(), 1u) << where;
                EXPECT_EQ(Payload(results[0]), c.payload) << where;
                EXPECT_EQ(results[0].barcodeType, NSVexilon::PDF417Micro) << where;
            }
        }
    }
}

// Symbols 24 px tall as zint draws them, flush with the frame: four rows of 6 px and
// six rows of 4 px. Their column edges run the whole height, and the pre-location keeps
// only edges traced over more than 20 px: traced from seeds a few pixels from the
// frame's top, they fall short, so a strip must cross them at a height from which their
// trace is long enough. Normal's two strips do; Slow's three do not, and Slow looks
// again with Normal's strips.
TEST(MicroPDF417EndToEnd, FlushSymbolsTwentyFourPixelsTallReadAtEverySpeed) {
    struct Case {
        const char* fixture;
        const char* payload;
    };
    const Case cases[] = {{"micropdf417-zint/c4-scale1.5-flush", "UD5ZHa"},
                          {"micropdf417-zint/c3-scale1-flush", "K1FWQP"}};
    for (const Case& c : cases) {
        const GreyImage drawn = LoadImageFixture(c.fixture);
        ASSERT_EQ(drawn.height, 24) << c.fixture;
        for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string where = std::string(c.fixture) + ", speed " + std::to_string(speed);
            const std::vector<BaseResult> results = DecodeFrameAt(drawn, speed, {}, true);
            ASSERT_EQ(results.size(), 1u) << where;
            EXPECT_EQ(Payload(results[0]), c.payload) << where;
            EXPECT_EQ(results[0].barcodeType, NSVexilon::PDF417Micro) << where;
        }
    }
}

TEST(MicroPDF417EndToEnd, SymbolsWithANarrowMarginRead) {
    // A module or two of margin leaves the outer bars a few pixels from the frame's
    // edge; turned a quarter, the symbol's columns run across the image.
    const std::vector<Size> sizes = Sizes();
    for (const size_t k : kFlushSizes)
        for (const float quiet : {1.0f, 2.0f})
            for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
                RenderOptions o = Flush(3.0f, rotation);
                o.quietZone = quiet;
                ExpectRead(sizes[k], o,
                           "margin " + std::to_string(quiet) + ", " + std::to_string(rotation) + " deg", 2.5f);
            }
}

// The symbol's bounding box in the image (upright or turned by half a turn).
struct Box {
    int x0, y0, x1, y1;
};
Box SymbolBox(const GreyImage& g) {
    float lo[2] = {g.corners[0].x, g.corners[0].y};
    float hi[2] = {lo[0], lo[1]};
    for (const VXPoint& c : g.corners) {
        lo[0] = std::min(lo[0], c.x);
        lo[1] = std::min(lo[1], c.y);
        hi[0] = std::max(hi[0], c.x);
        hi[1] = std::max(hi[1], c.y);
    }
    return {static_cast<int>(std::floor(lo[0])), static_cast<int>(std::floor(lo[1])),
            static_cast<int>(std::ceil(hi[0])), static_cast<int>(std::ceil(hi[1]))};
}

TEST(MicroPDF417EndToEnd, SymbolsFlushOnSomeSidesRead) {
    // The frame cut along the symbol's outline on the sides named, its margin kept on
    // the others.
    struct Sides {
        bool left, top, right, bottom;
    };
    const Sides cases[] = {{true, false, false, false}, {false, false, true, false}, {true, false, true, false},
                           {false, true, false, true}, {true, true, false, false}, {false, false, true, true}};
    const std::vector<Size> sizes = Sizes();
    for (const size_t k : kFlushSizes) {
        const std::string fixture =
            "micropdf417-c" + std::to_string(sizes[k].columns) + "-r" + std::to_string(sizes[k].rows);
        for (const float rotation : {0.0f, 180.0f}) {
            const GreyImage g = Render(LoadDumpFixture(fixture), Drawn(rotation));
            const Box b = SymbolBox(g);
            for (const Sides& c : cases) {
                const int x0 = c.left ? b.x0 : 0;
                const int y0 = c.top ? b.y0 : 0;
                const int x1 = c.right ? b.x1 : g.width;
                const int y1 = c.bottom ? b.y1 : g.height;
                const std::vector<BaseResult> results =
                    Decode(g.Cropped(x0, y0, x1 - x0, y1 - y0), NSVexilon::PDF417Micro);
                const std::string where = fixture + " turned " + std::to_string(rotation) + " flush" +
                                          (c.left ? " left" : "") + (c.top ? " top" : "") +
                                          (c.right ? " right" : "") + (c.bottom ? " bottom" : "");
                ASSERT_EQ(results.size(), 1u) << where;
                EXPECT_EQ(Payload(results[0]), sizes[k].payload) << where;
            }
        }
    }
}

TEST(MicroPDF417EndToEnd, ASymbolCutFlushWithTheFrameGivesItsPayloadOrNothing) {
    // Drawn flush with the frame, then cut every two modules through its columns from
    // either side and through its rows from the top or the bottom: never another
    // payload, with PDF417 enabled too.
    const std::vector<Size> sizes = Sizes();
    for (const size_t k : kFlushSizes) {
        const std::string fixture =
            "micropdf417-c" + std::to_string(sizes[k].columns) + "-r" + std::to_string(sizes[k].rows);
        const RenderOptions o = Flush(3.0f, 0.0f);
        const GreyImage g = Render(LoadDumpFixture(fixture), o);
        const int step = static_cast<int>(2.0f * o.moduleSize);
        static const char* const kSides[] = {"left", "right", "top", "bottom"};
        for (int side = 0; side < 4; ++side) {
            const int extent = side < 2 ? g.width : g.height;
            for (int cut = step; cut < extent - step / 2; cut += step)
                for (const BaseResult& r : DecodeEither(g.CutAway(side, cut)))
                    EXPECT_EQ(Payload(r), sizes[k].payload)
                        << fixture << " cut " << cut << " px from the " << kSides[side];
        }
    }
}

// The address columns found in a quadrilateral do not depend on what the detector
// scanned before: the rows' matches are kept for the quadrilateral they were read on.
TEST(MicroPDF417Columns, ColumnsOfAQuadrilateralDoNotDependOnEarlierScans) {
    PDF::StaticInitialize();
    const GreyImage g = Render(LoadDumpFixture("micropdf417-c2-r11"), Drawn(0.0f));
    ImagePtr image = MakeImage(g.width, g.height, [&g](int x, int y) { return g.At(x, y); });
    PDFContainer container;
    container.image = image.get();
    // The symbol with three modules of its quiet zone on each side.
    const VXPoint* c = g.corners;
    const float across = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    const float ux = (c[1].x - c[0].x) / across * 9.0f;
    const float uy = (c[1].y - c[0].y) / across * 9.0f;
    VXPoint symbol[4] = {Pt(c[0].x - ux, c[0].y - uy), Pt(c[1].x + ux, c[1].y + uy), Pt(c[2].x + ux, c[2].y + uy),
                         Pt(c[3].x - ux, c[3].y - uy)};
    VXPoint lower[4];
    for (int k = 0; k < 4; ++k) lower[k] = Pt(symbol[k].x, symbol[k].y + 0.5f * (c[3].y - c[0].y));

    auto columns = [](PDFDetector& d, VXPoint* quad, int direction) {
        return d.GetMicroStartStopColumns(quad, -1, direction, 50, 0.3f, 0.0f);
    };
    auto expectSame = [](const std::vector<VXPDFColumnResult>& a, const std::vector<VXPDFColumnResult>& b,
                         const char* what) {
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 2u);
        for (size_t side = 0; side < 2; ++side) {
            EXPECT_EQ(a[side].found, b[side].found) << what << " side " << side;
            EXPECT_EQ(a[side].count, b[side].count) << what << " side " << side;
            EXPECT_EQ(a[side].inverted, b[side].inverted) << what << " side " << side;
            ASSERT_EQ(a[side].symbols.size(), b[side].symbols.size()) << what << " side " << side;
            for (size_t k = 0; k < a[side].symbols.size(); ++k) {
                const VXPDFSymbolResult& p = a[side].symbols[k];
                const VXPDFSymbolResult& q = b[side].symbols[k];
                EXPECT_EQ(p.rowNumber, q.rowNumber) << what;
                EXPECT_EQ(p.scanRow, q.scanRow) << what;
                EXPECT_EQ(p.threshold, q.threshold) << what;
                EXPECT_EQ(p.error, q.error) << what;
                EXPECT_EQ(p.startPoint.x, q.startPoint.x) << what;
                EXPECT_EQ(p.endPoint.y, q.endPoint.y) << what;
            }
        }
    };

    PDFDetector fresh(&container);
    const std::vector<VXPDFColumnResult> forward = columns(fresh, symbol, 1);
    ASSERT_EQ(forward[0].found, 1);
    ASSERT_EQ(forward[1].found, 1);
    PDFDetector freshBackward(&container);
    const std::vector<VXPDFColumnResult> backward = columns(freshBackward, symbol, -1);

    PDFDetector reused(&container);
    const std::vector<VXPDFColumnResult> lowerHalf = columns(reused, lower, 1);
    expectSame(columns(reused, symbol, -1), backward, "backward after another quadrilateral");
    expectSame(columns(reused, symbol, 1), forward, "forward after backward");
    expectSame(columns(reused, symbol, 1), forward, "forward again");
    expectSame(columns(reused, lower, 1), lowerHalf, "the other quadrilateral again");
    EXPECT_LT(lowerHalf[0].count, forward[0].count);
}

TEST(MicroPDF417EndToEnd, DisabledMicroReadsNothingAndPDF417AloneTakesNoMicroSymbol) {
    const GreyImage g = Render(LoadDumpFixture("micropdf417-c2-r11"), Drawn(0.0f));
    EXPECT_TRUE(Decode(g, NSVexilon::PDF417).empty());
    EXPECT_TRUE(Decode(g, NSVexilon::QR).empty());
}

}  // namespace micro_pdf417_test
}  // namespace
