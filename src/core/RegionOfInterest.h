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
// The region a configuration takes: false (and `out` untouched) when a value is not
// finite or the region has no area inside the image (0..100 both ways); otherwise true
// and `out` the part of it inside the image, then held by VXClampRegionOfInterest to
// at least 1 a side, starting at most at 99. A region already inside comes out as it
// went in, bit for bit, so taking it again changes nothing.
bool VXClipRegionOfInterest(const NSVexilon::Rect& in, NSVexilon::Rect& out);
// The same after a value that is not a finite number takes the whole-image default.
NSVexilon::Rect VXSanitiseRegionOfInterest(const NSVexilon::Rect& roi);
// The same over four floats (left, top, width, height), as images carry them.
void VXSanitiseRegionOfInterest(const float* in, float* out);
