// No linear symbol is reported as another symbology: the symbols that were, in every
// drawing of the sweep at zint's scales 1 and 2 and at every speed, and a slice of the
// committed sweep (each symbol once, in one of those drawings, at one speed). The whole
// sweep is the LinearSweep benchmark.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "records/Symbologies.h"
#include "support/LinearSweep.h"

namespace {
namespace linear_sweep {

const std::vector<SweepSymbol>& Symbols() {
    static const std::vector<SweepSymbol> symbols = LoadSweepSymbols();
    return symbols;
}

constexpr int kSpeeds[] = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};

std::string Where(const SweepSymbol& s, const SweepDrawing& d, int speed) {
    return s.label + " " + s.payload + " (" + d.Describe() + ") at speed " + std::to_string(speed);
}

// The drawings of symbol i at zint's scales 1 and 2: the sweep's smaller frames, which a
// test reads in a fraction of the time of the larger ones.
std::vector<SweepDrawing> SmallDrawings(size_t i) {
    std::vector<SweepDrawing> out;
    for (const SweepDrawing& d : SweepDrawings(i))
        if (d.scale <= 2) out.push_back(d);
    return out;
}

void ExpectNoCrossReading(const SweepSymbol& s, const SweepDrawing& d, int speed) {
    for (const BaseResult& r : CrossReadings(s, SweepDecode(d.Draw(s.matrix), speed)))
        ADD_FAILURE() << Where(s, d, speed) << ": read as " << SweepTypeName(r.barcodeType) << " \""
                      << r.textualData << "\"";
}

TEST(LinearSweep, ListHoldsEverySymbologyDrawn) {
    ASSERT_FALSE(Symbols().empty());
    std::vector<int> drawn;
    for (const SweepSymbol& s : Symbols()) drawn.push_back(s.drawn);
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies) {
        // zint draws no COOP 2 of 5; LinearEndToEnd reads it from its elements.
        if (row.family != NSVexilon::SymbologyFamily::Oned || row.type == NSVexilon::COOP25) continue;
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), row.type), drawn.end()) << row.name;
    }
}

// Symbols that read as another symbology, each in every small drawing of the sweep.
struct Known {
    const char* label;
    const char* payload;
    const char* mechanism;
};

class KnownCrossReadings : public testing::TestWithParam<Known> {};

TEST_P(KnownCrossReadings, ReadAsNothingElse) {
    const Known& k = GetParam();
    for (size_t i = 0; i < Symbols().size(); ++i) {
        const SweepSymbol& s = Symbols()[i];
        if (s.label != k.label || s.payload != k.payload) continue;
        for (const SweepDrawing& d : SmallDrawings(i))
            for (int speed : kSpeeds) ExpectNoCrossReading(s, d, speed);
        return;
    }
    FAIL() << k.label << " " << k.payload << " is not in the sweep's list";
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, KnownCrossReadings,
    testing::Values(
        // Code 25 reads the bars alone: MSI's bars formed its start, five digits and, three
        // narrow bars taken for a stop, its stop; MSI's wide spaces are no Code 25 spaces.
        Known{"msi-mod11ncr", "994615", "Code 25 from an MSI symbol's bars"},
        // Datalogic's gap after a digit fell on MSI's wide spaces.
        Known{"msi-mod11ibm", "69021", "Datalogic 2 of 5 across MSI's wide spaces"},
        Known{"msi-mod11ncr10", "81949", "Datalogic 2 of 5 across MSI's wide spaces"}));

// zint's own drawings of MSI symbols, read from their files: the clean one with a
// quiet zone (zint -b 47 --vers=5 --scale=3 --quietzones -d 994615) gave Code 25
// "65642" from its bars; the other (zint -b 47 --vers=3 --scale=2 -d 69021, turned 93
// degrees in a slight perspective) gave Datalogic 2 of 5 "902909224". Each may read as
// MSI or not at all, at every speed.
class MsiDrawings : public testing::TestWithParam<const char*> {};

TEST_P(MsiDrawings, ReadAsMsiOrNothing) {
    const GreyImage image = LoadImageFixture(std::string("msi/") + GetParam());
    ASSERT_GT(image.width, 0) << GetParam();
    for (int speed : kSpeeds)
        for (const BaseResult& r : SweepDecode(image, speed))
            EXPECT_EQ(r.barcodeType, NSVexilon::Msi)
                << GetParam() << " at speed " << speed << ": read as " << SweepTypeName(r.barcodeType) << " \""
                << r.textualData << "\"";
}

INSTANTIATE_TEST_SUITE_P(Files, MsiDrawings, testing::Values("msi-994615-mod11", "msi-69021-turned"));

// Every second symbol of the committed list (half of each symbology and setting) once:
// symbol i = 2 j at speed j % 3, in drawing (7 i + speed) of its small ones.
class Slice : public testing::TestWithParam<int> {};

TEST_P(Slice, ReadsNoOtherSymbology) {
    const int speed = GetParam();
    ASSERT_FALSE(Symbols().empty());
    for (size_t i = 2 * static_cast<size_t>(speed); i < Symbols().size(); i += 6) {
        const std::vector<SweepDrawing> drawings = SmallDrawings(i);
        ExpectNoCrossReading(Symbols()[i], drawings[(7 * i + static_cast<size_t>(speed)) % drawings.size()], speed);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Slice, testing::Values(NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow));

}  // namespace linear_sweep
}  // namespace
