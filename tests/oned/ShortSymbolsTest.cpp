// Short linear symbols as zint draws them by default (2 px modules), in frames where the
// localiser's region hugs the bars: the region's lines overhang it by a tenth of its
// length, a few modules only, and ended inside the quiet zone or short of the last bar.
// Each is read at every speed, with its own symbology alone and with every one on.
#include <gtest/gtest.h>

#include <string>

#include "OneReadAtEverySpeed.h"
#include "records/Config.h"

namespace {
namespace short_symbols {

struct Case {
    const char* fixture;  // tests/data/images/short-linear/<fixture>.png
    NSVexilon::DecoderType type;
    const char* payload;
};

const Case kCases[] = {
    // zint -b 37 --scale 1 -d 0607081 with a 20 px white border: the lines ended
    // 5.6 modules after the end guard, where UPC-E asks for 6.
    {"upce-margin20", NSVexilon::UpcE, "06070818"},
    // zint -b 25 --scale 1 -d G, flush with the frame (Code 93 has no quiet zone of
    // its own): the lines stopped inside the stop pattern, before the terminating bar.
    {"code93-one-char-flush", NSVexilon::Code93, "G"},
    // zint -b 1 --scale 1 -d 7941 with an 80 px white border, two check digits added:
    // the quiet zone after the stop was cut short of Code 11's.
    {"code11-margin80", NSVexilon::Code11, "794196"},
};

TEST(ShortSymbols, ReadWhereTheRegionHugsTheBars) {
    for (const Case& c : kCases)
        ExpectOneReadAtEverySpeed(std::string("short-linear/") + c.fixture, c.type, c.payload);
}

}  // namespace short_symbols
}  // namespace
