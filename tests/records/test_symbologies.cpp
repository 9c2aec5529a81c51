// The lists the symbology table feeds: a row with a wrong column changes the order of
// the 1D scan, which repeats are merged, or what a caller may type.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "oned/VXSymbology.h"
#include "records/Config.h"

namespace {

using namespace NSVexilon;

// Collects, in rising order, the numbers a table predicate accepts. The range runs from two below
// zero to two past the last type, so a predicate that wrongly accepts a number outside the table
// puts it in the list and fails the comparison. The parameter is a plain function pointer, so only
// lambdas without captures can be passed.
std::vector<int> TypesWith(bool (*has)(int)) {
    std::vector<int> types;
    for (int t = -2; t < kDecoderTypeCount + 2; ++t)
        if (has(t)) types.push_back(t);
    return types;
}

TEST(SymbologyTable, CommandLineNamesAreTheEnumeratorNames) {
    const std::vector<std::string> expected = {
        "Aztec",    "AztecCompact", "QR",          "QRMicro",    "Code128",       "Code93", "Code39",
        "Codabar",  "Code11",       "Msi",         "UpcA",       "UpcE",          "UpcE1",  "Ean13",
        "Ean8",     "PDF417",       "PDF417Micro", "Datamatrix", "Code25",        "Interleaved25",
        "ITF14",    "IATA25",       "Matrix25",    "Datalogic25", "COOP25",       "Code32", "Telepen",
        "Dotcode"};
    // Must stop the test on failure: expected holds 28 names, and the loop indexes it up to this
    // count, so a larger count would read past its end.
    ASSERT_EQ(kDecoderTypeCount, 28);
    for (int t = 0; t < kDecoderTypeCount; ++t) {
        // Row t has to describe type t, since the table is indexed here by the type number itself.
        EXPECT_EQ(kSymbologies[t].type, t);
        EXPECT_EQ(kSymbologies[t].name, expected[static_cast<size_t>(t)]);
    }
}

TEST(SymbologyTable, DisplayNamesAreTheSubConfigurationNames) {
    Config config;
    for (const SymbologyRow& row : kSymbologies) EXPECT_EQ(config.GetTypeName(row.type), row.displayName);
}

TEST(SymbologyTable, LinearRowsInTheirScanOrder) {
    // The map sorts by position, so the walk below yields the scan order; gaps between positions
    // do no harm. Two rows sharing a position overwrite each other, which leaves the list short
    // and fails the test. A negative position keeps a row out of the linear scan.
    std::map<int, int> byPosition;
    for (const SymbologyRow& row : kSymbologies)
        if (row.scanPosition >= 0) byPosition[row.scanPosition] = row.type;
    std::vector<int> order;
    for (const auto& entry : byPosition) order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<int>{Code128, Code93, Code39, Telepen, Code32, Codabar, Code11, Msi, UpcA, UpcE,
                                       UpcE1, Ean13, Ean8, Code25, IATA25, Matrix25, Datalogic25, COOP25,
                                       Interleaved25, ITF14}));
}

TEST(SymbologyTable, FamiliesAndTraitsGiveTheEngineItsSets) {
    auto linear = [](int t) { return SymbologyIn(t, SymbologyFamily::Oned); };
    auto mergeable = [](int t) { return SymbologyHas(t, kMergeRepeats); };
    auto upcEan = [](int t) { return SymbologyHas(t, kUpcEan); };
    // The numbers are decoder types: 4 to 14 run from Code128 to Ean8, 18 to 26 from Code25 to
    // Telepen. The mergeable list below is the same without 7 and 9.
    EXPECT_EQ(TypesWith(linear),
              (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26}));
    // Codabar and MSI repeat short payloads across symbols: never merged.
    EXPECT_EQ(TypesWith(mergeable),
              (std::vector<int>{4, 5, 6, 8, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(TypesWith(upcEan), (std::vector<int>{UpcA, UpcE, UpcE1, Ean13, Ean8}));
    EXPECT_EQ(TypesWith([](int t) { return SymbologyIn(t, SymbologyFamily::Aztec); }),
              (std::vector<int>{Aztec, AztecCompact}));
    EXPECT_EQ(TypesWith([](int t) { return SymbologyIn(t, SymbologyFamily::PDF417); }),
              (std::vector<int>{PDF417, PDF417Micro}));
}

// Samples four members of the two enumerations, whose values must agree for a number to mean the
// same symbology in both.
TEST(SymbologyTable, OneDSymbologiesKeepTheDecoderTypeNumbers) {
    EXPECT_EQ(VXSymbologyCode128, Code128);
    EXPECT_EQ(VXSymbologyInterleaved25, Interleaved25);
    EXPECT_EQ(VXSymbologyTelepen, Telepen);
    EXPECT_EQ(VXSymbologyEan8, Ean8);
}

}  // namespace
