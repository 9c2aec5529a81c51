/*
 * Builds BMP, TGA, GIF, PGM and JPEG files byte by byte in memory, without an image library. The
 * grey builders take width * height values, row by row from the top, and do not check that count.
 * They return the bytes together with dataEnd, the offset where the needed pixel data stops; a
 * closing marker or last padding may follow it. The JPEG builder takes no pixels and writes only
 * blocks without coefficients.
 */
#include "support/ImageFiles.h"

#include <algorithm>

namespace imagefiles {

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Low byte first, as BMP, TGA and GIF store numbers: 0x0102 becomes 02 01.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8 & 0xFF);
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The file header and a 40-byte information header of a BMP with a palette of
// `paletteSize` entries, its pixel data of `dataSize` bytes following.
Bytes BmpHeader(int width, int height, int bits, uint32_t compression, uint32_t paletteSize, uint32_t dataSize) {
    // Pixel data starts after both headers and the palette: at 1078 with 256 entries, at 118 with
    // 16.
    const uint32_t offset = 14 + 40 + 4 * paletteSize;
    Bytes b = Text("BM");
    Put32(b, offset + dataSize);
    Put32(b, 0);
    Put32(b, offset);
    // A negative height wraps to its two's complement form here, which BMP readers take as rows
    // stored from the top down.
    for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) Put32(b, v);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    for (uint32_t v : {compression, dataSize, 2835u, 2835u, paletteSize, 0u}) Put32(b, v);
    return b;
}

// A palette of `size` greys from black to white.
void PutGreyPalette(Bytes& b, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        // Dividing by size - 1 makes the last entry exactly 255, so size must be at least 2. With
        // 16 entries, index 1 gives grey 17.
        const auto g = static_cast<uint8_t>(255 * i / (size - 1));
        b.insert(b.end(), {g, g, g, 0});
    }
}

}  // namespace

ImageFile Bmp(int width, int height, const Bytes& grey, bool topDown) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives a stride of 8.
    const int stride = (width + 3) / 4 * 4;
    ImageFile f;
    f.bytes = BmpHeader(width, topDown ? -height : height, 8, 0, 256, static_cast<uint32_t>(stride * height));
    PutGreyPalette(f.bytes, 256);
    for (int r = 0; r < height; ++r) {
        // Without topDown the first row stored is the bottom row of the picture.
        const int y = topDown ? r : height - 1 - r;
        f.bytes.insert(f.bytes.end(), grey.begin() + y * width, grey.begin() + (y + 1) * width);
        f.bytes.resize(f.bytes.size() + stride - width, 0);
    }
    f.dataEnd = f.bytes.size() - (stride - width);  // the last row's padding may be left out
    return f;
}

Bytes RunLengthBmpHeader(int width, int height, int bits) {
    // Compression 1 is the 8-bit run-length form and 2 the 4-bit one. The data size is written as
    // 0, so the file size field covers only headers and palette.
    Bytes b = BmpHeader(width, height, bits, bits == 8 ? 1 : 2, 1u << bits, 0);
    PutGreyPalette(b, 1u << bits);
    return b;
}

ImageFile RunLengthBmp(int width, int height, const Bytes& indices, int bits) {
    ImageFile f;
    f.bytes = RunLengthBmpHeader(width, height, bits);
    // At 4 bits a run byte holds two alternating pixels, so the index fills both halves: 0xA
    // becomes 0xAA.
    const auto runValue = [bits](uint8_t index) { return static_cast<uint8_t>(bits == 8 ? index : index << 4 | index); };
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = indices.data() + y * width;
        // Each row opens with a run of one pixel, so the codes after it start at column 1. This
        // reads row[0], so width must be at least 1.
        f.bytes.insert(f.bytes.end(), {1, runValue(row[0])});
        for (int x = 1; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                f.bytes.insert(f.bytes.end(), {static_cast<uint8_t>(run), runValue(row[x])});
                x += run;
                continue;
            }
            // Pixels up to the next run (two equal neighbours) or the row's end.
            int stretch = 1;
            // With 5 6 8 7 7 ahead the stretch stops at 3, before the two sevens. The limit of 255
            // is what one count byte can hold.
            while (x + stretch < width && stretch < 255 &&
                   !(x + stretch + 1 < width && row[x + stretch] == row[x + stretch + 1]))
                ++stretch;
            // After a zero byte, 1 means end of bitmap and 2 means a position jump, so a literal
            // stretch needs at least 3 pixels. Shorter ones go out as runs of one.
            if (stretch < 3) {
                for (int i = 0; i < stretch; ++i) f.bytes.insert(f.bytes.end(), {1, runValue(row[x + i])});
            } else {
                f.bytes.insert(f.bytes.end(), {0, static_cast<uint8_t>(stretch)});
                Bytes packed;
                // At 4 bits the first pixel of each pair takes the high half: 5 6 8 becomes 56 80.
                for (int i = 0; i < stretch; ++i) {
                    if (bits == 8) packed.push_back(row[x + i]);
                    else if (i % 2 == 0) packed.push_back(static_cast<uint8_t>(row[x + i] << 4));
                    else packed.back() |= row[x + i];
                }
                // Literal data has to end on a 16-bit boundary, so three 8-bit pixels take four
                // bytes.
                if (packed.size() % 2 == 1) packed.push_back(0);
                f.bytes.insert(f.bytes.end(), packed.begin(), packed.end());
            }
            x += stretch;
        }
        // Zero, zero ends the row; the zero, one after the loop ends the bitmap and lies beyond
        // dataEnd.
        f.bytes.insert(f.bytes.end(), {0, 0});
    }
    f.dataEnd = f.bytes.size();
    f.bytes.insert(f.bytes.end(), {0, 1});
    return f;
}

ImageFile Tga(int width, int height, const Bytes& grey, bool runLength) {
    ImageFile f;
    f.bytes = {0, 0, uint8_t(runLength ? 11 : 3), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(f.bytes, static_cast<uint32_t>(width));
    Put16(f.bytes, static_cast<uint32_t>(height));
    // 8 bits per pixel, and the 0x20 flag puts the origin at the top left, so rows follow from the
    // top down.
    f.bytes.insert(f.bytes.end(), {8, 0x20});
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey.data() + y * width;
        if (!runLength) {
            f.bytes.insert(f.bytes.end(), row, row + width);
            continue;
        }
        // A run packet of one pixel, then one raw packet for the rest of the row. Its header
        // stores the count less one, hence width - 2, and may not reach the 0x80 bit that marks a
        // run, so width can be at most 129.
        f.bytes.insert(f.bytes.end(), {0x80, row[0]});
        if (width > 1) {
            f.bytes.push_back(static_cast<uint8_t>(width - 2));
            f.bytes.insert(f.bytes.end(), row + 1, row + width);
        }
    }
    f.dataEnd = f.bytes.size();
    return f;
}

ImageFile Gif(int width, int height, const Bytes& grey) {
    ImageFile f;
    f.bytes = Text("GIF89a");
    Put16(f.bytes, static_cast<uint32_t>(width));
    Put16(f.bytes, static_cast<uint32_t>(height));
    f.bytes.insert(f.bytes.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) f.bytes.insert(f.bytes.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    f.bytes.push_back(0x2C);
    for (int v : {0, 0, width, height}) Put16(f.bytes, static_cast<uint32_t>(v));
    // No local palette, and 8-bit samples: code 256 then means clear, 257 means end, and codes
    // start 9 bits wide.
    f.bytes.insert(f.bytes.end(), {0, 8});
    std::vector<int> codes = {256};
    for (size_t i = 0; i < grey.size(); ++i) {
        codes.push_back(grey[i]);
        // A reader adds a table entry for each code after the first, starting at 258. Clearing
        // after 250 pixels keeps the table below 512 entries, where codes would widen to 10 bits
        // and the fixed 9-bit packing would fail.
        if (i % 250 == 249) codes.push_back(256);
    }
    codes.push_back(257);
    Bytes packed;
    uint32_t bits = 0, count = 0;
    for (int code : codes) {
        // Codes are packed from the low bit up. The first one, 256, yields a byte 00 and leaves a
        // single 1 bit, which becomes the lowest bit of the next byte.
        bits |= static_cast<uint32_t>(code) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8) packed.push_back(bits & 0xFF);
    }
    if (count > 0) packed.push_back(bits & 0xFF);
    // GIF data travels in blocks of at most 255 bytes, each led by its length; the zero after the
    // loop closes the chain.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        f.bytes.push_back(static_cast<uint8_t>(n));
        f.bytes.insert(f.bytes.end(), packed.begin() + at, packed.begin() + at + n);
    }
    f.bytes.push_back(0);
    f.dataEnd = f.bytes.size();
    f.bytes.push_back(';');
    return f;
}

ImageFile Pgm(int width, int height, const Bytes& grey, bool wide) {
    ImageFile f;
    f.bytes = Text("P5\n# grey\n" + std::to_string(width) + " " + std::to_string(height) + (wide ? " 65535\n" : " 255\n"));
    for (uint8_t g : grey) {
        f.bytes.push_back(g);
        // Repeating the byte multiplies the value by 257, which is 65535 / 255, so the brightness
        // stays exact: 128 becomes 32896.
        if (wide) f.bytes.push_back(g);
    }
    f.dataEnd = f.bytes.size();
    return f;
}

Bytes JpegSegment(uint8_t code, const Bytes& body) {
    // The length field counts its own two bytes: a body of 65 gives 67.
    Bytes b = {0xFF, code, static_cast<uint8_t>((body.size() + 2) >> 8), static_cast<uint8_t>(body.size() + 2)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A progressive JPEG whose scans only say that blocks have no more coefficients. The data stays
// short because one run covers up to 32767 blocks, yet each scan spans the whole picture.
Bytes EndOfBandJpeg(int width, int height, int scans) {
    Bytes f = {0xFF, 0xD8};
    Bytes table = {0};
    table.resize(65, 1);
    const auto append = [&f](const Bytes& b) { f.insert(f.end(), b.begin(), b.end()); };
    append(JpegSegment(0xDB, table));
    append(JpegSegment(0xC2, {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                              static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0}));
    // AC table 0: the end-of-band runs of 2^r to 2^(r+1) - 1 blocks (symbol r << 4, r
    // more bits), r = 0 to 14, in codes of 4 bits: code r.
    Bytes huffman = {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t r = 0; r < 15; ++r) huffman.push_back(static_cast<uint8_t>(r << 4));
    append(JpegSegment(0xC4, huffman));

    // The scan data: runs of up to 32767 blocks over every block, padded with 1 bits.
    std::vector<int> bits;
    const auto put = [&bits](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(value >> i & 1);
    };
    for (uint64_t left = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8); left > 0;) {
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
        // r is the position of the run's highest set bit. A run of 100 gives r = 6, written as
        // 0110, then the remainder 36 as 100100. The cap of 32767 keeps r within 14, the last code
        // in the table.
        int r = 0;
        while (run >> (r + 1) != 0) ++r;
        put(static_cast<uint32_t>(r), 4);
        put(run - (1u << r), r);
        left -= run;
    }
    while (bits.size() % 8 != 0) bits.push_back(1);
    Bytes data;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | bits[i + k]);
        data.push_back(byte);
        // Without the zero a reader would take FF for the start of a marker.
        if (byte == 0xFF) data.push_back(0);  // a stuffed byte
    }
    for (int s = 0; s < scans; ++s) {
        // One component, coefficients 1 to 63: each scan repeats the same AC data, and no DC scan
        // comes before it.
        append(JpegSegment(0xDA, {1, 1, 0x00, 1, 63, 0x00}));
        append(data);
    }
    append({0xFF, 0xD9});
    return f;
}

}  // namespace imagefiles
