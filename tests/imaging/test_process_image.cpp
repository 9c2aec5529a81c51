/*
 * Runs the complete image-processing stage on synthetic frames and checks the image pyramid, the
 * frame extent carried by its levels and the candidate regions. Each test enables symbologies in a
 * Config, and Process turns that into preprocessing options and takes ownership of the result. The
 * pixels stay in a buffer owned by the test, which is declared before the result and so outlives
 * it. Frames come from a plain byte pattern, a blank page or rendered symbols, depending on
 * whether a test needs sizes, silence or something to find.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/VXQuadOverlap.h"
#include "imaging/VXImageProcessing.h"
#include "records/PreprocessingOptions.h"
#include "support/FiveSymbolFrame.h"
#include "support/Rasterizer.h"

namespace {

// Member order matters: pixels is built first because the view points into it, and image is
// destroyed first, so the view never outlives its buffer.
struct Frame {
    std::vector<uint8_t> pixels;
    std::unique_ptr<VXImage, void (*)(VXImage*)> image;
    explicit Frame(const SymbolFrame& f) : pixels(f.pixels), image(nullptr, VXReleaseImage) {
        image.reset(VXNewImageView(pixels.data(), f.width, f.height));
    }
    // The buffer holds three rows more than the view covers. The pattern repeats every 131 bytes
    // and runs from 60 to 190, so it fits a byte; at i = 19, 133 % 131 = 2 gives 62.
    Frame(int w, int h) : pixels(static_cast<size_t>(w) * (h + 3)), image(nullptr, VXReleaseImage) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(60 + (i * 7 % 131));
        image.reset(VXNewImageView(pixels.data(), w, h));
    }
};

using Result = std::unique_ptr<VXImageProcessingResult>;

// The frame is only borrowed and may be null; the returned pointer deletes the result together
// with its image set.
Result Process(VXImage* frame, NSVexilon::Config* config) {
    return Result(VXImageProcessing::ProcessImage(frame, 0, VXPreprocessingOptionsFor(config)));
}

TEST(ProcessImage, PyramidLevelsFollowFrameSizeAndDirectPartMarking) {
    struct Row {
        int width, height;
        int dpmMode;
        int levels;  // 3 or 4
    };
    // 896x896 has more pixels than 1024x768 (802816 against 786432) yet expects three levels, so
    // the pixel count does not decide. 896x1024 shows that height alone can bring the fourth
    // level, and the two 640x512 rows differ only in dpmMode.
    const Row rows[] = {
        {1024, 768, 0, 4}, {640, 512, 0, 3}, {640, 512, 1, 4}, {896, 1024, 0, 4}, {896, 896, 0, 3},
    };
    for (const Row& r : rows) {
        Frame frame(r.width, r.height);
        NSVexilon::Config config;
        config.Enable(NSVexilon::Datamatrix);
        config.datamatrixConfig.dpmMode = r.dpmMode;
        Result result = Process(frame.image.get(), &config);
        VXImagesSet* set = result->set;
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->sourceView, nullptr);
        // Grey level 0 is the frame's one copy; no stage would read a second one.
        EXPECT_EQ(set->sourceCopy, nullptr);
        for (int level = 0; level < 4; ++level) {
            const bool present = level < r.levels;
            // A level is there as a whole or not at all: its four images must be all set or all
            // null.
            for (VXImage* img : {set->grey[level], set->fixed[level], set->angles[level], set->magnitudes[level]}) {
                ASSERT_EQ(img != nullptr, present) << r.width << "x" << r.height << " level " << level;
                if (!present) continue;
                EXPECT_EQ(img->width, r.width >> level);
                EXPECT_EQ(img->height, r.height >> level);
            }
        }
    }
}

TEST(ProcessImage, EveryImageOfTheSetKnowsWhereTheFrameEnds) {
    // A 601 x 451 frame in its 640 x 512 working image: each level ends half as far,
    // rounded up.
    Frame frame(640, 512);
    frame.image->frame = VXFrameExtent{601, 451};
    NSVexilon::Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.datamatrixConfig.dpmMode = 1;  // all four levels
    Result result = Process(frame.image.get(), &config);
    VXImagesSet* set = result->set;
    // Halving rounds up at each step: 601 gives 301, 151, 76 and 451 gives 226, 113, 57. A plain
    // shift would give 300 for the first width.
    const int widths[4] = {601, 301, 151, 76};
    const int heights[4] = {451, 226, 113, 57};
    for (int level = 0; level < 4; ++level) {
        for (VXImage* img : {set->grey[level], set->fixed[level], set->angles[level], set->magnitudes[level]}) {
            ASSERT_NE(img, nullptr) << level;
            EXPECT_EQ(VXFrameWidth(*img), widths[level]) << level;
            EXPECT_EQ(VXFrameHeight(*img), heights[level]) << level;
        }
    }
}

TEST(ProcessImage, BlankFrameGivesOnlyTheForcedRegions) {
    struct Row {
        bool dotcode;
        bool vin;
        size_t expected;
    };
    // The forced regions add up: one for DotCode, two for the VIN restrictions, three for both.
    const Row rows[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    for (const Row& r : rows) {
        Frame frame(MakeBlankFrame());
        NSVexilon::Config config;
        config.Enable(NSVexilon::Code128);
        if (r.dotcode) config.Enable(NSVexilon::Dotcode);
        if (r.vin) {
            config.Enable(NSVexilon::Code39);
            config.enableVINRestrictions = 1;
        }
        Result result = Process(frame.image.get(), &config);
        ASSERT_EQ(result->regions.size(), r.expected);
        if (r.dotcode) {
            // The whole-ROI region comes first in the list, also when the VIN regions are present.
            EXPECT_EQ(result->regions[0].kind, RegionKindWholeROI);
        }
    }
}

TEST(ProcessImage, EveryRenderedSymbolIsCoveredByACandidateRegion) {
    const SymbolFrame scene = MakeFiveSymbolFrame();
    ASSERT_EQ(scene.symbols.size(), 5u);
    Frame frame(scene);
    NSVexilon::Config config;
    for (NSVexilon::DecoderType t : {NSVexilon::Code128, NSVexilon::Ean13, NSVexilon::QR, NSVexilon::Datamatrix,
                                     NSVexilon::PDF417})
        config.Enable(t);
    Result result = Process(frame.image.get(), &config);
    for (const PlacedSymbol& symbol : scene.symbols) {
        VXPoint corners[4] = {symbol.corners[0], symbol.corners[1], symbol.corners[2], symbol.corners[3]};
        bool covered = false;
        // Any overlap counts as covered, whatever the region's kind. The region is taken by value
        // and the corners sit in a local array, so the overlap test works on copies.
        for (VXRegion region : result->regions) covered = covered || VXQuadsOverlap(region.corners, corners);
        EXPECT_TRUE(covered) << symbol.name;
    }
    for (const VXRegion& region : result->regions) {
        EXPECT_TRUE(region.kind == RegionKind1D || region.kind == RegionKind2D || region.kind == RegionKindOther);
        EXPECT_TRUE(region.scale == 1.0f || region.scale == 2.0f || region.scale == 4.0f || region.scale == 8.0f);
        // A new region starts with sharpness -1, so the lower bound also shows that each region
        // was measured.
        EXPECT_GE(region.sharpness, 0.0f);
        EXPECT_LE(region.sharpness, 100.0f);
    }
}

TEST(ProcessImage, RunsAreDeterministic) {
    const SymbolFrame scene = MakeFiveSymbolFrame();
    NSVexilon::Config config;
    config.Enable(NSVexilon::QR);
    Frame a(scene), b(scene);
    Result ra = Process(a.image.get(), &config);
    Result rb = Process(b.image.get(), &config);
    ASSERT_EQ(ra->regions.size(), rb->regions.size());
    // Without this, two empty lists would pass as equal.
    ASSERT_FALSE(ra->regions.empty());
    for (size_t i = 0; i < ra->regions.size(); ++i) {
        const VXRegion& x = ra->regions[i];
        const VXRegion& y = rb->regions[i];
        // Compared bit for bit, with no tolerance, and index by index, so the order of the regions
        // must repeat too.
        EXPECT_EQ(std::memcmp(x.corners, y.corners, sizeof(x.corners)), 0);
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.score, y.score);
        EXPECT_EQ(x.sharpness, y.sharpness);
        EXPECT_EQ(x.angle, y.angle);
    }
    for (int level = 0; level < 4; ++level) {
        VXImage* fa = ra->set->fixed[level];
        VXImage* fb = rb->set->fixed[level];
        ASSERT_EQ(fa != nullptr, fb != nullptr);
        if (fa) {
            EXPECT_EQ(std::memcmp(fa->data, fb->data, static_cast<size_t>(fa->width) * fa->height), 0);
        }
    }
}

TEST(ProcessImage, EmptyFrameGivesAnEmptyResult) {
    NSVexilon::Config config;
    // A null frame still yields a result with a set, only without regions or a grey image.
    Result result = Process(nullptr, &config);
    ASSERT_NE(result->set, nullptr);
    EXPECT_TRUE(result->regions.empty());
    EXPECT_EQ(result->set->grey[0], nullptr);
}

// A QR symbol filling a small frame, as the engine hands it over: sides rounded up to
// 128 with the last row and column repeated. The whole-ROI region added for DotCode
// matches the coarse region that spans the frame, and must not displace it.
TEST(ProcessImage, WholeRoiRegionLeavesTheLocalisersRegionsAlone) {
    RenderOptions o;
    o.moduleSize = 12.0f;
    o.quietZone = 10.0f / 12.0f;
    o.blurSigma = 1.0f;
    const GreyImage g = Render(LoadDumpFixture("qr-v1-short-url"), o);
    // Rounds the longer side up to a multiple of 128: 272 gives 399 / 128 = 3, so 384.
    const int side = (std::max(g.width, g.height) + 127) / 128 * 128;
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * (side + 3));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[static_cast<size_t>(y) * side + x] = g.At(std::min(x, g.width - 1), std::min(y, g.height - 1));
    auto localised = [&](bool dotcode) {
        // Each run works on its own copy, so nothing written to the frame in one can reach the
        // other.
        std::vector<uint8_t> copy = pixels;
        std::unique_ptr<VXImage, void (*)(VXImage*)> frame(VXNewImageView(copy.data(), side, side), VXReleaseImage);
        // The region of interest is given in percent of the padded side: 272 of 384 is about 70.8,
        // which leaves the repeated columns outside.
        frame->roi[2] = 100.0f * g.width / side;
        frame->roi[3] = 100.0f * g.height / side;
        NSVexilon::Config config;
        config.Enable(NSVexilon::QR);
        if (dotcode) config.Enable(NSVexilon::Dotcode);
        Result result = Process(frame.get(), &config);
        // The regions are copied out because the result is released when the lambda returns.
        std::vector<VXRegion> regions;
        for (const VXRegion& r : result->regions)
            if (r.kind != RegionKindWholeROI) regions.push_back(r);
        return regions;
    };
    const std::vector<VXRegion> alone = localised(false);
    const std::vector<VXRegion> withDotcode = localised(true);
    ASSERT_FALSE(alone.empty());
    // Must hold before the loop, which indexes both lists by the same i and so also requires an
    // unchanged order.
    ASSERT_EQ(withDotcode.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(withDotcode[i].scale, alone[i].scale) << i;
        EXPECT_EQ(withDotcode[i].score, alone[i].score) << i;
        for (int c = 0; c < 4; ++c) EXPECT_EQ(withDotcode[i].corners[c].x, alone[i].corners[c].x) << i;
    }
}

}  // namespace
