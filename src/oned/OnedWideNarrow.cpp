#include "oned/OnedWideNarrow.h"

OnedWideNarrow::OnedWideNarrow(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedBase(image_, config_, region_) {}

OnedWideNarrow::~OnedWideNarrow() = default;

// The wide/narrow matchers are not written yet: they find nothing, so these decoders
// yield no candidates.
VXOnedCharResult OnedWideNarrow::CheckStart(ScanLine*, int, int, int, int, float, float, int) {
    return VXOnedCharResult();
}

VXOnedCharResult OnedWideNarrow::CheckStop(ScanLine*, int, int, int, int, float, float, int, int, int) {
    return VXOnedCharResult();
}

VXOnedCharResult OnedWideNarrow::CheckCharacter(ScanLine*, int, int, int, int, float, float, int, int, int, int,
                                                VXCharacterBlock*) {
    return VXOnedCharResult();
}
