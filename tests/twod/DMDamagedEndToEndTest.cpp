// Small Data Matrix symbols, damaged or cut by the frame, give their payload or nothing.
// A 10 x 10 symbol keeps five check codewords for three of data: a reading whose
// codewords lie two or three errors from another symbol's was corrected into that
// symbol, and the many readings of one frame made such a set turn up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/GaloisField.h"
#include "core/ReedSolomonCodec.h"
#include "core/DecodingSpeed.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "twod/DMGrid.h"

namespace {
namespace dm_damaged {

std::string Text(const BaseResult& r) { return std::string(r.binaryData.begin(), r.binaryData.end()); }

// The matrix turned clockwise by `quarters` quarter turns.
ModuleMatrix Turned(const ModuleMatrix& m, int quarters) {
    ModuleMatrix r = m;
    for (int k = 0; k < quarters; ++k) {
        ModuleMatrix t;
        t.width = r.height;
        t.height = r.width;
        t.modules.assign(r.modules.size(), 0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                t.modules[static_cast<size_t>(x) * t.width + (r.height - 1 - y)] = r.At(x, y);
        r = t;
    }
    return r;
}

// Whole pixels per module, with margins in modules on the left, top, right and bottom;
// a negative margin is that many modules the frame cuts away.
GreyImage DrawBlocks(const ModuleMatrix& m, int px, const std::array<int, 4>& margin, bool invert) {
    const int cutLeft = std::max(0, -margin[0]), cutTop = std::max(0, -margin[1]);
    const int cutRight = std::max(0, -margin[2]), cutBottom = std::max(0, -margin[3]);
    const int columns = m.width - cutLeft - cutRight, rows = m.height - cutTop - cutBottom;
    const int left = std::max(0, margin[0]) * px, top = std::max(0, margin[1]) * px;
    GreyImage g;
    g.width = left + columns * px + std::max(0, margin[2]) * px;
    g.height = top + rows * px + std::max(0, margin[3]) * px;
    g.pixels.assign(static_cast<size_t>(g.width) * g.height, invert ? 0 : 255);
    for (int y = 0; y < rows * px; ++y)
        for (int x = 0; x < columns * px; ++x)
            if (m.At(cutLeft + x / px, cutTop + y / px))
                g.pixels[static_cast<size_t>(top + y) * g.width + left + x] = invert ? 255 : 0;
    return g;
}

// Frames in which one-character 10 x 10 symbols were read as another payload: cut by
// one module, or flush in a corner and light on dark.
TEST(DMDamagedEndToEnd, CutOrCornerSymbolsGiveTheirPayloadOrNothing) {
    const struct {
        const char* fixture;
        const char* payload;
        int px;
        int quarters;
        std::array<int, 4> margin;
        bool invert;
        int speed;
        const char* wrongly;  // what it read
    } rows[] = {
        {"dm-seven", "7", 10, 1, {4, 4, 0, 0}, true, NSVexilon::Normal, "[)>\\x1e06\\x1da77\\x1e\\x04"},
        {"dm-upper-n", "N", 4, 2, {4, -1, 4, 4}, false, NSVexilon::Normal, "39'"},
        {"dm-upper-n", "N", 4, 1, {-1, 4, 4, 4}, false, NSVexilon::Normal, "39'"},
        {"dm-upper-y", "Y", 3, 2, {4, 4, 4, -1}, false, NSVexilon::Fast, "71]"},
        {"dm-lower-p", "p", 2, 3, {4, -1, 4, 4}, false, NSVexilon::Normal, "7293"},
        {"dm-lower-p", "p", 4, 3, {4, -1, 4, 4}, false, NSVexilon::Slow, "7293"},
    };
    for (const auto& row : rows) {
        const GreyImage g = DrawBlocks(Turned(LoadDumpFixture(row.fixture), row.quarters), row.px, row.margin,
                                       row.invert);
        for (const BaseResult& r : DecodeFrameAt(g, row.speed, {}, true))
            EXPECT_EQ(Text(r), row.payload) << row.fixture << " at " << row.px << " px, turned " << row.quarters
                                            << ", once read as " << row.wrongly;
    }
    // The symbol in the corner is whole: it still reads.
    const std::vector<BaseResult> seven = DecodeFrameAt(
        DrawBlocks(Turned(LoadDumpFixture("dm-seven"), 1), 10, {4, 4, 0, 0}, true), NSVexilon::Normal,
        {}, true);
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(Text(seven[0]), "7");
}

// The symbol with the codewords given, drawn over the matrix of `m` (same size).
ModuleMatrix WithCodewords(ModuleMatrix m, const std::vector<int>& codewords) {
    const DMVersion* v = VersionForDimensions(m.width, m.height, 0, nullptr);
    const int rr = v->regionRows, rc = v->regionColumns;
    const int mapRows = m.height / (rr + 2) * rr, mapColumns = m.width / (rc + 2) * rc;
    GridMatrix::VisitMatrix(mapRows, mapColumns, [&](const std::array<BitPos, 8>& bits, int index) {
        for (size_t k = 0; k < 8; ++k) {
            const int column = bits[k].column + 1 + 2 * (bits[k].column / rc);
            const int row = bits[k].row + 1 + 2 * (bits[k].row / rr);
            m.modules[static_cast<size_t>(row) * m.width + column] =
                static_cast<uint8_t>((codewords[static_cast<size_t>(index)] >> (7 - k)) & 1);
        }
    });
    return m;
}

// A symbol damaged so that its codewords lie as many errors from another symbol's as its
// check codewords can just correct, and further from its own: the other symbol's payload
// must not be read. The other symbol differs in its first data codeword only, so the two
// differ in that codeword and every check codeword.
TEST(DMDamagedEndToEnd, DamageNearAnotherSymbolReadsNothingElse) {
    const struct {
        const char* fixture;
        int data;
        int nearOther;  // errors from the other symbol's codewords
    } rows[] = {
        {"dm-seven", 3, 2},    // 10 x 10: 5 check codewords
        {"dm-upper-n", 3, 2},  //
        {"dm-12x12", 5, 3},    // 7 check codewords
        {"dm-8x18", 5, 3},     //
        {"dm-14x14", 8, 5},    // 10 check codewords
    };
    for (const auto& row : rows) {
        const ModuleMatrix clean = LoadDumpFixture(row.fixture);
        const DMReading own = DMRead(DMGridFromMatrix(clean));
        ASSERT_EQ(own.decoded, DatamatrixDecoder::kDecoded) << row.fixture;
        const std::vector<int> mine(own.codewords.begin(), own.codewords.end());
        std::vector<int> data(mine.begin(), mine.begin() + row.data);
        data[0] = data[0] == '9' + 1 ? '8' + 1 : '9' + 1;  // another ASCII digit
        const int check = static_cast<int>(mine.size()) - row.data;
        const std::vector<int> other = testcodec::Encode(*GaloisField::DATA_MATRIX_FIELD_256, data, check);
        // Take the other symbol's codewords where they differ, but for `nearOther` of them.
        std::vector<int> damaged = mine;
        int kept = 0, taken = 0;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i] == other[i]) continue;
            if (kept < row.nearOther) {
                ++kept;
            } else {
                damaged[i] = other[i];
                ++taken;
            }
        }
        ASSERT_EQ(kept, row.nearOther) << row.fixture;
        ASSERT_GT(taken, row.nearOther) << row.fixture << ": nearer its own codewords";
        const ModuleMatrix m = WithCodewords(clean, damaged);
        const DMReading read = DMRead(DMGridFromMatrix(m));
        ASSERT_EQ(std::vector<int>(read.codewords.begin(), read.codewords.end()), damaged) << row.fixture;

        RenderOptions o;
        o.moduleSize = 4.0f;
        o.quietZone = 4.0f;
        const GreyImage g = Render(m, o);
        for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow})
            for (const BaseResult& r : DecodeFrameAt(g, speed, {}, true))
                EXPECT_EQ(Text(r), own.text) << row.fixture << " at speed " << speed << ", " << taken
                                             << " codewords damaged";
    }
}

// The guard keeps what a 10 x 10 block can vouch for: one damaged codeword, data or
// check, is corrected and the symbol reads its own payload at every speed.
TEST(DMDamagedEndToEnd, OneDamagedCodewordOfA10x10StillReads) {
    for (const char* fixture : {"dm-seven", "dm-10x10"}) {
        const ModuleMatrix clean = LoadDumpFixture(fixture);
        const DMReading own = DMRead(DMGridFromMatrix(clean));
        ASSERT_EQ(own.decoded, DatamatrixDecoder::kDecoded) << fixture;
        const std::vector<int> mine(own.codewords.begin(), own.codewords.end());
        for (size_t at = 0; at < mine.size(); ++at) {
            std::vector<int> damaged = mine;
            damaged[at] ^= 0xA5;
            RenderOptions o;
            o.moduleSize = 4.0f;
            o.quietZone = 4.0f;
            const GreyImage g = Render(WithCodewords(clean, damaged), o);
            for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
                const std::vector<BaseResult> r = DecodeFrameAt(g, speed, {}, true);
                ASSERT_EQ(r.size(), 1u) << fixture << ", codeword " << at << " damaged, at speed " << speed;
                EXPECT_EQ(Text(r[0]), own.text) << fixture << ", codeword " << at << " damaged, at speed " << speed;
            }
        }
    }
}

}  // namespace dm_damaged
}  // namespace
