// The QR decoder on damaged, faint, inverted and hostile module grids.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "twod/QRGrid.h"
#include "support/TestNames.h"

namespace {

int Decode(const ModuleMatrix& m, const GridOptions& o = {}, std::string* text = nullptr) {
    auto c = ContainerFromMatrix(m, o);
    QRDecoder decoder(c.get());
    const int rc = decoder.Decode();
    if (text != nullptr) *text = c->result.textualData;
    return rc;
}

// In version 1 the bottom-right 8 x 12 modules (columns 13..20, rows 9..20) hold the
// first twelve codewords, one in each 2 x 4 block. One flipped module per block is
// one wrong codeword.
void DamageCodewords(ModuleMatrix& m, int count) {
    for (int k = 0; k < count; ++k) FlipModule(m, 20 - 2 * (k / 3), 9 + 4 * (k % 3));
}

struct CapacityCase {
    const char* fixture;
    std::string text;
    int correctable;  // half the check words of the one block
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.fixture; }

class QRErrorCapacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(QRErrorCapacity, CorrectsUpToHalfTheCheckWordsAndNoMore) {
    const CapacityCase& c = GetParam();
    ModuleMatrix m = LoadDumpFixture(c.fixture);
    DamageCodewords(m, c.correctable);
    std::string text;
    ASSERT_EQ(Decode(m, {}, &text), 1);
    EXPECT_EQ(text, c.text);
    DamageCodewords(m = LoadDumpFixture(c.fixture), c.correctable + 1);
    EXPECT_EQ(Decode(m), 0);
}

INSTANTIATE_TEST_SUITE_P(Version1, QRErrorCapacity,
                         testing::Values(CapacityCase{"qr-v1-L-m0-numeric", Repeat("0123456789", 4), 3},
                                         CapacityCase{"qr-v1-M-m1-alnum", Repeat("VX QR ", 3), 5},
                                         CapacityCase{"qr-v1-Q-m2-byte", "Größe ", 6},
                                         CapacityCase{"qr-v1-H-m3-kanji", "漢字漢字", 8}),
                         [](const auto& info) { return TestName(info.param.fixture); });

TEST(QRDecoderDamage, ErrorsSpreadOverTheBlocksOfALargeSymbolAreCorrected) {
    // Version 7-M has four blocks of 18 check words. Its two rightmost column pairs,
    // rows 9..44, hold the first 18 interleaved codewords: four or five per block.
    ModuleMatrix m = LoadDumpFixture("qr-v7-M-m1-alnum");
    for (int k = 0; k < 18; ++k) FlipModule(m, 44 - 2 * (k / 9), 9 + 4 * (k % 9));
    std::string text;
    ASSERT_EQ(Decode(m, {}, &text), 1);
    EXPECT_EQ(text, Repeat("VEXILON QR 0123456789 $%*+-./:", 5));

    // A blot over a third of the symbol is beyond any block's capacity.
    for (int column = 20; column < 45; ++column)
        for (int row = 20; row < 45; ++row) FlipModule(m, column, row);
    EXPECT_EQ(Decode(m), 0);
}

TEST(QRDecoderDamage, MicroQRCorrectsFromM2OnAndM1OnlyDetects) {
    // The rightmost column pair of a Micro QR symbol holds its first codewords in 2 x 4
    // blocks from the bottom up.
    struct Case {
        const char* fixture;
        int wrongCodewords;
        int decodes;
    };
    for (const Case& c : {Case{"microqr-m1-m0", 1, 0}, Case{"microqr-m2-L-m1", 2, 1},
                          Case{"microqr-m2-L-m1", 3, 0}, Case{"microqr-m4-Q-m3", 2, 1}}) {
        ModuleMatrix m = LoadDumpFixture(c.fixture);
        const int n = m.width;
        for (int k = 0; k < c.wrongCodewords; ++k) FlipModule(m, n - 1, n - 1 - 4 * k);
        EXPECT_EQ(Decode(m), c.decodes) << c.fixture << ", " << c.wrongCodewords << " wrong";
    }
}

TEST(QRDecoderDamage, VersionReadFromTheBottomLeftWhenTheTopRightBlockIsDamaged) {
    ModuleMatrix m = LoadDumpFixture("qr-v25-Q-m2-byte");
    const int n = m.width;
    auto damage = [&](bool topRight, int modules) {
        for (int k = 0; k < modules; ++k) {
            const int along = k / 3, across = k % 3;
            if (topRight)
                FlipModule(m, n - 11 + across, along);
            else
                FlipModule(m, along, n - 11 + across);
        }
    };
    damage(true, 18);  // nothing of the top-right number is left
    ASSERT_EQ(Decode(m), 1);
    damage(false, 3);  // three wrong bits in the other copy are still read
    ASSERT_EQ(Decode(m), 1);
    damage(false, 18);
    EXPECT_EQ(Decode(m), 0);
}

// The format bits in reading order, as the decoder takes them: around the top-left
// finder for QR (the other copy is left alone), beside the finder for Micro QR.
std::vector<std::pair<int, int>> FormatModules(bool micro) {
    std::vector<std::pair<int, int>> p;
    if (micro) {
        for (int x = 1; x <= 8; ++x) p.push_back({x, 8});
        for (int y = 7; y >= 1; --y) p.push_back({8, y});
        return p;
    }
    for (int x = 0; x < 6; ++x) p.push_back({x, 8});
    p.push_back({7, 8});
    p.push_back({8, 8});
    p.push_back({8, 7});
    for (int y = 5; y >= 0; --y) p.push_back({8, y});
    return p;
}

TEST(QRDecoderDamage, FormatPrintedWithoutItsMaskIsRead) {
    struct Case {
        const char* fixture;
        bool micro;
        int mask;
    };
    for (const Case& c : {Case{"qr-v2-M-m1-alnum", false, 0x5412}, Case{"microqr-m4-M-m2", true, 0x4445}}) {
        SCOPED_TRACE(c.fixture);
        ModuleMatrix m = LoadDumpFixture(c.fixture);
        const auto modules = FormatModules(c.micro);
        for (size_t i = 0; i < modules.size(); ++i)
            if ((c.mask >> (14 - i)) & 1) FlipModule(m, modules[i].first, modules[i].second);
        if (!c.micro) {
            // The second copy, beside the other two finders.
            const int n = m.width;
            for (int i = 0; i < 15; ++i) {
                if (((c.mask >> (14 - i)) & 1) == 0) continue;
                if (i < 7)
                    FlipModule(m, 8, n - 1 - i);
                else
                    FlipModule(m, n - 8 + (i - 7), 8);
            }
        }
        EXPECT_EQ(Decode(m), 1);
    }
}

TEST(QRDecoderDamage, ThresholdsFollowTheGreyLevels) {
    struct Case {
        uint8_t dark, light;
        int decodes;
    };
    const ModuleMatrix m = LoadDumpFixture("qr-v2-H-m3-kanji");
    for (const Case& c : {Case{0, 255, 1}, Case{150, 230, 1},  // dark only below 168
                          Case{60, 120, 1},                      // light only above 88
                          Case{100, 120, 1},                     // split only at 108
                          Case{120, 126, 1},                     // only the cells' own mean splits them
                          Case{124, 124, 0}}) {                  // nothing splits one grey
        SCOPED_TRACE(testing::Message() << int(c.dark) << " / " << int(c.light));
        GridOptions o;
        o.dark = c.dark;
        o.light = c.light;
        EXPECT_EQ(Decode(m, o), c.decodes);
    }
}

TEST(QRDecoderDamage, InvertedSymbolNeedsTheInvertedFlag) {
    const ModuleMatrix m = LoadDumpFixture("qr-v7-L-m0-numeric");
    GridOptions o;
    o.inverted = true;
    std::string text;
    ASSERT_EQ(Decode(m, o, &text), 1);
    EXPECT_EQ(text, Repeat("0123456789", 37));

    // The same light-on-dark grid taken as dark-on-light reads nothing.
    auto c = ContainerFromMatrix(m, o);
    c->inverted = 0;
    EXPECT_EQ(QRDecoder(c.get()).Decode(), 0);
}

TEST(QRDecoderDamage, M1NeedsItsFinderAndALightMargin) {
    struct Case {
        const char* label;
        int marginDark;    // cells of the row and column beyond the symbol made dark
        int finderWrong;   // finder cells flipped
        int decodes;
    };
    const ModuleMatrix m = LoadDumpFixture("microqr-m1-m0");
    for (const Case& c : {Case{"clean", 0, 0, 1}, Case{"four dark margin cells", 4, 0, 1},
                          Case{"dark margin column", 12, 0, 0}, Case{"finder and margin", 2, 3, 0},
                          Case{"finder far off", 0, 10, 0}}) {
        SCOPED_TRACE(c.label);
        auto container = ContainerFromMatrix(m);
        for (int b = 0; b < c.marginDark; ++b) container->moduleGrid[11][b] = 0;
        for (int k = 0; k < c.finderWrong; ++k) container->moduleGrid[k % 7][k / 7] ^= 0xFF;
        EXPECT_EQ(QRDecoder(container.get()).Decode(), c.decodes);
    }
}

// A Micro QR whose last row the frame cut: sampled as light margin it does not decode;
// read again with the greys the frame kept of it, it does. Greys that do not repair it
// leave the grid as it was, and a cut module listed outside the symbol is refused.
TEST(QRDecoderDamage, CutModulesAreReadOnceMoreFromTheFrame) {
    const ModuleMatrix m = LoadDumpFixture("microqr-micro1");
    const int n = m.width;
    auto cutLastRow = [&](bool keptGreys) {
        auto c = ContainerFromMatrix(m);
        for (int a = 0; a < n; ++a) {
            const uint8_t kept = keptGreys ? c->moduleGrid[a][n - 1] : uint8_t{255};
            c->moduleGrid[a][n - 1] = 255;
            c->cutModules.push_back(QRCutModule{a, n - 1, kept});
        }
        return c;
    };
    auto margin = cutLastRow(false);
    QRDecoder marginDecoder(margin.get());
    EXPECT_EQ(marginDecoder.Decode(), 0);

    auto kept = cutLastRow(true);
    QRDecoder keptDecoder(kept.get());
    ASSERT_EQ(keptDecoder.DecodeCutModules(), 1);
    EXPECT_EQ(kept->result.textualData, "MICRO1");

    // Every cut module read dark: still no symbol, and the margin's greys back.
    auto dark = cutLastRow(true);
    for (QRCutModule& cut : dark->cutModules) cut.grey = 0;
    QRDecoder darkDecoder(dark.get());
    EXPECT_EQ(darkDecoder.DecodeCutModules(), 0);
    for (int a = 0; a < n; ++a) EXPECT_EQ(dark->moduleGrid[a][n - 1], 255) << "column " << a;

    auto stray = cutLastRow(true);
    stray->cutModules.push_back(QRCutModule{n, 0, 0});
    QRDecoder strayDecoder(stray.get());
    EXPECT_EQ(strayDecoder.DecodeCutModules(), 0);
    EXPECT_EQ(stray->moduleGrid[0][n - 1], 255);

    auto none = ContainerFromMatrix(m);
    QRDecoder noneDecoder(none.get());
    EXPECT_EQ(noneDecoder.DecodeCutModules(), 0);
}

TEST(QRDecoderDamage, HostileGridsReadNothing) {
    std::mt19937 random(7);
    auto c = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    for (int n : {0, 9, 10, 11, 12, 13, 17, 19, 21, 23, 45, 177, 178, 1000, -5}) {
        for (int micro : {0, 1}) {
            c->dimension = n;
            c->isMicro = micro;
            c->version = QRDecoder::Version_getProvisionalVersionForDimension(n);
            for (auto& column : c->moduleGrid)
                for (uint8_t& cell : column) cell = static_cast<uint8_t>(random());
            EXPECT_EQ(QRDecoder(c.get()).Decode(), 0) << n << (micro ? " micro" : "");
        }
    }
    // A Micro QR version that contradicts the grid's size.
    auto m1 = ContainerFromMatrix(LoadDumpFixture("microqr-m1-m0"));
    m1->version = QRDecoder::Version_getVersionForNumber(44);
    EXPECT_EQ(QRDecoder(m1.get()).Decode(), 0);
}

}  // namespace
