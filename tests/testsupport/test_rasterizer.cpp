/*
 * Checks the dump parser and the renderer against fixtures and hand-computed geometry. The
 * parameterised test renders a fixture under varied options and reads the grey back at the module
 * centres, using the image's own MapModule, so the forward transform and the inverse one used for
 * drawing have to agree. The remaining tests pin down canvas size, corner positions, bar height,
 * noise seeding, anti-aliasing and dot printing with numbers worked out from the options.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {

// Samples the rendered image at every module centre and counts disagreements with the
// matrix (dark below the mid grey).
int ModuleMismatches(const GreyImage& image, const ModuleMatrix& m, float dark, float light, bool invert) {
    // Halfway between the two levels, so low contrast works too: 90 and 150 give 120.
    const float mid = (dark + light) / 2;
    int wrong = 0;
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const VXPoint p = image.MapModule(c + 0.5f, r + 0.5f);
            const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
            // A centre off the canvas gives -1, which fails the comparison with 0 just as a wrong
            // module does.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
            // Comparing with (dark < light) keeps the test right when the dark level is the higher
            // grey. Inversion then flips the reading: an inverted dark module is painted 255, so
            // lowGrey is false, and false != true reads as dark.
            const bool lowGrey = (image.At(x, y) < mid) == (dark < light);
            wrong += (lowGrey != invert) != m.At(c, r);
        }
    return wrong;
}

struct RenderRow {
    const char* fixture;
    RenderOptions options;
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup, so it must share RenderRow's namespace. The
// text also becomes the test's name: "datamatrix-vexilon rotated -75" turns into
// "datamatrix_vexilon_rotated_minus75", so fixture and label together must differ from row to row.
void PrintTo(const RenderRow& row, std::ostream* os) { *os << row.fixture << " " << row.label; }

RenderOptions Opts(float module, float rotation) {
    RenderOptions o;
    o.moduleSize = module;
    o.rotationDeg = rotation;
    return o;
}

// Edits its own copy and returns it, so a table row stays a single expression. Lambdas passed here
// must capture nothing, or they would not convert to the function pointer.
RenderOptions With(RenderOptions o, void (*edit)(RenderOptions&)) {
    edit(o);
    return o;
}

class ModuleCentres : public ::testing::TestWithParam<RenderRow> {};

}  // namespace

TEST(ZintDump, ParsesHexRowsWithTheGivenWidth) {
    // Two rows of 6 modules; the last hex digit is padded with light modules.
    const ModuleMatrix m = ParseZintDump("# width 6\nA4\n5C\n");
    ASSERT_EQ(m.width, 6);
    ASSERT_EQ(m.height, 2);
    // A4 is 1010 0100 and 5C is 0101 1100; the last two bits of both are cut off at width 6.
    const int expected[2][6] = {{1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 1}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(m.At(c, r), expected[r][c] == 1) << c << "," << r;
}

TEST(ZintDump, WidthDefaultsToTheRightmostDarkModule) {
    // 23 digits make 92 modules; the final C is 1100, so the last dark module has index 89 and the
    // width is 90.
    EXPECT_EQ(ParseZintDump("D2 18 A2 C8 65 0C A1 1E B2 86 3A C\n").width, 90);
    // The two bytes hold 16 modules, and the argument trims them to 13.
    EXPECT_EQ(ParseZintDump("FE 08\n", 13).width, 13);
}

TEST(ZintDump, MalformedTextGivesAnEmptyMatrix) {
    EXPECT_TRUE(ParseZintDump("").Empty());
    // X is not a hex digit, which rejects the whole text.
    EXPECT_TRUE(ParseZintDump("12 XZ\n").Empty());
    EXPECT_TRUE(ParseZintDump("# width 40\nFF\n").Empty());  // row shorter than the width
    EXPECT_TRUE(LoadDumpFixture("no-such-fixture").Empty());
}

TEST(ZintDump, FixturesLoad) {
    const struct {
        const char* name;
        int width, height;
    } rows[] = {{"code128-hello", 90, 1}, {"ean13-5901234123457", 95, 1}, {"qr-hello-world", 21, 21},
                {"datamatrix-vexilon", 14, 14}, {"pdf417-hello", 103, 9}, {"aztec-hello", 15, 15}};
    for (const auto& row : rows) {
        const ModuleMatrix m = LoadDumpFixture(row.name);
        EXPECT_EQ(m.width, row.width) << row.name;
        EXPECT_EQ(m.height, row.height) << row.name;
    }
    // Code 128 starts with the start character's double bar and ends with the stop's bar.
    const ModuleMatrix code128 = LoadDumpFixture("code128-hello");
    EXPECT_TRUE(code128.At(0, 0) && code128.At(1, 0) && !code128.At(2, 0));
    EXPECT_TRUE(code128.At(88, 0) && code128.At(89, 0));
}

TEST_P(ModuleCentres, MatchTheMatrix) {
    const RenderRow row = GetParam();
    const ModuleMatrix m = LoadDumpFixture(row.fixture);
    // An unreadable fixture has to stop the test here, because an empty matrix has no centres and
    // would count no mismatches.
    ASSERT_FALSE(m.Empty());
    const RenderOptions& o = row.options;
    const GreyImage image = Render(m, o);
    ASSERT_GT(image.width, 0);
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
    EXPECT_EQ(ModuleMismatches(image, m, o.dark, o.light, o.invert), 0);
}

// The options leave the centres readable. The noise sigma of 12, for instance, would have to move
// a pixel by more than ten sigmas to cross the middle between 0 and 255.
INSTANTIATE_TEST_SUITE_P(
    Rasterizer, ModuleCentres,
    ::testing::Values(
        RenderRow{"qr-hello-world", Opts(4, 0), "upright"},
        RenderRow{"qr-hello-world", Opts(5, 30), "rotated 30"},
        RenderRow{"datamatrix-vexilon", Opts(6, -75), "rotated -75"},
        RenderRow{"code128-hello", Opts(3, 0), "linear"},
        RenderRow{"code128-hello", Opts(4, 12), "linear rotated"},
        RenderRow{"pdf417-hello", With(Opts(3, 5), [](RenderOptions& o) { o.rowHeight = 3; }), "rows of 3"},
        RenderRow{"aztec-hello", With(Opts(4, 0), [](RenderOptions& o) { o.mirror = true; }), "mirrored"},
        RenderRow{"aztec-hello", With(Opts(4, 0), [](RenderOptions& o) { o.invert = true; }), "inverted"},
        RenderRow{"qr-hello-world",
                  With(Opts(4, 0), [](RenderOptions& o) { o.dark = 90, o.light = 150, o.blurSigma = 0.8f; }),
                  "low contrast, blurred"},
        RenderRow{"qr-hello-world",
                  With(Opts(5, 0), [](RenderOptions& o) { o.noiseSigma = 12, o.seed = 7; }), "noisy"},
        RenderRow{"datamatrix-vexilon", With(Opts(1, 0), [](RenderOptions& o) {
                      // Rendering ignores the module size and rotation from Opts once corners are
                      // given.
                      o.useCorners = true;
                      // Opposite sides are not parallel, so this row reaches the projective branch
                      // of the transform, which the other rows do not.
                      o.corners[0].x = 30, o.corners[0].y = 20;
                      o.corners[1].x = 120, o.corners[1].y = 35;
                      o.corners[2].x = 110, o.corners[2].y = 100;
                      o.corners[3].x = 40, o.corners[3].y = 130;
                  }), "perspective"}),
    NameRowsByPrint());

TEST(Rasterizer, CornersAndCanvasFollowTheOptions) {
    const ModuleMatrix m = LoadDumpFixture("qr-hello-world");
    RenderOptions o;
    o.moduleSize = 4;
    o.quietZone = 4;
    const GreyImage upright = Render(m, o);
    // 21 modules plus a quiet zone of 4 on both sides, at 4 pixels each, make 116.
    EXPECT_EQ(upright.width, (21 + 8) * 4);
    EXPECT_EQ(upright.height, (21 + 8) * 4);
    EXPECT_FLOAT_EQ(upright.corners[0].x, 16);
    EXPECT_FLOAT_EQ(upright.corners[0].y, 16);
    EXPECT_FLOAT_EQ(upright.corners[2].x, 16 + 84);
    EXPECT_FLOAT_EQ(upright.corners[2].y, 16 + 84);
    // The quiet zone and the background are light.
    EXPECT_EQ(upright.At(5, 5), 255);
    // The first module covers pixels 16 to 19 both ways, so (17, 17) lies inside it, clear of its
    // edges.
    EXPECT_EQ(upright.At(17, 17), 0);  // finder corner

    // The module size and quiet zone carry over from above. A fixed canvas centres the symbol at
    // (150, 100), and half its side is 21 * 4 / 2 = 42 pixels.
    o.rotationDeg = 90;
    o.canvasWidth = 300;
    o.canvasHeight = 200;
    const GreyImage turned = Render(m, o);
    EXPECT_EQ(turned.width, 300);
    EXPECT_EQ(turned.height, 200);
    // Clockwise: the matrix's top-left corner moves to the top-right of the symbol.
    EXPECT_NEAR(turned.corners[0].x, 150 + 42, 1e-3);
    EXPECT_NEAR(turned.corners[0].y, 100 - 42, 1e-3);

    o.mirror = true;
    // Rotation is undone so that mirroring alone moves the corner to the right; the canvas is
    // still 300 by 200.
    o.rotationDeg = 0;
    const GreyImage mirrored = Render(m, o);
    EXPECT_NEAR(mirrored.corners[0].x, 150 + 42, 1e-3);
    EXPECT_NEAR(mirrored.corners[0].y, 100 - 42, 1e-3);
}

TEST(Rasterizer, LinearSymbolsTakeTheBarHeight) {
    const ModuleMatrix m = LoadDumpFixture("code128-hello");
    RenderOptions o;
    o.moduleSize = 2;
    o.quietZone = 10;
    o.barHeight = 30;
    const GreyImage image = Render(m, o);
    // The quiet zone adds 10 modules at either end of both axes, giving 220 by 100 pixels.
    EXPECT_EQ(image.width, (90 + 20) * 2);
    EXPECT_EQ(image.height, (30 + 20) * 2);
    // Corners 0 and 3 are the left end's top and bottom: 30 modules of 2 pixels, without the quiet
    // zone.
    EXPECT_FLOAT_EQ(image.corners[3].y - image.corners[0].y, 60);
}

TEST(Rasterizer, SameSeedSameImage) {
    const ModuleMatrix m = LoadDumpFixture("datamatrix-vexilon");
    RenderOptions o;
    o.noiseSigma = 20;
    o.blurSigma = 1.2f;
    o.rotationDeg = 17;
    o.seed = 42;
    const GreyImage a = Render(m, o), b = Render(m, o);
    EXPECT_EQ(a.pixels, b.pixels);
    // Only the seed differs from the first image, so the change must come from the noise.
    o.seed = 43;
    EXPECT_NE(Render(m, o).pixels, a.pixels);
}

TEST(Rasterizer, AntiAliasedEdgesHoldIntermediateGreys) {
    const ModuleMatrix m = LoadDumpFixture("qr-hello-world");
    RenderOptions o;
    o.moduleSize = 2.5f;  // module edges fall inside pixels
    const GreyImage image = Render(m, o);
    int intermediate = 0;
    for (uint8_t v : image.pixels) intermediate += v > 0 && v < 255;
    EXPECT_GT(intermediate, 0);
    // One sample per pixel is either dark or light, and with no blur or noise nothing can lie
    // between 0 and 255.
    o.supersample = 1;
    const GreyImage hard = Render(m, o);
    for (uint8_t v : hard.pixels) ASSERT_TRUE(v == 0 || v == 255);
}

// A dot-printed module covers the disc's share of its cell and leaves the cell's
// corners light.
TEST(Rasterizer, DotModulesAreDiscsInTheirCells) {
    // A single row would be stretched to barHeight, and the dot with it.
    ModuleMatrix one;  // two rows, so not a linear symbol
    one.width = one.height = 2;
    one.modules = {1, 0, 0, 0};
    RenderOptions o;
    o.moduleSize = 20;
    o.quietZone = 1;
    o.dotDiameter = 0.8f;
    const GreyImage image = Render(one, o);
    // Adds up darkness as fractions of a pixel, so partly covered edge pixels count by their share
    // and the sum estimates the disc's area.
    double ink = 0;
    for (uint8_t v : image.pixels) ink += (255.0 - v) / 255.0;
    const double disc = 3.14159265 * 8 * 8;  // radius 0.4 modules of 20 px
    // The area is about 201 pixels, so the tolerance is about 4.
    EXPECT_NEAR(ink, disc, 0.02 * disc);
    // The first point is 0.45 * 1.414 = 0.64 modules from the cell's centre, well outside the
    // radius of 0.4.
    const VXPoint corner = image.MapModule(0.05f, 0.05f), centre = image.MapModule(0.5f, 0.5f);
    EXPECT_EQ(image.At(static_cast<int>(corner.x), static_cast<int>(corner.y)), 255);
    EXPECT_EQ(image.At(static_cast<int>(centre.x), static_cast<int>(centre.y)), 0);
}

// Covers the early return, without which a zero width and height would be divided by.
TEST(Rasterizer, EmptyMatrixRendersNothing) {
    EXPECT_EQ(Render(ModuleMatrix()).pixels.size(), 0u);
}
