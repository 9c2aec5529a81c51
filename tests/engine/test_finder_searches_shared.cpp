// The QR finders that the kept searches of a frame's regions found on one image, which
// complete the triplets of a symbol the localiser split over regions: those of that
// image only, each finder once though several regions found it, and none once a symbol
// was offered (it is painted out of the images); and when such finders send the finder
// roads over the whole frame (unless they are a texture's many); and the finder attempts
// that read nothing, remembered for the same finder values on the same image only, with
// the outlines of the QR symbols they leave unread.
#include <gtest/gtest.h>

#include <vector>

#include "engine/RegionDispatch.h"
#include "engine/WholeFrameRoads.h"

namespace {
namespace finder_searches_shared {

VXFinder Finder(int kind, float x, float y, float radius) {
    VXFinder f{};
    f.kind = kind;
    f.x = x;
    f.y = y;
    f.point.x = x;
    f.point.y = y;
    f.radius = radius;
    return f;
}

VXFinderSearches::Key KeyOn(const VXImage* image, int left) {
    VXFinderSearchBox box;
    box.left = left;
    box.top = 0;
    box.right = left + 100;
    box.bottom = 100;
    box.empty = false;
    return VXFinderSearches::Key{image, box, FINDER_QR | FINDER_AZTEC, NSVexilon::Normal};
}

TEST(FinderSearchesShared, QRFindersOfOneImageOnceEachUntilAnOffer) {
    VXImage level0{}, level1{};
    VXFinderSearches searches;
    // Two regions of level 0 overlap on one finder; a bullseye is no QR finder.
    searches.Keep(KeyOn(&level0, 0), 0,
                  {Finder(FINDER_QR, 20, 20, 10), Finder(FINDER_AZTEC, 60, 60, 12), Finder(FINDER_QR, 20, 90, 10)});
    searches.Keep(KeyOn(&level0, 50), 0, {Finder(FINDER_QR, 21, 88, 10), Finder(FINDER_QR, 140, 20, 10)});
    searches.Keep(KeyOn(&level1, 0), 0, {Finder(FINDER_QR, 10, 10, 5)});

    const std::vector<VXFinder> found = searches.QRFindersOn(&level0);
    ASSERT_EQ(found.size(), 3u);
    const float expected[3][2] = {{20, 20}, {20, 90}, {140, 20}};
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].kind, FINDER_QR);
        EXPECT_FLOAT_EQ(found[i].point.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(found[i].point.y, expected[i][1]) << i;
    }
    EXPECT_EQ(searches.QRFindersOn(&level1).size(), 1u);

    searches.NoteOffer();
    EXPECT_TRUE(searches.QRFindersOn(&level0).empty());
    EXPECT_TRUE(searches.QRFindersOn(&level1).empty());
}

// The finder roads run once more over the whole frame only where a region's search
// found a QR finder, nothing was read and QR is enabled.
TEST(FinderSearchesShared, WholeFrameFinderRoadsOnlyAfterUnpairedQRFinders) {
    VXImage level0{};
    NSVexilon::Config qr;
    qr.Enable(NSVexilon::QR);
    NSVexilon::Config aztecOnly;
    aztecOnly.Enable(NSVexilon::Aztec);
    BaseResult read{};

    VXFinderSearches none;
    VXFinderSearches bullseyes;
    bullseyes.Keep(KeyOn(&level0, 0), 0, {Finder(FINDER_AZTEC, 60, 60, 12)});
    VXFinderSearches oneQR;
    oneQR.Keep(KeyOn(&level0, 0), 0, {Finder(FINDER_AZTEC, 60, 60, 12), Finder(FINDER_QR, 20, 20, 10)});

    EXPECT_TRUE(VXWantsWholeFrameFinderRoads(qr, oneQR, {}));
    EXPECT_FALSE(VXWantsWholeFrameFinderRoads(qr, none, {}));
    EXPECT_FALSE(VXWantsWholeFrameFinderRoads(qr, bullseyes, {}));
    EXPECT_FALSE(VXWantsWholeFrameFinderRoads(qr, oneQR, {read}));
    EXPECT_FALSE(VXWantsWholeFrameFinderRoads(aztecOnly, oneQR, {}));
    // A symbol offered since paints the finders out.
    oneQR.NoteOffer();
    EXPECT_FALSE(VXWantsWholeFrameFinderRoads(qr, oneQR, {}));
}

// Searches that found many more QR finders than two symbols have, on every level, met a
// texture of finder-like squares: no whole-frame pass. Some level holding few (a split
// symbol's) still sends the roads, whatever the others hold.
TEST(FinderSearchesShared, WholeFrameFinderRoadsNotAfterATextureOfFinders) {
    VXImage level0{}, level1{};
    NSVexilon::Config qr;
    qr.Enable(NSVexilon::QR);
    auto row = [](int n, float y) {
        std::vector<VXFinder> found;
        for (int i = 0; i < n; ++i) found.push_back(Finder(FINDER_QR, 20.0f + 30.0f * i, y, 10));
        return found;
    };
    struct Case {
        int onLevel0;  // in two regions' searches, half each
        int onLevel1;
        bool wanted;
    } cases[] = {
        {1, 0, true}, {3, 0, true}, {6, 0, true}, {7, 0, false}, {0, 20, false},
        {20, 20, false}, {2, 20, true}, {20, 3, true},
    };
    for (const Case& c : cases) {
        VXFinderSearches searches;
        if (c.onLevel0 > 0) {
            searches.Keep(KeyOn(&level0, 0), 0, row(c.onLevel0 / 2, 20));
            searches.Keep(KeyOn(&level0, 50), 0, row(c.onLevel0 - c.onLevel0 / 2, 80));
        }
        if (c.onLevel1 > 0) searches.Keep(KeyOn(&level1, 0), 0, row(c.onLevel1, 20));
        EXPECT_EQ(VXWantsWholeFrameFinderRoads(qr, searches, {}), c.wanted) << c.onLevel0 << " " << c.onLevel1;
    }
}

// A triplet, Micro or Aztec attempt that read nothing is not made again on the same image
// with finders of the same values (wherever a search's list put them), and is made again
// for any other image, any value changed, another kind of attempt, or once a symbol was
// offered. A bullseye remembered is left as its attempt left it.
TEST(FinderSearchesShared, AttemptsThatReadNothingOnTheSameFindersOnly) {
    VXImage level0{}, level1{};
    VXFinder a = Finder(FINDER_QR, 20, 20, 10);
    a.rayEdges[40].x = 3.0f;
    const VXFinder b = Finder(FINDER_QR, 90, 20, 10);
    const VXFinder c = Finder(FINDER_QR, 20, 90, 10);
    const VXFindersQR triplet{{a, b, c}};

    VXFinderSearches searches;
    searches.NoteReadNothing(&level0, VXQRRoad::Of(triplet), 1);
    searches.NoteReadNothing(&level0, VXQRRoad::Of(a), 1);

    VXFinder elsewhere = a;
    elsewhere.index = 7;
    EXPECT_TRUE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(elsewhere)));
    const VXFindersQR same{{elsewhere, b, c}};
    EXPECT_TRUE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(same)));

    EXPECT_FALSE(searches.ReadNothingBefore(&level1, VXQRRoad::Of(a)));
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(b)));  // a triplet's finder, never offered alone
    const VXFindersQR turned{{b, a, c}};
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(turned)));
    VXFinder moved = a;
    moved.rayEdges[40].x = 3.5f;
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(moved)));
    VXFinder otherThreshold = a;
    otherThreshold.threshold = 98;
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(otherThreshold)));
    const Boundary2DResult boundary{};
    searches.NoteReadNothing(&level0, VXQRRoad::Of(boundary), 1);
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(boundary)));

    VXFinder bullseye = Finder(FINDER_AZTEC, 60, 60, 12);
    VXFinder left = bullseye;
    left.corners.corners[0].x = 55.0f;
    left.angle = 1.5f;
    VXFinder asMicro = bullseye;
    EXPECT_FALSE(searches.AztecReadNothingBefore(&level0, &asMicro));
    searches.NoteAztecReadNothing(&level0, bullseye, left, 1);
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(bullseye)));
    VXFinder offered = bullseye;
    ASSERT_TRUE(searches.AztecReadNothingBefore(&level0, &offered));
    EXPECT_TRUE(VXSameFinderValues(offered, left));
    EXPECT_FLOAT_EQ(offered.angle, 1.5f);

    // Painted out: the image holds other pixels now.
    searches.NoteOffer();
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(a)));
    EXPECT_FALSE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(triplet)));
    offered = bullseye;
    EXPECT_FALSE(searches.AztecReadNothingBefore(&level0, &offered));
    EXPECT_TRUE(VXSameFinderValues(offered, bullseye));
    // Remembered again from there.
    searches.NoteReadNothing(&level0, VXQRRoad::Of(a), 1);
    EXPECT_TRUE(searches.ReadNothingBefore(&level0, VXQRRoad::Of(a)));
}

// The outline of a QR symbol whose triplet read nothing: 3.5 modules beyond its finders'
// centres (here a symbol turned 30 degrees, finders 70 px apart, 4 px modules: its edge
// 14 px out), widened by the margin asked for; every corner of a region must lie in it.
TEST(FinderSearchesShared, RegionsWithinAnUnreadQRSymbolOnly) {
    VXImage level0{}, level1{};
    const float c = 0.8660254f, s = 0.5f;  // 30 degrees
    // Corner (100, 100); its neighbours along u = (c, s) and v = (-s, c).
    auto at = [&](float along, float across) {
        return VXPoint{100.0f + along * c - across * s, 100.0f + along * s + across * c};
    };
    auto qr = [&](VXPoint p) {
        VXFinder f = Finder(FINDER_QR, p.x, p.y, 14);
        f.moduleSize = 4.0f;
        return f;
    };
    const VXFindersQR triplet{{qr(at(0, 0)), qr(at(70, 0)), qr(at(0, 70))}};
    // A box in the symbol's own axes, from (along0, across0) to (along1, across1).
    auto box = [&](float a0, float c0, float a1, float c1) {
        return std::vector<VXPoint>{at(a0, c0), at(a1, c0), at(a1, c1), at(a0, c1)};
    };
    // A square in the image's axes around (x, y).
    auto around = [](float x, float y) {
        return std::vector<VXPoint>{{x - 10, y - 10}, {x + 10, y - 10}, {x + 10, y + 10}, {x - 10, y + 10}};
    };

    VXFinderSearches searches;
    EXPECT_FALSE(searches.WithinUnreadQR(&level0, 1, box(0, 0, 70, 70).data(), 0.0f));
    searches.NoteReadNothing(&level0, VXQRRoad::Of(triplet), 1);
    // Micro and Aztec attempts that read nothing leave no outline.
    searches.NoteReadNothing(&level0, VXQRRoad::Of(qr(VXPoint{400, 400})), 1);
    VXFinder bullseye = Finder(FINDER_AZTEC, 400, 100, 20);
    bullseye.moduleSize = 4.0f;
    searches.NoteAztecReadNothing(&level0, bullseye, bullseye, 1);

    struct Row {
        std::vector<VXPoint> corners;
        float margin;
        bool within;
    } rows[] = {
        {box(0, 0, 70, 70), 0.0f, true},
        {box(-13, -13, 83, 83), 0.0f, true},     // the symbol's own corners, nearly
        {box(-15, 0, 70, 70), 0.0f, false},      // one side beyond it
        {box(0, 0, 70, 85), 0.0f, false},
        {box(-29, -29, 99, 99), 16.0f, true},    // within the margin on every side
        {box(-29, -29, 101, 99), 16.0f, false},  // one side reaching farther
        {around(400, 400), 16.0f, false},
        {around(400, 100), 16.0f, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(searches.WithinUnreadQR(&level0, 1, row.corners.data(), row.margin), row.within)
            << "from " << row.corners[0].x << "," << row.corners[0].y << " margin " << row.margin;
    EXPECT_FALSE(searches.WithinUnreadQR(&level1, 1, box(0, 0, 70, 70).data(), 0.0f));
    // A coarser level (scale 2 or 4) finds the symbol where it was, its pixels each
    // averaging 2 x 2 or 4 x 4 of the finer ones: every region carried there with it
    // lies within it or not as it did.
    for (const int scale : {2, 4})
        for (const Row& row : rows) {
            if (row.margin != 0.0f) continue;
            std::vector<VXPoint> carried = row.corners;
            for (VXPoint& p : carried) p = VXPoint{(p.x + 0.5f) / scale - 0.5f, (p.y + 0.5f) / scale - 0.5f};
            EXPECT_EQ(searches.WithinUnreadQR(&level1, scale, carried.data(), 0.0f), row.within)
                << "scale " << scale << " from " << row.corners[0].x << "," << row.corners[0].y;
        }
    // A symbol noted on a coarser level is not carried to a finer one.
    VXImage level2{};
    const VXFindersQR coarse{{qr(VXPoint{300, 300}), qr(VXPoint{370, 300}), qr(VXPoint{300, 370})}};
    searches.NoteReadNothing(&level2, VXQRRoad::Of(coarse), 2);
    EXPECT_TRUE(searches.WithinUnreadQR(&level2, 2, around(335, 335).data(), 0.0f));
    EXPECT_FALSE(searches.WithinUnreadQR(&level0, 1, around(670, 670).data(), 0.0f));
    // Painted out: nothing is known of the image any more.
    searches.NoteOffer();
    EXPECT_FALSE(searches.WithinUnreadQR(&level0, 1, box(0, 0, 70, 70).data(), 0.0f));
}

// Only the bullseye as the Aztec attempt left it counts, on its own image, until something
// is offered; QR and Micro QR attempts that read nothing leave no bullseye.
TEST(FinderSearchesShared, BoundariesCentredNearAnUnreadBullseyeOnly) {
    VXImage level0{}, level1{};
    VXFinder offered = Finder(FINDER_AZTEC, 396, 96, 20);
    VXFinder left = Finder(FINDER_AZTEC, 400, 100, 20);
    left.moduleSize = 4.0f;
    offered.moduleSize = 2.0f;
    VXFinder qr = Finder(FINDER_QR, 100, 100, 14);
    qr.moduleSize = 4.0f;

    // A boundary of 40 px centred on `p`, turned 45 degrees.
    auto centredOn = [](VXPoint p) {
        return std::vector<VXPoint>{{p.x, p.y - 20}, {p.x + 20, p.y}, {p.x, p.y + 20}, {p.x - 20, p.y}};
    };
    VXFinderSearches searches;
    EXPECT_FALSE(searches.CentredNearUnreadBullseye(&level0, 1, centredOn({400, 100}).data(), 7.5f));
    searches.NoteAztecReadNothing(&level0, offered, left, 1);
    searches.NoteReadNothing(&level0, VXQRRoad::Of(qr), 1);
    const struct {
        VXPoint point;
        bool near;
    } rows[] = {
        {{400, 100}, true},   {{429, 100}, true},  // 7.25 modules of the bullseye as left
        {{431, 100}, false},  {{400, 70.5f}, true}, {{380, 80}, true},
        {{422, 122}, false},  // 5.5 modules along each axis: 7.8 away
        {{100, 100}, false},  // the Micro QR finder
    };
    for (const auto& row : rows)
        EXPECT_EQ(searches.CentredNearUnreadBullseye(&level0, 1, centredOn(row.point).data(), 7.5f), row.near)
            << row.point.x << "," << row.point.y;
    EXPECT_FALSE(searches.CentredNearUnreadBullseye(&level1, 1, centredOn({400, 100}).data(), 7.5f));
    // At half scale: the bullseye at (199.75, 49.75), its modules of 2 px.
    EXPECT_TRUE(searches.CentredNearUnreadBullseye(&level1, 2, centredOn({199.75f, 49.75f}).data(), 7.5f));
    EXPECT_TRUE(searches.CentredNearUnreadBullseye(&level1, 2, centredOn({214.25f, 49.75f}).data(), 7.5f));
    EXPECT_FALSE(searches.CentredNearUnreadBullseye(&level1, 2, centredOn({215.25f, 49.75f}).data(), 7.5f));
    searches.NoteOffer();
    EXPECT_FALSE(searches.CentredNearUnreadBullseye(&level0, 1, centredOn({400, 100}).data(), 7.5f));
}

}  // namespace finder_searches_shared
}  // namespace
