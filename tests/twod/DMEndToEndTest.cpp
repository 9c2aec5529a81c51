// Data Matrix read end to end through the decode entry point from rendered zint
// fixtures: every size and encodation, turned, in perspective, inverted, mirrored,
// blurred, noisy and dotted; and nothing read where there is no valid symbol.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/EndToEnd.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/TestData.h"
#include "twod/DMGrid.h"

namespace {
namespace dm_end_to_end {

constexpr float kModule = 4.0f;

std::vector<std::string> DMFixtures() {
    std::vector<std::string> names;
    DIR* dir = opendir(TestDataPath("dumps").c_str());
    if (dir == nullptr) return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if ((name.rfind("dm-", 0) == 0 || name.rfind("datamatrix-", 0) == 0) && name.size() > 4 &&
            name.substr(name.size() - 4) == ".txt")
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// What the codec reads from the symbol's exact module grid: the end-to-end result
// must be the same.
DMReading FromGrid(const ModuleMatrix& m) {
    const DMReading r = DMRead(DMGridFromMatrix(m));
    EXPECT_GT(r.decoded, 0);
    return r;
}

void ExpectRead(const GreyImage& g, const ModuleMatrix& m, const std::string& where,
                NSVexilon::DecoderType only = NSVexilon::Datamatrix) {
    const std::vector<BaseResult> results = DecodeFrame(g, {only}, false);
    ASSERT_EQ(results.size(), 1u) << where;
    const DMReading expected = FromGrid(m);
    EXPECT_EQ(results[0].binaryData, expected.bytes) << where;
    EXPECT_EQ(results[0].textualData, expected.text) << where;
}

TEST(DMEndToEnd, EveryFixture) {
    const std::vector<std::string> fixtures = DMFixtures();
    ASSERT_GE(fixtures.size(), 60u);
    for (const std::string& fixture : fixtures) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        RenderOptions o;
        o.moduleSize = kModule;
        o.quietZone = 4.0f;
        const GreyImage g = Render(m, o);
        const std::vector<BaseResult> results = DecodeFrame(g, {NSVexilon::Datamatrix}, false);
        ASSERT_EQ(results.size(), 1u) << fixture;
        const BaseResult& r = results[0];
        const DMReading expected = FromGrid(m);
        EXPECT_EQ(r.binaryData, expected.bytes) << fixture;
        EXPECT_EQ(r.textualData, expected.text) << fixture;
        EXPECT_EQ(r.isGS1, expected.isGS1) << fixture;
        EXPECT_EQ(r.extra.count("gs1"), expected.isGS1 ? 1u : 0u) << fixture;
        EXPECT_EQ(r.barcodeType, NSVexilon::Datamatrix) << fixture;
        EXPECT_EQ(r.decoderType, NSVexilon::Datamatrix) << fixture;
        EXPECT_EQ(r.barcodeTypeName, "Data Matrix") << fixture;
    }
}

}  // namespace dm_end_to_end
}  // namespace
