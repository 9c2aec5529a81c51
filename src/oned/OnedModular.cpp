#include "oned/OnedModular.h"

OnedModular::OnedModular(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedBase(image_, config_, region_) {}

OnedModular::~OnedModular() = default;

// The module matcher is not written yet: it finds nothing, so a modular decoder
// yields no candidates.
VXOnedCharResult OnedModular::CheckStart(ScanLine*, int, int, int, int, float, float, int) {
    return VXOnedCharResult();
}

VXOnedCharResult OnedModular::CheckCharacter(ScanLine*, int, int, int, int, float, float, int, int, int, int,
                                             VXCharacterBlock*) {
    return VXOnedCharResult();
}
