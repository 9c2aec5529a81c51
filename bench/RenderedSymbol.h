// A committed fixture rendered at 4-pixel modules and turned, wrapped as an image with
// a region over the whole frame: the input of the benchmarks of one decoding road.
#pragma once

#include <memory>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"

struct RenderedSymbol {
    GreyImage grey;
    std::unique_ptr<VXImage, void (*)(VXImage*)> image{nullptr, VXReleaseImage};
    VXRegion region;

    RenderedSymbol(const char* fixture, float degrees) {
        RenderOptions o;
        o.moduleSize = 4.0f;
        o.rotationDeg = degrees;
        grey = Render(LoadDumpFixture(fixture), o);
        image.reset(VXNewImageView(grey.pixels.data(), grey.width, grey.height));
        region = RegionBox(0, 0, static_cast<float>(grey.width - 1), static_cast<float>(grey.height - 1), 1, 0.1f);
    }
};
