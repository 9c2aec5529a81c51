#include "pdf417/VXGetPDFColumns.h"

// Pre-location is not built yet: no candidate.
std::vector<VXPDFPreLocation> VXGetPDFColumns(VXImage*, VXImage*, VXImage*, VXRegion&, float, int) { return {}; }
