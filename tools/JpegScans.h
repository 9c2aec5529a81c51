// The entropy-coded data of a Huffman JPEG, walked code by code without decoding any
// pixel: enough to tell whether a scan holds every block its frame header promises.
// The image decoder pads data that ends early with zero bits (and stops quietly at a
// missing restart marker), so a cut file or a header that claims more pixels than
// the file codes would otherwise decode as a partial image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VexilonScan {

// One Huffman table as a DHT segment defines it: code counts per length 1 to 16, then
// the symbols in code order.
struct JpegHuffmanTable {
    bool defined = false;
    std::array<uint8_t, 17> counts{};  // counts[1..16]
    std::vector<uint8_t> symbols;
};

struct JpegComponent {
    int id = 0;
    int h = 1, v = 1;  // sampling factors, 1 to 4
};

// The frame header (SOFn) and the tables in force when a scan starts.
struct JpegFrame {
    int width = 0, height = 0;
    bool progressive = false;
    std::vector<JpegComponent> components;
    int restartInterval = 0;  // units between restart markers, 0 for none
    std::array<JpegHuffmanTable, 4> dc, ac;
};

// A scan header (SOS): its components as indices into the frame's, their tables, the
// spectral selection and the successive approximation.
struct JpegScan {
    std::vector<int> components;
    std::vector<int> dcTable, acTable;
    int ss = 0, se = 63, ah = 0, al = 0;
};

enum class ScanData {
    Whole,      // every block of the scan is coded before its data ends
    Short,      // the data ends before the scan's last block
    Undecided,  // not walked (a progressive refinement of AC coefficients, whose code
                // lengths depend on the earlier scans) or not a valid code: the image
                // decoder judges it
};

// The 8 x 8 blocks the image decoder holds for the frame (each component's, in whole
// units of its sampling factors) and the blocks a scan decodes: its units times the
// blocks of a unit. Each component's sampling factors must be 1 to 4, and the scan's
// components indices into the frame's.
uint64_t JpegFrameBlocks(const JpegFrame& frame);
uint64_t JpegScanBlocks(const JpegFrame& frame, const JpegScan& scan);

// Walks the scan's entropy-coded data from `at` (just after its header) and returns
// whether it holds every block.
ScanData WalkJpegScan(const std::vector<uint8_t>& bytes, size_t at, const JpegFrame& frame, const JpegScan& scan);

// The position of the marker that ends entropy-coded data starting at `at`: stuffed
// bytes (FF 00), restart markers and fill bytes belong to the data. The file's length
// when no marker follows.
size_t JpegScanEnd(const std::vector<uint8_t>& bytes, size_t at);

}  // namespace VexilonScan
