// Lattices of zint-drawn symbols through the data-grid boundary, the codeword reading,
// the error correction and the codeword decoding.
#include <gtest/gtest.h>

#include <memory>
#include <set>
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
    {"dotcode-reads-dots", "DotCode reads dots 0123456789", 0},
    {"dotcode-digits", "1234567890", 0},  // FNC1 first: digits that are no GS1 data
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

// Reads 1 to 4 grow one side of the data grid by two lines, for a symbol whose edge
// lines the trimming took for noise. Past a symbol's real edge the grown lines hold no
// dots, and a read of them is mostly erasures that the correction can complete into a
// longer message (dotcode-reads-dots gave "...01234567897\x1d", dotcode-digits
// "123456789016"): such reads give nothing.
TEST(DotcodeLatticeDecode, EveryFixtureInEveryOrientation) {
    for (const Symbol& s : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        for (const LatticeTurn turn : {LatticeTurn::None, LatticeTurn::Quarter, LatticeTurn::Half,
                                       LatticeTurn::ThreeQuarters, LatticeTurn::Mirror}) {
            Decoder d;
            PlaceInLattice(d.lattice(), Turned(m, turn));
            const std::string where = std::string(s.fixture) + " turn " + std::to_string(static_cast<int>(turn));
            EXPECT_EQ(d.Read(), s.text) << where;
            EXPECT_EQ(d.lattice().gs1Flag, s.gs1) << where;
            VXQuad quad;
            const VXRectInt found = d.dotcode->GetDataGridBoundary(1, &quad);
            for (int read = 1; read <= 4; ++read)
                EXPECT_TRUE(d.dotcode->GetCodewordsOfRead(found, read).empty()) << where << " read " << read;
        }
    }
}

// Damage drawn straight into the lattice: dots lost in a band of columns are
// unreadable patterns the correction restores; losing half the symbol leaves nothing
// to read, never a wrong message.
TEST(DotcodeLatticeDecode, LostDotsAreCorrectedOrTheReadFails) {
    const Symbol& s = kSymbols[3];  // dotcode-long: three interleaved blocks
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    struct Band {
        int from, to;  // columns cleared, from the left edge
        bool read;
    };
    for (const Band band : {Band{10, 11, true}, Band{30, 32, true}, Band{0, m.width / 2, false}}) {
        ModuleMatrix damaged = m;
        for (int r = 0; r < m.height; ++r)
            for (int c = band.from; c <= band.to; ++c) damaged.modules[static_cast<size_t>(r) * m.width + c] = 0;
        Decoder d;
        PlaceInLattice(d.lattice(), damaged);
        const std::string text = d.Read();
        if (band.read)
            EXPECT_EQ(text, s.text) << band.from << ".." << band.to;
        else
            EXPECT_TRUE(text == "<no grid>" || text == "<no codewords>") << text;
    }
}

std::string MessageOf(Decoder& d, const std::vector<int>& codewords) {
    if (codewords.empty()) return "<no codewords>";
    const std::vector<uint8_t> bytes = d.dotcode->decoder.DecodeCodewords(codewords);
    return std::string(bytes.begin(), bytes.end());
}

// The read that grows the side the trimming cut two lines short reads the symbol.
TEST(DotcodeLatticeDecode, GrownReadRestoresTwoTrimmedEdgeLines) {
    for (const Symbol& s : {kSymbols[1], kSymbols[10]}) {  // dotcode-text, dotcode-digits
        Decoder d;
        PlaceInLattice(d.lattice(), LoadDumpFixture(s.fixture));
        VXQuad quad;
        const VXRectInt found = d.dotcode->GetDataGridBoundary(1, &quad);
        for (int read = 1; read <= 4; ++read) {
            VXRectInt cut = found;
            switch (read) {
                case 1: cut.maxX -= 2; cut.spanX -= 2; break;
                case 2: cut.minX += 2; cut.spanX -= 2; break;
                case 3: cut.maxY -= 2; cut.spanY -= 2; break;
                default: cut.minY += 2; cut.spanY -= 2; break;
            }
            EXPECT_NE(MessageOf(d, d.dotcode->GetCodewordsOfRead(cut, 0)), s.text) << s.fixture << " read " << read;
            EXPECT_EQ(MessageOf(d, d.dotcode->GetCodewordsOfRead(cut, read)), s.text) << s.fixture << " read " << read;
        }
    }
}

struct Message {
    std::vector<int> codewords;
    std::string bytes;
    int gs1;
};

TEST(DotcodeCodewordDecoding, CodeSetsShiftsAndTheGs1Decision) {
    const Message messages[] = {
        {{12, 34}, "1234", 1},
        {{101, 33, 34}, "AB", 0},
        {{102, 65, 12}, "a12", 0},
        {{104, 65, 66, 67, 1}, "abc01", 0},
        // A shift inside Code Set A reads the next codewords in B, then returns to A.
        {{101, 97, 65, 66, 33, 65, 95}, "abA\x01\x1f", 0},
        {{101, 105, 12, 34, 56, 78, 33}, "12345678A", 1},
        {{106, 33, 102, 33, 106, 12}, "AA12", 0},
        // "17" then three codewords of date, then the "10" of the next field.
        {{100, 24, 12, 31, 65}, "172412311065", 1},
        {{100, 24, 12, 31}, "1724123110", 1},
        {{100, 24}, "1724", 1},
        // FNC1: before the first or second byte it marks the message as not GS1.
        {{107, 12, 34}, "1234", 0},
        {{1, 107, 2}, "01\x1d" "02", 1},
        {{106, 33, 107, 34}, "AB", 0},
        {{106, 96}, "\r\n", 0},
        // HT, FS, GS, RS of Code Set B.
        {{106, 97, 98, 99, 100}, "\t\x1c\x1d\x1e", 0},
        {{5}, "05", 1},
        {{106}, "", 0},
        {{}, "", 0},
        // A digit and then a letter is no GS1 data.
        {{106, 16, 33}, "0A", 0},
        {{106, 17, 16}, "10", 1},
        // FNC3 marks a reader-initialisation symbol and adds nothing, in every set.
        {{109, 12, 34}, "1234", 1},
        {{106, 33, 109, 34}, "AB", 0},
        {{101, 33, 109, 34}, "AB", 0},
        // Byte, extended-channel and structured-append codewords are not read: no
        // message rather than a garbled one.
        {{106, 33, 108}, "", 0},
        {{12, 110, 34}, "", 0},
        {{12, 111, 34}, "", 0},
        {{12, 112, 34}, "", 0},
    };
    for (const Message& m : messages) {
        Decoder d;
        d.lattice().gs1Flag = 7;
        const std::vector<uint8_t> bytes = d.dotcode->decoder.DecodeCodewords(m.codewords);
        const std::string where = ::testing::PrintToString(m.codewords);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), m.bytes) << where;
        EXPECT_EQ(d.lattice().gs1Flag, m.gs1) << where;
    }
}

TEST(DotcodeCodewordDecoding, PatternsAreFiveOfNineDotsAndDistinct) {
    std::set<int> seen;
    for (int v = 0; v < kDotcodeCodewordCount; ++v) {
        const int pattern = DOTCODE_CODEWORD_PATTERNS[v];
        EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(pattern)), 5) << v;
        EXPECT_LT(pattern, 512) << v;
        EXPECT_EQ(DotcodeDecoder::GetCodewordIndex(pattern), v);
        seen.insert(pattern);
    }
    EXPECT_EQ(seen.size(), 113u);
    EXPECT_EQ(DotcodeDecoder::GetCodewordIndex(341), 0);
    EXPECT_EQ(DotcodeDecoder::GetCodewordIndex(460), 112);
    for (const int unused : {31, 62, 124, 248, 271, 391, 451, 472, 481, 482, 484, 488, 496, 0, 511, 15})
        EXPECT_EQ(DotcodeDecoder::GetCodewordIndex(unused), -1) << unused;
}

}  // namespace dotcode_codewords
}  // namespace
