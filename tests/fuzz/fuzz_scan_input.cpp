// libFuzzer harness: the command-line decoder's reading of image files on arbitrary
// bytes: the header checks of every format, the JPEG segment and scan walk, the
// run-length BMP decoder and plain PGM reader, and the image decoder behind them. The
// library's frame limit stands in as frames of at most 2^20 pixels, so that a header's
// sides stay within what one input should cost. A file is read or refused with a reason;
// a frame read holds every pixel of its sides, a refused one none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScanInput.h"

namespace {

bool AtMostAMegapixel(int width, int height) {
    return width >= 1 && height >= 1 && static_cast<int64_t>(width) * height <= (int64_t{1} << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    VexilonScan::GreyImage image;
    std::string error;
    if (VexilonScan::DecodeImage(bytes, AtMostAMegapixel, image, error)) {
        if (!AtMostAMegapixel(image.width, image.height) ||
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            std::abort();
    } else if (error.empty() || !image.pixels.empty()) {
        std::abort();
    }
    return 0;
}
