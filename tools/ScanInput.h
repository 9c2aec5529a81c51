// Input of vexilon-scan: image files (or standard input) made into 8-bit grey frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VexilonScan {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height, rows top to bottom
};

// Files larger than this are refused before they are read: no image the library
// can take needs more.
constexpr size_t kMaxInputBytes = size_t{1} << 30;

// Reads the whole file, or standard input for "-". False with the reason in `error`.
bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Makes a grey frame of PNG, JPEG, BMP (run-length coded too), GIF, TGA, PSD, HDR, PIC
// or PNM bytes. Colour becomes grey; transparent pixels are laid on white, as a printed
// code is. PNM is read here: binary PGM and PPM (P5, P6) and plain PGM (P2: "P2",
// width, height, maximum value, then width * height decimal samples, '#' comments to
// the end of their line), their samples scaled to 0..255. An image whose sides `acceptable(width, height)` refuses is refused before its
// pixels are decoded. False with the reason in `error`.
bool DecodeImage(const std::vector<uint8_t>& bytes, bool (*acceptable)(int width, int height), GreyImage& image,
                 std::string& error);

}  // namespace VexilonScan
