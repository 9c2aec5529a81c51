// The regions the last looks of a Data Matrix attempt take: the region turned off a
// diagonal only where it could hold a symbol of modules about two pixels, and the
// growth at the grid's own orientation only on the whole region of interest, whose
// angle no gradient gave (the localiser's region of the whole frame and the whole-frame
// pass's alike, on an image padded beyond the frame or not).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/VXPi.h"
#include "imaging/ImageHelpers.h"
#include "support/Regions.h"
#include "twod/datamatrix/DatamatrixDetector.h"

namespace {
namespace dm_last_looks_regions {

constexpr float kDegree = kVXPiF / 180.0f;

TEST(DMLastLooksRegions, TurnedOnlyNearADiagonalAndNoLargerThanAFineSymbolNeeds) {
    struct Case {
        float degrees;
        float side;
        bool turned;
    } cases[] = {
        {45.0f, 200.0f, true},   {134.0f, 300.0f, true},  {52.0f, 430.0f, true},
        {45.0f, 440.0f, false},  {135.0f, 882.0f, false},  // a texture's, reaching beyond the frame
        {30.0f, 200.0f, false},  {0.0f, 100.0f, false},
    };
    for (const Case& c : cases) {
        const VXRegion region = RegionBox(-50.0f, 20.0f, -50.0f + c.side, 20.0f + c.side, 1, 0.1f, c.degrees * kDegree);
        VXRegion turned = RegionBox(1, 2, 3, 4, 1, 0.5f);
        const bool made = DatamatrixDetector::TurnedRegion(region, &turned);
        const std::string what = std::to_string(c.degrees) + " degrees, side " + std::to_string(c.side);
        EXPECT_EQ(made, c.turned) << what;
        if (made) {
            EXPECT_NEAR(turned.angle, std::fmod(c.degrees + 45.0f, 180.0f) * kDegree, 1e-4f) << what;
        } else {
            EXPECT_EQ(turned.corners[0].x, 1.0f) << what << ": untouched";
        }
    }
}

TEST(DMLastLooksRegions, GridOrientationRegionSpansTheRegionOfInterest) {
    // A 100 x 70 frame padded to 128 x 128, and a frame filling its image.
    ImagePtr padded = Uniform(128, 128, 255);
    padded->frame.width = 100;
    padded->frame.height = 70;
    ImagePtr whole = Uniform(96, 64, 255);
    ImagePtr middle = Uniform(96, 64, 255);
    const float roi[4] = {25.0f, 25.0f, 50.0f, 50.0f};
    for (int i = 0; i < 4; ++i) middle->roi[i] = roi[i];

    struct Case {
        const VXImage* image;
        VXRegion region;
        bool spans;
        const char* what;
    } cases[] = {
        {padded.get(), RegionBox(0, 0, 100, 70, 1, 0.3f), true, "the padded frame's whole"},
        {padded.get(), RegionBox(0.5f, 0, 100, 70.8f, 1, 0.3f), true, "within a pixel"},
        {padded.get(), RegionBox(0, 0, 128, 128, 1, 0.3f), false, "the padding is no frame"},
        {padded.get(), RegionBox(0, 0, 100, 70, 1, 0.3f, 45.0f * kDegree), false, "an angle a gradient gave"},
        {padded.get(), RegionBox(10, 5, 90, 60, 1, 0.1f), false, "a localiser's region inside the frame"},
        {whole.get(), RegionBox(0, 0, 96, 64, 1, 0.0f), true, "an unpadded frame's whole"},
        {middle.get(), RegionBox(24, 16, 72, 48, 1, 0.0f), true, "a region of interest in the middle"},
        {middle.get(), RegionBox(0, 0, 96, 64, 1, 0.0f), false, "the frame beyond the region of interest"},
        {nullptr, RegionBox(0, 0, 96, 64, 1, 0.0f), false, "no image"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatamatrixDetector::SpansRegionOfInterest(c.region, c.image), c.spans) << c.what;
}

}  // namespace dm_last_looks_regions
}  // namespace
