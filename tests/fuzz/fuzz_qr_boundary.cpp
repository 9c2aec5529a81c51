// libFuzzer harness: the QR and Micro QR boundary road on an outline the input places
// in a small grey image (grid analysis, alignment patterns, format ring, sampling and
// decoding of every candidate).
//
// Layout: byte 0 width, byte 1 height (each 1 + value % 128), bytes 2-33 eight floats of
// the outline's corners (x, y of corners 0 to 3), byte 34 flags (value % 3 of bits 0-1:
// polarity 0, 1 or -1; bit 2 QR enabled, bit 3 Micro QR enabled), then grey pixels
// repeated to fill the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzInputs.h"
#include "core/VXImage.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/qr/QR.h"

namespace {

constexpr size_t kHeader = 35;
constexpr int kMaxSide = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const fuzz_inputs::SmallImage image(data, size, kHeader, kMaxSide);

    float corners[8];
    std::memcpy(corners, data + 2, sizeof corners);
    Boundary2DResult boundary;
    for (int k = 0; k < 4; ++k) {
        boundary.quad.corners[k].x = corners[2 * k];
        boundary.quad.corners[k].y = corners[2 * k + 1];
    }
    boundary.quad.valid = 1;
    boundary.found = 1;
    boundary.aligned = 1;
    const int flags = data[34];
    boundary.polarity = (flags & 3) % 3 == 2 ? -1 : (flags & 3) % 3;

    NSVexilon::Config config;
    if (flags & 4) config.Enable(NSVexilon::QR);
    if (flags & 8) config.Enable(NSVexilon::QRMicro);
    QR qr(image.get(), boundary, &config);
    qr.DecodeByBoundary(boundary);
    return 0;
}
