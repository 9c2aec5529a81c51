// Whatever a camera hands over, the real decode road (preprocessing, localisation,
// every decoder) must return, leave nothing counted in, and give only finite corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Admission.h"
#include "engine/Vexilon.h"
#include "records/Config.h"

namespace {

// Paints synthetic grey frames, one per table row, and sends each through the public decode call
// with a fresh configuration. A row fixes size, pattern and speed. The test makes no demand on how
// many results come back, only on their corners and on the task count left afterwards.
enum class Fill { Black, White, Noise, Stripes, Checker, Ramp };

struct HostileRow {
    const char* name;
    int width;
    int height;
    Fill fill;
    int speed;
};

std::vector<uint8_t> MakeFrame(const HostileRow& row) {
    // Widening before the multiplication keeps the size out of int arithmetic. Rows are packed
    // with no padding, so pixel (x, y) sits at y * width + x.
    std::vector<uint8_t> px(static_cast<size_t>(row.width) * row.height);
    // The fixed seed gives a noise row the same pixels on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(1234);
    for (int y = 0; y < row.height; ++y) {
        for (int x = 0; x < row.width; ++x) {
            uint8_t v = 0;
            switch (row.fill) {
                case Fill::Black: v = 0; break;
                case Fill::White: v = 255; break;
                case Fill::Noise: v = static_cast<uint8_t>(rng() & 0xFF); break;
                case Fill::Stripes: v = ((x / 3) % 2) ? 255 : 0; break;  // bars with no symbol
                case Fill::Checker: v = (((x / 4) + (y / 4)) % 2) ? 255 : 0; break;  // module-like grid
                // The sum wraps at 256: x + y = 255 gives 255 and the next diagonal drops to 0, a
                // sharp edge in an otherwise smooth slope.
                case Fill::Ramp: v = static_cast<uint8_t>((x + y) & 0xFF); break;
            }
            px[static_cast<size_t>(y) * row.width + x] = v;
        }
    }
    return px;
}

class HostileFrames : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileFrames, DecodeReturnsCleanly) {
    const HostileRow row = GetParam();
    NSVexilon::ConfigResponse created = NSVexilon::Config::Initialize();
    NSVexilon::Config* config = created.GetConfig();
    // Fatal, because the lines below write through this pointer.
    ASSERT_NE(config, nullptr);
    config->decodingSpeed = row.speed;
    config->maximumResultsCount = 10;
    config->datamatrixConfig.dpmMode = row.speed == 2 ? 1 : 0;  // also the extra level and retries
    std::vector<uint8_t> px = MakeFrame(row);

    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(config, px.data(), row.width, row.height);

    // An empty list passes; a pattern that happens to decode is accepted too, provided its corners
    // are finite.
    for (const BaseResult& r : results) {
        for (const VXPoint& p : r.location) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << row.name;
        }
    }
    // Read after the call has returned, so a task still counted in on some exit path shows up
    // here.
    EXPECT_EQ(VXProcessingTasksCount(), 0) << row.name;
}

// The names become part of the test names, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, HostileFrames,
    ::testing::Values(HostileRow{"OnePixel", 1, 1, Fill::Black, 1},
                      HostileRow{"OneRow", 700, 1, Fill::Stripes, 1},
                      HostileRow{"OneColumn", 1, 700, Fill::Ramp, 2},
                      HostileRow{"TinyOdd", 3, 5, Fill::Noise, 0},
                      HostileRow{"JustOver128", 129, 131, Fill::Checker, 2},
                      HostileRow{"WhiteVga", 640, 480, Fill::White, 1},
                      HostileRow{"NoiseVga", 640, 480, Fill::Noise, 2},
                      HostileRow{"StripesVga", 640, 480, Fill::Stripes, 2},
                      HostileRow{"CheckerVga", 640, 480, Fill::Checker, 1},
                      HostileRow{"TallNarrow", 60, 1100, Fill::Noise, 0},
                      HostileRow{"WideBig", 1100, 200, Fill::Stripes, 1}),
    [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

}  // namespace
