/*
 * Pins what a linear decoder holds and answers before a symbology sets its own rules: field values
 * right after construction, checks that find nothing, a decode that yields no text, and the empty
 * records passed between them. The modular and wide-narrow families are then built the same way,
 * to show that shared defaults survive beneath their own. No image is scanned, so a failure points
 * to a changed default or base operation. Each test builds its own decoders and shares no state.
 */
#include <gtest/gtest.h>

#include "core/ScanLine.h"
#include "oned/OnedBase.h"
#include "oned/OnedModular.h"
#include "oned/OnedWideNarrow.h"
#include "records/Config.h"

namespace {

// A result counts as empty at value -1, not 0, because 0 is a real character value in Code 128
// (the space in set B).
void ExpectNothingFound(const VXOnedCharResult& r) {
    EXPECT_EQ(r.value, -1);
    EXPECT_TRUE(r.values.empty());
    EXPECT_TRUE(r.qualities.empty());
}

TEST(OnedBase, FreshDecoderHasTheSharedDefaults) {
    NSVexilon::Config config;
    VXRegion region;
    OnedBase d(nullptr, &config, &region);
    EXPECT_EQ(d.elementsPerCharacter, 2);
    EXPECT_EQ(d.startElements, 1);
    EXPECT_EQ(d.stopElements, 1);
    EXPECT_EQ(d.charactersAfterStart, 0);
    EXPECT_EQ(d.minStartElements, 1);
    EXPECT_EQ(d.minStopElements, 1);
    EXPECT_EQ(d.minCharacterElements, 1);
    EXPECT_EQ(d.minDataCharacters, 1);
    EXPECT_EQ(d.minBlockLines, 2);
    EXPECT_EQ(d.quietZoneRatio, 2);
    EXPECT_FLOAT_EQ(d.toleranceOverride, -1.0f);
    EXPECT_EQ(d.hasAddOn, 0);
    EXPECT_EQ(d.addOnGapFactor, 0);
    EXPECT_EQ(d.gapInWidth, 0);
    EXPECT_EQ(d.gapElements, 0);
    EXPECT_EQ(d.useShouldCancel, 0);
    EXPECT_FLOAT_EQ(d.startWidthRatio, 0.0f);
    EXPECT_FLOAT_EQ(d.stopWidthRatio, 0.0f);
    EXPECT_EQ(d.crossCheckCharacter, 0);
    EXPECT_EQ(d.crossCheckStop, 0);
    EXPECT_EQ(d.followThresholdStep, 16);
    EXPECT_EQ(d.thresholdStep, 16);
    EXPECT_EQ(d.thresholdSteps, 2);
    EXPECT_EQ(d.extraThresholdSteps, 0);
    // No decoder uses the unset value, so the chain rule for MSI (9) never fires on it.
    EXPECT_EQ(d.symbology, kVXNoSymbology);
    EXPECT_NE(d.symbology, NSVexilon::Msi);
    EXPECT_TRUE(d.candidates.empty() && d.groups.empty() && d.blocks.empty());
    EXPECT_TRUE(d.chains.empty() && d.detectorResults.empty() && d.path.empty());
    EXPECT_EQ(d.scanLines, nullptr);
    // Compared by address: the decoder refers to the caller's config and region instead of copying
    // them, so both must stay alive while it uses them.
    EXPECT_EQ(d.config, &config);
    EXPECT_EQ(d.region, &region);
}

TEST(OnedBase, BaseOperationsFindAndDecodeNothing) {
    // All three pointers are null, so construction and the calls below must work without image,
    // config or region.
    OnedBase d(nullptr, nullptr, nullptr);
    ScanLine line;
    VXCharacterBlock block;
    ExpectNothingFound(d.CheckStart(&line, 1, 5, 1, -1, 0.0f, 0.0f, 1));
    ExpectNothingFound(d.CheckStop(&line, 1, 5, -1, -1, 0.0f, 0.0f, 1, 2, -1));
    ExpectNothingFound(d.CheckCharacter(&line, 1, 5, 1, -1, 0.0f, 0.0f, 1, 1, -1, -1, &block));
    // Finding nothing must also cache nothing, since matches are read from candidates as well as
    // from the returned value.
    EXPECT_TRUE(d.candidates.empty());

    VXOnedDetectorResult chain;
    // Shaped like a Code 128 reading, start A (103) and stop (106) around two data values, so the
    // refusal does not come from an empty chain.
    chain.values = {103, 1, 2, 106};
    EXPECT_EQ(d.Decode(&chain), 0);
    EXPECT_EQ(chain.valid, 0);
    EXPECT_TRUE(chain.text.empty() && chain.bytes.empty());
    EXPECT_EQ(d.ShouldCancel({103, 1}), 0);
    for (int position : {0, 1, 7, 100}) EXPECT_EQ(d.IsStopExpectedAtPosition(position), 1);
}

TEST(OnedBase, FamiliesKeepTheBaseDefaultsAndAddTheirOwn) {
    OnedModular modular(nullptr, nullptr, nullptr);
    EXPECT_EQ(modular.thresholdStep, 16);
    EXPECT_EQ(modular.followThresholdStep, 16);
    EXPECT_EQ(modular.thresholdSteps, 2);
    // The null line shows that this CheckStop answers without reading elements; the ModularMatch
    // tests get the Code 128 stop from CheckCharacter instead.
    ExpectNothingFound(modular.CheckStop(nullptr, 1, 5, 1, -1, 0.0f, 0.0f, 0, 1, -1));

    OnedWideNarrow wn(nullptr, nullptr, nullptr);
    EXPECT_EQ(wn.thresholdStep, 16);
    EXPECT_EQ(wn.interleavedPairs, 0);
    EXPECT_EQ(wn.variableLength, 0);
    EXPECT_EQ(wn.twoWideOfFive, 0);
    EXPECT_FLOAT_EQ(wn.minWideNarrowRatio, 1.7f);
    EXPECT_FLOAT_EQ(wn.maxWideNarrowRatio, 4.5f);
    EXPECT_FLOAT_EQ(wn.minCrossRatio, 1.3f);
    EXPECT_FLOAT_EQ(wn.maxCrossRatio, 7.5f);
    EXPECT_FLOAT_EQ(wn.maxWideSpread, 1.7f);
    EXPECT_FLOAT_EQ(wn.maxNarrowSpread, 1.9f);
    EXPECT_FLOAT_EQ(wn.maxNarrowOnlySpread, 1.6f);
    EXPECT_FLOAT_EQ(wn.maxGapRatio, 3.0f);
    EXPECT_FLOAT_EQ(wn.minWideNarrowGap, 1.1f);
    EXPECT_TRUE(wn.startPatterns.empty() && wn.stopPatterns.empty());

    // Deleting through the base pointer runs the family's destructor.
    OnedBase* owned = new OnedWideNarrow(nullptr, nullptr, nullptr);
    delete owned;
}

TEST(OnedBase, DefaultRecordsMeanNothing) {
    VXOnedCharResult r;
    EXPECT_EQ(r.value, -1);
    EXPECT_EQ(r.type, 0);
    EXPECT_FLOAT_EQ(r.score, 0.0f);
    VXCharacterBlock b;
    // -1 lies outside the 0 to 255 that VXClampThreshold returns, so an unset threshold cannot
    // pass for a real one.
    EXPECT_EQ(b.threshold, -1);
    EXPECT_EQ(b.parent, kVXNoParent);
    EXPECT_EQ(b.valid, 0);
    VXOnedDetectorResult d;
    EXPECT_EQ(d.valid, 0);
    EXPECT_EQ(d.isGS1, 0);
}

// Adding the same result twice gives two entries: the cache does not merge duplicates, so code
// that needs distinct candidates must separate them itself.
TEST(OnedBase, CacheKeepsEveryCopyUnfiltered) {
    OnedBase d(nullptr, nullptr, nullptr);
    VXOnedCharResult r;
    r.value = 104;
    r.threshold = 128;
    d.AddResultToCache(r);
    d.AddResultToCache(r);
    r.value = 5;  // the cache holds copies
    ASSERT_EQ(d.candidates.size(), 2u);
    EXPECT_EQ(d.candidates[0].value, 104);
    EXPECT_EQ(d.candidates[1].value, 104);
}

}  // namespace
