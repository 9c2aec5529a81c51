#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "EngineFakes.h"
#include "engine/RegionDispatch.h"
#include "support/TestNames.h"

namespace {

using NSVexilon::Config;
using NSVexilon::DecoderType;

int Count(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

bool Has(const std::vector<std::string>& log, const std::string& prefix) { return Count(log, prefix) > 0; }

std::string Payload(const std::string& tag) {
    static int counter = 0;
    return "dispatch-" + tag + "-" + std::to_string(++counter);
}

struct DispatchTest : ::testing::Test {
    Config config;
    FakeDecoders fakes;
    std::unique_ptr<VXImagesSet> set = MakeImagesSet(512, 512, 200);
    std::vector<BaseResult> results;

    DispatchTest() { fakes.set = set.get(); }

    void Enable(std::initializer_list<DecoderType> types) {
        for (DecoderType t : types) config.Enable(t);
    }

    void Run(VXRegion region, std::vector<int> scales = {1}) {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, region, set.get(), scales, &results);
    }
};

TEST_F(DispatchTest, ResultFoundAtAScaleComesBackInLevelZeroPixels) {
    Enable({NSVexilon::Datamatrix});
    config.maximumResultsCount = 10;
    fakes.answer = [](const std::string& road, VXImage*, int scale, BaseResult* out) {
        if (road != "dm") return false;
        *out = MakeResult(NSVexilon::Datamatrix, Payload("scale" + std::to_string(scale)), 10, 10, 20, 20);
        return true;
    };
    // A region found on level 2 is tried at scales 1, 2 and 4.
    Run(MakeRegion(0, 0, 400, 400, 0.1f, RegionKind2D, 4), {1, 2, 4});
    EXPECT_EQ(fakes.scales, (std::vector<int>{1, 2, 4}));
    // Level-0 squares 10..20, 20..40 and 40..80: the second touches the first and is
    // dropped as an overlap.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FLOAT_EQ(results[0].location[2].x, 20.0f);
    EXPECT_FLOAT_EQ(results[1].location[0].x, 40.0f);
    EXPECT_FLOAT_EQ(results[1].location[2].y, 80.0f);
    // Painted out at the level it was read on, in level-0 terms.
    EXPECT_EQ(set->grey[0]->rows[15][15], 0);
    EXPECT_EQ(set->fixed[2]->rows[4][4], 0);
}

struct BranchRow {
    const char* name;
    int speed;
    float score;
    int kind;
    std::vector<std::string> expected;  // branch calls in order
};

class BranchOrder : public ::testing::TestWithParam<BranchRow> {};

TEST_P(BranchOrder, ScoreThresholdsPerSpeedSelectTheBranches) {
    const BranchRow row = GetParam();
    Config config;
    for (int t = 0; t < NSVexilon::kDecoderTypeCount; ++t) config.Enable(static_cast<DecoderType>(t));
    config.decodingSpeed = row.speed;
    FakeDecoders fakes;
    VXFinder bullseye;
    bullseye.kind = FINDER_AZTEC;
    bullseye.index = 0;
    fakes.finders = {bullseye};
    fakes.boundary.found = 1;
    fakes.boundary.aligned = 1;
    auto set = MakeImagesSet(256, 256, 200);
    fakes.set = set.get();
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(30, 30, 120, 120, row.score, row.kind, 1), set.get(), {1}, &results);
    }
    std::vector<std::string> branches;
    for (const std::string& s : fakes.log)
        if (s.rfind("make:", 0) != 0) branches.push_back(s.substr(0, s.find(':')));
    EXPECT_EQ(branches, row.expected) << row.name;
}

// The own attempts of every decoder first; Data Matrix's fallbacks (its held second
// looks, then the retries on processed images) only after them, nothing having read.
const std::vector<std::string> k2DNoRetry = {"finders", "aztec0",     "dm",     "triplets",
                                             "boundary", "qrboundary", "dmlooks"};
const std::vector<std::string> k2DOneRetry = {"finders",    "aztec0",  "dm", "triplets", "boundary",
                                              "qrboundary", "dmlooks", "dm"};

INSTANTIATE_TEST_SUITE_P(
    Rows, BranchOrder,
    ::testing::Values(
        BranchRow{"normal_2d", 1, 0.2f, RegionKind2D, k2DOneRetry},
        BranchRow{"normal_only_pdf", 1, 0.7f, RegionKindOther, {"pdfcolumns", "pdf"}},
        BranchRow{"normal_1d_and_pdf", 1, 0.95f, RegionKind1D, {"oned", "pdfcolumns", "pdf"}},
        BranchRow{"normal_2d_at_threshold", 1, 0.6f, RegionKind2D,
                  {"finders", "aztec0", "dm", "triplets", "boundary", "qrboundary", "pdfcolumns", "pdf", "dmlooks",
                   "dm"}},
        BranchRow{"normal_1d_at_threshold", 1, 0.9f, RegionKind1D, {"oned", "pdfcolumns", "pdf"}},
        BranchRow{"fast_2d", 0, 0.3f, RegionKind2D, k2DNoRetry},
        BranchRow{"fast_nothing", 0, 0.4f, RegionKindOther, {}},
        BranchRow{"slow_all", 2, 0.8f, RegionKindOther,
                  {"finders", "aztec0", "dm", "triplets", "boundary", "qrboundary", "oned", "pdfcolumns", "pdf",
                   "dmlooks", "dm", "dm"}},
        // Speeds outside 0..2, negative included: thresholds 0.1, 0.8, 0.4.
        BranchRow{"speed5_not_2d", 5, 0.3f, RegionKindOther, {}},
        BranchRow{"speed5_2d", 5, 0.1f, RegionKind2D,
                  {"finders", "aztec0", "dm", "triplets", "boundary", "qrboundary", "dmlooks", "dm", "dm", "dm", "dm",
                   "dm", "dm", "dm", "dm", "dm"}},
        BranchRow{"speed5_1d_pdf", 5, 0.85f, RegionKind1D, {"oned", "pdfcolumns", "pdf"}},
        BranchRow{"negative_speed_pdf", -1, 0.45f, RegionKindOther, {"pdfcolumns", "pdf"}},
        // The whole region of interest: Data Matrix and DotCode only.
        BranchRow{"whole_roi_normal", 1, 0.3f, RegionKindWholeROI, {"dm", "dotcode", "dmlooks", "dm"}},
        BranchRow{"whole_roi_fast", 0, 0.3f, RegionKindWholeROI, {"dm", "dotcode", "dmlooks"}},
        BranchRow{"whole_roi_speed5", 5, 0.3f, RegionKindWholeROI, {"dotcode"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Data Matrix's fallbacks run on a region only where nothing has been read, at this
// scale or an earlier one: a symbol another decoder read leaves them out, and so does
// one the fallbacks themselves read at an earlier scale. Normal speed: the held second
// looks, then one retry on the eroded image.
struct FallbackRow {
    const char* name;
    int kind;
    const char* reader;  // the road that reads, at scale 1 only ("" none)
    const char* expected;  // the Data Matrix calls in order
    size_t results;        // DotCode hands its symbols over itself, which the fake does not
};

class FallbackGate : public ::testing::TestWithParam<FallbackRow> {};

TEST_P(FallbackGate, FallbacksRunOnlyWhereNothingWasRead) {
    const FallbackRow row = GetParam();
    Config config;
    for (DecoderType t : {NSVexilon::Aztec, NSVexilon::QR, NSVexilon::Datamatrix, NSVexilon::Dotcode})
        config.Enable(t);
    config.decodingSpeed = NSVexilon::Normal;
    config.maximumResultsCount = 10;
    FakeDecoders fakes;
    VXFinder bullseye;
    bullseye.kind = FINDER_AZTEC;
    bullseye.index = 0;
    fakes.finders = {bullseye};
    auto set = MakeImagesSet(256, 256, 200);
    fakes.set = set.get();
    int level = -1;  // of the last plain Data Matrix attempt
    fakes.onCall = [&](const std::string& entry) {
        if (entry == "dm:fixed0") level = 0;
        if (entry == "dm:fixed1") level = 1;
    };
    const std::string reader = row.reader;
    fakes.answer = [&](const std::string& road, VXImage* image, int, BaseResult* out) {
        const bool scaleOne = image != nullptr ? image == set->fixed[0] || image == set->grey[0] : level == 0;
        if (reader.empty() || road.rfind(reader, 0) != 0 || !scaleOne) return false;
        *out = MakeResult(NSVexilon::Datamatrix, Payload(road), 10, 10, 20, 20);
        return true;
    };
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(30, 30, 120, 120, 0.2f, row.kind, 2), set.get(), {1, 2}, &results);
    }
    std::string calls;
    for (const std::string& s : fakes.log)
        if (s == "dmlooks" || s.rfind("dm:", 0) == 0) calls += (calls.empty() ? "" : " ") + s;
    EXPECT_EQ(calls, row.expected) << row.name;
    EXPECT_EQ(results.size(), row.results) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FallbackGate,
    ::testing::Values(
        FallbackRow{"nothing_read", RegionKind2D, "", "dm:fixed0 dmlooks dm:eroded1 dm:fixed1 dmlooks dm:eroded1", 0},
        FallbackRow{"aztec_read", RegionKind2D, "aztec", "dm:fixed0 dm:fixed1", 1},
        FallbackRow{"second_looks_read", RegionKind2D, "dmlooks", "dm:fixed0 dmlooks dm:fixed1", 1},
        FallbackRow{"whole_roi_dotcode_read", RegionKindWholeROI, "dotcode", "dm:fixed0 dm:fixed1", 0},
        FallbackRow{"whole_roi_nothing_read", RegionKindWholeROI, "",
                    "dm:fixed0 dmlooks dm:eroded1 dm:fixed1 dmlooks dm:eroded1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame of 256 x 256 px at Normal with `types` enabled, behind fake decoders.
struct FakeFrame {
    explicit FakeFrame(std::initializer_list<DecoderType> types) : set(MakeImagesSet(256, 256, 200)) {
        for (DecoderType t : types) config.Enable(t);
        config.decodingSpeed = NSVexilon::Normal;
        fakes.set = set.get();
    }
    Config config;
    FakeDecoders fakes;
    decltype(MakeImagesSet(1, 1, 0)) set;
};

// A finder of 4 px modules centred on (x, y).
VXFinder FinderOf4PxModules(int kind, int index, float x, float y) {
    VXFinder f;
    f.kind = kind;
    f.index = index;
    f.x = f.point.x = x;
    f.y = f.point.y = y;
    f.moduleSize = 4.0f;
    return f;
}

// Data Matrix's fallbacks are not run on a region within the outline of a QR symbol whose
// triplet read nothing (the frame's finder attempts remember it), widened by 16 px, too
// little to hold a Data Matrix symbol beside it; nor for the whole region of interest
// when it lies so (whether that is known when they are held or only when they run held,
// the finders being met after it). A region reaching farther keeps them, passing over
// the boundaries on the symbol. Another region meets the finders (the fake returns them
// everywhere, and they are not asked again).
TEST(FallbackGate, NotWithinAQRSymbolWhoseTripletReadNothing) {
    struct Row {
        const char* name;
        float x, y, side;      // the triplet: corner finder and its two neighbours
        int kind;              // of the region
        float x0, y0, x1, y1;  // the region
        bool metAfter;         // the other region is decoded after it
        int fallbacks;         // second looks and retries
        int boundaries;
    } rows[] = {
        // Finders 60 px apart, 4 px modules: the symbol from 36 to 124, the margin to 140.
        {"within", 50, 50, 60, RegionKind2D, 30, 30, 130, 130, false, 0, 1},
        {"within_margin", 50, 50, 60, RegionKind2D, 21, 21, 139, 139, false, 0, 1},
        {"reaching_beyond", 50, 50, 60, RegionKind2D, 30, 30, 150, 130, false, 2, 1},
        {"beside", 50, 50, 60, RegionKind2D, 150, 30, 250, 130, false, 2, 1},
        // The symbol from 16 to 240: the whole 256 px frame within the margin.
        {"whole_roi_within", 30, 30, 196, RegionKindWholeROI, 0, 0, 256, 256, false, 0, 0},
        {"whole_roi_within_met_after", 30, 30, 196, RegionKindWholeROI, 0, 0, 256, 256, true, 0, 0},
        {"whole_roi_reaching_beyond", 30, 30, 150, RegionKindWholeROI, 0, 0, 256, 256, true, 2, 0},
    };
    for (const Row& row : rows) {
        FakeFrame frameOf({NSVexilon::QR, NSVexilon::Datamatrix});
        Config& config = frameOf.config;
        FakeDecoders& fakes = frameOf.fakes;
        auto& set = frameOf.set;
        fakes.finders = {FinderOf4PxModules(FINDER_QR, 0, row.x, row.y),
                         FinderOf4PxModules(FINDER_QR, 1, row.x + row.side, row.y),
                         FinderOf4PxModules(FINDER_QR, 2, row.x, row.y + row.side)};
        fakes.triplets = {VXFindersQR{{fakes.finders[0], fakes.finders[1], fakes.finders[2]}}};
        fakes.boundary.found = 1;
        fakes.boundary.aligned = 1;
        // The attempts on the finders read nothing. The calls counted are the row
        // region's and the held fallbacks'.
        VXFrameWork frame;
        std::vector<BaseResult> results;
        std::vector<std::string> calls;
        std::vector<VXDatamatrixPassOver> given;
        {
            FamiliesGuard guard(fakes);
            auto keep = [&] {
                calls.insert(calls.end(), fakes.log.begin(), fakes.log.end());
                given.insert(given.end(), fakes.passOvers.begin(), fakes.passOvers.end());
            };
            auto decode = [&](const VXRegion& region, bool counted) {
                DecodeRegion(&config, region, set.get(), {1}, &results, &frame);
                if (counted) keep();
                fakes.log.clear();
                fakes.passOvers.clear();
            };
            const VXRegion other = MakeRegion(0, 190, 60, 250, 0.2f, RegionKind2D, 1);
            const VXRegion own = MakeRegion(row.x0, row.y0, row.x1, row.y1, 0.2f, row.kind, 1);
            if (!row.metAfter) decode(other, false);
            decode(own, true);
            if (row.metAfter) decode(other, false);
            VXRunHeldFallbacks(&config, set.get(), frame.held, &frame.searches);
            keep();
        }
        EXPECT_EQ(Count(calls, "dm:fixed0"), 1) << row.name;
        EXPECT_EQ(Count(calls, "dmlooks") + Count(calls, "dm:eroded"), row.fallbacks) << row.name;
        EXPECT_EQ(Count(calls, "qrboundary"), row.boundaries) << row.name;
        // The plain attempt reads every boundary; the fallbacks that run pass over one on
        // the symbol's corner finder, and not one beyond its outline and margin.
        ASSERT_EQ(given.size(), static_cast<size_t>(1 + row.fallbacks)) << row.name;
        EXPECT_FALSE(given[0]) << row.name;
        const VXPoint onFinder[4] = {
            {row.x - 14, row.y - 14}, {row.x + 14, row.y - 14}, {row.x + 14, row.y + 14}, {row.x - 14, row.y + 14}};
        const VXPoint beyond[4] = {{215, 215}, {250, 215}, {250, 250}, {215, 250}};
        for (size_t k = 1; k < given.size(); ++k) {
            ASSERT_TRUE(given[k]) << row.name;
            EXPECT_TRUE(given[k](onFinder)) << row.name;
            EXPECT_FALSE(given[k](beyond)) << row.name;
        }
    }
}

// The QR boundary road passes over a boundary whose middle lies within 7.5 modules of a
// bullseye whose Aztec attempt read nothing on the level (a QR symbol there would overlap
// the Aztec symbol); one centred farther away is read, and so is every boundary when the
// frame's searches are not kept.
TEST(QRBoundaryRoad, PassesOverABoundaryCentredOnAnUnreadBullseye) {
    const struct {
        const char* name;
        float x0, y0, x1, y1;  // the boundary
        bool searches;
        int decoded;
    } rows[] = {
        {"centred_on_the_bullseye", 70, 70, 130, 130, true, 0},
        {"centred_within_reach", 80, 90, 160, 150, true, 0},  // middle 20 px right, 20 below
        {"centred_beyond_reach", 130, 60, 190, 120, true, 1},
        {"no_searches", 70, 70, 130, 130, false, 1},
    };
    for (const auto& row : rows) {
        FakeFrame frameOf({NSVexilon::QR, NSVexilon::Aztec});
        Config& config = frameOf.config;
        FakeDecoders& fakes = frameOf.fakes;
        auto& set = frameOf.set;
        fakes.finders = {FinderOf4PxModules(FINDER_AZTEC, 0, 100, 100)};
        fakes.boundary.found = 1;
        fakes.boundary.aligned = 1;
        const VXPoint corners[4] = {{row.x0, row.y0}, {row.x1, row.y0}, {row.x1, row.y1}, {row.x0, row.y1}};
        for (int k = 0; k < 4; ++k) fakes.boundary.quad.corners[k] = corners[k];
        VXFrameWork frame;
        std::vector<BaseResult> results;
        {
            FamiliesGuard guard(fakes);
            DecodeRegion(&config, MakeRegion(0, 0, 256, 256, 0.2f, RegionKind2D, 1), set.get(), {1}, &results,
                         row.searches ? &frame : nullptr);
        }
        EXPECT_EQ(Count(fakes.log, "aztec0"), 1) << row.name;
        EXPECT_EQ(Count(fakes.log, "qrboundary"), row.decoded) << row.name;
    }
}

// Where the fallbacks run, their looks and reworked images pass over the boundaries lying
// on a symbol another decoder found on the level and could not read: within the QR
// symbol's outline widened by 16 px, or centred within 7.5 modules of an Aztec bullseye.
// Without the frame's searches, nothing is passed over. (The dispatch hands it to the
// fallbacks alone: NotWithinAQRSymbolWhoseTripletReadNothing.)
TEST(FallbackGate, RescuingLooksPassOverBoundariesOnUnreadSymbols) {
    VXImage level0{}, level1{};
    // Finders 60 px apart, 4 px modules: the symbol from 36 to 124, the margin to 140.
    const VXFindersQR triplet{{FinderOf4PxModules(FINDER_QR, 0, 50, 50), FinderOf4PxModules(FINDER_QR, 1, 110, 50),
                               FinderOf4PxModules(FINDER_QR, 2, 50, 110)}};
    const VXFinder bullseye = FinderOf4PxModules(FINDER_AZTEC, 3, 300, 300);
    VXFinderSearches searches;
    searches.NoteReadNothing(&level0, VXQRRoad::Of(triplet), 1);
    searches.NoteAztecReadNothing(&level0, bullseye, bullseye, 1);
    EXPECT_FALSE(VXDatamatrixPassOverUnread(nullptr, &level0, 1));
    const VXDatamatrixPassOver passOver = VXDatamatrixPassOverUnread(&searches, &level0, 1);
    ASSERT_TRUE(passOver);
    auto box = [](float x0, float y0, float x1, float y1) {
        return std::vector<VXPoint>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const struct {
        const char* name;
        std::vector<VXPoint> corners;
        bool passed;
    } rows[] = {
        {"qr_finder", box(36, 36, 64, 64), true},
        {"qr_whole", box(34, 34, 126, 126), true},
        {"qr_within_margin", box(21, 21, 139, 139), true},
        {"qr_reaching_beyond", box(36, 36, 150, 124), false},
        {"beside_qr", box(145, 40, 185, 80), false},
        {"aztec_rings", box(280, 280, 320, 320), true},
        {"aztec_whole_tilted", {{300, 220}, {380, 300}, {300, 380}, {220, 300}}, true},
        {"centred_off_the_bullseye", box(320, 280, 360, 320), false},
    };
    for (const auto& row : rows) EXPECT_EQ(passOver(row.corners.data()), row.passed) << row.name;
    // Another image of the same scale knows nothing of them; the next level, of scale 2,
    // finds them where they were, at half the size (16 px of margin on its own pixels).
    EXPECT_FALSE(VXDatamatrixPassOverUnread(&searches, &level1, 1)(box(280, 280, 320, 320).data()));
    const VXDatamatrixPassOver halfScale = VXDatamatrixPassOverUnread(&searches, &level1, 2);
    EXPECT_TRUE(halfScale(box(140, 140, 160, 160).data()));   // the Aztec rings
    EXPECT_TRUE(halfScale(box(3, 3, 77, 77).data()));         // the QR symbol and 16 px around it
    EXPECT_FALSE(halfScale(box(3, 3, 79, 77).data()));
    EXPECT_FALSE(halfScale(box(160, 140, 180, 160).data()));  // centred off the bullseye
}

struct BudgetRow {
    int speed;
    std::vector<int> thresholds;
    int rowStep;
    int checksPerTile;
    int strips;
};

class SpeedBudgets : public ::testing::TestWithParam<BudgetRow> {};

TEST_P(SpeedBudgets, FinderSearchAndPdfStripsFollowTheSpeed) {
    const BudgetRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::QR);
    config.Enable(NSVexilon::PDF417);
    config.decodingSpeed = row.speed;
    FakeDecoders fakes;
    auto set = MakeImagesSet(256, 256, 200);
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        // Score 0.1 runs the 2D roads at every speed; 0.85 then PDF417 only.
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1), set.get(), {1}, &results);
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.85f, RegionKindOther, 1), set.get(), {1}, &results);
    }
    ASSERT_EQ(fakes.finderThresholds.size(), 1u);
    EXPECT_EQ(fakes.finderThresholds[0], row.thresholds);
    EXPECT_EQ(fakes.finderRowSteps[0], row.rowStep);
    EXPECT_EQ(fakes.finderChecksPerTile[0], row.checksPerTile);
    ASSERT_FALSE(fakes.pdfStrips.empty());
    EXPECT_EQ(fakes.pdfStrips.back(), row.strips);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpeedBudgets,
                         ::testing::Values(BudgetRow{0, {128, 198, 58}, 3, 16, 1},
                                           BudgetRow{1, {128, 198, 58, 163, 93}, 2, 16, 2},
                                           BudgetRow{2, {128, 198, 58, 163, 93}, 1, 16, 3},
                                           BudgetRow{7, {128, 198, 58}, 1, 16, 1},
                                           BudgetRow{-2, {128, 198, 58}, 1, 16, 1}),
    [](const auto& info) { return RowName("speed ", info.param.speed); });

namespace dispatch_at_exit {

// Set in the child of the test below: a region is then dispatched while the process's
// static destructors run, as a detached worker may still do when the process exits.
bool dispatchAtExit = false;

std::vector<int> FinderThresholdsSeen() {
    Config config;
    config.Enable(NSVexilon::QR);  // Normal speed: five thresholds
    FakeDecoders fakes;
    auto set = MakeImagesSet(64, 64, 200);
    std::vector<BaseResult> results;
    FamiliesGuard guard(fakes);
    DecodeRegion(&config, MakeRegion(4, 4, 60, 60, 0.1f, RegionKind2D, 1), set.get(), {1}, &results);
    return fakes.finderThresholds.empty() ? std::vector<int>() : fakes.finderThresholds[0];
}

// Constructed before, so destroyed after, every static object without a priority,
// the library's included.
struct DestroyedLast {
    ~DestroyedLast() {
        if (!dispatchAtExit) return;
        const bool intact = FinderThresholdsSeen() == std::vector<int>{128, 198, 58, 163, 93};
        std::_Exit(intact ? 0 : 3);
    }
};
__attribute__((init_priority(101))) DestroyedLast destroyedLast;

TEST(EngineTablesDeathTest, OutliveTheStaticDestructors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dispatchAtExit = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace dispatch_at_exit

struct KindsRow {
    std::vector<DecoderType> enabled;
    int mask;
};

class FinderKindsMask : public ::testing::TestWithParam<KindsRow> {};

TEST_P(FinderKindsMask, FollowsTheEnabledSymbologies) {
    Config config;
    for (DecoderType t : GetParam().enabled) config.Enable(t);
    FakeDecoders fakes;
    auto set = MakeImagesSet(256, 256, 200);
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1), set.get(), {1}, &results);
    }
    ASSERT_EQ(fakes.finderKinds.size(), 1u);
    EXPECT_EQ(fakes.finderKinds[0], GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinderKindsMask,
                         ::testing::Values(KindsRow{{NSVexilon::Aztec}, 1}, KindsRow{{NSVexilon::AztecCompact}, 2},
                                           KindsRow{{NSVexilon::Aztec, NSVexilon::AztecCompact}, 3},
                                           KindsRow{{NSVexilon::QRMicro}, 4},
                                           KindsRow{{NSVexilon::Aztec, NSVexilon::QR}, 5}),
    [](const auto& info) { return RowName("mask ", info.param.mask); });

struct ScaleRow {
    const char* name;
    float regionScale;
    bool dpm;
    bool dotcodeSlow;
    std::vector<int> tried;
};

class UsableScales : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(UsableScales, KeepARegionNearItsLevelUnlessLifted) {
    const ScaleRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.decodingSpeed = NSVexilon::Fast;  // no retries: one attempt per scale
    if (row.dpm) {
        config.datamatrixConfig.dpmMode = 1;
        config.decodingSpeed = 5;
    }
    if (row.dotcodeSlow) {
        config.Enable(NSVexilon::Dotcode);
        config.decodingSpeed = NSVexilon::Slow;
        config.datamatrixConfig.enabled = true;
    }
    FakeDecoders fakes;
    auto set = MakeImagesSet(512, 512, 200);
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.05f, RegionKind2D, row.regionScale), set.get(),
                     {1, 2, 4, 8}, &results);
    }
    std::vector<int> tried = fakes.scales;
    tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
    EXPECT_EQ(tried, row.tried) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, UsableScales,
                         ::testing::Values(ScaleRow{"level0", 1, false, false, {1, 2}},
                                           ScaleRow{"level1", 2, false, false, {1, 2, 4}},
                                           ScaleRow{"level2", 4, false, false, {1, 2, 4, 8}},
                                           ScaleRow{"level0_dpm", 1, true, false, {1, 2, 4, 8}},
                                           ScaleRow{"level0_dotcode_slow", 1, false, true, {1, 2, 4, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame thinner than the smallest 2D symbol at a pixel a module (8 pixels, along
// the rows or down the columns) holds none: its regions go to the 1D scan and to
// DotCode only; from 8 pixels on every branch runs.
TEST(ThinFrameDispatch, FramesThinnerThanThe2DSymbolsGetOnlyThe1DAndDotcodeBranches) {
    struct Row {
        int width, height;  // the frame in a 256 x 256 level-0 image
        bool twoD;
    };
    for (const Row& row : {Row{256, 1, false}, Row{256, 7, false}, Row{7, 256, false}, Row{256, 8, true},
                           Row{8, 256, true}}) {
        Config config;
        for (int t = 0; t < NSVexilon::kDecoderTypeCount; ++t) config.Enable(static_cast<DecoderType>(t));
        FakeDecoders fakes;
        auto set = MakeImagesSet(256, 256, 200);
        set->grey[0]->frame = VXFrameExtent{row.width, row.height};
        fakes.set = set.get();
        std::vector<BaseResult> results;
        const std::string name = std::to_string(row.width) + " x " + std::to_string(row.height);
        {
            FamiliesGuard guard(fakes);
            // A region that takes every branch of its kind at Normal: 2D and PDF417 on
            // the mixed one, the 1D scan and PDF417 on the 1D one, Data Matrix and
            // DotCode on the whole region of interest.
            for (const VXRegion& r : {MakeRegion(0, 0, 120, 120, 0.6f, RegionKind2D, 1),
                                      MakeRegion(0, 0, 120, 120, 0.95f, RegionKind1D, 1),
                                      MakeRegion(0, 0, 120, 120, 0.3f, RegionKindWholeROI, 1)})
                DecodeRegion(&config, r, set.get(), {1}, &results);
        }
        EXPECT_TRUE(Has(fakes.log, "oned")) << name;
        EXPECT_TRUE(Has(fakes.log, "dotcode")) << name;
        for (const char* branch : {"finders", "dm", "pdfcolumns"})
            EXPECT_EQ(Has(fakes.log, branch), row.twoD) << name << " " << branch;
    }
}

TEST_F(DispatchTest, DoneRegionCallsNoDecoder) {
    for (int t = 0; t < NSVexilon::kDecoderTypeCount; ++t) config.Enable(static_cast<DecoderType>(t));
    VXRegion region = MakeRegion(10, 10, 100, 100, 0.5f, RegionKindOther, 1);
    region.done = 1;
    Run(region, {1, 2});
    EXPECT_TRUE(fakes.log.empty());
}

TEST_F(DispatchTest, EmptyImagesSetDecodesNothing) {
    for (int t = 0; t < NSVexilon::kDecoderTypeCount; ++t) config.Enable(static_cast<DecoderType>(t));
    VXImagesSet empty;
    FamiliesGuard guard(fakes);
    DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.5f, RegionKindOther, 1), &empty, {1, 2}, &results);
    EXPECT_TRUE(fakes.log.empty());
    EXPECT_TRUE(results.empty());
}

TEST_F(DispatchTest, LaterScalesStillRunAndSeeTheRegionDone) {
    Enable({NSVexilon::Code128});
    fakes.oned = [](VXImage*, VXRegion*) {
        return std::vector<BaseResult>{MakeResult(NSVexilon::Code128, Payload("done"), 10, 10, 40, 20)};
    };
    Run(MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1), {1, 2});
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"oned:grey0", "oned:grey1"}));
    EXPECT_EQ(fakes.onedDone, (std::vector<int>{0, 1}));
}

TEST_F(DispatchTest, OneDListFollowsTheFixedOrderAndTheDeblurSwitch) {
    Enable({NSVexilon::ITF14, NSVexilon::Ean13, NSVexilon::Code128, NSVexilon::Telepen, NSVexilon::Code39});
    Run(MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1));
    config.upcEanDeblur = 2;
    Run(MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1));
    ASSERT_EQ(fakes.onedLists.size(), 2u);
    EXPECT_EQ(fakes.onedLists[0], (std::vector<VXSymbology>{VXSymbologyCode128, VXSymbologyCode39,
                                                             VXSymbologyTelepen, VXSymbologyEan13, VXSymbologyITF14}));
    EXPECT_EQ(fakes.onedLists[1],
              (std::vector<VXSymbology>{VXSymbologyCode128, VXSymbologyCode39, VXSymbologyTelepen, VXSymbologyITF14}));
}

struct UpcRow {
    DecoderType enabled;
    DecoderType reported;
    int deblur;
    bool accepted;
};

class UpcEanFilter : public ::testing::TestWithParam<UpcRow> {};

TEST_P(UpcEanFilter, AcceptsOnlyAskedTypesWithUpcAAndEan13Interchangeable) {
    const UpcRow row = GetParam();
    Config config;
    config.Enable(row.enabled);
    config.Enable(NSVexilon::Code128);  // keeps the list non-empty when deblur removes the family
    config.upcEanDeblur = row.deblur;
    FakeDecoders fakes;
    fakes.oned = [&](VXImage*, VXRegion*) {
        return std::vector<BaseResult>{MakeResult(row.reported, Payload("upc"), 10, 10, 40, 20)};
    };
    auto set = MakeImagesSet(256, 256, 200);
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1), set.get(), {1}, &results);
    }
    EXPECT_EQ(results.size(), row.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, UpcEanFilter,
                         ::testing::Values(UpcRow{NSVexilon::UpcA, NSVexilon::Ean13, 0, true},
                                           UpcRow{NSVexilon::Ean13, NSVexilon::UpcA, 0, true},
                                           UpcRow{NSVexilon::UpcE, NSVexilon::UpcA, 0, false},
                                           UpcRow{NSVexilon::UpcE, NSVexilon::Ean8, 0, false},
                                           UpcRow{NSVexilon::UpcE, NSVexilon::UpcE, 0, true},
                                           UpcRow{NSVexilon::UpcE, NSVexilon::UpcA, 2, true},
                                           UpcRow{NSVexilon::Code128, NSVexilon::Code128, 0, true}),
    [](const auto& info) { const UpcRow& r = info.param; return RowName("enabled ", r.enabled, " reported ", r.reported, " deblur ", r.deblur); });

TEST_F(DispatchTest, VinModeRescansOnTheCorrectedImageOnlyAfterNothingWasRead) {
    Enable({NSVexilon::Code39});
    config.enableVINRestrictions = 1;
    Run(MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"oned:grey0", "oned:fixed0"}));
    fakes.log.clear();
    fakes.oned = [](VXImage*, VXRegion*) {
        return std::vector<BaseResult>{MakeResult(NSVexilon::Code39, Payload("vin"), 10, 10, 40, 20)};
    };
    Run(MakeRegion(10, 10, 100, 100, 1.0f, RegionKind1D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"oned:grey0"}));
}

VXFinder QRFinder(int index) {
    VXFinder f;
    f.kind = FINDER_QR;
    f.index = index;
    return f;
}

VXFindersQR Triplet(int a, int b, int c) {
    VXFindersQR t;
    t.finders[0] = QRFinder(a);
    t.finders[1] = QRFinder(b);
    t.finders[2] = QRFinder(c);
    return t;
}

TEST_F(DispatchTest, DecodedTripletRetiresItsFindersFromMicroQR) {
    Enable({NSVexilon::QR, NSVexilon::QRMicro});
    config.maximumResultsCount = 10;
    fakes.finders = {QRFinder(0), QRFinder(1), QRFinder(2), QRFinder(3), QRFinder(4)};
    fakes.triplets = {Triplet(0, 1, 2), Triplet(2, 3, 1)};
    int reads = 0;
    fakes.answer = [&](const std::string& road, VXImage*, int, BaseResult* out) {
        if (road != "qr" || reads++ > 0) return false;  // the first triplet decodes
        *out = MakeResult(NSVexilon::QR, Payload("qr"), 10, 10, 30, 30);
        return true;
    };
    Run(MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"finders", "triplets", "qr012", "qr231", "micro3", "micro4"}));
    EXPECT_EQ(results.size(), 1u);
}

// A triplet that read nothing though both timing tracks crossed its grid is a QR
// symbol's: its finders have that symbol's data beside them and are not read as Micro
// QR finders. Without the tracks (three symbols' finders side by side) each still is.
TEST_F(DispatchTest, MicroQRPassesOverTheFindersOfAnUnreadTripletWithTimingTracks) {
    Enable({NSVexilon::QR, NSVexilon::QRMicro});
    fakes.finders = {QRFinder(0), QRFinder(1), QRFinder(2), QRFinder(3)};
    fakes.triplets = {Triplet(0, 1, 2)};
    for (const bool tracked : {true, false}) {
        fakes.log.clear();
        fakes.timingTracked = tracked;
        Run(MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1));
        const std::vector<std::string> micro = tracked ? std::vector<std::string>{"micro3"}
                                                       : std::vector<std::string>{"micro0", "micro1", "micro2", "micro3"};
        std::vector<std::string> expected = {"finders", "triplets", "qr012"};
        expected.insert(expected.end(), micro.begin(), micro.end());
        expected.push_back("boundary");
        EXPECT_EQ(fakes.log, expected) << tracked;
    }
}

TEST_F(DispatchTest, MicroQRSuccessSuppressesTheBoundaryRoad) {
    Enable({NSVexilon::QRMicro});
    fakes.finders = {QRFinder(0)};
    fakes.boundary.found = 1;
    fakes.boundary.aligned = 1;
    fakes.answer = [](const std::string& road, VXImage*, int, BaseResult* out) {
        if (road != "micro") return false;
        *out = MakeResult(NSVexilon::QRMicro, Payload("micro"), 10, 10, 20, 20);
        return true;
    };
    Run(MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"finders", "micro0"}));
    // Without a read, the boundary road runs; an unaligned boundary ends it.
    fakes.log.clear();
    fakes.answer = nullptr;
    fakes.boundary.aligned = 0;
    Run(MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"finders", "micro0", "boundary"}));
}

TEST_F(DispatchTest, EveryBullseyeIsTriedAfterASuccess) {
    Enable({NSVexilon::Aztec, NSVexilon::AztecCompact});
    config.maximumResultsCount = 10;
    VXFinder a, b, q;
    a.kind = FINDER_AZTEC;
    a.index = 0;
    q = QRFinder(1);
    b.kind = FINDER_AZTEC_COMPACT;
    b.index = 2;
    fakes.finders = {a, q, b};
    fakes.answer = [](const std::string& road, VXImage* image, int, BaseResult* out) {
        *out = MakeResult(NSVexilon::Aztec, Payload(road), 10, 10, 20, 20);
        return true;
    };
    Run(MakeRegion(10, 10, 100, 100, 0.1f, RegionKind2D, 1));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"finders", "aztec0", "aztec2"}));
}

struct RetryRow {
    const char* name;
    int dpmMode;
    int speed;
    std::vector<std::string> attempts;  // the Data Matrix attempts in order
};

class DatamatrixRetries : public ::testing::TestWithParam<RetryRow> {};

TEST_P(DatamatrixRetries, FollowThePlanOfModeAndSpeed) {
    const RetryRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.datamatrixConfig.dpmMode = row.dpmMode;
    config.decodingSpeed = row.speed;
    FakeDecoders fakes;
    auto set = MakeImagesSet(256, 256, 200);
    fakes.set = set.get();
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(30, 30, 120, 120, 0.05f, RegionKind2D, 1), set.get(), {1}, &results);
    }
    std::vector<std::string> attempts;
    for (const std::string& s : fakes.log)
        if (s.rfind("dm:", 0) == 0) attempts.push_back(s.substr(3));
    EXPECT_EQ(attempts, row.attempts) << row.name;
    // The first images of a pass come from the grey image in direct-part-marking mode,
    // from the illumination-corrected one otherwise.
    const std::string source = row.dpmMode != 0 ? "grey0" : "fixed0";
    for (const std::string& s : fakes.log) {
        if (s.rfind("make:eroded1", 0) == 0 || s.rfind("make:dilated1", 0) == 0) {
            EXPECT_EQ(s.substr(s.find('<') + 1), source) << row.name;
        }
    }
}

const std::vector<std::string> kNine = {"fixed0",   "eroded1", "dilated1", "combined1", "eroded2",
                                        "dilated2", "combined2", "eroded3", "dilated3", "combined3"};

INSTANTIATE_TEST_SUITE_P(
    Rows, DatamatrixRetries,
    ::testing::Values(RetryRow{"plain_fast", 0, 0, {"fixed0"}}, RetryRow{"plain_normal", 0, 1, {"fixed0", "eroded1"}},
                      RetryRow{"plain_slow", 0, 2, {"fixed0", "eroded1", "dilated1"}},
                      RetryRow{"plain_speed7", 0, 7, kNine},
                      RetryRow{"dpm_fast", 1, 0, {"fixed0", "eroded1", "dilated1", "combined1"}},
                      RetryRow{"dpm_normal", 1, 1,
                               {"fixed0", "eroded1", "dilated1", "combined1", "eroded2", "dilated2", "combined2"}},
                      RetryRow{"dpm_slow", 2, 2, kNine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, RetryImagesAreMadeOncePerFrameAndKeptInTheSet) {
    Enable({NSVexilon::Datamatrix});
    config.datamatrixConfig.dpmMode = 1;
    config.decodingSpeed = NSVexilon::Slow;
    Run(MakeRegion(30, 30, 120, 120, 0.05f, RegionKind2D, 1));
    EXPECT_EQ(fakes.morphologyCalls, 9);
    EXPECT_NE(set->eroded[0][2], nullptr);
    EXPECT_NE(set->combined[0][0], nullptr);
    Run(MakeRegion(200, 200, 300, 300, 0.05f, RegionKind2D, 1));
    EXPECT_EQ(fakes.morphologyCalls, 9);  // the second region reuses them
    EXPECT_EQ(Count(fakes.log, "dm:"), 20);
}

// A region whose corners lie within one and a half of its blocks of the frame's edge
// reaches that edge for the finder search, and Data Matrix grows its boundary as far as
// the region reaching the edge allows (its limits), from the region as found (its
// corners); a region away from the edges is searched and tried as it is.
TEST_F(DispatchTest, RegionsNearTheFramesEdgeReachIt) {
    Enable({NSVexilon::QR, NSVexilon::Datamatrix});
    config.decodingSpeed = NSVexilon::Fast;  // no retries on processed images
    Run(MakeRegion(6, 200, 100, 300, 0.1f, RegionKind2D, 1));
    ASSERT_EQ(fakes.finderRegions.size(), 1u);
    ASSERT_EQ(fakes.dmRegions.size(), 1u);
    const VXRegion& searched = fakes.finderRegions[0];
    EXPECT_FLOAT_EQ(searched.corners[0].x, 0.0f);
    EXPECT_FLOAT_EQ(searched.corners[1].x, 100.0f);
    EXPECT_FLOAT_EQ(searched.corners[0].y, 200.0f);
    const VXRegion& grown = fakes.dmRegions[0];
    EXPECT_FLOAT_EQ(grown.corners[0].x, 6.0f);
    EXPECT_EQ(grown.minX, 0);
    EXPECT_EQ(grown.maxX, 100);
    EXPECT_EQ(grown.minY, 200);

    fakes.dmRegions.clear();
    fakes.finderRegions.clear();
    Run(MakeRegion(100, 100, 300, 300, 0.1f, RegionKind2D, 1));
    ASSERT_EQ(fakes.dmRegions.size(), 1u);
    ASSERT_EQ(fakes.finderRegions.size(), 1u);
    EXPECT_FLOAT_EQ(fakes.finderRegions[0].corners[0].x, 100.0f);
    EXPECT_EQ(fakes.dmRegions[0].minX, 100);
}

TEST_F(DispatchTest, FirstAttemptSuccessMakesNoImageAndKeepsTheAngle) {
    Enable({NSVexilon::Datamatrix});
    config.datamatrixConfig.dpmMode = 1;
    config.decodingSpeed = NSVexilon::Slow;
    fakes.latticeAngle = 0.5f;
    fakes.answer = [](const std::string&, VXImage*, int, BaseResult* out) {
        *out = MakeResult(NSVexilon::Datamatrix, Payload("dm"), 10, 10, 20, 20);
        return true;
    };
    Run(MakeRegion(0, 0, 512, 512, 0.3f, RegionKindWholeROI, 1));
    EXPECT_EQ(fakes.morphologyCalls, 0);
    EXPECT_FALSE(Has(fakes.log, "dots"));
    EXPECT_EQ(set->eroded[0][0], nullptr);
}

// A failure inside one decoder or service ends that call only: the region's later
// decoders still run and what was read before stays. Here Aztec reads "first" and
// PDF417 "last"; each row makes one call fail.
struct FailingCallRow {
    const char* name;
    const char* call;   // the log entry of the call that throws
    int kind;           // what it throws: 0 std::runtime_error, 1 an int, 2 std::bad_array_new_length
    std::vector<std::string> texts;
};

class FailingCall : public ::testing::TestWithParam<FailingCallRow> {};

TEST_P(FailingCall, EndsThatAttemptOnly) {
    const FailingCallRow row = GetParam();
    Config config;
    for (int t = 0; t < NSVexilon::kDecoderTypeCount; ++t) config.Enable(static_cast<DecoderType>(t));
    config.decodingSpeed = NSVexilon::Slow;
    FakeDecoders fakes;
    VXFinder bullseye;
    bullseye.kind = FINDER_AZTEC;
    fakes.finders = {bullseye};
    fakes.boundary.found = 1;
    fakes.boundary.aligned = 1;
    auto set = MakeImagesSet(256, 256, 200);
    fakes.set = set.get();
    const std::string first = Payload("first"), last = Payload("last");
    fakes.answer = [&](const std::string& road, VXImage*, int, BaseResult* out) {
        if (road == "aztec") *out = MakeResult(NSVexilon::Aztec, first, 10, 10, 20, 20);
        if (road == "pdf") *out = MakeResult(NSVexilon::PDF417, last, 60, 60, 90, 70);
        return road == "aztec" || road == "pdf";
    };
    fakes.onCall = [&](const std::string& entry) {
        if (entry != row.call) return;
        if (row.kind == 0) throw std::runtime_error("failing " + entry);
        if (row.kind == 1) throw 7;
        throw std::bad_array_new_length();
    };
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(fakes);
        DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.8f, RegionKindOther, 1), set.get(), {1}, &results);
    }
    std::vector<std::string> texts;
    for (const BaseResult& r : results) texts.push_back(r.textualData);
    std::vector<std::string> expected;
    for (const std::string& t : row.texts) expected.push_back(t == "first" ? first : last);
    EXPECT_EQ(texts, expected) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailingCall,
    ::testing::Values(FailingCallRow{"finders", "finders", 0, {"last"}},  // no bullseye to try
                      FailingCallRow{"aztec", "aztec0", 1, {"last"}},
                      FailingCallRow{"datamatrix", "dm:fixed0", 0, {"first", "last"}},
                      FailingCallRow{"retry_image", "make:eroded1<fixed0", 0, {"first", "last"}},
                      FailingCallRow{"triplets", "triplets", 2, {"first", "last"}},
                      FailingCallRow{"boundary", "boundary", 0, {"first", "last"}},
                      FailingCallRow{"qr_boundary", "qrboundary", 1, {"first", "last"}},
                      FailingCallRow{"oned", "oned:grey0", 0, {"first", "last"}},
                      FailingCallRow{"pdf_columns", "pdfcolumns", 2, {"first"}},
                      FailingCallRow{"pdf", "pdf", 0, {"first"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory exhaustion is no failed attempt: it leaves the dispatch.
TEST_F(DispatchTest, MemoryExhaustionInADecoderLeavesTheDispatch) {
    Enable({NSVexilon::Datamatrix});
    fakes.onCall = [](const std::string& entry) {
        if (entry.rfind("dm", 0) == 0) throw std::bad_alloc();
    };
    FamiliesGuard guard(fakes);
    EXPECT_THROW(DecodeRegion(&config, MakeRegion(10, 10, 100, 100, 0.2f, RegionKind2D, 1), set.get(), {1}, &results),
                 std::bad_alloc);
}

// DotCode hands its symbols over while it decodes: those it read before failing stay
// and count, so the region is done for the later scales.
TEST_F(DispatchTest, DotcodeSymbolsReadBeforeAFailureStay) {
    Enable({NSVexilon::Dotcode});
    struct ReadsOneThenFails : FakeDecoders {
        std::vector<int> doneSeen;
        int DecodeDotcode(VXImage*, VXImagesSet*, VXRegion* region, Config*, int scale, VXResultSink& sink) override {
            doneSeen.push_back(region->done);
            if (scale == 1) {
                sink.Accept(MakeResult(NSVexilon::Dotcode, Payload("dots"), 10, 10, 40, 40));
                throw std::runtime_error("after one symbol");
            }
            return 0;
        }
    } dotcode;
    dotcode.set = set.get();
    {
        FamiliesGuard guard(dotcode);
        DecodeRegion(&config, MakeRegion(0, 0, 512, 512, 0.3f, RegionKindWholeROI, 1), set.get(), {1, 2}, &results);
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].barcodeType, NSVexilon::Dotcode);
    EXPECT_EQ(dotcode.doneSeen, (std::vector<int>{0, 1}));
}

TEST_F(DispatchTest, WholeRoiRegionTakesItsAngleFromTheDotLatticeInDpmMode) {
    Enable({NSVexilon::Datamatrix});
    config.datamatrixConfig.dpmMode = 1;
    config.decodingSpeed = NSVexilon::Fast;
    struct AngleSeen : FakeDecoders {
        float seen = 0.0f;
        bool DecodeDatamatrix(VXImage*, VXImagesSet*, VXRegion* region, Config*, int, int, VXDatamatrixLooks*,
                              BaseResult*, const VXDatamatrixPassOver&) override {
            seen = region->angle;
            return false;
        }
    } spy;
    spy.latticeAngle = 0.5f;
    {
        FamiliesGuard guard(spy);
        DecodeRegion(&config, MakeRegion(0, 0, 512, 512, 0.3f, RegionKindWholeROI, 1), set.get(), {1}, &results);
    }
    EXPECT_FLOAT_EQ(spy.seen, -0.5f);
}

}  // namespace

namespace {

// The real morphology behind a Data Matrix decoder that reads nothing.
struct RealMorphology : VXDecoderFamilies {
    int attempts = 0;
    bool DecodeDatamatrix(VXImage*, VXImagesSet*, VXRegion*, Config*, int, int, VXDatamatrixLooks*, BaseResult*,
                          const VXDatamatrixPassOver&) override {
        ++attempts;
        return false;
    }
    VXDotsInfo FindDotsLattice(VXRegion&, VXImage&) override { return VXDotsInfo(); }
};

TEST(DatamatrixRetryImages, AreMadeByTheMorphologyOverTheRegionOfInterest) {
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.datamatrixConfig.dpmMode = 1;
    config.decodingSpeed = NSVexilon::Fast;  // one pass: eroded, dilated, combined
    auto set = MakeImagesSet(128, 128, 200);
    set->grey[0]->rows[50][50] = 10;  // one dark dot
    RealMorphology families;
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(families);
        DecodeRegion(&config, MakeRegion(20, 20, 100, 100, 0.05f, RegionKind2D, 1), set.get(), {1}, &results);
    }
    EXPECT_EQ(families.attempts, 4);
    ASSERT_NE(set->eroded[0][0], nullptr);
    ASSERT_NE(set->dilated[0][0], nullptr);
    ASSERT_NE(set->combined[0][0], nullptr);
    EXPECT_EQ(set->eroded[0][0]->rows[50][51], 10);    // the dark dot grew
    EXPECT_EQ(set->dilated[0][0]->rows[50][50], 200);  // and vanished in the dilation
}


TEST(DatamatrixRetryImages, OutsideTheRegionOfInterestTheyStartFromTheirSourceAndWhite) {
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.datamatrixConfig.dpmMode = 1;
    config.decodingSpeed = NSVexilon::Fast;
    auto set = MakeImagesSet(128, 128, 200);
    const float roi[4] = {25.0f, 25.0f, 50.0f, 50.0f};  // the morphology covers only the middle
    for (int i = 0; i < 4; ++i) set->grey[0]->roi[i] = roi[i];
    RealMorphology families;
    std::vector<BaseResult> results;
    {
        FamiliesGuard guard(families);
        DecodeRegion(&config, MakeRegion(20, 20, 100, 100, 0.05f, RegionKind2D, 1), set.get(), {1}, &results);
    }
    ASSERT_NE(set->combined[0][0], nullptr);
    EXPECT_EQ(set->eroded[0][0]->rows[2][2], 200);
    EXPECT_EQ(set->dilated[0][0]->rows[2][2], 200);
    EXPECT_EQ(set->combined[0][0]->rows[2][2], 255);
}

}  // namespace
