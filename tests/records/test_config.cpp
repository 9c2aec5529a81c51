/*
 * Pins down what a configuration object promises its callers: its defaults, the sub-configuration
 * behind each symbology, and how its setters treat good and bad input. Several tests make a change
 * through a call by type and then read the public field, or the other way round, to show that both
 * views agree. Tests of refused input first store recognisable values, because a refusal must
 * leave the earlier settings standing. Character sets are also read through a snapshot, which
 * shows the set a decode would take.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "records/Config.h"
#include "support/TestNames.h"

using namespace NSVexilon;

namespace {

// Pairs a type with its display name; the name also labels the failure trace, so a broken row can
// be told from the others in the loop.
struct TypeRow {
    DecoderType type;
    const char* name;
};

// Display names of every symbology, in type order.
const TypeRow kTypes[] = {
    {Aztec, "Aztec"},           {AztecCompact, "Aztec Compact"},
    {QR, "QR"},                 {QRMicro, "QR Micro"},
    {Code128, "Code 128"},      {Code93, "Code 93"},
    {Code39, "Code 39"},        {Codabar, "Codabar"},
    {Code11, "Code 11"},        {Msi, "MSI"},
    {UpcA, "Upc-A"},            {UpcE, "Upc-E"},
    {UpcE1, "Upc-E1"},          {Ean13, "Ean-13"},
    {Ean8, "Ean-8"},            {PDF417, "PDF 417"},
    {PDF417Micro, "PDF 417 Micro"}, {Datamatrix, "Data Matrix"},
    {Code25, "Code 25"},        {Interleaved25, "Interleaved 2 of 5"},
    {ITF14, "ITF 14"},          {IATA25, "IATA 25"},
    {Matrix25, "Matrix 25"},    {Datalogic25, "Datalogic 25"},
    {COOP25, "COOP 25"},        {Code32, "Code 32"},
    {Telepen, "Telepen"},       {Dotcode, "Dotcode"},
};

}  // namespace

TEST(Config, NewConfigurationHasTheDefaults) {
    Config c;
    EXPECT_EQ(c.decodingSpeed, Normal);
    EXPECT_EQ(c.maximumResultsCount, 1);
    EXPECT_EQ(c.duplicatesDelayMs, 0);
    EXPECT_EQ(c.formattingType, NoFormatting);
    EXPECT_TRUE(c.encodingCharacterSet.empty());
    EXPECT_TRUE(c.customOptions.empty());
    // A plainly constructed configuration has no symbology enabled, unlike one from
    // Config::Initialize, which has all 28 enabled.
    EXPECT_TRUE(c.GetEnabledDecoders().empty());
    // Sub-configurations do not share one set of defaults: the minimum length starts at 5 for MSI
    // but at 4 for Codabar, so a common reset to zero would break this.
    EXPECT_EQ(c.msiConfig.checksumType, 1);
    EXPECT_EQ(c.msiConfig.minimumLength, 5);
    EXPECT_EQ(c.codabarConfig.minimumLength, 4);
    EXPECT_EQ(c.code39Config.checksumType, 0);
    EXPECT_FALSE(c.qrConfig.multiPartMerge);
    EXPECT_FALSE(c.upcEConfig.expandToUPCA);
    EXPECT_EQ(c.datamatrixConfig.dpmMode, 0);
    // Left uninitialised on purpose of the check: GetRegionOfInterest has to write all four
    // outputs, in the order left, top, width, height, in percent of the frame.
    float l, t, w, h;
    c.GetRegionOfInterest(l, t, w, h);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(w, 100.0f);
    EXPECT_EQ(h, 100.0f);
}

TEST(Config, EveryTypeMapsToItsOwnSubConfiguration) {
    Config c;
    // Both sizes are asserted before the loop, since the loop visits just the types listed in
    // kTypes and would not notice an additional one.
    ASSERT_EQ(c.decoderConfigs.size(), 28u);
    ASSERT_EQ(c.GetAvailableDecoders().size(), 28u);
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.name);
        SpecificConfig* sub = c.GetConfigForDecoder(row.type);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->type, row.type);
        EXPECT_EQ(c.GetTypeName(row.type), row.name);
        EXPECT_FALSE(sub->enabled);
        // The pointer leads into this configuration.
        const char* base = reinterpret_cast<const char*>(&c);
        // Comparing byte addresses shows that the sub-configuration is a member of c itself, so it
        // lives exactly as long as c and must not be deleted by a caller.
        const char* p = reinterpret_cast<const char*>(sub);
        EXPECT_TRUE(p >= base && p < base + sizeof(Config));
    }
}

TEST(Config, EnableDisableAndEnabledList) {
    Config c;
    c.Enable(QR);
    c.Enable(Code128);
    c.Enable(Dotcode);
    EXPECT_TRUE(c.IsEnabled(QR));
    EXPECT_EQ(c.GetEnabledDecoders(), (std::vector<DecoderType>{QR, Code128, Dotcode}));
    c.Disable(Code128);
    EXPECT_FALSE(c.IsEnabled(Code128));

    // The list replaces the enabled set instead of adding to it: QR and Dotcode were still enabled
    // before this call and are gone after it.
    ConfigResponse r = c.SetEnabledDecoders({Ean8, Aztec});
    EXPECT_EQ(r.GetResult(), ConfigResponse::Success);
    EXPECT_EQ(r.Message(), "");
    EXPECT_EQ(r.GetConfig(), &c);
    // Enabled types are reported in type order, so {Ean8, Aztec} reads back as {Aztec, Ean8}.
    EXPECT_EQ(c.GetEnabledDecoders(), (std::vector<DecoderType>{Aztec, Ean8}));
    // An empty list is a valid request that disables everything, not an error.
    EXPECT_EQ(c.SetEnabledDecoders({}).GetResult(), ConfigResponse::Success);
    EXPECT_TRUE(c.GetEnabledDecoders().empty());
}

TEST(Config, UnknownTypesGiveNeutralValuesAndChangeNothing) {
    Config c;
    // With 28 types, 28 is the nearest value past the end; -1 and 1000 cover a negative index and
    // a distant one.
    for (int t : {28, -1, 1000}) {
        SCOPED_TRACE(t);
        const DecoderType type = static_cast<DecoderType>(t);
        EXPECT_FALSE(c.IsEnabled(type));
        c.Enable(type);
        EXPECT_TRUE(c.GetEnabledDecoders().empty());
        EXPECT_EQ(c.GetConfigForDecoder(type), nullptr);
        EXPECT_EQ(c.SetLengthRange(type, 1, 2), -1);
        EXPECT_EQ(c.GetMinimumLength(type), 0);
        EXPECT_EQ(c.GetMaximumLength(type), 0);
        // The expected count of an unknown type reads -1, while 0 is a value a known type can
        // hold; the two length getters answer 0 instead.
        EXPECT_EQ(c.GetExpectedCount(type), -1);
        EXPECT_EQ(c.SetExpectedCount(type, 3), -1);
        EXPECT_EQ(c.GetTypeName(type), "unknown");
    }
}

TEST(Config, ExpectedCountIsStored) {
    Config c;
    EXPECT_EQ(c.SetExpectedCount(QR, 3), 0);
    EXPECT_EQ(c.GetExpectedCount(QR), 3);
    EXPECT_EQ(c.SetExpectedCount(QR, 0), 0);
    EXPECT_EQ(c.GetExpectedCount(QR), 0);
}

// One range to try, with the exact exception text the sub-configuration must give if the range is
// bad.
struct LengthRangeRow {
    int min, max;
    const char* error;  // null: accepted
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// row type. The row {10, 5} prints as 10..5.
void PrintTo(const LengthRangeRow& r, std::ostream* os) { *os << r.min << ".." << r.max; }

class LengthRange : public ::testing::TestWithParam<LengthRangeRow> {};

// The sub-configuration's own call throws for a bad range; the configuration's call
// refuses it with -1. Neither changes the limits then.
TEST_P(LengthRange, AcceptsOrRefusesWithoutChangingTheLimits) {
    const LengthRangeRow row = GetParam();
    Config c;
    // Gives the limits a known state of 2..3 that no row uses, so an accepted row must visibly
    // change them and a refused one must visibly not.
    ASSERT_EQ(c.SetLengthRange(Code128, 2, 3), 0);
    // A maximum of 0 is accepted beside a minimum of 10, whereas 5 beside 10 is refused: the order
    // of the two matters only for a maximum above 0. Equal limits such as 4 and 4 pass.
    if (row.error == nullptr) {
        EXPECT_EQ(c.SetLengthRange(Code128, row.min, row.max), 0);
        EXPECT_EQ(c.GetMinimumLength(Code128), row.min);
        EXPECT_EQ(c.GetMaximumLength(Code128), row.max);
        // Repeats the row directly on another symbology's sub-configuration, to show that the call
        // returns 0 and writes the fields without going through the look-up by type.
        EXPECT_EQ(c.code39Config.SetLengthRange(row.min, row.max), 0);
        EXPECT_EQ(c.code39Config.minimumLength, row.min);
        EXPECT_EQ(c.code39Config.maximumLength, row.max);
        return;
    }
    EXPECT_EQ(c.SetLengthRange(Code128, row.min, row.max), -1);
    EXPECT_EQ(c.GetMinimumLength(Code128), 2);
    EXPECT_EQ(c.GetMaximumLength(Code128), 3);
    try {
        c.code128Config.SetLengthRange(row.min, row.max);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The text also fixes the order of the checks: {5, -1} is both negative and inverted, and
        // must be reported as a length that is not positive.
        EXPECT_STREQ(e.what(), row.error);
    }
    // Read again because the throwing call is a separate path; it has to check both values before
    // it stores either.
    EXPECT_EQ(c.GetMinimumLength(Code128), 2);
    EXPECT_EQ(c.GetMaximumLength(Code128), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Config, LengthRange,
    ::testing::Values(LengthRangeRow{10, 5, "Maximum length can't be smaller than minimum"},
                      LengthRangeRow{-1, 5, "Length must be positive number"},
                      LengthRangeRow{5, -1, "Length must be positive number"},
                      LengthRangeRow{10, 0, nullptr}, LengthRangeRow{0, 5, nullptr},
                      LengthRangeRow{4, 4, nullptr}, LengthRangeRow{0, 0, nullptr}),
    NameRowsByPrint());

// Every setting a refused call could touch, to show that it touched none.
struct Settings {
    std::vector<DecoderType> enabled;
    std::vector<int> limits;  // minimum, maximum and expected count of every type
    std::string characterSet;
    std::string characterSetUsed;  // the one a decode takes

    // Takes the values out by copy, so the object stays a record of the past while c changes. The
    // set in use is read from a snapshot because it can differ from the field, as it does after an
    // unknown name is written straight into the field.
    explicit Settings(const Config& c)
        : enabled(c.GetEnabledDecoders()), characterSet(c.encodingCharacterSet),
          characterSetUsed(Config::Snapshot(c)->encodingCharacterSet) {
        // Appends three numbers per type in the order of GetAvailableDecoders, 84 for 28 types, so
        // two records of the same configuration can be compared position by position.
        for (DecoderType t : c.GetAvailableDecoders()) {
            limits.push_back(c.GetMinimumLength(t));
            limits.push_back(c.GetMaximumLength(t));
            limits.push_back(c.GetExpectedCount(t));
        }
    }
    bool operator==(const Settings& o) const {
        return enabled == o.enabled && limits == o.limits && characterSet == o.characterSet &&
               characterSetUsed == o.characterSetUsed;
    }
};

// Wraps one refused call. The setters differ in arguments and return type, so each row reduces its
// call to a single int.
struct RefusalRow {
    const char* name;
    std::function<int(Config&)> call;  // 0 when the call reported success
};

void PrintTo(const RefusalRow& r, std::ostream* os) { *os << r.name; }

class Refusal : public ::testing::TestWithParam<RefusalRow> {};

// A call that cannot do what it is asked reports it and changes nothing.
TEST_P(Refusal, IsReportedAndChangesNothing) {
    Config c;
    // Moves the settings away from their defaults before the call. Otherwise a refusal that reset
    // them would look the same as one that left them alone.
    c.SetEnabledDecoders({QR, Code128});
    c.SetLengthRange(Code128, 2, 9);
    c.SetExpectedCount(QR, 2);
    c.SetEncodingCharacterSet("ISO-8859-2");
    const Settings before(c);
    // Any non-zero answer counts as a report; the particular value is left to the tests of the
    // single setters.
    EXPECT_NE(GetParam().call(c), 0);
    EXPECT_TRUE(Settings(c) == before);
}

// Takes plain ints so that rows can name types outside the enumeration. A list holds as a whole or
// not at all: for {Aztec, 28}, Aztec must stay disabled although it comes before the unknown 28.
int EnableList(Config& c, std::vector<int> types) {
    std::vector<DecoderType> list;
    for (int t : types) list.push_back(static_cast<DecoderType>(t));
    const ConfigResponse r = c.SetEnabledDecoders(list);
    // Even a refusing response points to the configuration it was asked to change.
    EXPECT_EQ(r.GetConfig(), &c);
    return r.GetResult() == ConfigResponse::UnknownDecoderType ? -1 : static_cast<int>(r.GetResult());
}

INSTANTIATE_TEST_SUITE_P(
    Config, Refusal,
    ::testing::Values(
        RefusalRow{"enable_unknown_type", [](Config& c) { return EnableList(c, {99}); }},
        RefusalRow{"enable_known_and_unknown", [](Config& c) { return EnableList(c, {Aztec, 28}); }},
        RefusalRow{"enable_negative_type", [](Config& c) { return EnableList(c, {-1, QR}); }},
        RefusalRow{"negative_expected_count", [](Config& c) { return c.SetExpectedCount(QR, -3); }},
        RefusalRow{"expected_count_unknown_type",
                   [](Config& c) { return c.SetExpectedCount(static_cast<DecoderType>(28), 1); }},
        RefusalRow{"inverted_length_range", [](Config& c) { return c.SetLengthRange(Code128, 10, 5); }},
        RefusalRow{"negative_minimum_length", [](Config& c) { return c.SetLengthRange(Code128, -1, 5); }},
        RefusalRow{"negative_maximum_length", [](Config& c) { return c.SetLengthRange(Code128, 5, -1); }},
        RefusalRow{"length_range_unknown_type",
                   [](Config& c) { return c.SetLengthRange(static_cast<DecoderType>(-2), 1, 2); }},
        // Names no conversion of the native road knows: made up, a real set outside the
        // sets symbols name, one that only looks like the printable rendering's.
        RefusalRow{"unknown_character_set", [](Config& c) { return c.SetEncodingCharacterSet("bogus"); }},
        RefusalRow{"character_set_utf7", [](Config& c) { return c.SetEncodingCharacterSet("UTF-7"); }},
        RefusalRow{"character_set_ascii_lookalike",
                   [](Config& c) { return c.SetEncodingCharacterSet("bogus-ASCII"); }},
        RefusalRow{"character_set_path", [](Config& c) { return c.SetEncodingCharacterSet("../gconv/UTF-8"); }}),
    NameRowsByPrint());

// Known names are stored as written, whatever their spelling's case; "" drops the
// override.
TEST(Config, EncodingCharacterSetTakesKnownNames) {
    Config c;
    for (const char* name : {"UTF-8", "shift_jis", "ISO8859_1", "windows-1252", "US-ASCII", "Cp437", ""}) {
        EXPECT_EQ(c.SetEncodingCharacterSet(name), 0) << name;
        EXPECT_EQ(c.encodingCharacterSet, name);
        // The snapshot keeps the caller's spelling too, so "shift_jis" is not rewritten to another
        // form on its way to a decode.
        EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, name);
    }
}

// A name written into the field is used only when the setter would take it; otherwise
// the decode keeps to the last set stored or used, none for a new configuration.
TEST(Config, DecodeTakesOnlyAKnownCharacterSetFromTheField) {
    Config c;
    c.encodingCharacterSet = "bogus";
    EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, "");
    c.SetEncodingCharacterSet("UTF-8");
    c.encodingCharacterSet = "bogus";
    // The earlier "bogus" gave no set at all, as nothing had been stored yet; this time the
    // fallback is the UTF-8 that the setter accepted.
    EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, "UTF-8");
    c.encodingCharacterSet = "ISO-8859-1";
    // Taking the snapshot counts as a use and makes ISO-8859-1 the new fallback, though the setter
    // never saw it. That is why the UTF-7 below yields ISO-8859-1 and not UTF-8.
    EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, "ISO-8859-1");
    c.encodingCharacterSet = "UTF-7";
    EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, "ISO-8859-1");
    EXPECT_EQ(c.encodingCharacterSet, "UTF-7");  // the field keeps what was written
    c.encodingCharacterSet.clear();
    // An emptied field is a valid wish for no override, so it does not fall back to ISO-8859-1.
    EXPECT_EQ(Config::Snapshot(c)->encodingCharacterSet, "");
}

// A requested region and the one expected afterwards, both as left, top, width, height in percent.
struct RoiRow {
    float in[4];
    float out[4];
};

void PrintTo(const RoiRow& r, std::ostream* os) {
    *os << r.in[0] << "," << r.in[1] << "," << r.in[2] << "," << r.in[3];
}

class RegionOfInterest : public ::testing::TestWithParam<RoiRow> {};

// A region with area inside the frame is clipped to it (and held to the smallest region,
// 1 percent a side, starting at most at 99); any other region leaves the one before.
TEST_P(RegionOfInterest, IsClippedToTheFrameOrKept) {
    const RoiRow row = GetParam();
    Config c;
    // This region is the one a refused row must leave in place; Kept repeats the same four
    // numbers, so the two have to change together.
    c.SetRegionOfInterest(5, 6, 70, 80);
    c.SetRegionOfInterest(row.in[0], row.in[1], row.in[2], row.in[3]);
    float got[4];
    c.GetRegionOfInterest(got[0], got[1], got[2], got[3]);
    for (int i = 0; i < 4; ++i) {
        // Clipping moves edges, not just the origin. For {-5, 10, 50, 20} the right edge stays at
        // 45, so left becomes 0 and width 45. For {99.5, 0, 3, 200} only 0.5 of width is left
        // inside; it is raised to 1, and left moves back to 99 to make room.
        EXPECT_FLOAT_EQ(got[i], row.out[i]) << "value " << i;
        // Both accessors must return the very same float, hence the exact comparison here and the
        // tolerant one above.
        EXPECT_EQ(c.RegionOfInterest()[i], got[i]) << "value " << i;
    }
}

// A NaN makes every ordered comparison false, so a range check written as a rejection would let it
// pass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A left of minus infinity with an infinite width adds up to a NaN right edge, a case that testing
// each side on its own sign or size would miss.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Builds a row whose region must be refused. Touching the frame is not enough: {-10, 0, 10, 50}
// ends exactly at 0 and has no area inside.
constexpr RoiRow Kept(float l, float t, float w, float h) { return RoiRow{{l, t, w, h}, {5, 6, 70, 80}}; }

INSTANTIATE_TEST_SUITE_P(Config, RegionOfInterest,
                         ::testing::Values(RoiRow{{10, 20, 30, 40}, {10, 20, 30, 40}},
                                           RoiRow{{0, 0, 100, 100}, {0, 0, 100, 100}},
                                           RoiRow{{60, 70, 50, 50}, {60, 70, 40, 30}},
                                           RoiRow{{-5, 10, 50, 20}, {0, 10, 45, 20}},
                                           RoiRow{{10, -30, 20, 50}, {10, 0, 20, 20}},
                                           RoiRow{{99.5f, 0, 3, 200}, {99, 0, 1, 100}},
                                           RoiRow{{50, 50, 0.25f, 0.25f}, {50, 50, 1, 1}},
                                           // Not finite, or no area inside the frame.
                                           Kept(kNaN, 10, 20, 20), Kept(10, 10, kInf, 20),
                                           Kept(-kInf, 0, kInf, 100), Kept(10, 10, 0, 20),
                                           Kept(10, 10, 20, -5), Kept(150, 150, 10, 10),
                                           Kept(100, 0, 10, 10), Kept(-10, 0, 10, 50),
                                           Kept(-5, 150, 0.5f, 40)),
    NameRowsByPrint());

// Whatever the name, the setter's answer and the stored options agree: stored and 0.
TEST(Config, CustomOptions) {
    Config c;
    // An option that was never set reads -1, even though the lineSharpening field exists from the
    // start.
    EXPECT_EQ(c.GetCustomOption("line_sharpening"), -1);
    EXPECT_EQ(c.SetCustomOption("line_sharpening", 3), 0);
    EXPECT_EQ(c.lineSharpening, 3);
    EXPECT_EQ(c.GetCustomOption("line_sharpening"), 3);
    EXPECT_EQ(c.SetCustomOption("something_else", 1), 0);
    EXPECT_EQ(c.GetCustomOption("something_else"), 1);
    EXPECT_EQ(c.SetCustomOption("something_else", 7), 0);
    EXPECT_EQ(c.GetCustomOption("something_else"), 7);
    // Setting something_else twice replaced its value, so two names give two entries.
    EXPECT_EQ(c.customOptions.size(), 2u);
    // Only the exact name has an effect.
    EXPECT_EQ(c.SetCustomOption("line_sharpening ", 9), 0);
    EXPECT_EQ(c.GetCustomOption("line_sharpening "), 9);
    // The name with a trailing space became an option of its own; the field still holds the 3 set
    // under the exact name.
    EXPECT_EQ(c.lineSharpening, 3);
}

TEST(Config, RegisteringCopyKeepsSubConfigurationsAndResetsTopLevel) {
    // Top-level fields and sub-configurations both get non-default values, since copy construction
    // treats the two groups differently.
    Config src;
    src.decodingSpeed = Slow;
    src.maximumResultsCount = 5;
    src.encodingCharacterSet = "ISO-8859-1";
    src.formattingType = GS1Only;
    src.SetRegionOfInterest(10, 10, 50, 50);
    src.SetCustomOption("line_sharpening", 2);
    src.Enable(Code128);
    src.msiConfig.checksumType = 3;
    src.qrConfig.multiPartMerge = true;
    src.code128Config.name = "renamed";

    Config copy(src);
    // The copy is a registered configuration in its own right, with a new handle that leads to it
    // and not to src.
    EXPECT_NE(copy.handle, src.handle);
    EXPECT_EQ(Config::GetByHandle(copy.handle), &copy);
    EXPECT_TRUE(copy.IsEnabled(Code128));
    EXPECT_EQ(copy.msiConfig.checksumType, 3);
    EXPECT_TRUE(copy.qrConfig.multiPartMerge);
    EXPECT_EQ(copy.GetTypeName(Code128), "renamed");
    // The look-up must lead to the copy's own member. A pointer taken over from src would change
    // src and dangle once src is destroyed.
    EXPECT_EQ(copy.GetConfigForDecoder(Code128), &copy.code128Config);
    EXPECT_EQ(copy.decodingSpeed, Normal);
    EXPECT_EQ(copy.maximumResultsCount, 1);
    EXPECT_TRUE(copy.encodingCharacterSet.empty());
    EXPECT_EQ(copy.formattingType, NoFormatting);
    EXPECT_EQ(copy.lineSharpening, 0);
    EXPECT_TRUE(copy.customOptions.empty());
    // Index 2 is the width: it is back at 100 although src had 50.
    EXPECT_EQ(copy.RegionOfInterest()[2], 100.0f);
}
