// The PDF417 detection flow on rendered symbols with column edge lines laid on their
// codeword boundaries: which column holds which pattern, the indicator values, the
// doubled-edge start pass, the half-turn retry of the decoding flow, and the column
// checks and voting underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "pdf417/PDF.h"
#include "pdf417/PDFDetector.h"
#include "support/PDF417Symbols.h"
#include "support/Rasterizer.h"

namespace {
namespace pdf417_detection_flow_test {

using pdf417test::Scene;

constexpr float kCodeword = 17.0f;

// Lines on every codeword boundary from the start pattern to the stop pattern's end,
// with the boundary lines through their ends; no column named yet.
void LayLines(Scene& scene, float spacing = kCodeword) {
    const ModuleMatrix& m = scene.matrix();
    std::vector<float> edges;
    for (float x = 0.0f; x < static_cast<float>(m.width) - 18.0f + 0.5f; x += spacing) edges.push_back(x);
    edges.push_back(static_cast<float>(m.width));
    scene.SetLines(edges);
    VXPDFPreLocation& p = scene.preLocation;
    p.startBoundary.start = p.lines.front().start;
    p.startBoundary.end = p.lines.back().start;
    p.endBoundary.start = p.lines.front().end;
    p.endBoundary.end = p.lines.back().end;
    p.startPatternLine = p.stopPatternLine = p.leftIndicatorLine = p.rightIndicatorLine = -1;
    scene.container.indicatorsRead = 0;
    scene.container.rows = 0;
    scene.container.columns = 0;
    scene.container.leftRowPositions.clear();
    scene.container.rightRowPositions.clear();
}

RenderOptions Drawn(float module, bool invert = false) {
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = 4.0f;
    o.blurSigma = 0.5f;
    o.invert = invert;
    return o;
}

struct Located {
    const char* dump;
    int rows;
    int columns;
    int level;
    bool invert;
};

TEST(PDFDetectionFlow, FindsEveryColumnAndTheSymbolSize) {
    const Located cases[] = {
        {"pdf417-hello", 0, 0, 2, false},
        {"pdf417-cols3", 0, 3, -1, false},
        {"pdf417-cols6", 0, 6, 3, true},
        {"pdf417-cols8-ec8", 0, 8, 8, false},
        {"pdf417-cols1", 17, 1, 2, false},
    };
    for (const Located& c : cases) {
        SCOPED_TRACE(c.dump);
        Scene scene(c.dump, Drawn(3.0f, c.invert));
        LayLines(scene);
        const pdf417test::SymbolRows expected = pdf417test::ReadSymbolRows(scene.matrix());
        const int lines = static_cast<int>(scene.preLocation.lines.size());
        ASSERT_GT(scene.detector.DetectByPrelocation(scene.preLocation), 0);
        const PDFContainer& k = scene.container;
        EXPECT_EQ(k.rows, expected.rows);
        EXPECT_EQ(k.columns, expected.columns);
        if (c.columns > 0) {
            EXPECT_EQ(k.columns, c.columns);
        }
        if (c.rows > 0) {
            EXPECT_EQ(k.rows, c.rows);
        }
        if (c.level >= 0) {
            EXPECT_EQ(k.ecLevel, c.level);
        }
        EXPECT_EQ(k.inverted, c.invert ? 1 : 0);
        EXPECT_EQ(k.indicatorsRead, 1);
        EXPECT_EQ(scene.preLocation.startPatternLine, 0);
        EXPECT_EQ(scene.preLocation.leftIndicatorLine, 1);
        EXPECT_EQ(scene.preLocation.rightIndicatorLine, lines - 3);
        EXPECT_EQ(scene.preLocation.stopPatternLine, lines - 2);
        ASSERT_EQ(k.codewords.size(), static_cast<size_t>(expected.rows * expected.columns));
        int agree = 0;
        for (size_t i = 0; i < k.codewords.size(); ++i) agree += k.codewords[i].value == expected.data[i].value;
        EXPECT_GE(agree, static_cast<int>(k.codewords.size()) * 9 / 10);
    }
}

// Every codeword edge traced twice: the start pattern spans two line gaps and is only
// taken by the widened pass, which drops the surplus lines.
TEST(PDFDetectionFlow, DoubledEdgesAreThinnedByTheWideStartPass) {
    Scene scene("pdf417-cols6", Drawn(3.0f));
    LayLines(scene, kCodeword / 2.0f);
    const size_t doubled = scene.preLocation.lines.size();
    ASSERT_GT(scene.detector.DetectByPrelocation(scene.preLocation), 0);
    EXPECT_EQ(scene.container.columns, 6);
    EXPECT_LT(scene.preLocation.lines.size(), doubled);
    EXPECT_EQ(scene.preLocation.startPatternLine, 0);
}

// Lines listed right to left read every pattern mirrored: the detector finds nothing,
// and the decoding flow turns the lines round and reads the symbol.
TEST(PDFDetectionFlow, LinesInTheOtherOrderAreReadAfterTheRetry) {
    Scene scene("pdf417-cols3", Drawn(3.0f));
    LayLines(scene);
    VXPDFPreLocation reversed = scene.preLocation;
    std::reverse(reversed.lines.begin(), reversed.lines.end());
    VXPDFPreLocation probe = reversed;
    EXPECT_LE(scene.detector.DetectByPrelocation(probe), 0);

    scene.config.Enable(NSVexilon::PDF417);
    PDF pdf(scene.container.image, {reversed}, &scene.config);
    pdf.Decode(true);
    ASSERT_EQ(pdf.found, 1);
    EXPECT_EQ(pdf.container->result.barcodeType, 15);
    EXPECT_EQ(pdf.container->result.barcodeTypeName, "PDF 417");
    const std::vector<uint8_t>& bytes = pdf.container->result.binaryData;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Column edges of a PDF417 symbol, three data columns wide.");
    EXPECT_TRUE(pdf.container->result.characterSet.empty());
    EXPECT_TRUE(pdf.container->result.extra.empty());
}

TEST(PDFDetectionFlow, NothingToDetect) {
    NSVexilon::Config config;
    config.Enable(NSVexilon::PDF417);
    config.Enable(NSVexilon::PDF417Micro);
    PDF none(nullptr, {}, &config);
    EXPECT_EQ(none.Decode(true), 0);
    EXPECT_EQ(none.found, 0);

    // Rows left by an earlier attempt are dropped before a candidate without lines is refused.
    Scene scene("pdf417-hello", Drawn(3.0f));
    scene.LayOutPDF417();
    ASSERT_FALSE(scene.container.leftRowPositions.empty());
    VXPDFPreLocation oneLine;
    oneLine.lines.resize(1);
    EXPECT_EQ(scene.detector.DetectByPrelocation(oneLine), 0);
    EXPECT_TRUE(scene.container.leftRowPositions.empty());
    EXPECT_TRUE(scene.container.rightRowPositions.empty());
    EXPECT_EQ(scene.container.indicatorsRead, 0);
}

TEST(PDFColumnChecks, EachColumnHoldsItsOwnKind) {
    Scene scene("pdf417-cols6", Drawn(3.0f));
    LayLines(scene);
    PDFDetector& d = scene.detector;
    const VXPDFPreLocation& p = scene.preLocation;
    const int last = static_cast<int>(p.lines.size()) - 2;
    struct Check {
        int column;
        int mask;
        bool found;
    };
    const Check checks[] = {
        {0, kPDFColumnStart, true},           {1, kPDFColumnStart, false},
        {last, kPDFColumnStop, true},         {last - 1, kPDFColumnStop, false},
        {1, kPDFColumnLeftIndicator, true},   {last, kPDFColumnLeftIndicator, false},
        {last - 1, kPDFColumnRightIndicator, true}, {-1, kPDFColumnStart, false},
        {last + 1, kPDFColumnStop, false},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::to_string(c.column) + " mask " + std::to_string(c.mask));
        const VXPDFColumnResult r = d.CheckColumnForType(p, c.column, c.mask, 1, -1, 30, 0.1f, 0.5f, 0, nullptr);
        EXPECT_EQ(r.found, c.found ? 1 : 0);
        EXPECT_EQ(r.kindMask, c.mask);
    }
    const pdf417test::SymbolRows expected = pdf417test::ReadSymbolRows(scene.matrix());
    for (int mask : {kPDFColumnLeftIndicator, kPDFColumnRightIndicator}) {
        const int column = mask == kPDFColumnLeftIndicator ? 1 : last - 1;
        const VXPDFColumnResult r = d.CheckColumnForType(p, column, mask, 1, 0, 30, 0.1f, 0.5f, 0, nullptr);
        ASSERT_EQ(r.found, 1);
        EXPECT_EQ(3 * r.rowsDiv3 + r.rowsMod3 + 1, expected.rows);
        EXPECT_EQ(r.columnsMinus1 + 1, 6);
        EXPECT_EQ(r.ecLevel, 3);
        EXPECT_EQ(r.rowDirection, 1);
        EXPECT_EQ(r.inverted, 0);
        EXPECT_NEAR(r.meanWidth, 17.0f * 3.0f, 3.0f);
        // Light bars are asked for: the dark symbol has none.
        EXPECT_EQ(d.CheckColumnForType(p, column, mask, 1, 1, 30, 0.1f, 0.5f, 0, nullptr).found, 0);
    }
    // Lines running bottom to top: row numbers fall along the column.
    VXPDFPreLocation upsideDown = p;
    for (VXMagnitudeLine& line : upsideDown.lines) std::swap(line.start, line.end);
    const VXPDFColumnResult down =
        d.CheckColumnForType(upsideDown, 1, kPDFColumnLeftIndicator, 1, -1, 30, 0.1f, 0.5f, 0, nullptr);
    ASSERT_EQ(down.found, 1);
    EXPECT_EQ(down.rowDirection, -1);
}

TEST(PDFColumnChecks, StartAndStopWidths) {
    struct Case {
        std::vector<float> widths;
        int count;
        VXPDFSymbolType type;
        bool found;
    };
    const Case cases[] = {
        {{8, 1, 1, 1, 1, 1, 1, 3}, 8, VXPDFSymbolType::Start, true},
        {{16, 2, 2, 2, 2, 2, 2, 6}, 8, VXPDFSymbolType::Start, true},  // any unit
        {{7, 1, 1, 3, 1, 1}, 6, VXPDFSymbolType::Stop, true},
        {{7, 1, 1, 3, 1, 1, 1, 2}, 8, VXPDFSymbolType::Stop, true},
        {{8, 1, 1, 1, 1, 1, 1, 3}, 6, VXPDFSymbolType::Stop, false},
        {{7, 1, 1, 3, 1, 1}, 6, VXPDFSymbolType::Start, false},
        {{8, 1, 1, 1, 2, 1, 1, 3}, 8, VXPDFSymbolType::Start, false},  // one space a module too wide
    };
    for (const Case& c : cases) {
        const VXPDFSymbolResult r = PDFDetector::CheckStartStop(c.widths.data(), 0, 1, c.count, c.type, 0.75f);
        EXPECT_EQ(r.found, c.found ? 1 : 0) << c.widths.size() << " widths as " << static_cast<int>(c.type);
        if (c.found) {
            EXPECT_NEAR(r.error, 0.0f, 1e-5f);
        }
    }
    // Element step 2 reads every other width.
    const float interleaved[] = {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 3};
    EXPECT_EQ(PDFDetector::CheckStartStop(interleaved, 0, 2, 8, VXPDFSymbolType::Start, 0.75f).found, 1);
}

VXPDFSymbolResult Indicator(int row, int div3, int mod3, int cols, int level, float error = 0.1f) {
    VXPDFSymbolResult s;
    s.found = 1;
    s.step = 1;
    s.rowNumber = row;
    s.rowsDiv3 = div3;
    s.rowsMod3 = mod3;
    s.columnsMinus1 = cols;
    s.ecLevel = level;
    s.error = error;
    s.startPoint = VXMakePoint(10.0f, 5.0f + 9.0f * static_cast<float>(row));
    s.endPoint = VXMakePoint(61.0f, 5.0f + 9.0f * static_cast<float>(row));
    return s;
}

// A left indicator's rows in order: row r carries rows div 3, level and rows mod 3, or
// columns by its cluster.
std::vector<VXPDFSymbolResult> LeftIndicatorRows(int rows, int div3, int mod3, int cols, int level) {
    std::vector<VXPDFSymbolResult> symbols;
    for (int r = 0; r < rows; ++r) {
        if (r % 3 == 0) symbols.push_back(Indicator(r, div3, -1, -1, -1));
        if (r % 3 == 1) symbols.push_back(Indicator(r, -1, mod3, -1, level));
        if (r % 3 == 2) symbols.push_back(Indicator(r, -1, -1, cols, -1));
    }
    return symbols;
}

TEST(PDFColumnChecks, IndicatorVotesDropOutliersAndContradictions) {
    std::vector<VXPDFSymbolResult> symbols = LeftIndicatorRows(12, 3, 2, 4, 5);
    symbols[4].columnsMinus1 = -1;
    symbols[4].rowsMod3 = 1;  // a lone wrong value
    symbols[6].rowNumber = 40;  // far off the row line
    VXPDFColumnResult r = PDFDetector::GetInfoFromIndicators(symbols, 2);
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(r.rowsDiv3, 3);
    EXPECT_EQ(r.rowsMod3, 2);
    EXPECT_EQ(r.columnsMinus1, 4);
    EXPECT_EQ(r.ecLevel, 5);
    EXPECT_EQ(symbols.size(), 10u);
    for (const VXPDFSymbolResult& s : symbols) EXPECT_NE(s.rowNumber, 40);

    // One vote is not enough for a value; a single remaining symbol is no column.
    std::vector<VXPDFSymbolResult> thin = {Indicator(0, 3, -1, -1, -1), Indicator(1, -1, 2, -1, 5)};
    const VXPDFColumnResult t = PDFDetector::GetInfoFromIndicators(thin, 2);
    EXPECT_EQ(t.rowsDiv3, -1);
    EXPECT_EQ(t.found, 1);
    std::vector<VXPDFSymbolResult> single = {Indicator(0, 3, -1, -1, -1)};
    EXPECT_EQ(PDFDetector::GetInfoFromIndicators(single, 1).found, 0);
}

TEST(PDFColumnChecks, IndicatorEdgesAreRefittedWithoutTheStraySymbol) {
    PDFContainer container;
    PDFDetector d(&container);
    VXPDFPreLocation p;
    p.lines.resize(3);
    p.startBoundary.start = VXMakePoint(0.0f, 0.0f);
    p.startBoundary.end = VXMakePoint(100.0f, 0.0f);
    p.endBoundary.start = VXMakePoint(0.0f, 120.0f);
    p.endBoundary.end = VXMakePoint(100.0f, 120.0f);
    VXPDFColumnResult r;
    r.symbols = LeftIndicatorRows(12, 3, 2, 4, 5);
    r.symbols[5].startPoint.x += 6.0f;  // off the column's first edge
    r.rowsDiv3 = 3;
    r.rowsMod3 = 2;
    r.columnsMinus1 = 4;
    r.ecLevel = 5;
    r.count = static_cast<int>(r.symbols.size());
    ASSERT_EQ(d.CorrectColumnLinesByIndicators(p, 0, r, 0), 1);
    EXPECT_EQ(r.symbols[5].found, 0);
    EXPECT_NEAR(p.lines[0].start.x, 10.0f, 0.01f);
    EXPECT_NEAR(p.lines[0].start.y, 0.0f, 0.01f);
    EXPECT_NEAR(p.lines[0].end.y, 120.0f, 0.01f);
    EXPECT_NEAR(p.lines[1].end.x, 61.0f, 0.01f);

    VXPDFColumnResult unknown = r;
    unknown.ecLevel = -1;
    EXPECT_EQ(d.CorrectColumnLinesByIndicators(p, 0, unknown, 0), 0);
    EXPECT_EQ(d.CorrectColumnLinesByIndicators(p, 2, r, 0), 0);  // no second edge line
}

// A frame of stripes `width` pixels wide (5 unless given) turned by `degrees` (34), with
// column edge lines laid along their edges every `spacing` pixels: what a texture of
// stripes hands the detector as a candidate.
class StripesScene {
public:
    explicit StripesScene(float spacing, float width = 5.0f, float degrees = 34.0f) : pixels_(kSide * kSide) {
        const float a = degrees * 3.14159265f / 180.0f;
        const VXPoint across = VXMakePoint(std::cos(a), std::sin(a));
        const VXPoint along = VXMakePoint(-across.y, across.x);
        const float c = kSide / 2.0f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float d = (static_cast<float>(x) - c) * across.x + (static_cast<float>(y) - c) * across.y;
                pixels_[static_cast<size_t>(y * kSide + x)] = static_cast<int>(std::floor(d / width)) % 2 == 0 ? 210 : 40;
            }
        image_.reset(VXNewImageView(pixels_.data(), kSide, kSide));
        container.image = image_.get();
        container.config = &config;
        for (int k = -6; k <= 6; ++k) {
            const float d = spacing * static_cast<float>(k);
            VXMagnitudeLine line;
            line.start = VXMakePoint(c + d * across.x - 110.0f * along.x, c + d * across.y - 110.0f * along.y);
            line.end = VXMakePoint(c + d * across.x + 110.0f * along.x, c + d * across.y + 110.0f * along.y);
            preLocation.lines.push_back(line);
        }
        VXPDFPreLocation& p = preLocation;
        p.startBoundary.start = p.lines.front().start;
        p.startBoundary.end = p.lines.back().start;
        p.endBoundary.start = p.lines.front().end;
        p.endBoundary.end = p.lines.back().end;
        p.startPatternLine = p.stopPatternLine = p.leftIndicatorLine = p.rightIndicatorLine = -1;
    }

    NSVexilon::Config config;
    PDFContainer container;
    PDFDetector detector{&container};
    VXPDFPreLocation preLocation;

private:
    static constexpr int kSide = 400;
    struct Release {
        void operator()(VXImage* image) const { VXReleaseImage(image); }
    };
    std::vector<uint8_t> pixels_;
    std::unique_ptr<VXImage, Release> image_;
};

// A row across a few stripes cannot hold a pattern's runs at any threshold: it is
// sampled but never split. A start or stop column gives up once the rows left cannot
// lift its matches above its ratio (here 0.2 of the rows: a fifth of them unread); an
// indicator column once they cannot bring it to the three matches its values are
// voted from (the last two rows unread).
TEST(PDFColumnChecks, StripesAreRefusedRowByRow) {
    struct Case {
        int mask;
        int rows;
        int rowsRead;
    };
    const Case cases[] = {
        {kPDFColumnStart, 5, 4},   {kPDFColumnStart, 15, 12},          {kPDFColumnStart, 30, 24},
        {kPDFColumnStop, 30, 24},  {kPDFColumnLeftIndicator, 50, 48},  {kPDFColumnRightIndicator, 30, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask) + ", " + std::to_string(c.rows) + " rows");
        StripesScene scene(20.0f);
        scene.config.decodingSpeed = NSVexilon::Slow;
        const float minRatio = c.mask == kPDFColumnStart || c.mask == kPDFColumnStop ? 0.2f : 0.1f;
        const VXPDFColumnResult r =
            scene.detector.CheckColumnForType(scene.preLocation, 6, c.mask, 1, -1, c.rows, minRatio, 0.75f, 0, nullptr);
        EXPECT_EQ(r.found, 0);
        EXPECT_EQ(scene.detector.columnWork.rowsSampled, c.rowsRead);
        EXPECT_EQ(scene.detector.columnWork.rowsSplit, 0);
    }
}

// The rows a start column is given up on are only those that cannot change its verdict:
// a start pattern seen on the last rows of its lines alone is still found, and the rows
// that cross it are split; on fewer rows than the column needs it is not.
TEST(PDFColumnChecks, APatternOnTheLastRowsIsStillFound) {
    struct Case {
        float reach;  // the lines' length over the symbol's height, reaching up above it
        bool found;
    };
    // 30 rows: the symbol fills the last 15, 10 and 5 of them (a column needs 7).
    const Case cases[] = {{2.0f, true}, {3.0f, true}, {6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("reach " + std::to_string(c.reach));
        Scene scene("pdf417-cols6", Drawn(3.0f));
        scene.config.decodingSpeed = NSVexilon::Slow;
        LayLines(scene);
        VXPDFPreLocation& p = scene.preLocation;
        for (int j = 0; j < 2; ++j) {
            VXMagnitudeLine& line = p.lines[static_cast<size_t>(j)];
            line.start = VXMakePoint(line.end.x + c.reach * (line.start.x - line.end.x),
                                     line.end.y + c.reach * (line.start.y - line.end.y));
        }
        const VXPDFColumnResult r =
            scene.detector.CheckColumnForType(p, 0, kPDFColumnStart, 1, -1, 30, 0.2f, 0.75f, 0, nullptr);
        EXPECT_EQ(r.found, c.found ? 1 : 0);
        if (c.found) EXPECT_GE(scene.detector.columnWork.rowsSplit, static_cast<long>(30.0f / c.reach) - 1);
    }
}

// A whole candidate on stripes, at every speed: nothing is located, and the rows read
// are those the speed's scan rows make decisive. 13 lines make 12 columns: two start
// passes and the stop search over six columns each, every one given up with a fifth of
// its pattern rows unread; the indicator searches over seven columns a side, two of
// them shared, each given up with its last two rows unread. Only the wide start pass, whose rows cross enough
// stripes, splits any row.
TEST(PDFDetectionFlow, StripesCostTheRowsThatDecide) {
    struct Case {
        int speed;
        long patternRowsRead;  // of 5, 15 and 30 pattern scan rows
        long indicatorRows;
    };
    const Case cases[] = {{NSVexilon::Fast, 4, 18}, {NSVexilon::Normal, 12, 28}, {NSVexilon::Slow, 24, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        StripesScene scene(20.0f);
        scene.config.decodingSpeed = c.speed;
        EXPECT_EQ(scene.detector.DetectByPrelocation(scene.preLocation), 0);
        EXPECT_EQ(scene.detector.columnWork.rowsSampled, 18 * c.patternRowsRead + 12 * c.indicatorRows);
        EXPECT_EQ(scene.detector.columnWork.rowsSplit, 6 * c.patternRowsRead);
    }
}

// A MicroPDF417 candidate on stripes, read as a decode reads it: with either polarity,
// then (when patterns flush with the frame progress) with dark and light bars alone,
// and all of it again once the candidate's lines are reversed, over the same
// quadrilateral. Each polarity's rows are sampled once, whichever was read last, and
// give the same columns when asked again.
TEST(PDFDetectionFlow, MicroRowsAreReadOncePerPolarity) {
    StripesScene scene(20.0f);
    const VXPDFPreLocation& p = scene.preLocation;
    VXPoint quad[4] = {p.startBoundary.start, p.startBoundary.end, p.endBoundary.end, p.endBoundary.start};
    std::vector<VXPDFColumnResult> first[3];
    for (int order = 0; order < 2; ++order) {
        for (int polarity = -1; polarity <= 1; ++polarity) {
            SCOPED_TRACE("order " + std::to_string(order) + ", polarity " + std::to_string(polarity));
            const std::vector<VXPDFColumnResult> sides =
                scene.detector.GetMicroStartStopColumns(quad, polarity, 1, 50, 0.3f, 0.0f);
            EXPECT_EQ(scene.detector.microRowsRead, order == 0 ? 50 * (polarity + 2) : 150);
            std::vector<VXPDFColumnResult>& kept = first[polarity + 1];
            if (order == 0) {
                kept = sides;
                continue;
            }
            for (size_t side = 0; side < 2; ++side) {
                EXPECT_EQ(sides[side].count, kept[side].count);
                EXPECT_EQ(sides[side].found, kept[side].found);
            }
        }
    }
    // The candidate whole, in both line orders: the second reads no row again (here
    // polarity -1 alone: read whole on wide stripes, given up after 35 rows on narrow).
    for (const float spacing : {20.0f, 8.0f}) {
        SCOPED_TRACE("spacing " + std::to_string(spacing));
        StripesScene stripes(spacing);
        stripes.preLocation.boundaryValid = 1;
        EXPECT_EQ(stripes.detector.DetectMicro(stripes.preLocation), 0);
        EXPECT_EQ(stripes.detector.microRowsRead, spacing > 10.0f ? 50 : 35);
        std::reverse(stripes.preLocation.lines.begin(), stripes.preLocation.lines.end());
        EXPECT_EQ(stripes.detector.DetectMicro(stripes.preLocation), 0);
        EXPECT_EQ(stripes.detector.microRowsRead, spacing > 10.0f ? 50 : 35);
    }
}

}  // namespace pdf417_detection_flow_test
}  // namespace
