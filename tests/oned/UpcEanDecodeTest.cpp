// UPC/EAN chains: the layout and parities Decode accepts, the implicit digits, check
// digits, quiet zones and add-ons; ShouldCancel on partial chains; UPC-E expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oned/UpcEan.h"

namespace {
namespace upc_ean_decode {

constexpr int kGuard = 100, kCentre = 101, kSpecial = 102, kAddOnGuard = 103, kDelimiter = 104;

// Digit codes from digits and their sets: 'A' odd parity, 'B' even.
std::vector<int> Digits(const std::string& digits, const std::string& sets) {
    std::vector<int> codes;
    for (size_t k = 0; k < digits.size(); ++k) codes.push_back((digits[k] - '0') + (sets[k] == 'B' ? 10 : 0));
    return codes;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// EAN-13 and UPC-A: guard, six left digits, centre, six right digits (set A widths),
// guard.
std::vector<int> Ean13(const std::string& left, const std::string& sets, const std::string& right) {
    return Join({{kGuard}, Digits(left, sets), {kCentre}, Digits(right, "AAAAAA"), {kGuard}});
}

std::vector<int> AddOn(const std::string& digits, const std::string& sets) {
    std::vector<int> codes = {kAddOnGuard};
    const std::vector<int> d = Digits(digits, sets);
    for (size_t k = 0; k < d.size(); ++k) {
        if (k > 0) codes.push_back(kDelimiter);
        codes.push_back(d[k]);
    }
    return codes;
}

// 5901234123457: first digit 5, left sets A B B A A B.
const std::vector<int> kEan13 = Ean13("901234", "ABBAAB", "123457");
// UPC-A 036000291452.
const std::vector<int> kUpcA = Ean13("036000", "AAAAAA", "291452");
// EAN-8 12345670.
const std::vector<int> kEan8 = Join({{kGuard}, Digits("1234", "AAAA"), {kCentre}, Digits("5670", "AAAA"), {kGuard}});
// UPC-E 01359927 (number system 0, check 7: sets B A B A B A) and UPC-E1 15684776
// (number system 1, check 6: the complement of 6's B A A A B B).
const std::vector<int> kUpcE = Join({{kGuard}, Digits("135992", "BABABA"), {kSpecial}});
const std::vector<int> kUpcE1 = Join({{kGuard}, Digits("568477", "ABBBAA"), {kSpecial}});

struct Scene {
    NSVexilon::Config config;
    UpcEan decoder{nullptr, &config, nullptr};
    Scene() {
        for (NSVexilon::DecoderType t :
             {NSVexilon::UpcA, NSVexilon::UpcE, NSVexilon::UpcE1, NSVexilon::Ean13, NSVexilon::Ean8})
            config.Enable(t);
    }
    // Decodes the chain; every block gets the quiet-zone measure qz, those at the
    // positions in `low` the measure lowQz and the frame-edge bits lowEdge.
    VXOnedDetectorResult Decode(const std::vector<int>& codes, float qz = 9.0f, std::vector<int> low = {},
                                float lowQz = 0.0f, int lowEdge = 0) {
        decoder.blocks.clear();
        VXOnedDetectorResult r;
        r.values = codes;
        for (size_t k = 0; k < codes.size(); ++k) {
            VXCharacterBlock b;
            b.value = codes[k];
            b.leadingRatio = 1.0f;
            const bool isLow = std::find(low.begin(), low.end(), static_cast<int>(k)) != low.end();
            b.trailingRatio = isLow ? lowQz : qz;
            b.frameEdgeRuns = isLow ? lowEdge : 0;
            decoder.blocks.push_back(b);
            r.blockIndices.push_back(static_cast<int>(k));
        }
        returned = decoder.Decode(&r);
        return r;
    }
    int returned = 0;
};

struct Row {
    const char* label;
    std::vector<int> codes;
    int valid;
    int type;
    std::string text;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class UpcEanDecode : public testing::TestWithParam<Row> {};

TEST_P(UpcEanDecode, LayoutsDigitsAndAddOns) {
    const Row& row = GetParam();
    Scene s;
    const VXOnedDetectorResult r = s.Decode(row.codes);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(s.returned, 1);
    EXPECT_EQ(r.barcodeType, row.type);
    EXPECT_EQ(r.decoderType, row.type);
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), row.text);
    EXPECT_EQ(r.isGS1, 0);
}

std::vector<int> Ean13With(std::initializer_list<std::vector<int>> tail) {
    std::vector<int> codes = kEan13;
    for (const std::vector<int>& t : tail) codes.insert(codes.end(), t.begin(), t.end());
    return codes;
}

// Add-on 12: 12 mod 4 = 0, sets A A. Add-on 86104: 3 x (8 + 1 + 4) + 9 x (6 + 0) = 93,
// row 3: B A A A B.
INSTANTIATE_TEST_SUITE_P(
    Rows, UpcEanDecode,
    testing::Values(
        Row{"Ean13", kEan13, 1, 13, "5901234123457"}, Row{"UpcA", kUpcA, 1, 10, "036000291452"},
        Row{"Ean8", kEan8, 1, 14, "12345670"}, Row{"UpcE", kUpcE, 1, 11, "01359927"},
        Row{"UpcE1", kUpcE1, 1, 12, "15684776"},
        Row{"Ean13BadCheck", Ean13("901234", "ABBAAB", "123458"), 0, 0, ""},
        Row{"Ean13NoParityRow", Ean13("901234", "ABBABB", "123457"), 0, 0, ""},
        Row{"UpcARightHalfInSetB",
            Join({{kGuard}, Digits("036000", "AAAAAA"), {kCentre}, Digits("291452", "AAABAA"), {kGuard}}), 0, 0, ""},
        Row{"Ean8LeftInSetB", Join({{kGuard}, Digits("1234", "ABAA"), {kCentre}, Digits("5670", "AAAA"), {kGuard}}), 0, 0, ""},
        Row{"UpcEBadCheck", Join({{kGuard}, Digits("135993", "BABABA"), {kSpecial}}), 0, 0, ""},
        Row{"UpcENoParityRow", Join({{kGuard}, Digits("135992", "BBBBBA"), {kSpecial}}), 0, 0, ""},
        Row{"AddOn2", Ean13With({AddOn("12", "AA")}), 1, 13, "590123412345712"},
        Row{"AddOn2BadParity", Ean13With({AddOn("12", "AB")}), 0, 0, ""},
        Row{"AddOn5", Ean13With({AddOn("86104", "BAAAB")}), 1, 13, "590123412345786104"},
        Row{"AddOn5BadParity", Ean13With({AddOn("86104", "ABAAB")}), 0, 0, ""},
        Row{"UpcEAddOn2", Join({kUpcE, AddOn("07", "BB")}), 1, 11, "0135992707"},
        // A chain that runs on past its end guard without an add-on is no symbol.
        Row{"TrailingDigit", Ean13With({{3}}), 0, 0, ""},
        Row{"AddOnAlone", AddOn("86104", "BAAAB"), 0, 0, ""},
        Row{"NotEnded", std::vector<int>(kEan13.begin(), kEan13.end() - 1), 0, 0, ""}));

TEST(UpcEanDecode, EnabledTypesChooseTheReading) {
    // First digit 0 is UPC-A; with UPC-A off and EAN-13 on, it is that EAN-13 with its
    // 13 digits; with both off, nothing.
    Scene s;
    s.config.ean13Config.enabled = false;
    EXPECT_EQ(s.Decode(kEan13).valid, 0);
    VXOnedDetectorResult r = s.Decode(kUpcA);
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.barcodeType, 10);
    EXPECT_EQ(r.text, "036000291452");
    s.config.ean13Config.enabled = true;
    r = s.Decode(kUpcA);
    EXPECT_EQ(r.barcodeType, 10);
    EXPECT_EQ(r.text, "036000291452");
    s.config.upcAConfig.enabled = false;
    r = s.Decode(kUpcA);
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.barcodeType, 13);
    EXPECT_EQ(r.decoderType, 13);
    EXPECT_EQ(r.typeName, "EAN-13");
    EXPECT_EQ(r.text, "0036000291452");
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "0036000291452");
    EXPECT_EQ(s.Decode(kEan13).valid, 1);
    s.config.ean13Config.enabled = false;
    EXPECT_EQ(s.Decode(kUpcA).valid, 0);
}

TEST(UpcEanDecode, UpcEExpansionFollowsItsOwnSetting) {
    Scene s;
    s.config.upcEConfig.expandToUPCA = true;
    VXOnedDetectorResult r = s.Decode(kUpcE);
    EXPECT_EQ(r.text, "013200005997");
    EXPECT_EQ(r.barcodeType, 11);
    EXPECT_EQ(s.Decode(kUpcE1).text, "15684776");
    s.config.upcE1Config.expandToUPCA = true;
    r = s.Decode(kUpcE1);
    EXPECT_EQ(r.text, "156847000076");
    EXPECT_EQ(r.barcodeType, 12);
}

TEST(UpcEanDecode, QuietZones) {
    struct Case {
        const char* label;
        std::vector<int> codes;
        std::vector<int> low;
        float lowQz;
        int valid;
        int lowEdge = 0;  // kVX...RunAtFrameEdge bits of the low blocks
    };
    constexpr int kBefore = kVXLeadingRunAtFrameEdge, kAfter = kVXTrailingRunAtFrameEdge;
    for (const Case& c : {
             Case{"EAN-8 start at 4", kEan8, {0}, 4.0f, 1},
             Case{"EAN-8 start under 4", kEan8, {0}, 3.9f, 0},
             Case{"EAN-8 end under 4", kEan8, {10}, 3.9f, 0},
             Case{"UPC-E start at 6", kUpcE, {0}, 6.0f, 1},
             Case{"UPC-E start under 6", kUpcE, {0}, 5.9f, 0},
             Case{"UPC-E end under 6", kUpcE, {7}, 5.9f, 0},
             Case{"EAN-13 has no test", kEan13, {0, 14}, 0.0f, 1},
             // A 2-digit add-on ends at its second digit with 4 modules of quiet zone.
             Case{"add-on 2 end under 4", Ean13With({AddOn("12", "AA")}), {18}, 3.9f, 0},
             // The frame's edge is EAN-8's quiet zone on the side where it cut the
             // light run, never UPC-E's or an add-on's.
             Case{"EAN-8 start at the frame's edge", kEan8, {0}, 1.0f, 1, kBefore},
             Case{"EAN-8 end at the frame's edge", kEan8, {10}, 1.0f, 1, kAfter},
             Case{"EAN-8 start with the edge after it", kEan8, {0}, 1.0f, 0, kAfter},
             Case{"EAN-8 end with the edge before it", kEan8, {10}, 1.0f, 0, kBefore},
             Case{"UPC-E start at the frame's edge", kUpcE, {0}, 1.0f, 0, kBefore},
             Case{"UPC-E end at the frame's edge", kUpcE, {7}, 1.0f, 0, kAfter},
             Case{"add-on 2 end at the frame's edge", Ean13With({AddOn("12", "AA")}), {18}, 1.0f, 0, kAfter},
         }) {
        Scene s;
        EXPECT_EQ(s.Decode(c.codes, 9.0f, c.low, c.lowQz, c.lowEdge).valid, c.valid) << c.label;
    }
}

TEST(UpcEanDecode, LongChainsAndMissingBlocks) {
    Scene s;
    std::vector<int> codes = Ean13With({AddOn("86104", "BAAAB")});
    codes.insert(codes.end(), {kDelimiter, 1});  // 27 codes
    EXPECT_EQ(s.Decode(codes).valid, 0);
    EXPECT_EQ(s.returned, 0);
    // Block indices that name no block: the quiet zones cannot be measured.
    VXOnedDetectorResult r;
    r.values = kEan8;
    r.blockIndices.assign(kEan8.size(), 99);
    s.decoder.blocks.clear();
    EXPECT_EQ(s.decoder.Decode(&r), 0);
}

struct CancelRow {
    const char* label;
    std::vector<int> codes;
    int cancel;
};

void PrintTo(const CancelRow& row, std::ostream* os) { *os << row.label; }

class UpcEanCancel : public testing::TestWithParam<CancelRow> {};

TEST_P(UpcEanCancel, PartialChains) {
    NSVexilon::Config config;
    UpcEan decoder(nullptr, &config, nullptr);
    EXPECT_EQ(decoder.ShouldCancel(GetParam().codes), GetParam().cancel);
}

std::vector<int> Prefix(const std::vector<int>& codes, size_t n) { return std::vector<int>(codes.begin(), codes.begin() + n); }

INSTANTIATE_TEST_SUITE_P(
    Rows, UpcEanCancel,
    testing::Values(CancelRow{"Empty", {}, 0}, CancelRow{"Start", {kGuard}, 0},
                    CancelRow{"Ean13Prefix", Prefix(kEan13, 5), 0}, CancelRow{"Ean13Whole", kEan13, 0},
                    CancelRow{"UpcAPrefix", Prefix(kUpcA, 9), 0}, CancelRow{"UpcEWhole", kUpcE, 0},
                    CancelRow{"UpcE1Prefix", Prefix(kUpcE1, 4), 0},
                    CancelRow{"Ean8Whole", kEan8, 0},
                    // B first: no EAN-13 row, but a UPC-E row may still come.
                    CancelRow{"BFirst", Join({{kGuard}, Digits("12", "BB")}), 0},
                    // A B B B B B fits no parity table.
                    CancelRow{"NoTable", Join({{kGuard}, Digits("123456", "ABBBBB")}), 1},
                    CancelRow{"AddOnFirst", {kAddOnGuard}, 1}, CancelRow{"DigitFirst", {5, 6}, 1},
                    CancelRow{"WithAddOn", Ean13With({AddOn("86104", "BAAAB")}), 0},
                    CancelRow{"TooLong", std::vector<int>(26, kGuard), 1}));

TEST(UpcEanDecode, UpcEExpansion) {
    struct Case {
        std::string upcE;
        int numberSystem;
        std::string upcA;
    };
    for (const Case& c : {
             Case{"01234505", 0, "012000003455"},  // last data digit 0 to 2: d1 d2 d6 0000 d3 d4 d5
             Case{"01234535", 0, "012300000455"},  // 3: d1 d2 d3 00000 d4 d5
             Case{"01234545", 0, "012340000055"},  // 4: d1 d2 d3 d4 00000 d5
             Case{"01234575", 1, "112345000075"},  // 5 to 9: d1 d2 d3 d4 d5 0000 d6
         }) {
        std::vector<uint8_t> digits;
        for (char ch : c.upcE) digits.push_back(static_cast<uint8_t>(ch - '0'));
        std::string out;
        for (uint8_t d : UpcEan::UpceToUpca(digits, c.numberSystem)) out += static_cast<char>('0' + d);
        EXPECT_EQ(out, c.upcA) << c.upcE;
    }
    EXPECT_TRUE(UpcEan::UpceToUpca({0, 1, 2}, 0).empty());
}

}  // namespace upc_ean_decode
}  // namespace
