// Micro QR detection from one finder: the finder's corners, the format ring read in
// every orientation and mirrored, and the module grid sampled along the timing
// patterns. Not built yet: every step reports failure.
#include "twod/qr/QRDetector.h"

int QRDetector::DetectMicroFromFinder() { return 0; }

int QRDetector::CalculateFinderCorners(VXFinder*) { return -1; }

TransformationMatrix QRDetector::MicroFinderTransform(const VXQuad&) { return TransformationMatrix{}; }

void QRDetector::RotateMicroFinderCorners() {}

QRMicroFormat QRDetector::SampleAndSelectFormatMicroQR(TransformationMatrix) { return QRMicroFormat{}; }

int QRDetector::SelectBestFormatMicroQR(const int*, QRMicroFormat*, int*, int*) { return 0; }

int QRDetector::GetFormatForOrientationMicroQR(const int*, int) { return 0; }

int QRDetector::FormatInformation_getProvFormatInformation_MicroQR(const int*, int, QRMicroFormat*, int*, int*) {
    return 0;
}

int QRDetector::SampleGridMicroQR(TransformationMatrix*) { return -1; }

int QRDetector::QRsampleGridMicro(TransformationMatrix, Version, int) { return -1; }
