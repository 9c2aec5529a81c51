// What bounds a QR alignment search's work on a texture beyond its refusals: each
// distinct candidate centre is walked once per container (a search that meets it again,
// or a later search of the same place, reads its outcome back and still counts it), and
// the angled check measures the directions that refuse a texture's cells first while
// giving the verdict, weight and module size of the check made direction by direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "support/Rasterizer.h"
#include "twod/FinderTestImages.h"
#include "twod/qr/QRDetector.h"
#include "twod/qr/QRMatrixReader.h"

namespace {
namespace qr_alignment_walks {

ImageView Board(int width, int height, float cell, float degrees) {
    return ImageView(Checkerboard(width, height, cell, degrees), width, height);
}

// The angled check as first written: the directions in turn, refused at the first
// count or spread that fails.
float AngledCheckInTurn(const QRContainer& c, float centreY, float centreX, int maxCount, int directions,
                        float* moduleSize) {
    *moduleSize = 0.0f;
    const int limit = 6 * maxCount;
    auto dark = [&](float x, float y) {
        if (!VXInsideFrameCentred(c.image, x, y)) return false;
        return (VXFrameBilinearCentred(c.image, x, y) < static_cast<float>(c.threshold)) != (c.inverted == 1);
    };
    float weight = 0.0f, totals = 0.0f, largest = 0.0f, smallest = 0.0f;
    int failed = 0, good = 0;
    for (int k = 0; k < directions; ++k) {
        const float angle = static_cast<float>(k) * kVXPiF / static_cast<float>(directions);
        const float sx = 0.5f * std::cos(angle), sy = 0.5f * std::sin(angle);
        auto walk = [&](bool backward, int* centre, int* light) {
            const float dx = backward ? -sx : sx, dy = backward ? -sy : sy;
            float x = backward ? centreX - sx : centreX, y = backward ? centreY - sy : centreY;
            for (; dark(x, y); x += dx, y += dy)
                if (++*centre > limit) return false;
            for (; !dark(x, y); x += dx, y += dy)
                if (++*light > limit) return false;
            return true;
        };
        int centre = 0, light1 = 0, light2 = 0;
        const bool measured = walk(false, &centre, &light1) && walk(true, &centre, &light2);
        const float score = measured ? QRDetector::GetEqualRunsScore(static_cast<float>(light1),
                                                                     static_cast<float>(centre),
                                                                     static_cast<float>(light2))
                                     : 0.0f;
        if (!measured || score > 2.0f) {
            weight *= 0.5f;
            if (++failed > directions / 4) return -1.0f;
            continue;
        }
        weight += score < 0.1f ? 10.0f : 1.0f / score;
        const float total = static_cast<float>(light1 + centre + light2);
        largest = good == 0 ? total : std::max(largest, total);
        smallest = good == 0 ? total : std::min(smallest, total);
        if (!(smallest > 0.0f) || largest / smallest > 2.5f) return -1.0f;
        totals += total;
        ++good;
    }
    if (good > 0) *moduleSize = totals * 0.5f / 3.0f / static_cast<float>(good);
    return weight;
}

// Alignment patterns (a dark module in a light ring in a dark ring) of `module` px, one
// every seven modules, turned by `degrees` about the frame's centre; and the centres of
// those whose whole tile lies inside the frame.
ImageView AlignmentTiles(int size, float module, float degrees, std::vector<VXPoint>* centres) {
    const float c = std::cos(degrees * kVXPiF / 180.0f), s = std::sin(degrees * kVXPiF / 180.0f);
    const float half = size / 2.0f;
    const auto dark = [&](float sx, float sy) {
        const float px = sx - half, py = sy - half;
        const long u = std::lround(std::floor((c * px + s * py) / module));
        const long v = std::lround(std::floor((-s * px + c * py) / module));
        const long a = ((u % 7) + 7) % 7, b = ((v % 7) + 7) % 7;
        const long ring = std::max(std::labs(a - 3), std::labs(b - 3));
        return ring == 0 || ring == 2;
    };
    for (int k = -10; k <= 10; ++k)
        for (int l = -10; l <= 10; ++l) {
            const float u = (7.0f * k + 3.5f) * module, v = (7.0f * l + 3.5f) * module;
            const VXPoint p = VXMakePoint(half + c * u - s * v, half + s * u + c * v);
            if (p.x > 4.0f * module && p.y > 4.0f * module && p.x < size - 4.0f * module && p.y < size - 4.0f * module)
                centres->push_back(p);
        }
    return ImageView(Supersampled(size, size, dark, [](int n) { return 220 - n * 190 / 16; }), size, size);
}

// Over textures, noise and alignment patterns, turned or not, light on dark or not, at
// several thresholds and runs: refusals, weights and module sizes as the check made
// direction by direction gives them, to the bit.
TEST(QRAlignmentWalks, AngledCheckGivesTheInTurnOutcome) {
    const ImageView noise = [] {
        std::mt19937 r(5);
        std::vector<uint8_t> p(160 * 160);
        for (int y = 0; y < 160; y += 4)
            for (int x = 0; x < 160; x += 4) {
                const uint8_t grey = r() % 2 == 0 ? 30 : 220;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) p[static_cast<size_t>(y + dy) * 160 + x + dx] = grey;
            }
        return ImageView(std::move(p), 160, 160);
    }();
    std::vector<VXPoint> everywhere;
    for (float y = 20.5f; y < 140.0f; y += 5.5f)
        for (float x = 20.0f; x < 140.0f; x += 4.5f) everywhere.push_back(VXMakePoint(x, y));
    std::vector<VXPoint> straight, turned;
    const ImageView tiles = AlignmentTiles(160, 4.0f, 0.0f, &straight);
    const ImageView turnedTiles = AlignmentTiles(160, 5.0f, 20.0f, &turned);
    // Near the patterns' centres too.
    for (std::vector<VXPoint>* centres : {&straight, &turned}) {
        const std::vector<VXPoint> exact = *centres;
        for (const VXPoint& p : exact)
            for (const float d : {-1.0f, -0.5f, 0.5f, 1.0f}) {
                centres->push_back(VXMakePoint(p.x + d, p.y));
                centres->push_back(VXMakePoint(p.x, p.y + d));
            }
    }
    const ImageView board = Board(160, 160, 6.0f, 0.0f);
    const ImageView turnedBoard = Board(160, 160, 5.0f, 30.0f);
    const struct {
        const ImageView* frame;
        const std::vector<VXPoint>* centres;
    } cases[] = {{&board, &everywhere},
                 {&turnedBoard, &everywhere},
                 {&noise, &everywhere},
                 {&tiles, &straight},
                 {&turnedTiles, &turned}};
    int kept = 0, refused = 0;
    for (const auto& one : cases) {
        QRContainer c(one.frame->get(), VXFindersQR());
        QRDetector detector(&c);
        for (const int inverted : {0, 1})
            for (const int threshold : {58, 128, 198})
                for (const VXPoint& p : *one.centres)
                    for (const int maxCount : {8, 12, 16}) {
                        c.inverted = inverted;
                        c.threshold = threshold;
                        float expectedModule = 0.0f;
                        const float expected = AngledCheckInTurn(c, p.y, p.x, maxCount, 16, &expectedModule);
                        c.lastModuleSize = -7.0f;
                        const float weight = detector.CrossCheckAngledAlign(p.y, p.x, maxCount, 16);
                        ASSERT_EQ(weight, expected) << p.x << "," << p.y << " at " << threshold;
                        ASSERT_EQ(c.lastModuleSize, expectedModule) << p.x << "," << p.y << " at " << threshold;
                        (expected < 0.0f ? refused : kept) += 1;
                    }
    }
    // Both outcomes are well represented.
    EXPECT_GT(kept, 500);
    EXPECT_GT(refused, 500);
}

// The boundary road searches one place twice (the outline on the pixels, then on the
// edges): over a checkerboard, the first search walks each distinct centre once though
// it counts 128 refusals, and the second walks none and ends where the first did. A
// search of the other colour walks its own centres.
TEST(QRAlignmentWalks, EachCentreWalkedOncePerContainer) {
    const ImageView board = Board(240, 240, 8.0f, 0.0f);
    QRContainer c(board.get(), VXFindersQR());
    QRDetector detector(&c);
    c.dimension = 25;  // version 2: one pattern, around module 18, 18
    c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(25);
    c.moduleSize = 8.0f;
    TransformationMatrix t = quadrilateralToQuadrilateral(0.0f, 0.0f, 25.0f, 0.0f, 25.0f, 25.0f, 0.0f, 25.0f, 20.0f,
                                                          20.0f, 220.0f, 20.0f, 220.0f, 220.0f, 20.0f, 220.0f);
    detector.FindAlignPatterns(2, &t);
    const VXQRAlign first = c.alignments[1 * 7 + 1];
    const int refusals = c.angledRefusals;
    const long walks = c.angledWalks;
    EXPECT_EQ(refusals, 128);
    EXPECT_GT(walks, 0);
    EXPECT_LT(walks, refusals);

    detector.FindAlignPatterns(2, &t);
    EXPECT_EQ(c.angledWalks, walks);
    EXPECT_EQ(c.angledRefusals, refusals);
    EXPECT_EQ(c.alignments[1 * 7 + 1].found, first.found);

    c.inverted = 1;
    detector.FindAlignPatterns(2, &t);
    EXPECT_GT(c.angledWalks, walks);
}

// A symbol's own pattern: a second search of the same container, which reads the
// outcomes of the first one's checks back, finds it as a search of a fresh one does.
TEST(QRAlignmentWalks, SymbolPatternFoundAgainFromKeptOutcomes) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    const GreyImage g = Render(LoadDumpFixture("qr-v2-L-m4-utf8"), o);
    const ImageView v(g);
    const VXPoint p0 = g.MapModule(0.0f, 0.0f), p1 = g.MapModule(25.0f, 0.0f), p2 = g.MapModule(25.0f, 25.0f),
                  p3 = g.MapModule(0.0f, 25.0f);
    TransformationMatrix t = quadrilateralToQuadrilateral(0.0f, 0.0f, 25.0f, 0.0f, 25.0f, 25.0f, 0.0f, 25.0f, p0.x,
                                                          p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    auto search = [&](QRContainer& c, int times) {
        c.dimension = 25;
        c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(25);
        c.moduleSize = 4.0f;
        QRDetector detector(&c);
        for (int i = 0; i < times; ++i) detector.FindAlignPatterns(2, &t);
        return c.alignment;
    };
    QRContainer fresh(v.get(), VXFindersQR());
    const VXQRAlign expected = search(fresh, 1);
    ASSERT_EQ(expected.found, 1);
    const VXPoint centre = g.MapModule(18.5f, 18.5f);
    EXPECT_LE(std::hypot(expected.x - centre.x, expected.y - centre.y), 1.5f);

    QRContainer twice(v.get(), VXFindersQR());
    const VXQRAlign again = search(twice, 2);
    EXPECT_EQ(twice.angledWalks, fresh.angledWalks);
    ASSERT_EQ(again.found, 1);
    EXPECT_EQ(again.x, expected.x);
    EXPECT_EQ(again.y, expected.y);
    EXPECT_EQ(again.weight, expected.weight);
    EXPECT_EQ(again.moduleSize, expected.moduleSize);
    EXPECT_EQ(again.moduleSizeTopRight, expected.moduleSizeTopRight);
    EXPECT_EQ(again.moduleSizeBottomLeft, expected.moduleSizeBottomLeft);
}

}  // namespace qr_alignment_walks
}  // namespace
