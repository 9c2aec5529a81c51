/*
 * Maps a symbology number to the function that builds its decoder, by a linear search through a
 * constant table. Each row holds a plain function pointer, either an instantiation of one template
 * or a small function that adds constructor flags, so a lookup builds nothing until the caller
 * calls through the row. Rows have static storage, so a returned pointer stays valid and the
 * caller must not free it.
 */
#include "oned/OnedDecoderTable.h"

#include <array>

#include "oned/Codabar.h"
#include "oned/Code11.h"
#include "oned/Code128.h"
#include "oned/Code25.h"
#include "oned/Code39.h"
#include "oned/Code93.h"
#include "oned/Interleaved25.h"
#include "oned/Msi.h"
#include "oned/Telepen.h"
#include "oned/UpcEan.h"

namespace {

// Every instantiation has the signature of the row's make pointer, so a class listed this way must
// convert to OnedBase and be constructible from these three arguments alone.
template <class Decoder>
std::unique_ptr<OnedBase> Make(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Decoder>(image, config, region);
}

// The variant decoders: one object per flag.
std::unique_ptr<OnedBase> MakeIata(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Code25>(image, config, region, 1);
}
std::unique_ptr<OnedBase> MakeMatrix(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    // The flags are told apart by position only: 1,0,0 here, 0,1,0 for Datalogic and 0,0,1 for
    // COOP. Swapped flags would still compile.
    return std::make_unique<Interleaved25>(image, config, region, 1, 0, 0);
}
std::unique_ptr<OnedBase> MakeDatalogic(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Interleaved25>(image, config, region, 0, 1, 0);
}
std::unique_ptr<OnedBase> MakeCoop(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Interleaved25>(image, config, region, 0, 0, 1);
}

// Keys count up from 0, so none equals kVariant. Code 39 and Code 32 both carry 2 and so share one
// object; a class given another's key would be replaced by whichever came first.
enum ShareKey {
    kCode128Key = 0,
    kCode93Key,
    kCode39Key,
    kCodabarKey,
    kTelepenKey,
    kCode11Key,
    kMsiKey,
    kCode25Key,
    kInterleavedKey,
    kUpcEanKey,
};
constexpr int kVariant = -1;

// One row per linear symbology a decoder reads. Code 39 and Code 32 are one object:
// its Decode tells them apart; so are Interleaved 2 of 5 and ITF-14, and the five
// UPC/EAN symbologies.
constexpr std::array<VXOnedDecoderRow, 20> kRows = {{
    {VXSymbologyCode128, kCode128Key, &Make<Code128>},
    {VXSymbologyCode93, kCode93Key, &Make<Code93>},
    {VXSymbologyCode39, kCode39Key, &Make<Code39>},
    {VXSymbologyCode32, kCode39Key, &Make<Code39>},
    {VXSymbologyCodabar, kCodabarKey, &Make<Codabar>},
    {VXSymbologyTelepen, kTelepenKey, &Make<Telepen>},
    {VXSymbologyCode11, kCode11Key, &Make<Code11>},
    {VXSymbologyMsi, kMsiKey, &Make<Msi>},
    {VXSymbologyCode25, kCode25Key, &Make<Code25>},
    {VXSymbologyIATA25, kVariant, &MakeIata},
    {VXSymbologyMatrix25, kVariant, &MakeMatrix},
    {VXSymbologyDatalogic25, kVariant, &MakeDatalogic},
    {VXSymbologyCOOP25, kVariant, &MakeCoop},
    {VXSymbologyInterleaved25, kInterleavedKey, &Make<Interleaved25>},
    {VXSymbologyITF14, kInterleavedKey, &Make<Interleaved25>},
    {VXSymbologyUpcA, kUpcEanKey, &Make<UpcEan>},
    {VXSymbologyUpcE, kUpcEanKey, &Make<UpcEan>},
    {VXSymbologyUpcE1, kUpcEanKey, &Make<UpcEan>},
    {VXSymbologyEan13, kUpcEanKey, &Make<UpcEan>},
    {VXSymbologyEan8, kUpcEanKey, &Make<UpcEan>},
}};

}  // namespace

const VXOnedDecoderRow* VXOnedDecoderFor(int symbology) {
    // The first match wins, so a second row for the same symbology would never be reached.
    for (const VXOnedDecoderRow& row : kRows)
        if (row.symbology == symbology) return &row;
    return nullptr;
}
