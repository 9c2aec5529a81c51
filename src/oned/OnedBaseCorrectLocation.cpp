#include "oned/OnedBase.h"

// The refit is not built yet: the corners stay as the decoder reported them.
int OnedBase::CorrectLocation(VXPoint* location, std::vector<VXPoint>& edgePoints) {
    (void)location;
    (void)edgePoints;
    return 0;
}
