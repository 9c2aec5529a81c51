// Destinations of the direct-part-marking morphology. The operations write only the
// inside of their box, and the Data Matrix retries read beyond it; starting every
// destination from defined pixels keeps those reads meaningful.
#pragma once

#include "core/VXImage.h"

// New owned image holding a copy of source's pixels (a dilated or eroded image starts
// as its source).
VXImage* VXNewMorphologyImage(VXImage* source);
// New owned image of source's size, all 255 (a combined image starts as "no edge").
VXImage* VXNewCombinedImage(VXImage* source);
