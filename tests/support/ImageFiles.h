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

// A run-length coded BMP of `bits` 8 (RLE8) or 4 (RLE4) with a palette of 2^bits greys
// (entry i is grey 255 * i / (2^bits - 1)); `indices` are the pixels' entries, top row
// first. Each row, bottom up, codes its first pixel as a run of one, then runs of equal
// pixels, and stretches of three or more differing ones as they are; it ends with the
// end-of-row code, and the image with the end-of-image code after `dataEnd`.
ImageFile RunLengthBmp(int width, int height, const Bytes& indices, int bits);

// The header and grey palette of a run-length coded BMP (`bits` 8 or 4) of `width` x
// `height` pixels (a negative height runs top down), for pixel codes written by hand.
Bytes RunLengthBmpHeader(int width, int height, int bits);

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
