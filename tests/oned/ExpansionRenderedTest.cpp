// Block expansion on rendered symbols: a start found on one scan line grows to the
// bars' full height.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "oned/OnedBase.h"
#include "oned/OnedChecked.h"
#include "records/Config.h"
#include "support/Points.h"
#include "support/Rasterizer.h"

namespace {

// Reads one pattern only, the Code 128 Start B (2 1 1 2 1 4 modules after a quiet
// zone), forwards: enough to find and expand a start block.
class StartBReader : public OnedBase {
public:
    // Both counts are 6 on purpose. The rows of ExpansionTest.cpp show that a start whose length
    // differs from a character's is handed an unbounded run before it, and the quiet zone test in
    // CheckStart would then no longer measure the picture.
    StartBReader(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_) : OnedBase(image_, config_, region_) {
        elementsPerCharacter = 6;
        startElements = 6;
    }

    // Tries each run from `from` to `to` as the first bar. With addToCache set it caches every
    // match and returns the last one; without it the first match is returned and the cache stays
    // as it was, which is what probing relies on.
    VXOnedCharResult CheckStart(ScanLine* line, int from, int to, int direction, int, float, float,
                                int addToCache) override {
        static constexpr std::array<float, 6> kStartB{2, 1, 1, 2, 1, 4};
        VXOnedCharResult found;
        if (direction != 1) return found;
        for (int i = from; i <= to; ++i) {
            if (VXElementColour(line, i) != 1) continue;
            float sum = 0.0f;
            for (int j = 0; j < 6; ++j) sum += VXElementWidth(line, i + j);
            // The sum must be positive because it becomes the divisor below, and the sixth run
            // must exist or the widths summed are not those of a whole pattern.
            if (!(sum > 0.0f) || !VXHasElement(line, i + 5)) continue;
            // The pattern is 2+1+1+2+1+4 = 11 modules wide. Runs of 6, 3, 3, 6, 3 and 12 px sum to
            // 33, so a module is 3 px and every deviation is 0.
            const float module = sum / 11.0f;
            float score = 0.0f, worst = 0.0f;
            for (int j = 0; j < 6; ++j) {
                const float d = std::fabs(VXElementWidth(line, i + j) / module - kStartB[j]);
                score += d / 6.0f;
                worst = std::max(worst, d);
            }
            // One run more than 0.6 modules off rejects the match even when the mean score is
            // good: at 3 px a module, a 2-module bar may measure about 4.2 to 7.8 px. The run
            // before the bar is read at i - 1, so callers must start at 1 or later.
            if (worst > 0.6f || !(VXElementWidth(line, i - 1) > quietZoneRatio * VXElementWidth(line, i))) continue;
            VXOnedCharResult r;
            r.value = 104;
            r.values = {104};
            r.type = VXCharStart;
            r.direction = 1;
            r.colour = 1;
            r.elements = 6;
            r.startEdge = VXElementEdge(line, i);
            // The start of the seventh run is the end of the sixth, so the width covers the
            // pattern's full 11 modules.
            r.endEdge = VXElementEdge(line, i + 6);
            r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
            r.threshold = r.threshold2 = line->elements.threshold;
            r.score = score;
            r.qualities = {MakeThresholdQuality(r.threshold, score, 1)};
            if (!addToCache) return r;
            AddResultToCache(r);
            found = r;
        }
        return found;
    }
};

struct RenderedRow {
    const char* name;
    float moduleSize;
    float rotationDeg;
    float blurSigma;
};

class ExpansionRendered : public ::testing::TestWithParam<RenderedRow> {};

// Follows a start through the whole chain: one scan line fills the cache, grouping and merging
// turn it into a single one-line block, and ExpandBlock then has to find the rest of the bars'
// height by itself.
TEST_P(ExpansionRendered, StartBlockGrowsToTheBarsFullHeight) {
    const RenderedRow& row = GetParam();
    RenderOptions options;
    options.moduleSize = row.moduleSize;
    options.rotationDeg = row.rotationDeg;
    options.blurSigma = row.blurSigma;
    options.barHeight = 30.0f;
    GreyImage picture = Render(LoadDumpFixture("code128-hello"), options);
    ASSERT_GT(picture.width, 0);
    VXImage* image = VXNewImageView(picture.pixels.data(), picture.width, picture.height);
    NSVexilon::Config config;
    VXRegion region;

    // One scan line across the middle of the symbol, at the usual three thresholds.
    const VXPoint left = picture.MapModule(-8.0f, 0.5f);
    // Positions are in the symbol's own modules, so the line turns with the picture and even the
    // upside-down row is read forwards. Starting 8 modules ahead leaves a quiet run four times the
    // 2-module first bar.
    const VXPoint right = picture.MapModule(98.0f, 0.5f);
    StartBReader reader(image, &config, &region);
    ScanLine line(&region, image, left, right, 0.5f);
    for (int t : {128, 144, 112}) {
        const int n = line.GetElementsByThreshold(static_cast<float>(t), 0, 1);
        reader.CheckStart(&line, 1, n - 2, 1, -1, 0.0f, 0.0f, 1);
    }
    reader.GroupCharacterCache(VXCharStart, 0);
    reader.MergeBlocks(0);
    ASSERT_EQ(reader.groups.size(), 1u);
    VXCharacterBlock& block = reader.groups[0];
    // The three thresholds gave three candidates on the same scan line, which count as one line.
    // Any further lines at the end must therefore come from expansion.
    ASSERT_EQ(block.lines, 1);

    reader.ExpandBlock(&block, 0);

    // The block's start edge now runs from the top to the bottom of the first bar,
    // and its end edge likewise at module 11, to within the last probe step (under
    // 4 px) and the blur of the bars' ends.
    const VXPoint top = picture.MapModule(0.0f, 0.0f), bottom = picture.MapModule(0.0f, 1.0f);
    const VXPoint topEnd = picture.MapModule(11.0f, 0.0f), bottomEnd = picture.MapModule(11.0f, 1.0f);
    const float tolerance = 3.5f;
    EXPECT_LT(VXDistanceBetweenTwoPoints(block.corners[0], top), tolerance);
    EXPECT_LT(VXDistanceBetweenTwoPoints(block.corners[1], topEnd), tolerance);
    EXPECT_LT(VXDistanceBetweenTwoPoints(block.corners[2], bottom), tolerance);
    EXPECT_LT(VXDistanceBetweenTwoPoints(block.corners[3], bottomEnd), tolerance);
    EXPECT_GT(block.lines, 5);
    EXPECT_EQ(block.valid, 1);
    // Grouping leaves a block's threshold at -1, so a value from 0 up shows that expansion has
    // chosen one.
    EXPECT_GE(block.threshold, 0);
    // Probing leaves the decoder's cache alone.
    EXPECT_EQ(reader.candidates.size(), 3u);
    VXReleaseImage(image);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExpansionRendered,
                         ::testing::Values(RenderedRow{"Module2", 2.0f, 0.0f, 0.0f},
                                           RenderedRow{"Module3", 3.0f, 0.0f, 0.0f},
                                           RenderedRow{"Module4Blurred", 4.0f, 0.0f, 0.8f},
                                           RenderedRow{"Module3TurnedClockwise", 3.0f, 6.0f, 0.0f},
                                           RenderedRow{"Module3TurnedBack", 3.0f, -6.0f, 0.5f},
                                           RenderedRow{"UpsideDown", 3.0f, 180.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<RenderedRow>& info) { return std::string(info.param.name); });

}  // namespace
