// Telepen: the whole 128-code ASCII set, a character being the seven bits of its code
// and an even-parity bit drawn as bar/space pairs of 6 to 16 elements, with a
// numeric mode that packs two digits into one character and a modulo-127 check
// character. Three start/stop pairs exist; pair 1 begins in numeric mode.
#pragma once

#include "oned/OnedWideNarrow.h"

constexpr int kTelepenCodes = 128;
constexpr int kTelepenStartStops = 6;

// Element patterns of codes 0 to 127, bar first: 0 narrow, 1 wide, -1 after the last
// element. Filled once by Telepen::BuildTable; until then its first entry is -1.
extern float TELEPEN_ASCII_WIDTHS[kTelepenCodes][kVXWideNarrowMaxElements];
// Start and stop of pairs 0, 1, 2 in turn: start 0, stop 0, start 1, ...
extern const float TELEPEN_START_STOPS_WIDTHS[kTelepenStartStops][kVXWideNarrowMaxElements];

class Telepen : public OnedWideNarrow {
public:
    Telepen(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Telepen() override;

    // Builds TELEPEN_ASCII_WIDTHS once per process; concurrent callers wait for it.
    static void BuildTable();
    void InitOnedParams();
    // 1 when start and stop belong to one pair, the check character holds and the
    // payload fits the settings; the digits-only reading goes to extra "NumericResult".
    int Decode(VXOnedDetectorResult* result) override;
};
