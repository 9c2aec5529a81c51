// A region of interest in percent of an image, as the configuration and the images
// carry it, and the one rule that keeps it inside the image.
#pragma once

namespace NSVexilon {

struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 100.0f;
    float height = 100.0f;
};

}  // namespace NSVexilon

// Left and top into 0..99; width and height at least 1 and cut back so that the
// region ends inside the image.
NSVexilon::Rect VXClampRegionOfInterest(NSVexilon::Rect roi);
// The same after a value that is not a finite number takes the whole-image default.
NSVexilon::Rect VXSanitiseRegionOfInterest(const NSVexilon::Rect& roi);
// The same over four floats (left, top, width, height), as images carry them.
void VXSanitiseRegionOfInterest(const float* in, float* out);
