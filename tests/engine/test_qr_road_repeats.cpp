// The QR triplet and Micro roads ask once per finder and image: a region that is handed
// an earlier region's kept finder search (the same box on the same level, nothing
// offered since) does not ask them again; the boundary road, which depends on the
// region, is asked by each. (The finders stand apart: finders of the same values on the
// same image read alike, and an attempt that read nothing is not made again for them.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "EngineFakes.h"
#include "engine/FrameDispatch.h"

namespace {
namespace qr_road_repeats {

using NSVexilon::Config;

struct RepeatRow {
    const char* name;
    const char* reader;  // the road that reads a symbol (once), "" for none
    int searches;        // finder searches made
    int tripletSearches;
    int tripletAttempts;
    int microAttempts;     // of each of the two QR finders
    int boundaryAttempts;  // asked where the other roads read nothing
};

// The calls the engine makes decoding `regions` of a 256 x 256 frame whose finder
// searches each find two QR finders and a bullseye, standing apart, and their triplet;
// `reader` names the road that reads a symbol (once), "" for none.
std::vector<std::string> DecodeCalls(const std::vector<VXRegion>& regions, const std::string& reader, bool aztec) {
    Config config;
    config.Enable(NSVexilon::QR);
    config.Enable(NSVexilon::QRMicro);
    if (aztec) config.Enable(NSVexilon::Aztec);
    config.maximumResultsCount = -1;  // every region is decoded
    FakeDecoders fakes;
    VXImageProcessingResult processed;
    processed.set = MakeImagesSet(256, 256, 200).release();
    fakes.set = processed.set;
    fakes.finders.resize(3);
    for (int i = 0; i < 3; ++i) {
        fakes.finders[static_cast<size_t>(i)].kind = i == 2 ? FINDER_AZTEC : FINDER_QR;
        fakes.finders[static_cast<size_t>(i)].index = i;
        fakes.finders[static_cast<size_t>(i)].point.x = 40.0f + 60.0f * static_cast<float>(i);
    }
    VXFindersQR triplet;
    for (int i = 0; i < 3; ++i) {
        triplet.finders[i].index = i;
        triplet.finders[i].point = fakes.finders[static_cast<size_t>(i)].point;
    }
    fakes.triplets = {triplet};
    fakes.boundary.found = 1;
    fakes.boundary.aligned = 1;
    processed.regions = regions;
    bool read = false;
    fakes.answer = [&](const std::string& road, VXImage*, int, BaseResult* out) {
        if (read || reader.empty() || road != reader) return false;
        read = true;
        *out = MakeResult(NSVexilon::QR, "qr-road-repeats-" + reader, 10, 10, 20, 20);
        return true;
    };
    {
        FamiliesGuard guard(fakes);
        DecodeRegions(&config, &processed);
    }
    return fakes.log;
}

long Count(const std::vector<std::string>& calls, const char* entry) {
    return static_cast<long>(std::count(calls.begin(), calls.end(), entry));
}

class QRRoadRepeats : public ::testing::TestWithParam<RepeatRow> {};

TEST_P(QRRoadRepeats, KeptFindersAreNotAskedAgain) {
    const RepeatRow row = GetParam();
    // Both found on level 0 and reaching past every edge: they search the same box at
    // scales 1 and 2.
    const std::vector<std::string> calls = DecodeCalls(
        {MakeRegion(-40, -40, 300, 300, 0.2f, RegionKind2D, 1), MakeRegion(-10, -20, 280, 290, 0.2f, RegionKind2D, 1)},
        row.reader, false);
    EXPECT_EQ(Count(calls, "finders"), row.searches) << row.name;
    EXPECT_EQ(Count(calls, "triplets"), row.tripletSearches) << row.name;
    EXPECT_EQ(Count(calls, "qr012"), row.tripletAttempts) << row.name;
    EXPECT_EQ(Count(calls, "micro0"), row.microAttempts) << row.name;
    EXPECT_EQ(Count(calls, "micro1"), row.microAttempts) << row.name;
    EXPECT_EQ(Count(calls, "micro2"), 0) << row.name;  // not a QR finder
    EXPECT_EQ(Count(calls, "qrboundary"), row.boundaryAttempts) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QRRoadRepeats,
    ::testing::Values(
        // Each level searched and examined once; the boundary road at each scale of each
        // region. The QR finders that read nothing then send the finder roads once over
        // the whole frame: one search, examination and boundary attempt more.
        RepeatRow{"nothing_read", "", 3, 3, 3, 3, 5},
        // The first region's triplet reads at scale 1: its Micro and boundary roads are
        // not asked there, and the offer voids the kept search, so that the second
        // region searches and examines level 0 again.
        RepeatRow{"triplet_read", "qr", 3, 3, 3, 2, 3},
        // The first boundary attempt reads: the second region examines level 0 afresh,
        // and shares the first one's search of level 1.
        RepeatRow{"boundary_read", "qrboundary", 3, 3, 3, 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Regions apart search boxes of their own, and find the same finders in each: the Aztec,
// triplet and Micro attempts that read nothing on a level are not made again there for
// the same finders, until a symbol is offered (and painted out). The boundary road reads
// the region, and is asked by each.
TEST(QRRoadRepeats, SameFindersOfOtherSearchesAreNotAskedAgain) {
    struct Row {
        const char* reader;  // the road that reads a symbol (once), "" for none
        int searches;
        int tripletAttempts;
        int microAttempts;  // of the first QR finder
        int aztecAttempts;
        int boundaryAttempts;
    } rows[] = {
        // Each region searches both levels; each level's finders are asked once, and once
        // more by the whole-frame finder roads (which keep nothing).
        {"", 5, 3, 3, 3, 5},
        // The first region's first Micro attempt reads: the second region asks level 0
        // again (level 1 was asked after the offer); the whole-frame roads do not run.
        {"micro", 4, 3, 3, 3, 3},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> calls =
            DecodeCalls({MakeRegion(20, 20, 150, 150, 0.2f, RegionKind2D, 1),
                         MakeRegion(100, 100, 230, 230, 0.2f, RegionKind2D, 1)},
                        row.reader, true);
        const std::pair<const char*, int> expected[] = {{"finders", row.searches},
                                                        {"qr012", row.tripletAttempts},
                                                        {"micro0", row.microAttempts},
                                                        {"aztec2", row.aztecAttempts},
                                                        {"qrboundary", row.boundaryAttempts}};
        for (const auto& e : expected) EXPECT_EQ(Count(calls, e.first), e.second) << row.reader << " " << e.first;
    }
}

}  // namespace qr_road_repeats
}  // namespace
