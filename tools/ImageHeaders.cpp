#include "ImageHeaders.h"

#include <cstring>

#include "ByteOrder.h"
#include "JpegScans.h"

namespace VexilonScan {

namespace {

constexpr int64_t kMaxSide = int64_t{1} << 30;
constexpr size_t kMaxTokenShown = 24;

bool StartsWith(const std::vector<uint8_t>& b, const char* magic) {
    const size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

constexpr const char* kHeaderCut = "truncated: the file ends inside its header";

// Fills `check.fault` and returns false when the header's sides are no frame the
// library takes.
bool SidesAcceptable(HeaderCheck& check, int64_t width, int64_t height, bool (*acceptable)(int, int)) {
    check.fault = SideFault(check.width, check.height, width, height, acceptable);
    return check.fault.empty();
}

// Uncompressed BMP: rows of width * bits per pixel, each padded to 4 bytes, from the
// pixel data's offset. The last row's padding may be missing.
void CheckBmp(const std::vector<uint8_t>& b, bool (*acceptable)(int, int), HeaderCheck& check) {
    check.known = true;
    const uint32_t infoSize = b.size() >= 18 ? Le32(b, 14) : 0;
    if (b.size() < 18 || b.size() < 14 + uint64_t{infoSize}) {
        check.fault = kHeaderCut;
        return;
    }
    int64_t width, height;
    uint32_t bits, compression = 0;
    if (infoSize == 12) {
        width = Le16(b, 18);
        height = static_cast<int16_t>(Le16(b, 20));
        bits = Le16(b, 24);
    } else if (infoSize >= 40) {
        width = static_cast<int32_t>(Le32(b, 18));
        height = static_cast<int32_t>(Le32(b, 22));
        bits = Le16(b, 28);
        compression = Le32(b, 30);
    } else {
        check.known = false;  // a header the decoder judges itself
        return;
    }
    check.width = std::to_string(width);
    check.height = std::to_string(height);
    // A negative height is a top-down image of that many rows.
    if (!SidesAcceptable(check, width, height < 0 ? -height : height, acceptable)) return;
    // Run-length coded pixel data (compression 1, RLE8, and 2, RLE4) has no length the
    // header fixes; it is read by a decoder of its own. Other bit depths are refused by
    // the decoder.
    if (compression == 1 || compression == 2) {
        check.bmpRunLength = true;
        return;
    }
    if ((compression != 0 && compression != 3) || (bits != 1 && bits != 4 && bits != 8 && bits != 16 &&
                                                   bits != 24 && bits != 32))
        return;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    const uint64_t rowBits = static_cast<uint64_t>(width) * bits;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    const uint64_t needed = Le32(b, 10) + stride * (rows - 1) + (rowBits + 7) / 8;
    if (b.size() < needed) check.fault = Truncated(check.width, check.height);
}

// TGA has no magic: a file is taken as one when its 18-byte header is shaped like one
// (colour-map type 0 or 1, an image type the decoder reads), as the decoder does.
void CheckTga(const std::vector<uint8_t>& b, bool (*acceptable)(int, int), HeaderCheck& check) {
    if (b.size() < 17) return;
    const int mapType = b[1], type = b[2], bits = b[16];
    const bool runLength = type >= 9;
    if (mapType > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return;
    check.known = true;
    if (b.size() < 18) {
        check.fault = kHeaderCut;
        return;
    }
    const int64_t width = Le16(b, 12), height = Le16(b, 14);
    check.width = std::to_string(width);
    check.height = std::to_string(height);
    if (!SidesAcceptable(check, width, height, acceptable)) return;
    const uint64_t pixelBytes = (bits + 7) / 8;
    const uint64_t mapBytes = mapType == 1 ? Le16(b, 5) * uint64_t{(b[7] + 7u) / 8u} : 0;
    uint64_t at = 18 + b[0] + mapBytes;
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!runLength) {
        if (b.size() < at + pixels * pixelBytes) check.fault = Truncated(check.width, check.height);
        return;
    }
    // Packets: a count byte, then one pixel repeated (high bit set) or that many pixels.
    // Every packet takes at least two bytes, so the walk ends within the file's length.
    while (pixels > 0) {
        if (at >= b.size()) break;
        const uint8_t head = b[at++];
        const uint64_t count = (head & 0x7F) + 1u;
        at += (head & 0x80) ? pixelBytes : count * pixelBytes;
        pixels -= count < pixels ? count : pixels;
    }
    if (pixels > 0 || at > b.size()) check.fault = Truncated(check.width, check.height);
}

// GIF: the logical screen's sides, then blocks up to the first image, whose compressed
// data runs in sub-blocks (a length byte, then that many bytes) ended by a zero length.
void CheckGif(const std::vector<uint8_t>& b, bool (*acceptable)(int, int), HeaderCheck& check) {
    check.known = true;
    if (b.size() < 13) {
        check.fault = kHeaderCut;
        return;
    }
    const int64_t width = Le16(b, 6), height = Le16(b, 8);
    check.width = std::to_string(width);
    check.height = std::to_string(height);
    if (!SidesAcceptable(check, width, height, acceptable)) return;
    auto colourTable = [](uint8_t flags) -> size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
    size_t at = 13 + colourTable(b[10]);
    // Skips a chain of sub-blocks; false when the file ends inside it.
    auto skipSubBlocks = [&] {
        while (at < b.size()) {
            const size_t length = b[at++];
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    while (at < b.size()) {
        const uint8_t tag = b[at++];
        if (tag == 0x21) {  // extension: its label, then sub-blocks
            ++at;
            if (!skipSubBlocks()) break;
        } else if (tag == 0x2C) {  // image: descriptor, colour table, code size, data
            if (at + 9 > b.size()) break;
            at += 9 + colourTable(b[at + 8]) + 1;
            if (!skipSubBlocks()) break;
            return;
        } else {
            return;  // the trailer or a block the decoder judges itself
        }
    }
    check.fault = Truncated(check.width, check.height);
}

// PNG: the signature, the IHDR chunk with the sides, then chunks (length, type, data,
// check) up to IEND. The pixel data runs in IDAT chunks whose compressed stream has no
// length of its own, so a file is whole only with its IEND chunk: one that ends before
// it is cut, wherever the cut falls.
void CheckPng(const std::vector<uint8_t>& b, bool (*acceptable)(int, int), HeaderCheck& check) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(b.data(), kSignature, b.size() < 8 ? b.size() : 8) != 0) return;  // the decoder names it
    check.known = true;
    constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
    if (b.size() < kHeaderEnd) {
        check.fault = kHeaderCut;
        return;
    }
    if (Be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) {
        check.known = false;  // no image header where it belongs: the decoder names it
        return;
    }
    const int64_t width = Be32(b, 16), height = Be32(b, 20);
    check.width = std::to_string(width);
    check.height = std::to_string(height);
    if (!SidesAcceptable(check, width, height, acceptable)) return;
    for (uint64_t at = kHeaderEnd; at + 8 <= b.size();) {
        const uint64_t end = at + 12 + Be32(b, at);
        if (end > b.size()) break;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return;
        at = end;
    }
    check.fault = Truncated(check.width, check.height);
}

// Where a JPEG's segments start: after its start-of-image marker, FF D8, which the image
// decoder finds after any number of FF fill bytes. 0 for a file of another format.
size_t JpegStart(const std::vector<uint8_t>& b) {
    size_t at = 0;
    while (at < b.size() && b[at] == 0xFF) ++at;
    return at > 0 && at < b.size() && b[at] == 0xD8 ? at + 1 : 0;
}

bool IsJpegFrameHeader(uint8_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

// The most times a JPEG's scans together may decode each 8 x 8 block its frame header
// makes. The image decoder's work grows with the blocks each scan covers, and a
// progressive scan's end-of-band runs cover up to 32767 blocks in a few bits: a small
// file repeating such scans over a large frame asks for minutes of decoding. Encoders'
// progressive scripts decode a block some six to ten times; beyond 16 the work is more
// than the file's pixels justify, and the file is refused.
constexpr uint64_t kMaxDecodesPerBlock = 16;

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A segment whose length does not match the entries it declares.
std::string SegmentLengthFault(const char* segment, size_t length, size_t components) {
    return std::string("a ") + segment + " segment of length " + std::to_string(length) + " for " +
           Plural(components, "component", "components");
}

// Why a Huffman table segment (DHT) cannot be one; empty when its tables fill it exactly,
// each of class 0 or 1 and number 0 to 3, of at most 256 symbols, with no more codes of
// a length than that length can form. The image decoder lays a table's code lengths out
// in a table of 257 entries before it checks them, so a table of more symbols must not
// reach it. The tables go into `frame` as they come.
std::string HuffmanSegmentFault(const std::vector<uint8_t>& b, size_t body, size_t end, JpegFrame& frame) {
    size_t p = body;
    while (p < end) {
        if (p + 17 > end) break;
        const int tableClass = b[p] >> 4, id = b[p] & 15;
        if (tableClass > 1 || id > 3)
            return "a Huffman table segment with a table of class " + std::to_string(tableClass) + ", number " +
                   std::to_string(id);
        JpegHuffmanTable& table = (tableClass == 0 ? frame.dc : frame.ac)[static_cast<size_t>(id)];
        size_t total = 0;
        for (int length = 1; length <= 16; ++length) total += table.counts[length] = b[p + length];
        if (total > 256)
            return "a Huffman table segment whose code counts add up to " + std::to_string(total) +
                   " symbols, more than 256";
        uint32_t code = 0;
        for (int length = 1; length <= 16; ++length) {
            code += table.counts[length];
            if (code > (1u << length))
                return "a Huffman table segment with more codes of " + Plural(length, "bit", "bits") + " than " +
                       Plural(length, "bit", "bits") + " can form";
            code <<= 1;
        }
        if (p + 17 + total > end) break;
        table.symbols.assign(b.begin() + static_cast<std::ptrdiff_t>(p + 17),
                             b.begin() + static_cast<std::ptrdiff_t>(p + 17 + total));
        table.defined = true;
        p += 17 + total;
    }
    return p == end ? std::string() : "a Huffman table segment whose tables do not add up to its length";
}

// Why a quantisation table segment (DQT) cannot be one; empty when its tables, each of
// precision 0 (64 bytes) or 1 (64 two-byte values) and number 0 to 3, fill it exactly.
std::string QuantisationSegmentFault(const std::vector<uint8_t>& b, size_t body, size_t end) {
    size_t p = body;
    while (p < end) {
        const int precision = b[p] >> 4, id = b[p] & 15;
        if (precision > 1 || id > 3)
            return "a quantisation table segment with a table of precision " + std::to_string(precision) +
                   ", number " + std::to_string(id);
        p += precision == 0 ? 65 : 129;
    }
    return p == end ? std::string() : "a quantisation table segment whose tables do not add up to its length";
}

// JPEG: segments (a marker, a length, data) up to the frame header (SOFn) with the
// sides, then tables and scans, each scan's entropy-coded data running to the next
// marker, up to the end-of-image marker. Huffman scans are walked code by code, so a
// header promising more blocks than the data codes is refused as truncated; a file that
// ends before its end-of-image marker is cut. The segments whose lengths are fixed by
// what they hold (frame and scan headers, Huffman and quantisation tables, the restart
// interval) are refused when they do not add up, and so are Huffman tables the image
// decoder cannot take safely, and scans that would decode the frame's blocks more than
// kMaxDecodesPerBlock times. What the walk cannot read (an unsupported coding, a scan of
// components the frame lacks) is left to the decoder to judge.
//
// `start` is the position after the start-of-image marker.
void CheckJpeg(const std::vector<uint8_t>& b, size_t start, bool (*acceptable)(int, int), HeaderCheck& check) {
    check.known = true;
    JpegFrame frame;
    // Whether the frame's coding is one the walk reads.
    bool haveFrame = false, walkable = false;
    // The blocks the frame header makes, and those the scans so far decode.
    uint64_t frameBlocks = 0, blocksDecoded = 0;
    size_t scans = 0;
    // Leaves the file to the decoder: before the frame header its sides are unknown.
    const auto leave = [&] { check.known = haveFrame; };
    const auto refuse = [&](const std::string& reason) {
        leave();
        check.fault = Undecodable(check, reason);
    };
    size_t at = start;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            // Before the frame header the image decoder passes over bytes between
            // segments to the next marker; after it, it refuses them.
            if (haveFrame) return leave();
            ++at;
            continue;
        }
        while (at < b.size() && b[at] == 0xFF) ++at;  // fill bytes
        if (at >= b.size()) break;
        const uint8_t code = b[at++];
        if (code == 0xD9) return leave();                                // end of image
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no segment
        if (at + 2 > b.size()) break;
        const size_t length = Be16(b, at);
        if (length < 2) return leave();
        const size_t body = at + 2, end = at + length;
        if (end > b.size()) break;
        if (IsJpegFrameHeader(code) && !haveFrame) {
            const size_t count = length >= 8 ? b[body + 5] : 0;
            if (length != 8 + 3 * count) return refuse(SegmentLengthFault("frame header", length, count));
            const int64_t height = Be16(b, body + 1), width = Be16(b, body + 3);
            check.width = std::to_string(width);
            check.height = std::to_string(height);
            if (!SidesAcceptable(check, width, height, acceptable)) return;
            haveFrame = true;
            frame.width = static_cast<int>(width);
            frame.height = static_cast<int>(height);
            frame.progressive = code == 0xC2;
            walkable = (code == 0xC0 || code == 0xC1 || code == 0xC2) && count >= 1 && count <= 4;
            for (size_t i = 0; walkable && i < count; ++i) {
                JpegComponent c;
                c.id = b[body + 6 + 3 * i];
                c.h = b[body + 7 + 3 * i] >> 4;
                c.v = b[body + 7 + 3 * i] & 15;
                walkable = c.h >= 1 && c.h <= 4 && c.v >= 1 && c.v <= 4;
                frame.components.push_back(c);
            }
            if (walkable) frameBlocks = JpegFrameBlocks(frame);
        } else if (code == 0xC4) {  // Huffman tables
            const std::string fault = HuffmanSegmentFault(b, body, end, frame);
            if (!fault.empty()) return refuse(fault);
        } else if (code == 0xDB) {  // quantisation tables
            const std::string fault = QuantisationSegmentFault(b, body, end);
            if (!fault.empty()) return refuse(fault);
        } else if (code == 0xDD) {  // restart interval
            if (length != 4)
                return refuse("a restart interval segment of length " + std::to_string(length) + ", not 4");
            frame.restartInterval = static_cast<int>(Be16(b, body));
        } else if (code == 0xDA) {  // a scan
            if (!haveFrame) return leave();
            const size_t count = length >= 3 ? b[body] : 0;
            if (count < 1 || count > 4 || length != 6 + 2 * count)
                return refuse(SegmentLengthFault("scan header", length, count));
            JpegScan scan;
            bool known = walkable;
            for (size_t i = 0; known && i < count; ++i) {
                int index = -1;
                for (size_t k = 0; k < frame.components.size(); ++k)
                    if (frame.components[k].id == b[body + 1 + 2 * i]) index = static_cast<int>(k);
                const int dc = b[body + 2 + 2 * i] >> 4, ac = b[body + 2 + 2 * i] & 15;
                known = index >= 0 && dc <= 3 && ac <= 3;
                scan.components.push_back(index);
                scan.dcTable.push_back(dc);
                scan.acTable.push_back(ac);
            }
            if (known) {
                ++scans;
                blocksDecoded += JpegScanBlocks(frame, scan);
                if (blocksDecoded > kMaxDecodesPerBlock * frameBlocks) {
                    check.fault = "too many scans: its first " + std::to_string(scans) + " scans decode " +
                                  std::to_string(blocksDecoded) + " blocks of 8 x 8 pixels, more than " +
                                  std::to_string(kMaxDecodesPerBlock) + " times the " + std::to_string(frameBlocks) +
                                  " blocks of its header's " + check.width + " x " + check.height + " pixels";
                    return;
                }
                scan.ss = b[end - 3];
                scan.se = b[end - 2];
                scan.ah = b[end - 1] >> 4;
                scan.al = b[end - 1] & 15;
                if (WalkJpegScan(b, end, frame, scan) == ScanData::Short) break;
            }
            at = JpegScanEnd(b, end);
            continue;
        }
        at = end;
    }
    check.fault = haveFrame ? Truncated(check.width, check.height) : kHeaderCut;
}

bool IsPnmSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A header token read as a decimal number; -1 when it is not one, kMaxSide + 1 above
// kMaxSide.
int64_t TokenValue(const std::string& token) {
    if (token.empty()) return -1;
    int64_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > kMaxSide) return kMaxSide + 1;
    }
    return value;
}

}  // namespace

std::string Truncated(const std::string& width, const std::string& height) {
    return "truncated: the file ends before the pixel data of its header's " + width + " x " + height + " pixels";
}

std::string Undecodable(const HeaderCheck& check, const std::string& reason) {
    return check.known ? "cannot decode the pixel data of its header's " + check.width + " x " + check.height +
                             " pixels (" + reason + ")"
                       : "not a readable image (" + reason + ")";
}

std::string SideFault(const std::string& widthText, const std::string& heightText, int64_t width, int64_t height,
                      bool (*acceptable)(int, int)) {
    if (width < 1 || height < 1) return "the header's " + widthText + " x " + heightText + " pixels is not an image size";
    if (width > kMaxSide || height > kMaxSide || !acceptable(static_cast<int>(width), static_cast<int>(height)))
        return widthText + " x " + heightText + " pixels is too large for the library";
    return {};
}

bool ReadPnmHeader(const std::vector<uint8_t>& bytes, PnmHeader& header) {
    size_t at = 2;
    std::string* fields[] = {&header.width, &header.height, &header.maxValue};
    for (std::string* field : fields) {
        while (at < bytes.size() && (IsPnmSpace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
            } else {
                ++at;
            }
        }
        const size_t start = at;
        while (at < bytes.size() && !IsPnmSpace(bytes[at]) && bytes[at] != '#') ++at;
        if (at == start) return false;
        field->assign(bytes.begin() + start, bytes.begin() + start + std::min(at - start, kMaxTokenShown));
        if (at - start > kMaxTokenShown) *field += "...";
    }
    header.end = at;
    return true;
}

std::string PnmHeaderFault(const PnmHeader& header, bool (*acceptable)(int, int), int64_t& width, int64_t& height,
                           int64_t& maxValue) {
    width = TokenValue(header.width);
    height = TokenValue(header.height);
    maxValue = TokenValue(header.maxValue);
    std::string fault = SideFault(header.width, header.height, width, height, acceptable);
    if (!fault.empty()) return fault;
    if (maxValue < 1 || maxValue > 65535)
        return "the header's maximum sample value " + header.maxValue + " is not 1 to 65535";
    return {};
}

HeaderCheck CheckImageHeader(const std::vector<uint8_t>& bytes, bool (*acceptable)(int, int)) {
    HeaderCheck check;
    if (StartsWith(bytes, "P5") || StartsWith(bytes, "P6")) {
        PnmHeader header;
        check.known = true;
        if (!ReadPnmHeader(bytes, header)) {
            check.fault = kHeaderCut;
            return check;
        }
        check.width = header.width;
        check.height = header.height;
        int64_t width, height, maxValue;
        check.fault = PnmHeaderFault(header, acceptable, width, height, maxValue);
        if (!check.fault.empty()) return check;
        // One whitespace byte ends the header; then every sample, in two bytes above 255.
        const uint64_t samples = static_cast<uint64_t>(width) * height * (bytes[1] == '6' ? 3 : 1);
        const uint64_t needed = header.end + 1 + samples * (maxValue > 255 ? 2 : 1);
        if (bytes.size() < needed) check.fault = Truncated(check.width, check.height);
    } else if (StartsWith(bytes, "BM")) {
        CheckBmp(bytes, acceptable, check);
    } else if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        CheckGif(bytes, acceptable, check);
    } else if (StartsWith(bytes, "\x89PNG")) {
        CheckPng(bytes, acceptable, check);
    } else if (const size_t start = JpegStart(bytes)) {
        CheckJpeg(bytes, start, acceptable, check);
    } else if (!StartsWith(bytes, "8BPS") &&
               !StartsWith(bytes, "#?RADIANCE") && !StartsWith(bytes, "#?RGBE") &&
               !StartsWith(bytes, "\x53\x80\xF6\x34")) {
        CheckTga(bytes, acceptable, check);
    }
    return check;
}

}  // namespace VexilonScan
