#include "support/ImageFiles.h"

#include <algorithm>

namespace imagefiles {

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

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
    const uint32_t offset = 14 + 40 + 4 * paletteSize;
    Bytes b = Text("BM");
    Put32(b, offset + dataSize);
    Put32(b, 0);
    Put32(b, offset);
    for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) Put32(b, v);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    for (uint32_t v : {compression, dataSize, 2835u, 2835u, paletteSize, 0u}) Put32(b, v);
    return b;
}

// A palette of `size` greys from black to white.
void PutGreyPalette(Bytes& b, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        const auto g = static_cast<uint8_t>(255 * i / (size - 1));
        b.insert(b.end(), {g, g, g, 0});
    }
}

}  // namespace

ImageFile Bmp(int width, int height, const Bytes& grey, bool topDown) {
    const int stride = (width + 3) / 4 * 4;
    ImageFile f;
    f.bytes = BmpHeader(width, topDown ? -height : height, 8, 0, 256, static_cast<uint32_t>(stride * height));
    PutGreyPalette(f.bytes, 256);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        f.bytes.insert(f.bytes.end(), grey.begin() + y * width, grey.begin() + (y + 1) * width);
        f.bytes.resize(f.bytes.size() + stride - width, 0);
    }
    f.dataEnd = f.bytes.size() - (stride - width);  // the last row's padding may be left out
    return f;
}

ImageFile Tga(int width, int height, const Bytes& grey, bool runLength) {
    ImageFile f;
    f.bytes = {0, 0, uint8_t(runLength ? 11 : 3), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(f.bytes, static_cast<uint32_t>(width));
    Put16(f.bytes, static_cast<uint32_t>(height));
    f.bytes.insert(f.bytes.end(), {8, 0x20});
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey.data() + y * width;
        if (!runLength) {
            f.bytes.insert(f.bytes.end(), row, row + width);
            continue;
        }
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
    f.bytes.insert(f.bytes.end(), {0, 8});
    std::vector<int> codes = {256};
    for (size_t i = 0; i < grey.size(); ++i) {
        codes.push_back(grey[i]);
        if (i % 250 == 249) codes.push_back(256);
    }
    codes.push_back(257);
    Bytes packed;
    uint32_t bits = 0, count = 0;
    for (int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8) packed.push_back(bits & 0xFF);
    }
    if (count > 0) packed.push_back(bits & 0xFF);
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
        if (wide) f.bytes.push_back(g);
    }
    f.dataEnd = f.bytes.size();
    return f;
}

Bytes JpegSegment(uint8_t code, const Bytes& body) {
    Bytes b = {0xFF, code, static_cast<uint8_t>((body.size() + 2) >> 8), static_cast<uint8_t>(body.size() + 2)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

}  // namespace imagefiles
