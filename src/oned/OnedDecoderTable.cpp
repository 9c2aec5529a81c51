#include "oned/OnedDecoderTable.h"

#include <array>

#include "oned/Code128.h"

namespace {

template <class Decoder>
std::unique_ptr<OnedBase> Make(VXImage* image, NSVexilon::Config* config, VXRegion* region) {
    return std::make_unique<Decoder>(image, config, region);
}

enum ShareKey { kCode128Key = 0 };

// One row per linear symbology a decoder reads.
constexpr std::array<VXOnedDecoderRow, 1> kRows = {{
    {VXSymbologyCode128, kCode128Key, &Make<Code128>},
}};

}  // namespace

const VXOnedDecoderRow* VXOnedDecoderFor(int symbology) {
    for (const VXOnedDecoderRow& row : kRows)
        if (row.symbology == symbology) return &row;
    return nullptr;
}
