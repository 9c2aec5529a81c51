/*
 * Releases every image a set still holds, so a pointer stored in a slot must not be released
 * elsewhere unless the slot is set to null as well.
 */
#include "imaging/VXImagesSet.h"

VXImagesSet::~VXImagesSet() {
    VXReleaseImage(unused0);
    VXReleaseImage(sourceView);
    VXReleaseImage(sourceCopy);
    VXReleaseImage(unused1);
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
        VXReleaseImage(grey[l]);
        VXReleaseImage(fixed[l]);
        VXReleaseImage(angles[l]);
        VXReleaseImage(magnitudes[l]);
        for (int p = 0; p < VX_DPM_PASSES; ++p) {
            VXReleaseImage(dilated[l][p]);
            VXReleaseImage(eroded[l][p]);
            VXReleaseImage(combined[l][p]);
        }
    }
}
