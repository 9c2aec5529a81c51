#include "oned/OnedDecoderTable.h"

#include <array>

#include "oned/Codabar.h"
#include "oned/Code128.h"
#include "oned/Code39.h"
#include "oned/Code93.h"

namespace {

template <class Decoder>
std::unique_ptr<OnedBase> Make(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Decoder>(image, config, region);
}

enum ShareKey { kCode128Key = 0, kCode93Key, kCode39Key, kCodabarKey };

// One row per linear symbology a decoder reads. Code 39 and Code 32 are one object:
// its Decode tells them apart.
constexpr std::array<VXOnedDecoderRow, 5> kRows = {{
    {VXSymbologyCode128, kCode128Key, &Make<Code128>},
    {VXSymbologyCode93, kCode93Key, &Make<Code93>},
    {VXSymbologyCode39, kCode39Key, &Make<Code39>},
    {VXSymbologyCode32, kCode39Key, &Make<Code39>},
    {VXSymbologyCodabar, kCodabarKey, &Make<Codabar>},
}};

}  // namespace

const VXOnedDecoderRow* VXOnedDecoderFor(int symbology) {
    for (const VXOnedDecoderRow& row : kRows)
        if (row.symbology == symbology) return &row;
    return nullptr;
}
