// A second look samples a boundary's grid one point a module: it is made only where
// the boundary's modules lie a pixel or more apart along one side at least. A count
// made on noise (a large grid over a small patch) gets none, while the finest symbols a
// level can still hold keep theirs. A boundary looked at already on the image is not
// looked at again, and only the very same look counts as made already. A reading the
// error correction refused is not corrected again, and only the very same reading at
// the same size counts as refused already.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "twod/Boundary2DResult.h"
#include "twod/datamatrix/Datamatrix.h"

namespace {

// A boundary of columns x rows modules over a width x height rectangle turned by
// `degrees` about its first corner.
Boundary2DResult Boundary(int columns, int rows, float width, float height, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float ux = std::cos(a), uy = std::sin(a);
    Boundary2DResult b;
    b.found = 1;
    b.polarity = 0;
    b.columns = columns;
    b.rows = rows;
    const VXPoint o{20.0f, 30.0f};
    b.quad.corners[0] = o;
    b.quad.corners[1] = VXPoint{o.x + width * ux, o.y + width * uy};
    b.quad.corners[2] = VXPoint{o.x + width * ux - height * uy, o.y + width * uy + height * ux};
    b.quad.corners[3] = VXPoint{o.x - height * uy, o.y + height * ux};
    return b;
}

TEST(DMSecondLook, MadeOnlyWhereModulesReachAPixel) {
    const struct {
        const char* label;
        Boundary2DResult boundary;
        bool look;
    } cases[] = {
        {"104 x 104 counted over a 50 px patch, turned", Boundary(104, 104, 50.0f, 50.0f, 302.0f), false},
        {"32 x 32 over 31 px", Boundary(32, 32, 31.0f, 31.0f, 30.0f), false},
        {"16 x 48 under a pixel both ways", Boundary(48, 16, 40.0f, 15.0f, 0.0f), false},
        {"20 x 20 of 4 px modules", Boundary(20, 20, 80.0f, 80.0f, 302.0f), true},
        {"10 x 10 of 1 px modules", Boundary(10, 10, 10.0f, 10.0f, 0.0f), true},
        {"8 x 32 of 1 px modules, turned", Boundary(32, 8, 32.5f, 8.5f, 45.0f), true},
        {"a pixel along the rows alone", Boundary(48, 16, 40.0f, 20.0f, 0.0f), true},
        {"a pixel along the columns alone", Boundary(16, 48, 20.0f, 40.0f, 90.0f), true},
        {"no modules counted", Boundary(0, 0, 40.0f, 40.0f, 0.0f), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Datamatrix::LookCanSample(c.boundary), c.look) << c.label;
}

TEST(DMSecondLook, RepeatedOnlyForTheVerySameLook) {
    const Boundary2DResult looked = Boundary(20, 20, 80.0f, 80.0f, 302.0f);
    Boundary2DResult nudged = looked;
    nudged.quad.corners[2].x = std::nextafter(nudged.quad.corners[2].x, 1e9f);
    Boundary2DResult reordered = looked;
    std::swap(reordered.quad.corners[0], reordered.quad.corners[2]);
    Boundary2DResult larger = looked;
    larger.columns = larger.rows = 22;
    Boundary2DResult oneSide = looked;
    oneSide.columns = 18;
    Boundary2DResult inverted = looked;
    inverted.polarity = 1;
    const struct {
        const char* label;
        Boundary2DResult boundary;
        int mirrored;
        bool same;
    } cases[] = {
        {"the same corners, size, polarity and mirroring", looked, -1, true},
        {"a corner one float step away", nudged, -1, false},
        {"the corners in another order", reordered, -1, false},
        {"another size on the same corners", larger, -1, false},
        {"one side counted otherwise", oneSide, -1, false},
        {"light modules on dark", inverted, -1, false},
        {"read mirrored", looked, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Datamatrix::SameLook(looked, -1, c.boundary, c.mirrored), c.same) << c.label;
        EXPECT_EQ(Datamatrix::SameLook(c.boundary, c.mirrored, looked, -1), c.same) << c.label;
    }
}

TEST(DMSecondLook, RefusedOnlyForTheVerySameReadingAtTheSameSize) {
    const std::vector<uint8_t> refused = {237, 12, 0, 255, 129, 7, 7, 98};
    std::vector<uint8_t> oneChanged = refused;
    oneChanged[5] ^= 1;
    std::vector<uint8_t> lastChanged = refused;
    lastChanged.back() ^= 0x80;
    const std::vector<uint8_t> prefix(refused.begin(), refused.end() - 1);
    std::vector<uint8_t> longer = refused;
    longer.push_back(0);
    const std::vector<uint8_t> swapped = {12, 237, 0, 255, 129, 7, 7, 98};
    Datamatrix::RefusedReadings memo;
    memo.Add(3, refused);
    memo.Add(4, oneChanged);
    const struct {
        const char* label;
        int size;
        std::vector<uint8_t> codewords;
        bool known;
    } cases[] = {
        {"the same reading at the same size", 3, refused, true},
        {"the same reading at another size", 5, refused, false},
        {"another reading refused at another size", 3, oneChanged, false},
        {"that reading at its own size", 4, oneChanged, true},
        {"the last codeword changed", 3, lastChanged, false},
        {"its first codewords alone", 3, prefix, false},
        {"one codeword more", 3, longer, false},
        {"two codewords swapped", 3, swapped, false},
        {"no codewords", 3, {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(memo.Contains(c.size, c.codewords), c.known) << c.label;
    memo.Clear();
    EXPECT_FALSE(memo.Contains(3, refused));
    EXPECT_FALSE(memo.Contains(4, oneChanged));
}

}  // namespace
