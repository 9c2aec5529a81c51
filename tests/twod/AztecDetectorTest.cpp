// The Aztec detector on rendered symbols: symbol sizes, orientation and mirroring,
// the thresholds it tries, and the reference-grid probes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GaloisField.h"
#include "core/ReedSolomonCodec.h"
#include "core/ReedSolomonDecoder.h"
#include "core/VXGeometry.h"
#include "twod/FinderTestImages.h"
#include "twod/VXCommon2D.h"
#include "twod/aztec/Aztec.h"

namespace {
namespace aztec_detector {

TEST(AztecDetector, SymbolSizes) {
    const struct {
        int layers;
        bool compact;
        int size;
    } rows[] = {{1, true, 15},   {4, true, 27},   {1, false, 19},  {4, false, 31},  {5, false, 37},
                {12, false, 67}, {26, false, 125}, {27, false, 131}, {28, false, 135}, {32, false, 151}};
    for (const auto& row : rows)
        EXPECT_EQ(AztecSymbolSize(row.layers, row.compact), row.size) << row.layers << (row.compact ? " compact" : "");
}

VXFinder FindBullseye(const ImageView& v, int kind) {
    for (const VXFinder& f : VXCommon2D::SearchForFinderPatternsInRegion(v.Whole(), v.get(), {128, 198, 58}, 3, 2))
        if (f.kind == kind) return f;
    ADD_FAILURE() << "no bullseye of kind " << kind;
    return VXFinder();
}

TEST(AztecDetector, OrientationAndMirroringReorderTheFinderCorners) {
    const ModuleMatrix m = LoadDumpFixture("aztec-compact-2");
    for (const auto& [rotation, mirror] : {std::pair{0.0f, false}, std::pair{90.0f, false}, std::pair{180.0f, true}}) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.rotationDeg = rotation;
        o.mirror = mirror;
        const GreyImage g = Render(m, o);
        const ImageView v(g);
        VXFinder f = FindBullseye(v, FINDER_AZTEC_COMPACT);
        NSVexilon::Config config;
        Aztec aztec(v.get(), &f, &config);
        ASSERT_EQ(aztec.Decode(), 1) << rotation;
        // Corner 0 is now the symbol's top-left, whatever the view.
        const VXPoint topLeft = g.MapModule(9.5f - 3.5f, 9.5f - 3.5f);
        EXPECT_LE(VXDistanceBetweenTwoPoints(f.corners.corners[0], topLeft), 1.0f) << rotation;
        EXPECT_EQ(VXIsClockwise(f.corners.corners), !mirror) << rotation;
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(VXDistanceBetweenTwoPoints(aztec.container->result.location[c], g.corners[c]), 3.0f)
                << rotation << " corner " << c;
    }
}

TEST(AztecDetector, ThresholdRetriesStopAtTheEndsOfTheFindersRange) {
    // Dark modules at 90 and light ones at 160: thresholds from 91 to 160 read the
    // symbol. The finder's threshold t is tried first, then t - 20, t + 20, t - 40 and
    // t + 40; one beyond the finder's range tries the range's end instead, once.
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.dark = 90.0f;
    o.light = 160.0f;
    const ImageView v(Render(LoadDumpFixture("aztec-hello"), o));
    const VXFinder f = FindBullseye(v, FINDER_AZTEC_COMPACT);
    NSVexilon::Config config;
    const struct {
        int threshold, minimum, maximum;
        int decodedAt;  // 0: nothing read
    } rows[] = {
        {60, 60, 100, 100},  // 60, 80, 100
        {60, 60, 80, 0},     // 60, 80
        {70, 50, 95, 95},    // 70, 50, 90, 95
        {170, 155, 175, 155},
    };
    for (const auto& row : rows) {
        VXFinder tried = f;
        tried.threshold = row.threshold;
        tried.minThreshold = row.minimum;
        tried.maxThreshold = row.maximum;
        Aztec aztec(v.get(), &tried, &config);
        const int decodes = row.decodedAt != 0 ? 1 : 0;
        EXPECT_EQ(aztec.Decode(), decodes) << row.threshold << " in " << row.minimum << ".." << row.maximum;
        EXPECT_EQ(aztec.decoded, decodes);
        if (decodes != 0) EXPECT_EQ(aztec.container->threshold, row.decodedAt);
    }
}

// The mode message's bits, one 4-bit word after the other, most significant bit first.
std::vector<char> ModeBits(const std::vector<int>& words) {
    std::vector<char> bits;
    for (int w : words)
        for (int b = 3; b >= 0; --b) bits.push_back(static_cast<char>((w >> b) & 1));
    return bits;
}

// Five check words (compact) correct two words of the mode message, six (full-range)
// three. A ring read further off names no symbol, even where the decoder reaches a
// mode message one word further away.
TEST(AztecDetector, ModeMessageCorrectionsStopAtHalfItsCheckWords) {
    const GaloisField& field = *GaloisField::AZTEC_PARAM;
    const struct {
        bool compact;
        std::vector<int> data;  // layers - 1, then data codewords - 1
        int layers, dataCodewords;
    } symbols[] = {
        {true, {0x9, 0x3}, 3, 20},             // 10 010011
        {false, {0x2, 0x0, 0x6, 0x3}, 5, 100},  // 00100 00001100011
    };
    for (const auto& s : symbols) {
        const int check = s.compact ? 5 : 6;
        const std::vector<int> clean = testcodec::Encode(field, s.data, check);
        auto container = std::make_unique<AztecContainer>();
        container->modeRingDistance = s.compact ? 5 : 7;
        AztecDetector d(container.get(), nullptr);

        // Up to half the check words: corrected, and the parameters read.
        std::vector<int> damaged = clean;
        for (int e = 0; e < check / 2; ++e) damaged[static_cast<size_t>(2 * e + 1)] ^= 0x6 + e;
        std::vector<char> bits = ModeBits(damaged);
        ASSERT_EQ(d.CorrectParameterData(bits.data(), s.compact ? 1 : 0), 0) << s.compact;
        ASSERT_EQ(d.GetParameters(reinterpret_cast<uint8_t*>(bits.data())), 0) << s.compact;
        EXPECT_EQ(container->layers, s.layers) << s.compact;
        EXPECT_EQ(container->dataCodewords, s.dataCodewords) << s.compact;

        // One word more: the first such damage of the compact message that the decoder
        // still takes to a mode message is refused.
        if (!s.compact) continue;
        bool reached = false;
        for (int v = 1; v < 16 && !reached; ++v)
            for (int first = 0; first + 2 < 7 && !reached; ++first) {
                damaged = clean;
                damaged[static_cast<size_t>(first)] ^= v;
                damaged[static_cast<size_t>(first + 1)] ^= 1 + (v + 4) % 15;
                damaged[static_cast<size_t>(first + 2)] ^= 1 + (v + 9) % 15;
                auto block = std::make_shared<std::vector<int>>(damaged);
                if (ReedSolomonDecoder(GaloisField::AZTEC_PARAM).Decode(block, check) != 1) continue;
                reached = true;
                bits = ModeBits(damaged);
                EXPECT_EQ(d.CorrectParameterData(bits.data(), 1), -1) << "three words off, value " << v;
            }
        EXPECT_TRUE(reached);
    }
}

TEST(AztecDetector, ReferenceGridProbes) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    const GreyImage g = Render(LoadDumpFixture("aztec-full-5"), o);
    const ImageView v(g);
    VXFinder f = FindBullseye(v, FINDER_AZTEC);
    NSVexilon::Config config;
    Aztec aztec(v.get(), &f, &config);
    AztecDetector& d = aztec.detector;
    aztec.container->threshold = 128;
    const float c = 18.5f;  // the centre module of 37
    const auto at = [&](float x, float y) { return g.MapModule(c + x, c + y); };

    // The reference line x = 16 alternates module by module from the cross to the corner.
    float quality = 0.0f;
    const int changes = d.TransitionsCountBetweenPoints(at(16, 0), at(16, -16), 1.0f, -16, &quality);
    EXPECT_GE(changes, 15);
    EXPECT_LE(changes, 16);
    EXPECT_GT(quality, 0.5f);
    // Expecting 16 changes along a line of data modules stops at an irregular run.
    EXPECT_EQ(d.TransitionsCountBetweenPoints(at(-17, -17), at(17, -17), 1.0f, 34, &quality), 0);
    EXPECT_EQ(quality, 0.0f);

    // A corner predicted two pixels off is moved back onto the grid corner.
    const VXPoint truth = at(16, -16);
    const VXPoint refined = d.CorrectCorner(at(16, 0), Pt(truth.x + 1.5f, truth.y - 1.2f), at(0, -16), 16);
    EXPECT_LE(VXDistanceBetweenTwoPoints(refined, truth), 1.0f);
}

TEST(AztecDetector, TransitionSpacingQuality) {
    std::vector<VXPoint> even = {Pt(0, 0), Pt(4, 0), Pt(8, 0), Pt(12, 0), Pt(16, 0)};
    std::vector<VXPoint> uneven = {Pt(0, 0), Pt(4, 0), Pt(12, 0), Pt(14, 0), Pt(16, 0)};
    AztecDetector d;
    EXPECT_FLOAT_EQ(d.EstimatePointsQuality(even.data(), 5, -8), 5.0f / 4.0f);
    EXPECT_LT(d.EstimatePointsQuality(uneven.data(), 5, -8), 1.0f);
    // Fewer points than expected divide the quality by the shortfall plus one.
    EXPECT_FLOAT_EQ(d.EstimatePointsQuality(even.data(), 5, 8), 5.0f / 4.0f / 4.0f);
    EXPECT_EQ(d.EstimatePointsQuality(even.data(), 0, 8), 0.0f);
}

}  // namespace aztec_detector
}  // namespace
