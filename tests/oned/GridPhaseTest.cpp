// Linear symbols that the finest localiser level splits: where the block grid falls on a
// symbol, a block column may hold so few edges of its wide bars and spaces that it is
// typed empty, and that level's region stops there, short of the start and the first
// characters. The next level's region spans the whole symbol; it must not be dropped as
// the same region found twice. Each is read at every speed, with its own symbology
// alone and with every one on.
#include <gtest/gtest.h>

#include <string>

#include "OneReadAtEverySpeed.h"
#include "records/Config.h"

namespace {
namespace grid_phase {

struct Case {
    const char* fixture;  // tests/data/images/grid-phase/<fixture>.png
    const char* payload;
};

// zint -b 20 --esc --scale 2 -d TEXT, then convert -border N: the frames' sizes put an
// empty block column inside the symbol, 1 to 3 characters from its start.
const Case kCases[] = {
    {"code128-border54", "\x1f" "020\x18\x13" "2A"},
    {"code128-tab-border82", "\x1f" "020\x18\x13" "2A\t"},
    {"code128-digits-border67", "\x18" "C\x16\x03" "3X30Z0\x11"},
};

TEST(GridPhase, SymbolSplitByAnEmptyBlockColumnIsRead) {
    for (const Case& c : kCases)
        ExpectOneReadAtEverySpeed(std::string("grid-phase/") + c.fixture, NSVexilon::Code128, c.payload);
}

}  // namespace grid_phase
}  // namespace
