// The QR decoder on module grids of zint symbols: every content type at QR versions
// 1, 2, 7, 10, 25 and 40 in every mask and level, and Micro QR M1 to M4 at every level.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "records/ResultText.h"
#include "twod/QRGrid.h"
#include "support/TestNames.h"

namespace {

// One row of the table: a fixture and what decoding it must yield. The constructor defaults the
// last two fields, so only the GS1 and Structured Append rows spell out extras.
struct SymbolCase {
    SymbolCase(std::string fixture, std::string text, std::string characterSet,
               std::map<std::string, std::string> extras = {}, int isGS1 = 0)
        : fixture(std::move(fixture)), text(std::move(text)), characterSet(std::move(characterSet)),
          extras(std::move(extras)), isGS1(isGS1) {}
    std::string fixture;
    std::string text;
    std::string characterSet;  // the container's, as the parser chose it
    // Compared as a whole map, so an entry the decoder adds unasked fails the test just as a
    // missing one does.
    std::map<std::string, std::string> extras;
    int isGS1;
};

// GoogleTest finds this by argument type and prints the fixture's name for a failing case instead
// of a dump of the struct's bytes.
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.fixture; }

// The literal must break after \x1D: a hex escape takes every hex digit that follows, so the 2 and
// 1 of "21" would be swallowed. The separator ends field 10, whose length varies; field 01 has a
// fixed length and needs none.
const std::string kGS1Long = "0109501101530003" "10AB-123\x1D" "21XYZ%1";
const std::string kAlnum = "VEXILON QR 0123456789 $%*+-./:";
const std::string kLatin1 = "Größe café ÀÉÎ ñ ";
const std::string kKanji = "漢字テスト日本語";
const std::string kUnicode = "Ünïcödé ✓ 漢字 Ελληνικά ";
const std::string kAppend = "STRUCTURED APPEND 2 OF 3 ";

// XOR of the payload bytes: the parity a Structured Append symbol reports for itself.
std::string Parity(const std::string& bytes) {
    // The loop variable is unsigned so that bytes from 0x80 up do not sign-extend and turn the
    // result negative. "SASASA" leaves one S and one A unpaired: 0x53 ^ 0x41 = 0x12, reported as
    // "18".
    int p = 0;
    for (unsigned char c : bytes) p ^= c;
    return std::to_string(p);
}

std::map<std::string, std::string> AppendExtras(const std::string& payload) {
    // Index 1 of size 3 is the "2 OF 3" of the payloads, counted from zero. The parity of 77
    // belongs to the whole sequence, so it need not equal code_parity, which covers this symbol
    // alone.
    return {{"sequence_index", "1"}, {"sequence_size", "3"}, {"sequence_parity", "77"},
            {"code_parity", Parity(payload)}};
}

const std::map<std::string, std::string> kGS1Extra = {{"gs1", "1"}};

std::vector<SymbolCase> Cases() {
    std::vector<SymbolCase> cases = {
        {"qr-v1-L-m0-numeric", Repeat("0123456789", 4), ""},
        {"qr-v1-M-m1-alnum", Repeat("VX QR ", 3), ""},
        {"qr-v1-Q-m2-byte", "Größe ", "ISO8859-1"},
        {"qr-v1-H-m3-kanji", "漢字漢字", ""},
        {"qr-v1-L-m4-utf8", Repeat("Ü✓", 3), "UTF-8"},
        {"qr-v1-M-m5-eci4", Repeat("Žluť", 3), "ISO-8859-2"},
        {"qr-v1-Q-m6-gs1", "0109501101530003", "", kGS1Extra, 1},
        {"qr-v1-H-m7-structapp", "SASASA", "", AppendExtras("SASASA")},
        {"qr-v2-L-m0-numeric", Repeat("0123456789", 7), ""},
        {"qr-v2-M-m1-alnum", Repeat("VX QR ", 6), ""},
        {"qr-v2-Q-m2-byte", Repeat("Größe ", 3), "ISO8859-1"},
        {"qr-v2-H-m3-kanji", Repeat("漢字", 4), ""},
        {"qr-v2-L-m4-utf8", Repeat("Ü✓", 6), "UTF-8"},
        {"qr-v2-M-m5-eci7", "КиКи", "ISO-8859-5"},
        {"qr-v2-Q-m6-gs1", kGS1Long, "", kGS1Extra, 1},
        {"qr-v2-H-m7-structapp", "SA 2 OF 3 ", "", AppendExtras("SA 2 OF 3 ")},
    };
    struct Large {
        int version;
        // Repeats of the unit strings, not characters: 37 at version 7 means 370 digits, all that
        // 7-L can hold.
        int numeric, alnum, latin1, kanji, unicode;
        // The ECI number is part of the fixture's name and must fit eciName: 9 stands for
        // ISO-8859-7, 17 for ISO-8859-15.
        int eci;
        std::string eciUnit;
        const char* eciName;
        int eciCount, append;
    };
    const Large large[] = {
        {7, 37, 5, 5, 4, 3, 9, "Ελληνικά ", "ISO-8859-7", 13, 3},
        {10, 65, 10, 8, 9, 6, 17, "€uro œuvre ", "ISO-8859-15", 19, 6},
        {25, 305, 48, 42, 41, 31, 6, "Ąžuolas ", "ISO-8859-4", 124, 31},
        {40, 708, 113, 97, 98, 73, 11, "Türkçe ğış ", "ISO-8859-9", 211, 73},
    };
    // Each version gives eight rows, one per mask, with the levels L, M, Q, H gone through twice.
    // Version 7's ECI row becomes "qr-v7-M-m5-eci9" with its unit 13 times.
    for (const Large& l : large) {
        const std::string v = "qr-v" + std::to_string(l.version);
        auto name = [&](const std::string& rest) { return v + rest; };
        const std::string append = Repeat(kAppend, l.append);
        cases.push_back({name("-L-m0-numeric"), Repeat("0123456789", l.numeric), ""});
        cases.push_back({name("-M-m1-alnum"), Repeat(kAlnum, l.alnum), ""});
        cases.push_back({name("-Q-m2-byte"), Repeat(kLatin1, l.latin1), "ISO8859-1"});
        cases.push_back({name("-H-m3-kanji"), Repeat(kKanji, l.kanji), ""});
        cases.push_back({name("-L-m4-utf8"), Repeat(kUnicode, l.unicode), "UTF-8"});
        cases.push_back({name("-M-m5-eci" + std::to_string(l.eci)), Repeat(l.eciUnit, l.eciCount), l.eciName});
        // This text does not grow with the version, so in the large symbols the decoder must stop
        // at the end of the data and ignore the padding.
        cases.push_back({name("-Q-m6-gs1"), kGS1Long, "", kGS1Extra, 1});
        cases.push_back({name("-H-m7-structapp"), append, "", AppendExtras(append)});
    }
    // Lowercase letters do not fit alphanumeric mode, so "Micro QR M4 123" is byte data with a
    // character set, while "VEXILON M4-M 42" has none.
    const std::vector<SymbolCase> micro = {
        {"microqr-m1-m0", "12345", ""},
        {"microqr-m2-L-m1", "AB12CD", ""},
        {"microqr-m2-M-m2", "12345678", ""},
        {"microqr-m3-L-m3", "Größe", "ISO8859-1"},
        {"microqr-m3-M-m0", "漢字テス", ""},
        {"microqr-m4-L-m1", "Micro QR M4 123", "ISO8859-1"},
        {"microqr-m4-M-m2", "VEXILON M4-M 42", ""},
        {"microqr-m4-Q-m3", "31415926535897932", ""},
    };
    cases.insert(cases.end(), micro.begin(), micro.end());
    return cases;
}

class QRSymbols : public testing::TestWithParam<SymbolCase> {};

TEST_P(QRSymbols, DecodeExactlyAsSampledAndMirrored) {
    const SymbolCase& c = GetParam();
    const ModuleMatrix m = LoadDumpFixture(c.fixture);
    ASSERT_FALSE(m.Empty());
    // Both passes expect identical results, so a mirrored read may not leave a mark in the extras.
    for (bool transpose : {false, true}) {
        SCOPED_TRACE(transpose ? "mirrored" : "as sampled");
        auto container = ContainerFromMatrix(m, {transpose});
        QRDecoder decoder(container.get());
        ASSERT_EQ(decoder.Decode(), 1);
        const BaseResult& r = container->result;
        EXPECT_EQ(r.textualData, c.text);
        EXPECT_EQ(container->characterSet, c.characterSet);
        EXPECT_EQ(r.extra, c.extras);
        EXPECT_EQ(r.isGS1, c.isGS1);
        // The raw bytes are the payload as encoded: they read back as the text.
        const std::string bytes(r.binaryData.begin(), r.binaryData.end());
        // Kanji rows and plain ASCII rows both have an empty character set; only this character in
        // the text tells them apart. A new Kanji row without it would fall through to the bytewise
        // comparison and fail, as Kanji payloads are Shift JIS.
        if (c.characterSet.empty() && c.text.find("漢") != std::string::npos) {
            EXPECT_EQ(VexilonResultText::bytesToTextual(r.binaryData.data(), static_cast<int>(bytes.size()), "SHIFT_JIS"),
                      c.text);
        } else if (!c.characterSet.empty()) {
            EXPECT_EQ(VexilonResultText::bytesToTextual(r.binaryData.data(), static_cast<int>(bytes.size()),
                                                    c.characterSet),
                      c.text);
        } else {
            // Digits, alphanumerics and GS1 data, separator included, are ASCII, so the bytes
            // equal the text unconverted.
            EXPECT_EQ(bytes, c.text);
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and rejects duplicates,
// so the hyphenated fixture names go through TestName and no fixture may be listed twice.
INSTANTIATE_TEST_SUITE_P(Fixtures, QRSymbols, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SymbolCase>& info) { return TestName(info.param.fixture); });

}  // namespace
