// Grouping QR finders into right-angled triplets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "twod/VXCommon2D.h"
#include "support/TestNames.h"

namespace {

// Finders are built from plain geometry, with no image involved, and handed straight to
// VXCommon2D::GetQRFinderTriplets. A Symbol describes a layout, Finders turns it into three
// outlines, and Triplets numbers the list, runs the grouping and reduces the result to those
// numbers. The numbers are what the tests compare, so both membership and role (corner, B, C) are
// checked. The table of cases varies one property at a time around the default symbol, and two
// further tests cover list order and a crowded frame.
constexpr float kPi = 3.14159265358979f;

struct Vec {
    float x, y;
};

// With y growing downwards, a positive angle turns clockwise: Dir(0) points right and Dir(90)
// points down.
Vec Dir(float degrees) { return {std::cos(degrees * kPi / 180.0f), std::sin(degrees * kPi / 180.0f)}; }

// A finder at (x, y) whose outline is the square (or, seen at a slant, the
// parallelogram) spanned by the unit directions u and v, 7 modules across.
VXFinder Finder(float x, float y, float module, Vec u, Vec v, int colour = 1, int kind = FINDER_QR) {
    VXFinder f;
    f.x = x;
    f.y = y;
    f.point.x = x;
    f.point.y = y;
    f.moduleSize = module;
    f.radius = 3.5f * module;
    f.centreColour = colour;
    f.kind = kind;
    // Half of the 7-module side. At module 4, h is 14, so an upright finder at (200, 200) has
    // corners from (186, 186) to (214, 214), listed clockwise from the top left.
    const float h = 3.5f * module;
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        f.corners.corners[k].x = x + h * (su[k] * u.x + sv[k] * v.x);
        f.corners.corners[k].y = y + h * (su[k] * u.y + sv[k] * v.y);
    }
    return f;
}

// The three finders of a symbol with its corner finder at (x, y): B along `angle`,
// C at `opening` degrees clockwise from B (90 for a square seen head on).
struct Symbol {
    float x = 200, y = 200;
    float angle = 0;
    // Centre-to-centre distances in pixels; 120 at module 4 is 30 modules.
    float armB = 120, armC = 120;
    float opening = 90;
    float module = 4;
    float finderTurn = 0;  // finders turned against the symbol's sides, degrees
};

std::vector<VXFinder> Finders(const Symbol& s) {
    const Vec u = Dir(s.angle), v = Dir(s.angle + s.opening);
    // Only the outlines take finderTurn; the centres below stay on the arms u and v, so the
    // outlines disagree with the lines joining the centres.
    const Vec fu = Dir(s.angle + s.finderTurn), fv = Dir(s.angle + s.opening + s.finderTurn);
    return {Finder(s.x, s.y, s.module, fu, fv), Finder(s.x + s.armB * u.x, s.y + s.armB * u.y, s.module, fu, fv),
            Finder(s.x + s.armC * v.x, s.y + s.armC * v.y, s.module, fu, fv)};
}

// Overwrites each index with the list position, which is how a finder is recognised again in a
// returned triplet.
std::vector<VXFinder> Indexed(std::vector<VXFinder> finders) {
    for (size_t i = 0; i < finders.size(); ++i) finders[i].index = static_cast<int>(i);
    return finders;
}

// Each triplet as the list indices of corner, B and C.
std::vector<std::vector<int>> Triplets(std::vector<VXFinder> finders) {
    finders = Indexed(std::move(finders));
    std::vector<std::vector<int>> out;
    for (const VXFindersQR& t : VXCommon2D::GetQRFinderTriplets(&finders))
        out.push_back({t.finders[0].index, t.finders[1].index, t.finders[2].index});
    return out;
}

using Expected = std::vector<std::vector<int>>;
// Finders lists corner, B, C in that order, so a correctly grouped single symbol gives 0, 1, 2.
const Expected kOne = {{0, 1, 2}};
const Expected kNone = {};

struct TripletCase {
    const char* label;
    std::vector<VXFinder> finders;
    Expected triplets;
};

// GoogleTest picks this up by argument type and shows the label when a case fails.
void PrintTo(const TripletCase& c, std::ostream* os) { *os << c.label; }

std::vector<VXFinder> With(std::vector<VXFinder> finders, const VXFinder& extra) {
    finders.push_back(extra);
    return finders;
}

std::vector<VXFinder> Recoloured(std::vector<VXFinder> finders, int colour, size_t which) {
    finders[which].centreColour = colour;
    return finders;
}

// Changes moduleSize alone; the radius and corners keep the original size, so the case isolates
// the module size comparison.
std::vector<VXFinder> Rescaled(std::vector<VXFinder> finders, float module, size_t which) {
    finders[which].moduleSize = module;
    return finders;
}

const Vec kX = Dir(0), kY = Dir(90);

std::vector<TripletCase> TripletCases() {
    Symbol s;
    auto symbol = [](auto change) {
        Symbol t;
        change(t);
        return Finders(t);
    };
    // Several cases come in pairs on either side of a limit: arm ratio 1.5 groups and 1.6 does
    // not, module ratio 7.5 / 4 = 1.875 groups and 8.5 / 4 = 2.125 does not. An added finder takes
    // index 3. The default centres span 200 to 320, so (260, 260) lies inside and (260, 180) lies
    // 20 pixels above the top side.
    return {
        {"upright", Finders(s), kOne},
        {"turned 45 degrees", symbol([](Symbol& t) { t.angle = 45; }), kOne},
        {"upside down", symbol([](Symbol& t) { t.angle = 180; }), kOne},
        {"arms 100 and 150", symbol([](Symbol& t) { t.armB = 100, t.armC = 150; }), kOne},
        {"arms 100 and 160", symbol([](Symbol& t) { t.armB = 100, t.armC = 160; }), kNone},
        {"seen at a slant, 60 degrees", symbol([](Symbol& t) { t.opening = 60; }), kOne},
        {"too slanted, 50 degrees", symbol([](Symbol& t) { t.opening = 50; }), kNone},
        {"finders turned 8 degrees", symbol([](Symbol& t) { t.finderTurn = 8; }), kOne},
        {"finders turned 15 degrees", symbol([](Symbol& t) { t.finderTurn = 15; }), kNone},
        {"all light-centred", Recoloured(Recoloured(Recoloured(Finders(s), 0, 0), 0, 1), 0, 2), kOne},
        {"one dark and two light centres", Recoloured(Recoloured(Finders(s), 0, 1), 0, 2), kNone},
        {"module sizes 4 and 7.5", Rescaled(Finders(s), 7.5f, 1), kOne},
        {"module sizes 4 and 8.5", Rescaled(Finders(s), 8.5f, 2), kNone},
        {"a false QR finder inside", With(Finders(s), Finder(260, 260, 4, kX, kY)), kNone},
        {"a round bullseye inside", With(Finders(s), Finder(250, 270, 4, kX, kY, 1, FINDER_MAXICODE)), kNone},
        {"a finder just outside a side", With(Finders(s), Finder(260, 180, 4, kX, kY)), kNone},
        {"a finder well clear of the symbol", With(Finders(s), Finder(260, 100, 4, kX, kY)), kOne},
        {"two QR finders and an Aztec bullseye",
         {Finders(s)[0], Finders(s)[1], Finder(200, 320, 4, kX, kY, 1, FINDER_AZTEC)}, kNone},
        {"two symbols", [&] {
             auto f = Finders(s);
             Symbol t;
             t.x = 600;
             const auto g = Finders(t);
             // Appending gives the second symbol indices 3 to 5. The expected list is compared in
             // order, so the first symbol's triplet must come first.
             f.insert(f.end(), g.begin(), g.end());
             return f;
         }(),
         {{0, 1, 2}, {3, 4, 5}}},
    };
}

class QRFinderTriplets : public testing::TestWithParam<TripletCase> {};

TEST_P(QRFinderTriplets, Groups) { EXPECT_EQ(Triplets(GetParam().finders), GetParam().triplets); }

// GoogleTest needs unique names, so labels must still differ once TestName has converted them.
INSTANTIATE_TEST_SUITE_P(Cases, QRFinderTriplets, testing::ValuesIn(TripletCases()),
                         [](const testing::TestParamInfo<TripletCase>& info) { return TestName(info.param.label); });

TEST(QRFinderTriplets, AnyListOrderGivesOneTripletWithTheCornerFirst) {
    Symbol s;
    s.angle = 30;
    // Numbered before shuffling, so an index names the finder and not its place in the list.
    // Triplets would renumber the shuffled list, hence the direct call below.
    const std::vector<VXFinder> f = Indexed(Finders(s));
    std::vector<int> order = {0, 1, 2};
    // Starting from sorted order, next_permutation reaches all six orders before it returns false.
    do {
        std::vector<VXFinder> listed;
        for (int i : order) listed.push_back(f[static_cast<size_t>(i)]);
        const auto triplets = VXCommon2D::GetQRFinderTriplets(&listed);
        ASSERT_EQ(triplets.size(), 1u);
        EXPECT_EQ(triplets[0].finders[0].index, 0);
        EXPECT_EQ(triplets[0].finders[1].index, 1);
        EXPECT_EQ(triplets[0].finders[2].index, 2);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(QRFinderTriplets, AFrameFullOfFindersStaysBounded) {
    // A sheet of finder-like squares: the search looks at a bounded number of them and
    // returns a bounded number of candidates.
    std::vector<VXFinder> finders;
    // Makes 400 finders, from which three can be chosen in over ten million ways. The row % 3 term
    // shifts rows by up to 2 pixels, so columns are not perfectly straight.
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            finders.push_back(Finder(50.0f + 37 * column + (row % 3), 50.0f + 41 * row, 2, kX, kY));
    finders = Indexed(finders);
    const auto triplets = VXCommon2D::GetQRFinderTriplets(&finders);
    // Only the upper limit is checked; how many triplets this sheet yields is left open.
    EXPECT_LE(triplets.size(), 32u);
    EXPECT_TRUE(VXCommon2D::GetQRFinderTriplets(nullptr).empty());
}

}  // namespace
