// The growth across a symbol's data crosses any light row between bars: the rings of a
// bullseye and the spaces of a linear barcode as well as the light rows of a Data
// Matrix. Only an outline it can be meant for is located: closed by the frame's edge,
// or showing the L of a Data Matrix (two neighbouring solid sides, the two facing them
// not solid).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ImageForTests.h"
#include "core/VXPi.h"
#include "records/Config.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDetector.h"

namespace {

struct Drawn {
    GreyImage image;
    VXRegion region;
};

Drawn Draw(const char* fixture, float degrees, bool invert, float margin = 4.0f, float module = 4.0f) {
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = margin;
    o.rotationDeg = degrees;
    o.invert = invert;
    o.barHeight = 30.0f;
    Drawn d;
    d.image = Render(LoadDumpFixture(fixture), o);
    const float angle = std::fmod(-degrees + 360.0f, 90.0f) * kVXPiF / 180.0f;
    d.region = RegionAroundCorners(d.image.corners, angle);
    return d;
}

// The drawn symbol's outline in pixel-index coordinates.
VXQuad Outline(const GreyImage& g) {
    VXQuad q;
    for (int k = 0; k < 4; ++k) q.corners[k] = Pt(g.corners[k].x - 0.5f, g.corners[k].y - 0.5f);
    q.valid = 1;
    return q;
}

// A Data Matrix's outline shows its L whatever its size, turn and colours; the outline of
// an Aztec symbol (its outer modules are data), of a QR symbol (finders and data along
// every side) and of a linear barcode (its first and last bars, facing one another)
// does not.
TEST(DatamatrixOutline, ShowsTheLOfADataMatrixOnly) {
    const struct {
        const char* fixture;
        bool dataMatrix;
    } cases[] = {
        {"dm-x", true},          {"dm-16x16", true},         {"dm-12x36", true},
        {"aztec-full-5", false}, {"aztec-compact-3", false}, {"qr-v2-L-m0-numeric", false},
        {"code128-hello", false},
    };
    for (const auto& c : cases) {
        for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, 20.0f}) {
            for (const bool invert : {false, true}) {
                const Drawn d = Draw(c.fixture, degrees, invert);
                TestImage image(d.image);
                EXPECT_EQ(DatamatrixDetector::ShowsSolidL(Outline(d.image), image.get(), 128, invert ? 1 : 0),
                          c.dataMatrix)
                    << c.fixture << " turned " << degrees << (invert ? " light" : " dark");
            }
        }
    }
}

// The detection the Data Matrix attempt runs once the plain growth was misled by the
// data, on symbols with a margin: an Aztec symbol's bullseye and a linear barcode's
// spaces are crossed to outlines that are not located (each cost a location and a grid
// read for nothing before), while a Data Matrix whose light row next to its solid bar
// stops the plain growth is located on its own outline.
TEST(DatamatrixOutline, AcrossTheDataOnlyADataMatrixIsLocated) {
    const struct {
        const char* fixture;
        bool located;
    } cases[] = {
        {"dm-x", true},
        {"dm-sx", true},
        {"aztec-full-5", false},
        {"aztec-compact-3", false},
        {"code128-hello", false},
    };
    for (const int speed : {0, 1, 2}) {
        NSVexilon::Config config;
        config.decodingSpeed = speed;
        for (const auto& c : cases) {
            for (const float degrees : {0.0f, 90.0f}) {
                const std::string where =
                    std::string(c.fixture) + " turned " + std::to_string(degrees) + " speed " + std::to_string(speed);
                Drawn d = Draw(c.fixture, degrees, false);
                TestImage image(d.image);
                DatamatrixContainer container;
                container.image = image.get();
                container.region = &d.region;
                container.config = &config;
                container.scale = 1;
                DatamatrixDetector detector(&container);
                const Boundary2DResult across = detector.DetectBoundaries(128, -1, 1, true);
                EXPECT_EQ(across.found, c.located ? 1 : 0) << where;
                detector.ReleaseMemos();
            }
        }
    }
}

}  // namespace
