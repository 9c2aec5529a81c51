// Aztec symbols drawn at a forced size with as much data as the size takes
// (scripts/aztec-capacity-fixtures): compact and full-range symbols of 1 to 4 layers and
// full-range ones of 8, 9 and 23 layers, which keep three or four check codewords
// (twelve or thirteen for the compact four-layer ones, whose count field is full).
// Rendered at 4 px per module with a margin and crossed by 3 to 6 dark or light
// scratches 1 to 3 px wide, each frame gives the symbol's payload or nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "support/Scratches.h"
#include "support/TestData.h"

namespace {
namespace aztec_scratched {

// The payload a capacity fixture holds: the quoted data of the zint command on its first
// line, as the symbol carries it (characters beyond ASCII as ISO/IEC 8859-1 bytes).
std::vector<uint8_t> PayloadOf(const std::string& fixture) {
    std::ifstream in(TestDataPath("dumps/" + fixture + ".txt"));
    std::string line;
    std::getline(in, line);
    const size_t from = line.find("-d '"), to = line.rfind('\'');
    if (from == std::string::npos || to <= from + 3) return {};
    std::vector<uint8_t> bytes;
    for (size_t i = from + 4; i < to; ++i) {
        const auto c = static_cast<uint8_t>(line[i]);
        if (c < 0x80) {
            bytes.push_back(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < to) {  // U+0080 .. U+07FF; the fixtures stay below U+0100
            bytes.push_back(static_cast<uint8_t>(((c & 0x1F) << 6) | (static_cast<uint8_t>(line[++i]) & 0x3F)));
        } else {
            return {};
        }
    }
    return bytes;
}

std::vector<BaseResult> Decode(const GreyImage& g) {
    return DecodeFrame(g, {NSVexilon::Aztec, NSVexilon::AztecCompact}, false);
}

TEST(AztecScratchedEndToEnd, SymbolsNearCapacityGiveTheirPayloadOrNothing) {
    // Sizes and the scratched frames of each of their payloads: the large symbols take
    // longest to decode.
    const struct {
        const char* size;
        int frames;
    } sizes[] = {{"c1", 12}, {"c2", 12}, {"c3", 12}, {"c4", 12}, {"f1", 12}, {"f2", 12},
                 {"f3", 12}, {"f4", 12}, {"f8", 6},   {"f9", 6},   {"f23", 3}};
    int fixtures = 0, scratched = 0, read = 0;
    for (const auto& size : sizes)
        for (const char* payload : {"digits", "upper", "text", "latin"}) {
            const std::string fixture = std::string("aztec-capacity-") + size.size + "-" + payload;
            const std::vector<uint8_t> expected = PayloadOf(fixture);
            ASSERT_FALSE(expected.empty()) << fixture;
            const ModuleMatrix m = LoadDumpFixture(fixture);
            RenderOptions o;
            o.moduleSize = 4.0f;
            o.quietZone = 3.0f;
            const GreyImage clean = Render(m, o);

            const std::vector<BaseResult> plain = Decode(clean);
            ASSERT_EQ(plain.size(), 1u) << fixture;
            EXPECT_EQ(plain[0].binaryData, expected) << fixture;

            // Scratches of their own for every symbol and frame.
            ++fixtures;
            for (int frame = 1; frame <= size.frames; ++frame) {
                const auto seed = static_cast<uint32_t>(100 * fixtures + frame);
                GreyImage g = clean;
                DrawScratches(g, RandomScratches(g, m.width, seed));
                const std::vector<BaseResult> results = Decode(g);
                EXPECT_LE(results.size(), 1u) << fixture << ", scratches " << seed;
                for (const BaseResult& r : results)
                    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()),
                              std::string(expected.begin(), expected.end()))
                        << fixture << ", scratches " << seed;
                ++scratched;
                read += results.empty() ? 0 : 1;
            }
        }
    // Refusing every damaged symbol would pass the checks above. Where the scratches
    // miss the data, or leave no more errors than the check codewords can spare (the
    // compact four-layer symbols keep twelve or thirteen), the symbol reads: 45 of these
    // frames when this was written. Losing a fifth of them fails.
    EXPECT_GE(read, 36) << read << " of " << scratched << " scratched frames read";
}

}  // namespace aztec_scratched
}  // namespace
