/*
 * Drives the synchronous decode call with the heavy stages replaced by fakes, and checks what
 * surrounds them. The tests follow a frame through the call: refusal of bad input, padding into a
 * working image, the region of interest that reaches preprocessing, failures thrown by a stage,
 * and the shift of results back from a cropped image. The count of running tasks is shared by the
 * whole process, so tests that decode check that it is back at 0 afterwards, also when an
 * exception leaves the call. The last test works on that count directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "RoadFakes.h"
#include "core/RegionOfInterest.h"
#include "engine/FrameInput.h"
#include "engine/VexilonResult.h"
#include "support/TestNames.h"

namespace {

using NSVexilon::Config;

// White but for the last row, which holds its own column numbers modulo 256, so that padding can
// be told from the pixels it was copied from. The first pixel is set last: in a frame one row high
// the column numbers would otherwise overwrite it. The tests recognise the frame by it, as a first
// pixel of 20 reads as "frame20".
std::vector<uint8_t> Frame(int w, int h, uint8_t first) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(h - 1) * w + x] = static_cast<uint8_t>(x & 0xFF);
    pixels[0] = first;
    return pixels;
}

// The size of the frame handed in, and the size of the image the fakes must then see.
struct WorkingRow {
    int width, height, workingWidth, workingHeight;
};

class WorkingImage : public ::testing::TestWithParam<WorkingRow> {};

// Sides of multiples of 128; a thin frame (a side under 24 pixels, the other beyond
// 128) is padded across only to a multiple of 8, with at least one row (column) to
// spare: it costs in proportion to its own pixels. A frame within 128 on both sides
// keeps the 128 x 128 image.
TEST_P(WorkingImage, SidesAreRoundedUp) {
    const WorkingRow row = GetParam();
    RoadFakes fakes;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> pixels = Frame(row.width, row.height, 20);
    const std::vector<BaseResult> out = Vexilon::DecodeImageMemory(&config, pixels.data(), row.width, row.height);
    EXPECT_EQ(fakes.lastWidth.load(), row.workingWidth);
    EXPECT_EQ(fakes.lastHeight.load(), row.workingHeight);
    EXPECT_EQ(VXProcessingTasksCount(), 0);
    // A frame thinner than the smallest 2D symbol is given to no 2D decoder.
    if (std::min(row.width, row.height) < 8) {
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].textualData, "frame20");
    // 20 % 7 is 6, so x is 8, the same for each row whatever padding the frame was given.
    EXPECT_FLOAT_EQ(out[0].location[0].x, 2.0f + 20 % 7);  // frame coordinates
}

// The rows sit on both sides of each limit. A side of 23 is thin and becomes 24, while 24 is not
// and becomes 128; 7 becomes 8, but 8 becomes 16, as one column must be spare; 129 x 1 is thin,
// and 128 x 1 still gets the full square.
INSTANTIATE_TEST_SUITE_P(Rows, WorkingImage,
                         ::testing::Values(WorkingRow{640, 480, 640, 512}, WorkingRow{1280, 768, 1280, 768},
                                           WorkingRow{1, 1, 128, 128}, WorkingRow{130, 128, 256, 128},
                                           WorkingRow{4096, 1, 4096, 8}, WorkingRow{1, 4096, 8, 4096},
                                           WorkingRow{300, 7, 384, 8}, WorkingRow{8, 300, 16, 384},
                                           WorkingRow{300, 23, 384, 24}, WorkingRow{300, 24, 384, 128},
                                           WorkingRow{129, 1, 256, 8}, WorkingRow{128, 1, 128, 128},
                                           WorkingRow{20, 20, 128, 128}),
    [](const auto& info) { return RowName(info.param.width, "x", info.param.height); });

// Column 150 of the last row holds 150, and so must row 120, which lies below the frame's 100
// rows. Column 250 lies beyond the 200 columns and must hold 199, the value of the last one.
TEST(WorkingImageContent, FrameSitsTopLeftWithEdgesContinued) {
    std::vector<uint8_t> pixels = Frame(200, 100, 9);
    VXImagePtr view(VXNewImageView(pixels.data(), 200, 100));
    VXImagePtr working = VXMakeWorkingImage(view.get());
    ASSERT_EQ(working->width, 256);
    ASSERT_EQ(working->height, 128);
    EXPECT_EQ(working->rows[0][0], 9);
    EXPECT_EQ(working->rows[99][150], 150);
    EXPECT_EQ(working->rows[120][150], 150);  // the last row repeated
    EXPECT_EQ(working->rows[99][250], 199);   // the row continued with its last pixel
    EXPECT_EQ(VXFrameWidth(*working), 200);    // and the padding is known as such
    EXPECT_EQ(VXFrameHeight(*working), 100);
}

struct InputRow {
    const char* name;
    bool pixels;
    int width, height;
};

class BadInput : public ::testing::TestWithParam<InputRow> {};

// A single byte stands behind whatever size the row claims, so the size has to be refused before
// pixels are read. On the asynchronous road a refusal is the return value -1 alone: the callback
// is not called.
TEST_P(BadInput, GivesNothingOnBothRoads) {
    const InputRow row = GetParam();
    RoadFakes fakes;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    uint8_t pixel = 0;
    uint8_t* pixels = row.pixels ? &pixel : nullptr;
    EXPECT_TRUE(Vexilon::DecodeImageMemory(&config, pixels, row.width, row.height).empty()) << row.name;
    int calls = 0;
    EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(&config, pixels, row.width, row.height,
                                              [&](std::vector<BaseResult>, int) { ++calls; }, 1, false),
              -1)
        << row.name;
    EXPECT_EQ(fakes.processed.load(), 0) << row.name;
    EXPECT_EQ(VXProcessingTasksCount(), 0) << row.name;
    EXPECT_EQ(calls, 0);
}

// 2^20 times 2^20 is 2^40, whose low 32 bits are 0, so a product taken in 32 bits would look like
// an empty frame. INT_MAX cannot be rounded up to a multiple of 128 within an int.
INSTANTIATE_TEST_SUITE_P(Rows, BadInput,
                         ::testing::Values(InputRow{"no_pixels", false, 10, 10}, InputRow{"zero_width", true, 0, 10},
                                           InputRow{"negative_height", true, 10, -3},
                                           InputRow{"product_overflows_32_bits", true, 1 << 20, 1 << 20},
                                           InputRow{"too_large", true, INT_MAX, 1},
                                           InputRow{"tall_sliver", true, 1, 1 << 22}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pixel and the size are valid, so the missing configuration is the only reason for the empty
// list.
TEST(SyncRoad, NullConfigurationGivesNothing) {
    uint8_t pixel = 0;
    EXPECT_TRUE(Vexilon::DecodeImageMemory(nullptr, &pixel, 1, 1).empty());
}

TEST(SyncRoad, DecodesFromItsOwnCopyOfTheConfiguration) {
    RoadFakes fakes;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.decodingSpeed = NSVexilon::Slow;
    std::vector<uint8_t> pixels = Frame(128, 128, 3);
    ASSERT_EQ(Vexilon::DecodeImageMemory(&config, pixels.data(), 128, 128).size(), 1u);
    // The pointer is only compared, never followed: the copy it points to need not outlive the
    // call.
    const Config* seen = fakes.seenConfig.load();
    EXPECT_NE(seen, &config);
}

// The frame's Data Matrix symbol is read first; the QR boundary search after it fails
// as the row says.
struct FailingBoundary : RoadFakes {
    // Throws the failure under test; left empty, the search simply returns a default result.
    std::function<void()> fail;
    Boundary2DResult FindBoundary(Config*, VXImage*, VXRegion*, float, int, int) override {
        if (fail) fail();
        return Boundary2DResult();
    }
};

// Both symbologies are needed: Data Matrix gives the result that may be lost, and QR leads to the
// boundary search that throws.
std::vector<BaseResult> DecodeWithFailingBoundary(std::function<void()> fail) {
    FailingBoundary fakes;
    fakes.fail = std::move(fail);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.Enable(NSVexilon::QR);
    std::vector<uint8_t> pixels = Frame(64, 64, 20);
    return Vexilon::DecodeImageMemory(&config, pixels.data(), 64, 64);
}

// The three kinds need different handlers: a standard exception, a thrown int that no handler for
// std::exception catches, and std::bad_array_new_length. The last derives from std::bad_alloc, yet
// must end only the attempt, so it has to be told apart before memory exhaustion is passed on.
TEST(SyncRoad, FailingDecoderEndsItsAttemptAndTheFrameKeepsItsResults) {
    for (const auto& fail : std::vector<std::function<void()>>{
             [] { throw std::runtime_error("boundary"); }, [] { throw 3; },
             [] { throw std::bad_array_new_length(); }}) {
        const std::vector<BaseResult> out = DecodeWithFailingBoundary(fail);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].textualData, "frame20");
        EXPECT_EQ(VXProcessingTasksCount(), 0);
    }
}

// Memory exhaustion, in preprocessing or in a decoder, leaves the call as std::bad_alloc
// and the request counts out.
TEST(SyncRoad, MemoryExhaustionLeavesTheCallAndCountsOut) {
    EXPECT_THROW(DecodeWithFailingBoundary([] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(VXProcessingTasksCount(), 0);

    // The second half fails earlier, in preprocessing, before a decoder has run.
    RoadFakes fakes;
    fakes.throwInProcessing = true;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> pixels = Frame(64, 64, 3);
    EXPECT_THROW(Vexilon::DecodeImageMemory(&config, pixels.data(), 64, 64), std::bad_alloc);
    EXPECT_EQ(VXProcessingTasksCount(), 0);
}

struct RoiRow {
    float in[4];
    float out[4];
};

class FrameRegionOfInterest : public ::testing::TestWithParam<RoiRow> {};

TEST_P(FrameRegionOfInterest, IsMadeSafeBeforeUse) {
    float out[4];
    VXSanitiseRegionOfInterest(GetParam().in, out);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], GetParam().out[i]) << i;
}

// Values are left, top, width and height in percent. In the second row the top 150 becomes 99,
// which leaves a height of 1, and the width 0.5 is raised to 1. A size that is not finite becomes
// all that is left, so -INFINITY below a top of 10 gives 90.
INSTANTIATE_TEST_SUITE_P(Rows, FrameRegionOfInterest,
                         ::testing::Values(RoiRow{{0, 0, 100, 100}, {0, 0, 100, 100}},
                                           RoiRow{{-5, 150, 0.5f, 40}, {0, 99, 1, 1}},
                                           RoiRow{{NAN, 10, INFINITY, -INFINITY}, {0, 10, 100, 90}},
                                           RoiRow{{20, 30, 90, 90}, {20, 30, 80, 70}}),
    [](const auto& info) { const float* v = info.param.in; return RowName(v[0], " ", v[1], " ", v[2], " ", v[3]); });

// Records the region of interest each frame reaches preprocessing with (sides that are
// multiples of 128 carry it unscaled).
struct RegionSeen : RoadFakes {
    // No row expects -1, so a frame that never reached preprocessing cannot pass for one with a
    // region.
    float roi[4] = {-1, -1, -1, -1};
    VXImageProcessingResult* Preprocess(VXImage* frame, int gpu, Config* config) override {
        std::copy(frame->roi, frame->roi + 4, roi);
        return RoadFakes::Preprocess(frame, gpu, config);
    }
    // Takes the caller's configuration by reference, so that a region one decode has accepted is
    // still known to the next.
    std::vector<float> Decode(Config& config) {
        std::vector<uint8_t> pixels = Frame(128, 128, 1);
        Vexilon::DecodeImageMemory(&config, pixels.data(), 128, 128);
        return std::vector<float>(roi, roi + 4);
    }
};

struct RegionRow {
    float in[4];
    std::vector<float> used;
};

// Must stay in the namespace of RegionRow, where googletest finds it by argument-dependent lookup.
void PrintTo(const RegionRow& r, std::ostream* os) {
    *os << r.in[0] << " " << r.in[1] << " " << r.in[2] << " " << r.in[3];
}

class DecodeRegionOfInterest : public ::testing::TestWithParam<RegionRow> {};

// Set through SetRegionOfInterest or written straight into RegionOfInterest(), a region
// reaches the decode the same way: one that is not finite or has no area inside the
// frame leaves the region before it, one partly outside is clipped.
TEST_P(DecodeRegionOfInterest, IsTheSameWhicheverWayItIsSet) {
    const RegionRow row = GetParam();
    for (const bool direct : {false, true}) {
        RegionSeen fakes;
        Config config;
        config.Enable(NSVexilon::Datamatrix);
        // A good region set beforehand, which the rows with an unusable one must fall back to.
        config.SetRegionOfInterest(10, 20, 30, 40);
        // Writing into the array bypasses the setter and its checks, so the decode itself has to
        // judge these values.
        if (direct) std::copy(row.in, row.in + 4, config.RegionOfInterest());
        else config.SetRegionOfInterest(row.in[0], row.in[1], row.in[2], row.in[3]);
        EXPECT_EQ(fakes.Decode(config), row.used) << (direct ? "written into the array" : "set");
    }
}

// The region from -5 with width 50 ends at 45, so clipping leaves 0 with width 45, not 50. The one
// that starts at 120 has nothing inside the frame and is discarded whole.
INSTANTIATE_TEST_SUITE_P(Rows, DecodeRegionOfInterest,
                         ::testing::Values(RegionRow{{NAN, 0, 50, 50}, {10, 20, 30, 40}},
                                           RegionRow{{0, 0, INFINITY, 50}, {10, 20, 30, 40}},
                                           RegionRow{{10, 10, 0, 50}, {10, 20, 30, 40}},
                                           RegionRow{{120, -5, 50, 0}, {10, 20, 30, 40}},
                                           RegionRow{{-5, 10, 50, 20}, {0, 10, 45, 20}},
                                           RegionRow{{5, 5, 50, 50}, {5, 5, 50, 50}}),
                         NameRowsByPrint());

// Without a region set before, an unusable one written into the array decodes the whole
// frame; after a good one has been written and decoded with, that one stays in use.
TEST(SyncRoad, UnusableRegionInTheArrayFallsBackToTheLastGoodOne) {
    RegionSeen fakes;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    float* roi = config.RegionOfInterest();
    roi[2] = NAN;
    EXPECT_EQ(fakes.Decode(config), (std::vector<float>{0, 0, 100, 100}));
    const float good[4] = {20, 25, 30, 35};
    std::copy(good, good + 4, roi);
    EXPECT_EQ(fakes.Decode(config), (std::vector<float>{20, 25, 30, 35}));
    // Only one of the four values is spoilt, but the region is replaced as a whole by the last
    // good one.
    roi[0] = -INFINITY;
    EXPECT_EQ(fakes.Decode(config), (std::vector<float>{20, 25, 30, 35}));
}

// Both the box corners and the separate point list must move: 10 + 100 = 110 and 20 + 50 = 70 for
// the corner, 101 and 52 for the point. The second call keeps the offsets but clears the cropped
// flag, so x stays 110 and does not become 210.
TEST(Offsets, CroppedWorkingImageMovesEveryPoint) {
    VXImage image;
    image.cropped = 1;
    image.offsetX = 100;
    image.offsetY = 50;
    std::vector<BaseResult> results = {MakeResult(NSVexilon::QR, "x", 10, 20, 30, 40)};
    VXPoint p;
    p.x = 1;
    p.y = 2;
    results[0].locationPoints.push_back(p);
    VexilonResult::correctOffsets(results, image);
    EXPECT_FLOAT_EQ(results[0].location[0].x, 110);
    EXPECT_FLOAT_EQ(results[0].location[0].y, 70);
    EXPECT_FLOAT_EQ(results[0].locationPoints[0].x, 101);
    EXPECT_FLOAT_EQ(results[0].locationPoints[0].y, 52);
    image.cropped = 0;
    VexilonResult::correctOffsets(results, image);
    EXPECT_FLOAT_EQ(results[0].location[0].x, 110);
}

TEST(Admission, ChecksAndCountsInOneStep) {
    AdmissionLimit limit(2);
    EXPECT_EQ(VXIsDecoderBusyWithAdd(), 0);
    EXPECT_EQ(VXIsDecoderBusyWithAdd(), 0);
    EXPECT_TRUE(Vexilon::IsDecoderBusy());
    // A refused request is not counted, so the count stays at 2 and the caller has nothing to give
    // back.
    EXPECT_EQ(VXIsDecoderBusyWithAdd(), 1);
    EXPECT_EQ(VXProcessingTasksCount(), 2);
    EXPECT_EQ(VXAddCPUTask(), 3);  // unconditional
    // Both ways of counting out return the count that is left. Three calls balance the two
    // admissions and the unconditional add, and at 1, below the limit of 2, the decoder is no
    // longer busy.
    EXPECT_EQ(VXEndCPUTask(), 2);
    EXPECT_EQ(VXRemoveCPUTask(), 1);
    EXPECT_FALSE(Vexilon::IsDecoderBusy());
    EXPECT_EQ(VXRemoveCPUTask(), 0);
    EXPECT_EQ(VXRemoveCPUTask(), 0);  // none of this thread's left: the count stays at 0
    EXPECT_EQ(Vexilon::GetLibVersion(), "1.2.6.0");
}

}  // namespace
