// Linear symbols of one symbology drawn over each other (zint's drawings laid on a label
// with print and patches, saved as JPEG): where they overlap, the union of their bars
// forms characters of the symbology. Each frame must give each symbol's own payload or
// nothing, at every speed, with its symbology alone and with every one on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "OneReadAtEverySpeed.h"

namespace {
namespace overlapped_symbols {

std::string Listed(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}

// Every read of the frame is of `type` and one of `payloads`; `mustRead` (speed) says
// where one of them must be read.
template <typename MustRead>
void ExpectOwnPayloadsOnly(const std::string& fixture, NSVexilon::DecoderType type,
                           const std::set<std::string>& payloads, MustRead mustRead) {
    ForEachReadingAtEverySpeed(fixture, type, [&](int speed, const std::string& where,
                                                  const std::vector<BaseResult>& results) {
        for (const BaseResult& r : results) {
            EXPECT_EQ(r.barcodeType, type) << where << Listed(results);
            EXPECT_EQ(payloads.count(r.textualData), 1u) << where << Listed(results);
        }
        if (mustRead(speed)) {
            EXPECT_FALSE(results.empty()) << where;
        }
    });
}

// zint -b 1 (3.7 px modules) of "18373904" over "5680837980", the lower one's bars across
// the upper one's bottom half; check characters are printed and stay in the text. At
// Normal a chain read the lower symbol's first four digits, then a '1' that the union
// of both symbols' bars forms in the overlap, then the upper symbol's last digits and
// stop: "56801390463". The '1' lies wholly beyond the lines that cross the digit before
// it, found on a line just past that digit's end and grown along the bars.
TEST(OverlappedSymbols, Code11ChainStaysInItsSymbol) {
    ExpectOwnPayloadsOnly("overlapped/code11-two-jpeg", NSVexilon::Code11, {"1837390463", "568083798059"},
                          [](int) { return true; });
}

// zint -b 1 (3.1 px modules) of "476093643" with "645063231" over the upper half of its
// last digits, partly darkened by a patch. After the fourth digit the lines that cross
// the overlap read a '5' where the union of both symbols' bars widens a bar of the '9';
// the '9' is read above and below it, over the whole height of the bars. The '5' fitted
// its pattern better and the chain went on from it: "47605364306" at Normal.
TEST(OverlappedSymbols, Code11CharacterOfTheOverlapIsNotFollowed) {
    ExpectOwnPayloadsOnly("overlapped/code11-union-digit-jpeg", NSVexilon::Code11, {"47609364306", "64506323109"},
                          [](int) { return false; });
}

// zint -b 18 of "B7114321A" (4.4 px modules) whose lower bars lie over another Codabar
// symbol, a third beside them, with print and a black patch. At Slow it was read as
// "7114324": its last digit was taken from a character of the overlap, read on lines
// past those that cross the digit before it.
TEST(OverlappedSymbols, CodabarKeepsItsLastDigit) {
    ExpectOwnPayloadsOnly("overlapped/codabar-three-jpeg", NSVexilon::Codabar, {"7114321"},
                          [](int speed) { return speed == NSVexilon::Slow; });
}

}  // namespace overlapped_symbols
}  // namespace
