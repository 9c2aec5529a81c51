// How the frame fuzzer reads its input: a fixed header choosing the frame and the
// settings, then grey pixels repeated to fill the frame. The seed writer uses the same
// layout, so the two cannot drift apart.
//
// A frame costs in proportion to its pixels, and a large frame repeating a short input
// over and over reaches little that a small one does not. So the frame is no larger
// than the pixels the input brings (or kFuzzFreeArea, whichever is more): the header's
// sides are scaled down to that area, keeping their proportion. The fuzzer's inputs
// start short and grow, so most frames are small, and the seeds (whole rendered
// symbols) and the inputs grown long keep frames up to kFuzzMaxSide a side in the mix.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kFuzzMaxSide = 700;
constexpr size_t kFrameHeaderSize = 9;
constexpr size_t kFuzzFreeArea = 64 * 64;

// Header bytes: width (2, little-endian), height (2), flags, region of interest (4).
// Flags: bits 0-1 decoding speed (3 means Normal), bit 2 dpmMode, bit 3 use the region,
// bit 4 misshaped 1D symbols, bit 5 line sharpening, bit 6 UPC/EAN deblurring, bit 7
// Structured Append merging.
struct FrameInput {
    int width = 1;
    int height = 1;
    int speed = 1;
    int dpmMode = 0;
    bool useRegion = false;
    int misshaped1D = 0;
    int lineSharpening = 0;
    int upcEanDeblur = 0;
    bool multiPartMerge = false;
    float region[4] = {0.0f, 0.0f, 100.0f, 100.0f};  // left, top, width, height in percent
    std::vector<uint8_t> pixels;                     // width * height, stride == width
};

inline FrameInput ReadFrameInput(const uint8_t* data, size_t size) {
    FrameInput in;
    uint8_t header[kFrameHeaderSize] = {};
    for (size_t i = 0; i < kFrameHeaderSize && i < size; ++i) header[i] = data[i];
    in.width = 1 + (header[0] | (header[1] << 8)) % kFuzzMaxSide;
    in.height = 1 + (header[2] | (header[3] << 8)) % kFuzzMaxSide;
    const size_t supplied = size > kFrameHeaderSize ? size - kFrameHeaderSize : 0;
    const size_t area = supplied > kFuzzFreeArea ? supplied : kFuzzFreeArea;
    if (static_cast<size_t>(in.width) * in.height > area) {
        const double scale = std::sqrt(static_cast<double>(area) / (static_cast<double>(in.width) * in.height));
        in.width = static_cast<int>(in.width * scale);
        in.height = static_cast<int>(in.height * scale);
        in.width = in.width < 1 ? 1 : in.width;
        in.height = in.height < 1 ? 1 : in.height;
        // A side cut to 1 leaves the other its whole length: hold the area still.
        if (static_cast<size_t>(in.width) * in.height > area) {
            if (in.width > in.height) in.width = static_cast<int>(area / in.height);
            else in.height = static_cast<int>(area / in.width);
        }
    }
    in.speed = header[4] & 3;
    if (in.speed == 3) in.speed = 1;
    in.dpmMode = (header[4] >> 2) & 1;
    in.useRegion = ((header[4] >> 3) & 1) != 0;
    in.misshaped1D = (header[4] >> 4) & 1;
    in.lineSharpening = (header[4] >> 5) & 1;
    in.upcEanDeblur = (header[4] >> 6) & 1;
    in.multiPartMerge = ((header[4] >> 7) & 1) != 0;
    for (int i = 0; i < 4; ++i) in.region[i] = static_cast<float>(header[5 + i] % 101);
    in.pixels.resize(static_cast<size_t>(in.width) * in.height, 255);
    if (size > kFrameHeaderSize) {
        const uint8_t* px = data + kFrameHeaderSize;
        const size_t count = size - kFrameHeaderSize;
        for (size_t i = 0; i < in.pixels.size(); ++i) in.pixels[i] = px[i % count];
    }
    return in;
}

// The header for a frame of the given size with default settings.
inline std::vector<uint8_t> WriteFrameHeader(int width, int height, int speed) {
    const int w = width - 1;
    const int h = height - 1;
    return {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(speed & 3), 0, 0, 100, 100};
}
