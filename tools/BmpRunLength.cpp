#include "BmpRunLength.h"

#include <algorithm>
#include <array>

#include "ByteOrder.h"

namespace VexilonScan {

bool DecodeRunLengthBmp(const std::vector<uint8_t>& b, const HeaderCheck& header, GreyImage& image,
                        std::string& error) {
    // The header check has read the whole information header (at least 40 bytes here).
    const uint32_t infoSize = Le32(b, 14);
    const int64_t width = static_cast<int32_t>(Le32(b, 18));
    const int64_t heightWritten = static_cast<int32_t>(Le32(b, 22));
    const int64_t height = heightWritten < 0 ? -heightWritten : heightWritten;
    const uint32_t bits = Le16(b, 28);
    const uint32_t coding = Le32(b, 30) == 1 ? 8 : 4;
    if (bits != coding) {
        error = "a run-length coded BMP (RLE" + std::to_string(coding) + ") of " + std::to_string(bits) +
                " bits a pixel, not " + std::to_string(coding);
        return false;
    }
    // The colour table lies between the information header and the pixel data, four
    // bytes (blue, green, red, unused) an entry, as the image decoder reads it.
    const uint64_t tableAt = 14 + uint64_t{infoSize};
    const uint64_t dataAt = Le32(b, 10);
    if (dataAt > b.size()) {
        error = Truncated(header.width, header.height);
        return false;
    }
    const uint64_t entries = std::min<uint64_t>(dataAt > tableAt ? (dataAt - tableAt) / 4 : 0, 1u << bits);
    if (entries == 0) {
        error = "a run-length coded BMP without a colour table";
        return false;
    }
    std::array<uint8_t, 256> grey{};  // indices past the table are black
    for (uint64_t i = 0; i < entries; ++i) {
        const size_t at = static_cast<size_t>(tableAt + 4 * i);
        grey[i] = static_cast<uint8_t>((b[at + 2] * 77 + b[at + 1] * 150 + b[at] * 29) >> 8);
    }

    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> pixels(w * static_cast<size_t>(height), grey[0]);
    int64_t y = 0;  // rows from the first coded, the bottom one unless the height is negative
    size_t x = 0;
    const auto put = [&](uint8_t index) {
        if (x < w) pixels[static_cast<size_t>(heightWritten < 0 ? y : height - 1 - y) * w + x] = grey[index];
        ++x;
    };
    size_t at = static_cast<size_t>(dataAt);
    bool ended = false;
    while (!ended && y < height && at + 2 <= b.size()) {
        const uint8_t count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {  // a run; pixels past the row's end are dropped
            for (int i = 0; i < count && x < w; ++i) put(coding == 8 ? value : (i & 1) ? value & 15 : value >> 4);
        } else if (value == 0) {  // end of the row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of the image
            ended = true;
        } else if (value == 2) {  // move right and up
            if (at + 2 > b.size()) break;
            x = std::min(x + b[at], w);
            y += b[at + 1];
            at += 2;
        } else {  // indices as they are, in whole 16-bit words
            const size_t length = coding == 8 ? value : (value + 1u) / 2;
            if (at + length > b.size()) break;
            for (int i = 0; i < value && x < w; ++i)
                put(coding == 8 ? b[at + i] : (i & 1) ? b[at + i / 2] & 15 : b[at + i / 2] >> 4);
            at += length + (length & 1);
        }
    }
    if (!ended && y < height) {
        error = Truncated(header.width, header.height);
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels = std::move(pixels);
    return true;
}

}  // namespace VexilonScan
