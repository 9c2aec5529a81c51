// Lattices of zint-drawn symbols through the data-grid boundary, the codeword reading,
// the error correction and the codeword decoding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dotcode/DotLattice.h"
#include "dotcode/Dotcode.h"
#include "records/Config.h"
#include "support/TestNames.h"

namespace {
namespace dotcode_codewords {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Symbol {
    const char* fixture;
    std::string text;
    int gs1;
};

const Symbol kSymbols[] = {
    {"dotcode-vexilon", "Vexilon", 0},
    {"dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789", 0},
    {"dotcode-sets", "Tab\there, CR LF\r\nlower UPPER 0123456789 \x01\x1f~", 0},
    {"dotcode-long", Repeat("DotCode long message 0123456789 ", 12), 0},
    {"dotcode-mask0", "Vexilon DotCode", 0},
    {"dotcode-mask1", "1234567", 0},
    {"dotcode-narrow", "Narrow DotCode", 0},
    {"dotcode-gs1", "01095011015300031725123110ABC123", 1},
    {"dotcode-gs1-fields", "010950110153000310AB-12\x1d" "21XY9", 1},
};

// A front object without an image: only its lattice and decoder are used.
struct Decoder {
    NSVexilon::Config config;
    std::unique_ptr<Dotcode> dotcode{new Dotcode(nullptr, nullptr, nullptr, &config, 1, nullptr)};
    DotcodeContainer& lattice() { return *dotcode->container; }

    // Boundary, codewords and bytes of the lattice as it stands; empty when any fails.
    std::string Read(VXQuad* quad = nullptr) {
        VXQuad q;
        const VXRectInt bounds = dotcode->GetDataGridBoundary(1, quad != nullptr ? quad : &q);
        if (bounds.spanX <= 0) return "<no grid>";
        const std::vector<int> codewords = dotcode->decoder.GetCodewordsFromBoundary(bounds);
        if (codewords.empty()) return "<no codewords>";
        const std::vector<uint8_t> bytes = dotcode->decoder.DecodeCodewords(codewords);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST(DotcodeLatticeDecode, EveryFixtureInEveryOrientation) {
    for (const Symbol& s : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        for (const LatticeTurn turn : {LatticeTurn::None, LatticeTurn::Quarter, LatticeTurn::Half,
                                       LatticeTurn::ThreeQuarters, LatticeTurn::Mirror}) {
            Decoder d;
            PlaceInLattice(d.lattice(), Turned(m, turn));
            EXPECT_EQ(d.Read(), s.text) << s.fixture << " turn " << static_cast<int>(turn);
            EXPECT_EQ(d.lattice().gs1Flag, s.gs1) << s.fixture << " turn " << static_cast<int>(turn);
        }
    }
}

}  // namespace dotcode_codewords
}  // namespace
