// QR and Micro QR by boundary: the grid analysis proposes finders and transforms on a
// located outline, which are sampled and decoded here. Not built yet.
#include "twod/qr/QRDetector.h"

int QRDetector::DetectByBoundary(Boundary2DResult&) { return 0; }
