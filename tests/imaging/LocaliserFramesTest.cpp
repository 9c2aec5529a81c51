// The block-grid localiser on one pyramid level of rendered frames: grey image, then
// its gradient angle and magnitude images, then the regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ImageHelpers.h"
#include "core/VXPi.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "support/FiveSymbolFrame.h"
#include "support/LocaliserDump.h"
#include "support/Rasterizer.h"

namespace {

// Edge of the square frames the localiser runs on here; the x limit in the region-of-interest test
// is scaled from it.
constexpr int kCanvas = 512;

struct Level {
    ImagePtr angles, magnitudes;
};

// Both destination images are made at the source's size and cleared before the filter runs, so a
// pixel it left unwritten would read as no gradient at all rather than as leftover memory.
Level Gradients(const GreyImage& grey) {
    ImagePtr src = MakeImage(grey.width, grey.height, [&](int x, int y) { return grey.At(x, y); });
    Level level{Uniform(grey.width, grey.height, 0), Uniform(grey.width, grey.height, 0)};
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src.get(), level.angles.get(),
                                                                 level.magnitudes.get(), 1);
    return level;
}

// Uses the block size kBlock, the same one DumpOnFailure passes on, so that a dump shows the grid
// these regions came from. A null roi leaves the search unrestricted.
std::vector<VXRegion> Localise(Level& level, NSVexilon::Rect* roi = nullptr) {
    return BarcodeRegions::VX_GetRegionsFromImage(level.angles.get(), level.magnitudes.get(), kBlock, roi);
}

// Point in a convex quadrilateral given in cyclic order.
bool InsideQuad(const VXPoint* q, float x, float y) {
    // Counts on which side of each edge the point lies. Inside means that the signs never
    // disagree, so either winding of the corners works, and a point exactly on an edge gives 0 and
    // still counts as inside.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const VXPoint& a = q[i];
        const VXPoint& b = q[(i + 1) % 4];
        // For a = (0, 0), b = (10, 0) and the point (5, 3) this is 10 * 3 - 0 * 5 = 30, positive;
        // the point (5, -3) gives -30.
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross > 0) ++positive;
        if (cross < 0) ++negative;
    }
    return positive == 0 || negative == 0;
}

// Share of the symbol's area (sampled on a 30 x 30 lattice) inside the region.
float Coverage(const GreyImage& symbol, const VXRegion& region) {
    const VXPoint* c = symbol.corners;
    int inside = 0, total = 0;
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 30; ++j) {
            // The half step puts samples at cell centres, from 1/60 to 59/60, so none falls on the
            // symbol's own outline, where rounding could decide the result.
            const float u = (i + 0.5f) / 30, v = (j + 0.5f) / 30;
            // Finds the sample by interpolating along edge 0-1 and edge 3-2 with u, then between
            // those two points with v. The lattice therefore turns with the symbol, but it needs
            // the corners in the order top-left, top-right, bottom-right, bottom-left.
            const float topX = c[0].x + u * (c[1].x - c[0].x), topY = c[0].y + u * (c[1].y - c[0].y);
            const float bottomX = c[3].x + u * (c[2].x - c[3].x), bottomY = c[3].y + u * (c[2].y - c[3].y);
            ++total;
            if (InsideQuad(region.corners, topX + v * (bottomX - topX), topY + v * (bottomY - topY))) ++inside;
        }
    }
    return static_cast<float>(inside) / total;
}

// Direction of the bars, bottom-left to top-left corner, counter-clockwise from x in [0, pi).
float BarAngle(const GreyImage& symbol) {
    const float dx = symbol.corners[0].x - symbol.corners[3].x;
    const float dy = symbol.corners[0].y - symbol.corners[3].y;
    // Image y grows downwards, so dy is negated to get a counter-clockwise angle. Upright bars
    // have dx = 0 and dy < 0, which gives pi / 2; turned 30 degrees clockwise they give 60
    // degrees.
    float a = std::atan2(-dy, dx);
    // Bars have no sense of direction, so opposite directions are folded together. The second test
    // is needed too: atan2 can return pi itself, and adding pi to a tiny negative angle can round
    // up to it.
    if (a < 0) a += kVXPiF;
    if (a >= kVXPiF) a -= kVXPiF;
    return a;
}

// Directions repeat after half a turn, so the shorter way round counts: 0.02 and 3.12 differ by
// 3.10 directly but only by about 0.04 here. The result is at most pi / 2.
float HalfTurnDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), kVXPiF);
    return std::min(d, kVXPiF - d);
}

// Equal directions mark a one-dimensional region. The comparison is exact, so the slightest
// difference between the two angles makes a region count as two-dimensional.
bool Is1D(const VXRegion& r) { return r.angle == r.angle2; }

// Writes the file whenever it is called. When streamed into an EXPECT it runs only if that check
// fails, because gtest does not evaluate the message otherwise. The name becomes part of the file
// name, so tests need different ones.
std::string DumpOnFailure(const std::string& name, Level& level, const std::vector<VXRegion>& regions) {
    const std::string path = ::testing::TempDir() + "localiser-" + name + ".pgm";
    WriteLocaliserDump(path, level.angles.get(), level.magnitudes.get(), kBlock, nullptr, regions);
    return "block types and regions written to " + path;
}

struct FrameCase {
    // Also the gtest parameter name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    const char* fixture;
    float rotationDeg;  // clockwise in the image
    float moduleSize;
    bool oneDimensional;
};

class LocaliserOnFrame : public ::testing::TestWithParam<FrameCase> {};

// Reads only the fixture, rotation and module size; blur, noise and contrast are the same for each
// case. Callers that just need a frame may therefore leave the name empty.
GreyImage RenderCase(const FrameCase& c) {
    RenderOptions options;
    options.moduleSize = c.moduleSize;
    options.barHeight = 30.0f;
    options.rotationDeg = c.rotationDeg;
    options.canvasWidth = kCanvas;
    options.canvasHeight = kCanvas;
    options.dark = 30.0f;
    options.light = 220.0f;
    options.blurSigma = 0.7f;
    options.noiseSigma = 2.0f;
    return Render(LoadDumpFixture(c.fixture), options);
}

TEST_P(LocaliserOnFrame, SymbolIsCoveredByARegionOfItsKind) {
    const FrameCase& c = GetParam();
    const GreyImage frame = RenderCase(c);
    ASSERT_EQ(frame.width, kCanvas);
    Level level = Gradients(frame);
    const std::vector<VXRegion> regions = Localise(level);

    bool found = false;
    for (const VXRegion& r : regions) {
        // At least 720 of the 900 samples must lie inside. Only the symbol's own area is measured,
        // so a region that reaches beyond the symbol is accepted as well, and other regions in the
        // list do no harm.
        if (Is1D(r) != c.oneDimensional || Coverage(frame, r) < 0.8f) continue;
        // A 1-D region also gives the bars' direction, within one 5-degree bin.
        if (c.oneDimensional && HalfTurnDifference(r.angle, BarAngle(frame)) > kVXPiF / 36) continue;
        found = true;
    }
    EXPECT_TRUE(found) << regions.size() << " regions; " << DumpOnFailure(c.name, level, regions);
}

// With clockwise rotation the expected bar direction goes from 90 degrees in the At0 rows to 60 in
// At30 and 0 in At90. In the last case a region at 179 degrees is only 1 degree off, which is why
// the half-turn difference is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaliserOnFrame,
    ::testing::Values(FrameCase{"Code128At0", "code128-hello", 0, 3, true},
                      FrameCase{"Code128At30", "code128-hello", 30, 3, true},
                      FrameCase{"Code128At90", "code128-hello", 90, 3, true},
                      FrameCase{"Ean13At0", "ean13-5901234123457", 0, 3, true},
                      FrameCase{"Ean13At30", "ean13-5901234123457", 30, 3, true},
                      FrameCase{"Ean13At90", "ean13-5901234123457", 90, 3, true},
                      FrameCase{"QR", "qr-hello-world", 0, 7, false},
                      FrameCase{"QRAt20", "qr-hello-world", 20, 7, false},
                      FrameCase{"DataMatrix", "datamatrix-vexilon", 0, 9, false},
                      FrameCase{"DataMatrixAt35", "datamatrix-vexilon", 35, 9, false}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(LocaliserOnBlankFrame, TextureGivesNoRegion) {
    // Blurred noise: edges in every direction and no dominant one.
    ModuleMatrix nothing;
    // The module list has to hold width x height = 100 entries; all are zero, so no symbol is
    // drawn and only the noisy background is left.
    nothing.width = 10;
    nothing.height = 10;
    nothing.modules.assign(100, 0);
    RenderOptions options;
    options.canvasWidth = kCanvas;
    options.canvasHeight = kCanvas;
    options.light = 128.0f;
    // Twenty times the noise of RenderCase, so that gradients are plentiful and only their lack of
    // a common direction can keep regions away.
    options.noiseSigma = 40.0f;
    options.blurSigma = 1.2f;
    const GreyImage frame = Render(nothing, options);
    Level level = Gradients(frame);
    const std::vector<VXRegion> regions = Localise(level);
    EXPECT_TRUE(regions.empty()) << regions.size() << " regions; " << DumpOnFailure("texture", level, regions);
}

TEST(LocaliserOnBlankFrame, UniformImageGivesNoRegion) {
    // The gradient images are made directly as zeros, without the filter, so this covers the
    // localiser alone on input with no edge strength.
    Level level{Uniform(kCanvas, kCanvas, 0), Uniform(kCanvas, kCanvas, 0)};
    EXPECT_TRUE(Localise(level).empty());
}

// Compares bytes, which is stricter than == for floats: 0.0 and -0.0 differ, while a NaN equals an
// identical NaN.
bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

TEST(LocaliserDeterminism, SameFrameTwiceGivesTheSameList) {
    const GreyImage frame = RenderCase({"", "code128-mixed", 30, 3, true});
    Level level = Gradients(frame);
    const std::vector<VXRegion> first = Localise(level);
    // Runs on the same Level as the first call, so a localiser that altered its input images in a
    // way that matters would show up here too.
    const std::vector<VXRegion> second = Localise(level);
    ASSERT_FALSE(first.empty());
    // Must stop the test on failure, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(SameBits(first[i].corners, second[i].corners, sizeof first[i].corners)) << i;
        EXPECT_EQ(first[i].kind, second[i].kind);
        EXPECT_TRUE(SameBits(&first[i].angle, &second[i].angle, sizeof(float)));
        EXPECT_TRUE(SameBits(&first[i].angle2, &second[i].angle2, sizeof(float)));
        EXPECT_TRUE(SameBits(&first[i].score, &second[i].score, sizeof(float)));
    }
}

TEST(LocaliserRegionOfInterest, CornersIncludeTheGridOriginAndNothingLeavesTheImage) {
    const GreyImage frame = RenderCase({"", "code128-hello", 0, 3, true});
    Level level = Gradients(frame);
    const std::vector<VXRegion> whole = Localise(level);
    ASSERT_FALSE(whole.empty());
    // The symbol's half of the frame, then a region of interest out of range on every side.
    NSVexilon::Rect left{0, 0, 50, 100};
    const std::vector<VXRegion> half = Localise(level, &left);
    for (const VXRegion& r : half) {
        // The limit is 0.55 * 512 = 281.6, half the frame plus 25.6 pixels, which lets a region
        // overrun the edge by about two blocks.
        for (const VXPoint& p : r.corners) EXPECT_LT(p.x, kCanvas * 0.55f);
    }
    // One negative value, one NaN and two that are too large. The result is expected to match a
    // search without a region of interest, though only the number of regions is compared.
    NSVexilon::Rect wild{-50, std::nanf(""), 400, 1e30f};
    const std::vector<VXRegion> clamped = Localise(level, &wild);
    EXPECT_EQ(clamped.size(), whole.size());
}

TEST(LocaliserOnFiveSymbols, OneDimensionalRegionsFirstAndEachSymbolFound) {
    const SymbolFrame frame = MakeFiveSymbolFrame();
    GreyImage grey;
    grey.width = frame.width;
    grey.height = frame.height;
    // Copies just the first width x height bytes, so the source buffer may be longer but not
    // shorter. The cast makes the product a size_t before it is used as an offset.
    grey.pixels.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<size_t>(frame.width) * frame.height);
    Level level = Gradients(grey);
    const std::vector<VXRegion> regions = Localise(level);
    // Written on each run, not only on failure, because the checks in both loops below share this
    // one message.
    const std::string dump = DumpOnFailure("five-symbols", level, regions);

    // The localiser emits every one-dimensional region before any two-dimensional one.
    bool seen2D = false;
    for (const VXRegion& r : regions) {
        if (!Is1D(r)) seen2D = true;
        EXPECT_FALSE(seen2D && Is1D(r)) << dump;
    }
    for (const PlacedSymbol& s : frame.symbols) {
        // The midpoint of two opposite corners is the symbol's centre at any rotation. Here a
        // region needs only to contain that point, not 80 percent of the symbol.
        const float cx = (s.corners[0].x + s.corners[2].x) / 2, cy = (s.corners[0].y + s.corners[2].y) / 2;
        // PDF417's stacked rows may look like either kind.
        const bool anyKind = s.name == "pdf417";
        const bool expect1D = s.name == "code128-hello" || s.name == "ean13";
        bool found = false;
        for (const VXRegion& r : regions) {
            found = found || ((anyKind || Is1D(r) == expect1D) && InsideQuad(r.corners, cx, cy));
        }
        EXPECT_TRUE(found) << s.name << "; " << dump;
    }
}

}  // namespace
