// What an image file's header says of its image, checked against the bytes the file
// holds, before any pixel is decoded. The image decoder fills the pixel data that a
// binary PNM, BMP, TGA or GIF file lacks with zeros instead of failing, and pads a JPEG's
// coded data that ends early with zero bits, so a cut file would decode as a partial
// image; its PNM reader wraps sides beyond int and takes a maximum sample value of 0;
// and it refuses PNG sides of 0 or beyond its own limit without naming them. These
// formats are read here first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VexilonScan {

struct HeaderCheck {
    bool known = false;         // a format read here, whose sides are filled in below
    std::string width, height;  // the sides as the header writes them
    std::string fault;          // why the file cannot be an image; empty when it can
    bool bmpRunLength = false;  // a BMP of run-length coded pixels (RLE8 or RLE4)
};

// The header of a binary PNM (P5, P6), BMP, TGA, GIF, PNG or JPEG file. `acceptable` is
// the library's test of a frame's sides: a header it refuses is reported before the
// file's length is compared with what the header promises. A PNG or JPEG is whole only
// up to its end (the IEND chunk, the end-of-image marker): their compressed pixel data
// has no length a header fixes. Other formats come back unknown.
HeaderCheck CheckImageHeader(const std::vector<uint8_t>& bytes, bool (*acceptable)(int width, int height));

// "truncated: the file ends before the pixel data of its header's W x H pixels".
std::string Truncated(const std::string& width, const std::string& height);

// Why the file cannot be decoded, named by its header's sides when it is of a format
// read here: "cannot decode the pixel data of its header's W x H pixels (REASON)", else
// "not a readable image (REASON)".
std::string Undecodable(const HeaderCheck& check, const std::string& reason);

// The three numbers of a PNM header (P2, P5, P6) after the two-byte magic: decimal
// tokens between whitespace and '#' comments. `end` is the position just after the
// maximum value. False when the header ends before its three tokens.
struct PnmHeader {
    std::string width, height, maxValue;  // as written (at most 24 characters each)
    size_t end = 0;
};
bool ReadPnmHeader(const std::vector<uint8_t>& bytes, PnmHeader& header);

// The PNM header's numbers checked: sides of 1 to 2^30 that `acceptable` takes, a
// maximum value of 1 to 65535. Empty when sound, else the fault, naming the sides as
// written.
std::string PnmHeaderFault(const PnmHeader& header, bool (*acceptable)(int width, int height), int64_t& width,
                           int64_t& height, int64_t& maxValue);

// Why sides of `width` x `height` (written `widthText` x `heightText`) are no frame the
// library takes: under 1 pixel, or refused by `acceptable` ("W x H pixels is too large
// for the library"). Empty when they are one.
std::string SideFault(const std::string& widthText, const std::string& heightText, int64_t width, int64_t height,
                      bool (*acceptable)(int width, int height));

}  // namespace VexilonScan
