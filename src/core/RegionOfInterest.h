// A region of interest in percent of an image, as the configuration and the images
// carry it.
#pragma once

namespace NSVexilon {

struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 100.0f;
    float height = 100.0f;
};

}  // namespace NSVexilon
