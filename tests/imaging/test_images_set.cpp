#include <gtest/gtest.h>

#include <vector>

#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"

// The set releases exactly the images it holds: AddressSanitizer reports a leak for an
// image left behind, and a double or foreign free for one released wrongly.
TEST(VXImagesSet, ReleasesEveryHeldImageAndOnlyThose) {
    std::vector<uint8_t> frame(128 * 128, 7);
    auto* result = new VXImageProcessingResult();
    result->set = new VXImagesSet();
    VXImagesSet& set = *result->set;
    set.sourceView = VXNewImageView(frame.data(), 128, 128);
    set.sourceCopy = VXNewImage(128, 128);
    for (int level = 0; level < 3; ++level) {  // level 3 not made
        const int side = 128 >> level;
        set.grey[level] = VXNewImage(side, side);
        set.fixed[level] = VXNewImage(side, side);
        set.angles[level] = VXNewImage(side, side);
        set.magnitudes[level] = VXNewImage(side, side);
    }
    set.dilated[1][0] = VXNewImage(64, 64);
    set.eroded[1][0] = VXNewImage(64, 64);
    set.combined[2][2] = VXNewImage(32, 32);
    result->regions.resize(3);
    delete result;
    EXPECT_EQ(frame[5], 7);  // the view's pixels belong to the frame
}

TEST(VXImagesSet, NewSetHoldsNothing) {
    VXImagesSet set;
    EXPECT_EQ(set.unused0, nullptr);
    EXPECT_EQ(set.unused1, nullptr);
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
        EXPECT_EQ(set.grey[l], nullptr);
        EXPECT_EQ(set.magnitudes[l], nullptr);
        for (int p = 0; p < VX_DPM_PASSES; ++p) EXPECT_EQ(set.combined[l][p], nullptr);
    }
    // 56 image slots, nothing else.
    EXPECT_EQ(sizeof(VXImagesSet), 56 * sizeof(VXImage*));
}

TEST(VXRegion, DefaultsMarkSharpnessUnmeasured) {
    VXRegion region;
    EXPECT_EQ(region.sharpness, -1.0f);
    EXPECT_EQ(region.kind, 0);
    EXPECT_EQ(region.score, 0.0f);
    EXPECT_EQ(region.done, 0);
    EXPECT_EQ(region.corners[3].x, 0.0f);
    EXPECT_EQ(region.maxX, 0);
}
