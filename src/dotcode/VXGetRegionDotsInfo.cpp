#include "dotcode/VXDotsInfo.h"

// The lattice analysis is not built yet: nothing is measured and the region is untouched.
VXDotsInfo VXGetRegionDotsInfo(VXRegion&, VXImage&) { return VXDotsInfo(); }
