// BMP files of run-length coded pixels (RLE8: 8 bits a pixel, RLE4: 4), which the image
// decoder does not read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageHeaders.h"
#include "ScanInput.h"

namespace VexilonScan {

// Decodes a BMP whose header `header` (CheckImageHeader's) found whole, of sides the
// library takes and run-length coded. The pixel data is a series of two-byte codes: a
// count and a colour index (a run of that many pixels; in RLE4 the index's two halves
// alternate), or 0 and an escape: 0 ends a row, 1 the image, 2 moves right and up by the
// two bytes that follow, 3 to 255 gives that many indices as they are (padded to an even
// number of bytes). Rows run bottom up (top down when the height is negative); pixels no
// code reaches take the first colour of the colour table, and pixels beyond a row's end
// are dropped. Colours become grey as the image decoder makes them. False with the
// reason in `error`: a file that ends before its last row, or the pixel depth not that of
// the coding.
bool DecodeRunLengthBmp(const std::vector<uint8_t>& bytes, const HeaderCheck& header, GreyImage& image,
                        std::string& error);

}  // namespace VexilonScan
