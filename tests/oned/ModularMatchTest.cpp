#include <gtest/gtest.h>

#include <memory>

#include "core/ImageForTests.h"
#include "core/ScanLine.h"
#include "oned/Code128.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "oned/Code128Symbols.h"

namespace {

// A horizontal Code 128 symbol ("Hello": Start B, H e l l o, check, stop), read on the
// line through its middle.
struct Scene {
    explicit Scene(float rotationDeg, float quietZone = 10.0f, float module = 3.0f)
        : image(Rendered(rotationDeg, quietZone, module)),
          decoder(image.get(), &config, nullptr) {
        const float y = image.get()->height / 2.0f;
        line.Construct(image.get(), Pt(0, y), Pt(static_cast<float>(image.get()->width), y), 0.5f, 0);
        count = line.GetElementsByThreshold(128, 0, 1);
    }
    static GreyImage Rendered(float rotationDeg, float quietZone, float module) {
        RenderOptions o;
        o.moduleSize = module;
        o.quietZone = quietZone;
        o.barHeight = 20;
        o.rotationDeg = rotationDeg;
        return Render(LoadDumpFixture("code128-hello"), o);
    }
    // The first dark run: the start's first bar when read forwards.
    int FirstBar() const {
        for (int i = 0; i < count; ++i)
            if (line.elements.colors[i] == 1) return i;
        return -1;
    }
    int LastBar() const {
        for (int i = count - 1; i >= 0; --i)
            if (line.elements.colors[i] == 1) return i;
        return -1;
    }

    NSVexilon::Config config;
    TestImage image;
    Code128 decoder;
    ScanLine line;
    int count = 0;
};

constexpr int kH = 'H' - 32;

TEST(ModularMatch, FindsStartForwardsAndBackwards) {
    struct Row {
        float rotation;
        int direction;
    };
    for (const Row& row : {Row{0, +1}, Row{180, -1}}) {
        Scene s(row.rotation);
        ASSERT_EQ(s.count, 51);  // 8 patterns, the stop's 7 runs, two quiet zones
        s.decoder.CheckStart(&s.line, 1, s.count - 2, row.direction, -1, 0, 0, 1);
        ASSERT_EQ(s.decoder.candidates.size(), 1u) << row.rotation;
        const VXOnedCharResult& c = s.decoder.candidates[0];
        EXPECT_EQ(c.value, kStartB);
        EXPECT_EQ(c.type, VXCharStart);
        EXPECT_EQ(c.level, 0);
        EXPECT_EQ(c.valueAfterStart, kH);
        EXPECT_EQ(c.direction, row.direction);
        EXPECT_EQ(c.colour, 1);
        // 11 modules of 3 pixels.
        EXPECT_NEAR(c.width, 33.0f, 1.5f);
        EXPECT_EQ(c.qualities.size(), 1u);
    }
}

TEST(ModularMatch, StartNeedsMoreThanTwiceItsFirstBarOfQuietZone) {
    // The first bar is 2 modules; a quiet zone of 4 is exactly twice it. The quiet zone
    // reaches the image's edge: measured up to it when the frame's edge does not count
    // as a quiet zone, and enough however narrow when it does (Code 128's own setting).
    struct Row {
        float quietZone;
        int frameEdge;
        size_t found;
    };
    for (const Row& row : {Row{4.0f, 0, 0u}, Row{5.0f, 0, 1u}, Row{4.0f, 1, 1u}, Row{1.0f, 1, 1u}}) {
        Scene s(0, row.quietZone);
        EXPECT_EQ(s.decoder.frameEdgeQuietZone, 1);
        s.decoder.frameEdgeQuietZone = row.frameEdge;
        s.decoder.CheckStart(&s.line, 1, s.count - 2, +1, -1, 0, 0, 1);
        EXPECT_EQ(s.decoder.candidates.size(), row.found) << row.quietZone << " " << row.frameEdge;
    }
}

TEST(ModularMatch, ReadsCharactersAndTheStopWithItsQuietZone) {
    Scene s(0);
    const int start = s.FirstBar();
    ASSERT_GE(start, 1);
    VXOnedCharResult h = s.decoder.CheckCharacter(&s.line, start + 6, start + 6, +1, 1, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(h.value, kH);
    EXPECT_EQ(h.values, std::vector<int>{kH});
    EXPECT_EQ(h.type, VXCharData);
    EXPECT_EQ(h.level, 1);
    EXPECT_EQ(h.quietZone, 0);
    EXPECT_EQ(h.qualities.size(), 2u);

    // The stop's six elements end one bar before the last one.
    const int stop = s.LastBar() - 6;
    VXOnedCharResult end = s.decoder.CheckCharacter(&s.line, stop, stop, +1, 1, 0, 0, 0, 7, -1, -1, nullptr);
    EXPECT_EQ(end.value, kStop);
    EXPECT_EQ(end.type, VXCharStop);
    EXPECT_EQ(end.quietZone, 1);

    // Read backwards, the start's first character ends at the bar before it.
    VXOnedCharResult back =
        s.decoder.CheckCharacter(&s.line, start + 11, start + 11, -1, 0, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(back.value, -1) << "a space cannot begin a character";
}

TEST(ModularMatch, CharacterWidthAndColourGates) {
    Scene s(0);
    const int at = s.FirstBar() + 6;
    const float width = 11 * 3 / 0.5f;  // samples
    struct Row {
        int colour;
        float expected;
        float tolerance;
        int value;
    };
    for (const Row& row : {Row{1, width, 1.1f, kH}, Row{1, width * 1.6f, 1.5f, -1}, Row{0, 0, 0, -1},
                           Row{-1, 0, 0, kH}}) {
        VXOnedCharResult r =
            s.decoder.CheckCharacter(&s.line, at, at, +1, row.colour, row.expected, row.tolerance, 0, 1, -1, -1, nullptr);
        EXPECT_EQ(r.value, row.value) << row.colour << " " << row.expected;
    }
}

TEST(ModularMatch, CachedCharactersAcrossARange) {
    Scene s(0);
    const int start = s.FirstBar();
    VXOnedCharResult r = s.decoder.CheckCharacter(&s.line, start, start + 37, +1, 1, 0, 0, 1, 1, -1, -1, nullptr);
    // The range's upper end is excluded. Every bar of it is tried: the aligned ones read Start B, H, e, l, l, o and
    // the check character (76), others may match stray rows.
    const int expected[] = {kStartB, kH, 'e' - 32, 'l' - 32, 'l' - 32, 'o' - 32, 76};
    for (int j = 0; j < 7; ++j) {
        const VXPoint edge = s.line.elements.edges[start + 6 * j];
        int value = -1;
        for (const VXOnedCharResult& c : s.decoder.candidates)
            if (c.startEdge.x == edge.x && c.startEdge.y == edge.y) value = c.value;
        EXPECT_EQ(value, expected[j]) << j;
    }
    EXPECT_EQ(r.value, s.decoder.candidates.back().value);
    EXPECT_TRUE(r.values.empty());
}

}  // namespace
