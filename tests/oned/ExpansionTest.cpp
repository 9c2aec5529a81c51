/*
 * Tests how a character block grows, in two halves. The first hands single candidates to
 * ExpandBlockWithNewResult and checks which ones fit and how far they move the block's sides. The
 * second runs ExpandBlock over a striped picture with a reader that notes each request and returns
 * an empty result, so what is checked is the walk itself: the thresholds tried, their order and
 * the kind of check asked for. The last tests cover blocks that give the walk nothing to probe.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ScanLine.h"
#include "core/VXImage.h"
#include "oned/OnedBase.h"
#include "oned/OnedChecked.h"
#include "oned/OnedTestRecords.h"
#include "records/Config.h"

namespace {

struct AddRow {
    const char* name;
    VXCharacterBlock block;
    VXOnedCharResult candidate;
    int charactersAfterStart;
    // Serves both as the expected return value and as the expected growth of the block's line
    // count.
    int added;
    float y0, y2;  // block's corners 0 and 2 afterwards
};

class ExpandWithNewResult : public ::testing::TestWithParam<AddRow> {};

TEST_P(ExpandWithNewResult, FitsAlignsAndWidens) {
    const AddRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    d.charactersAfterStart = row.charactersAfterStart;
    // Works on a copy, so that row.block still holds the line count from before the call.
    VXCharacterBlock block = row.block;
    const int votes = block.votes;
    EXPECT_EQ(d.ExpandBlockWithNewResult(&block, row.candidate), row.added);
    EXPECT_EQ(block.lines, row.block.lines + row.added);
    EXPECT_EQ(block.votes, votes);  // expansion does not vote
    EXPECT_FLOAT_EQ(block.corners[0].y, row.y0);
    EXPECT_FLOAT_EQ(block.corners[2].y, row.y2);
}

VXCharacterBlock Typed(VXCharacterBlock b, int type) {
    b.type = type;
    return b;
}

// Tall enough for its edges to act as lines that a candidate must lie on: 0.5 px off is accepted
// at y = 10, 2 px off is refused at y = 30.
const VXCharacterBlock kTall = Block(100, 150, 0, 20);
// At 8 px high it sets no edge lines, so the same 2 px shift is accepted. Width still counts: a
// candidate 90 px wide against 50 differs by 40, more than half the block's width, and is refused.
const VXCharacterBlock kShort = Block(100, 150, 0, 8);

// The type rows show that a start-stop pairs with a plain start or stop, while start, stop and
// data do not mix. The first character after the start matters only when charactersAfterStart is
// set.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpandWithNewResult,
    ::testing::Values(
        AddRow{"BelowWidensSide23", kTall, Cand(100, 150, 30), 0, 1, 0, 30},
        AddRow{"AboveWidensSide01", kTall, Cand(100, 150, -10), 0, 1, -10, 20},
        AddRow{"InsideCountsWithoutWidening", kTall, Cand(100.5f, 150.5f, 10), 0, 1, 0, 20},
        AddRow{"OffTheEdgeLines", kTall, Cand(102, 152, 30), 0, 0, 0, 20},
        AddRow{"ShortBlockHasNoEdgeLines", kShort, Cand(102, 152, 12), 0, 1, 0, 12},
        AddRow{"WidthOffByMoreThanHalf", kShort, Cand(100, 190, 12), 0, 0, 0, 8},
        AddRow{"OtherValue", kTall, Cand(100, 150, 30, 105), 0, 0, 0, 20},
        AddRow{"OtherDirection", kTall, Backwards(Cand(100, 150, 30)), 0, 0, 0, 20},
        AddRow{"StartIntoStartStop", Typed(kTall, VXCharStartStop), Cand(100, 150, 30), 0, 1, 0, 30},
        AddRow{"StartStopIntoStop", Typed(kTall, VXCharStop), Cand(100, 150, 30, 104, VXCharStartStop), 0, 1, 0, 30},
        AddRow{"StopIntoStart", kTall, Cand(100, 150, 30, 104, VXCharStop), 0, 0, 0, 20},
        AddRow{"DataIntoStart", kTall, Cand(100, 150, 30, 104, VXCharData), 0, 0, 0, 20},
        AddRow{"FirstCharacterDiffers", kTall, WithAfterStart(Cand(100, 150, 30), 9), 1, 0, 0, 20},
        AddRow{"FirstCharacterIgnoredWithoutCharactersAfterStart", kTall, WithAfterStart(Cand(100, 150, 30), 9), 0, 1, 0, 30}),
    [](const ::testing::TestParamInfo<AddRow>& info) { return std::string(info.param.name); });

// Records how block expansion asks for patterns, and finds nothing.
class ProbeRecorder : public OnedBase {
public:
    using OnedBase::OnedBase;

    // The run before the start is noted only when a start and a character differ in length, so a
    // filled runBefore marks the case where the quiet zone is replaced.
    VXOnedCharResult CheckStart(ScanLine* line, int from, int, int, int, float, float, int) override {
        Note(line, "start");
        if (elementsPerCharacter != startElements) runBefore.push_back(VXElementWidth(line, from - 1));
        return VXOnedCharResult();
    }
    // A stop has its quiet zone behind it: with 7 elements beginning at `from`, that is run from +
    // 7.
    VXOnedCharResult CheckStop(ScanLine* line, int from, int, int, int, float, float, int, int, int) override {
        Note(line, "stop");
        runBefore.push_back(VXElementWidth(line, stopElements + from));
        return VXOnedCharResult();
    }
    VXOnedCharResult CheckCharacter(ScanLine* line, int, int, int, int, float, float, int, int, int, int,
                                    VXCharacterBlock*) override {
        Note(line, "character");
        return VXOnedCharResult();
    }

    std::vector<int> thresholds;  // distinct, in the order first asked
    std::vector<std::string> calls;
    std::vector<float> runBefore;

private:
    // Many probe lines repeat the same threshold and check. Keeping only first occurrences lets
    // the test compare the whole order of thresholds and demand exactly one kind of check.
    void Note(ScanLine* line, const char* call) {
        if (std::find(thresholds.begin(), thresholds.end(), line->elements.threshold) == thresholds.end())
            thresholds.push_back(line->elements.threshold);
        if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(call);
    }
};

// Vertical stripes 10 px wide, dark from x = 60 on: every probe line has plenty of
// runs, and one of its first three begins where the block's edge is expected (the
// probe is read only there), both for the start's quiet-zone margin and for the small
// margin of other blocks. The light stripes are white, so that even a threshold
// clamped to 255 splits them from the dark ones.
struct StripedImage {
    StripedImage() : pixels(200 * 120) {
        // For example, x = 60 gives 6, even and so dark, and x = 70 gives 7, odd and so white.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) pixels[y * 200 + x] = (x / 10) % 2 ? 255 : 20;
        image = VXNewImageView(pixels.data(), 200, 120);
    }
    // The destructor's body runs before the members are destroyed, so the image is released while
    // its pixels still exist.
    ~StripedImage() { VXReleaseImage(image); }
    std::vector<uint8_t> pixels;
    VXImage* image;
};

struct WalkRow {
    const char* name;
    int type;
    int level;
    int threshold;
    int extraThresholdSteps;
    int elementsPerCharacter;
    int startElements, stopElements;
    std::vector<int> thresholds;
    std::string call;
    bool unboundedRunBefore;
};

class ExpansionWalk : public ::testing::TestWithParam<WalkRow> {};

TEST_P(ExpansionWalk, ProbesAtTheBlocksThresholdsWithTheRightCheck) {
    const WalkRow& row = GetParam();
    StripedImage striped;
    NSVexilon::Config config;
    VXRegion region;
    ProbeRecorder d(striped.image, &config, &region);
    d.extraThresholdSteps = row.extraThresholdSteps;
    d.elementsPerCharacter = row.elementsPerCharacter;
    d.startElements = row.startElements;
    d.stopElements = row.stopElements;
    // A flat block at mid-height of the 120 px picture, with its left edge at x = 60 where a dark
    // stripe begins, leaves room to probe both above and below.
    VXCharacterBlock block = Block(60, 100, 60, 60, 104, row.type);
    block.elements = 0;
    block.threshold = row.threshold;
    d.ExpandBlock(&block, row.level);
    EXPECT_EQ(d.thresholds, row.thresholds);
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0], row.call);
    ASSERT_EQ(!d.runBefore.empty(), row.unboundedRunBefore);
    for (float w : d.runBefore) EXPECT_FLOAT_EQ(w, 100000.0f);
    // Nothing fitted: the block keeps its corners and chooses its threshold.
    EXPECT_FLOAT_EQ(block.corners[0].y, 60.0f);
    EXPECT_FLOAT_EQ(block.corners[2].y, 60.0f);
    // This holds for every row, even the one whose block came in at 250.
    EXPECT_EQ(block.threshold, 128);
}

// Steps are 16 apart and go up before down. From 250 they are 266, 234, 282 and 218; both values
// above the range become 255, which is noted once, hence four thresholds instead of five. A start
// or stop as long as a character gets no replaced quiet zone, and such a stop goes through the
// character check.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpansionWalk,
    ::testing::Values(
        WalkRow{"StartBlockWalksTwoStepsEachSide", VXCharStart, 0, 128, 0, 6, 6, 7, {128, 144, 112, 160, 96}, "start",
                false},
        WalkRow{"CharacterBlockAtItsOwnThreshold", VXCharData, 1, 128, 0, 6, 6, 7, {128}, "character", false},
        WalkRow{"CharacterBlockWithExtraSteps", VXCharData, 1, 128, 1, 6, 6, 7, {128, 144, 112}, "character", false},
        WalkRow{"ThresholdsStayInTheByteRange", VXCharStart, 0, 250, 0, 6, 6, 7, {250, 255, 234, 218}, "start", false},
        WalkRow{"ShortStartGetsAnUnboundedQuietZone", VXCharStart, 0, 128, 0, 6, 4, 7, {128, 144, 112, 160, 96},
                "start", true},
        WalkRow{"LongStopGetsAnUnboundedQuietZone", VXCharStop, 1, 128, 0, 6, 6, 7, {128}, "stop", true},
        WalkRow{"StopOfCharacterLengthIsReadAsACharacter", VXCharStop, 1, 128, 0, 6, 6, 6, {128}, "character", false}),
    [](const ::testing::TestParamInfo<WalkRow>& info) { return std::string(info.param.name); });

// The threshold of 77 differs from the 128 that the walk settles on, so finding it unchanged shows
// that nothing was chosen.
TEST(Expansion, InvalidBlockIsLeftAlone) {
    StripedImage striped;
    NSVexilon::Config config;
    ProbeRecorder d(striped.image, &config, nullptr);
    VXCharacterBlock block = Block(60, 100, 60, 60);
    block.valid = 0;
    block.threshold = 77;
    d.ExpandBlock(&block, 0);
    EXPECT_TRUE(d.calls.empty());
    EXPECT_EQ(block.threshold, 77);
    EXPECT_FLOAT_EQ(block.corners[2].y, 60.0f);
}

// The block lies far beyond the 200 x 120 picture, so no probe gets as far as a check. Failing to
// grow does not make a block invalid.
TEST(Expansion, ProbesOutsideTheImageEndTheSide) {
    StripedImage striped;
    NSVexilon::Config config;
    ProbeRecorder d(striped.image, &config, nullptr);
    VXCharacterBlock block = Block(5000, 5040, 5000, 5000);
    d.ExpandBlock(&block, 0);
    EXPECT_TRUE(d.calls.empty());
    EXPECT_EQ(block.valid, 1);
}

}  // namespace
