// Image files written byte by byte, for the command-line decoder's image reading: grey
// images in the formats it reads, and JPEG segments laid out by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagefiles {

using Bytes = std::vector<uint8_t>;

// An image file in memory, and the length up to the end of its pixel data: any shorter
// prefix of it lacks pixels its header promises.
struct ImageFile {
    Bytes bytes;
    size_t dataEnd;
};

// An 8-bit BMP with a grey palette; rows padded to 4 bytes, bottom-up unless `topDown`.
ImageFile Bmp(int width, int height, const Bytes& grey, bool topDown);

// A grey TGA, top row first, uncompressed or run-length coded (each row's first pixel
// as a run of one, the rest as one raw packet).
ImageFile Tga(int width, int height, const Bytes& grey, bool runLength);

// A GIF with a grey colour table, every pixel coded as a 9-bit literal (a clear code
// before the table would need wider codes), then the trailer.
ImageFile Gif(int width, int height, const Bytes& grey);

// A binary PGM, with samples of one byte, or of two (big-endian) above a maximum of 255.
ImageFile Pgm(int width, int height, const Bytes& grey, bool wide);

// A JPEG segment: FF, its code, its length (counting its own two bytes) and its body.
Bytes JpegSegment(uint8_t code, const Bytes& body);

// A progressive grey JPEG of `width` x `height` pixels whose `scans` scans of AC
// coefficients 1 to 63 each cover every block with end-of-band runs, and no DC scan:
// scans that cost the decoder a pass over the frame each, in a few bytes.
Bytes EndOfBandJpeg(int width, int height, int scans);

}  // namespace imagefiles
