// The boundaries a Data Matrix decode is told to pass over are read by none of its
// looks: a symbol whose boundary lies among them is not read, while one elsewhere on the
// image still is.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/ImageHelpers.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/datamatrix/Datamatrix.h"

namespace {
namespace dm_pass_over {

TEST(DMPassOver, BoundariesPassedOverAreNotRead) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.quietZone = 4.0f;
    const GreyImage g = Render(LoadDumpFixture("datamatrix-vexilon"), o);
    const ImagePtr image = MakeImage(g.width, g.height, [&](int x, int y) { return g.At(x, y); });
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    const VXPoint middle{w / 2.0f, h / 2.0f};

    NSVexilon::Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.decodingSpeed = NSVexilon::Normal;

    // Whether a boundary's middle lies within `reach` px of `at`.
    auto near = [](VXPoint at, float reach) {
        return [at, reach](const VXPoint* c) {
            const float x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0f;
            const float y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0f;
            return (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y) < reach * reach;
        };
    };
    const struct {
        const char* label;
        bool set;
        VXPoint at;
        bool read;
    } cases[] = {
        {"nothing passed over", false, {}, true},
        {"the symbol's own boundary passed over", true, middle, false},
        {"a boundary elsewhere passed over", true, {w + 200.0f, h + 200.0f}, true},
    };
    for (const auto& c : cases) {
        VXRegion region = RegionBox(4.0f, 4.0f, w - 4.0f, h - 4.0f, 1, 0.1f);
        Datamatrix dm(image.get(), nullptr, &region, &config, 1);
        int asked = 0;
        if (c.set) {
            const auto passes = near(c.at, 10.0f);
            dm.passOver = [&asked, passes](const VXPoint* corners) {
                ++asked;
                return passes(corners);
            };
        }
        EXPECT_EQ(dm.Decode(1) != 0, c.read) << c.label;
        if (c.set) EXPECT_GT(asked, 0) << c.label;
    }
}

}  // namespace dm_pass_over
}  // namespace
