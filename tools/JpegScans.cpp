#include "JpegScans.h"

namespace VexilonScan {

namespace {

enum class Step { Ok, Out, Bad };

// The position of the next marker (FF then a code other than 00 and FF) at or after
// `at`, or the file's length.
size_t NextMarker(const std::vector<uint8_t>& b, size_t at) {
    for (; at + 1 < b.size(); ++at)
        if (b[at] == 0xFF && b[at + 1] != 0x00 && b[at + 1] != 0xFF) return at;
    return b.size();
}

bool IsRestart(uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// Entropy-coded bits, first bit highest; a stuffed FF 00 is one FF byte, and a marker
// or the file's end ends the data.
class EntropyBits {
public:
    EntropyBits(const std::vector<uint8_t>& bytes, size_t at) : b_(bytes), at_(at) {}

    // Buffers up to 64 bits; fewer when the data ends.
    void Fill() {
        while (count_ <= 56 && at_ < b_.size()) {
            uint8_t byte = b_[at_];
            if (byte == 0xFF) {
                if (at_ + 1 >= b_.size() || b_[at_ + 1] != 0x00) return;
                ++at_;
            }
            ++at_;
            buffer_ |= static_cast<uint64_t>(byte) << (56 - count_);
            count_ += 8;
        }
    }
    int Available() const { return count_; }
    uint32_t Peek(int n) const { return static_cast<uint32_t>(buffer_ >> (64 - n)); }  // 1 <= n <= Available()
    void Skip(int n) {
        buffer_ = n < 64 ? buffer_ << n : 0;
        count_ -= n;
    }
    // Reads n bits (0 to 16); false when the data ends first.
    bool Take(int n, uint32_t& value) {
        value = 0;
        if (n == 0) return true;
        if (count_ < n) Fill();
        if (count_ < n) return false;
        value = Peek(n);
        Skip(n);
        return true;
    }
    bool Take(int n) {
        uint32_t unused;
        return Take(n, unused);
    }
    // At the end of a restart interval: the bits left are padding; the restart marker
    // must come next (anything between is passed over, as the image decoder does).
    // False when the data ends, or another marker comes, first.
    bool Restart() {
        buffer_ = 0;
        count_ = 0;
        const size_t m = NextMarker(b_, at_);
        if (m >= b_.size() || !IsRestart(b_[m + 1])) return false;
        at_ = m + 2;
        return true;
    }

private:
    const std::vector<uint8_t>& b_;
    size_t at_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

constexpr int kOutOfData = -1;
constexpr int kInvalidCode = -2;

// Canonical Huffman decoding of one table: codes of up to 8 bits by a table look-up,
// longer ones length by length.
class Huffman {
public:
    explicit Huffman(const JpegHuffmanTable& t) : symbols_(t.symbols) {
        valid_ = t.defined;
        int code = 0, index = 0;
        for (int length = 1; length <= 16; ++length) {
            first_[length] = code;
            index_[length] = index;
            code += t.counts[length];
            index += t.counts[length];
            last_[length] = t.counts[length] > 0 ? code - 1 : -1;
            // More codes of a length than it has room for: not a prefix code.
            if (code > (1 << length)) valid_ = false;
            code <<= 1;
        }
        if (static_cast<size_t>(index) > symbols_.size()) valid_ = false;
        if (!valid_) return;
        for (int length = 1; length <= 8; ++length)
            for (int c = first_[length]; c <= last_[length]; ++c) {
                const int symbol = symbols_[static_cast<size_t>(index_[length] + c - first_[length])];
                const int shift = 8 - length;
                for (int k = 0; k < 1 << shift; ++k)
                    fast_[static_cast<size_t>((c << shift) | k)] = static_cast<uint16_t>(length << 8 | symbol);
            }
    }

    bool Valid() const { return valid_; }

    // The next symbol, kOutOfData when the data ends inside its code, kInvalidCode for
    // bits that start no code.
    int Decode(EntropyBits& in) const {
        if (in.Available() < 16) in.Fill();
        if (in.Available() >= 8) {
            const uint16_t entry = fast_[in.Peek(8)];
            if (entry != 0) {
                in.Skip(entry >> 8);
                return entry & 0xFF;
            }
        }
        for (int length = 1; length <= 16; ++length) {
            if (length > in.Available()) return kOutOfData;
            const int c = static_cast<int>(in.Peek(length));
            if (c <= last_[length]) {
                in.Skip(length);
                return symbols_[static_cast<size_t>(index_[length] + c - first_[length])];
            }
        }
        return kInvalidCode;
    }

private:
    const std::vector<uint8_t>& symbols_;
    bool valid_ = false;
    std::array<int, 17> first_{}, last_{}, index_{};
    std::array<uint16_t, 256> fast_{};
};

Step Failed(int symbol) { return symbol == kOutOfData ? Step::Out : Step::Bad; }

// The DC difference: its size category, then that many bits.
Step WalkDc(EntropyBits& in, const Huffman& dc) {
    const int s = dc.Decode(in);
    if (s < 0) return Failed(s);
    if (s > 16) return Step::Bad;
    return in.Take(s) ? Step::Ok : Step::Out;
}

// AC coefficients ss..se: run and size symbols, each followed by the coefficient's
// bits; a run of 15 with no size skips 16 zeros, any other sizeless symbol ends the
// block (a progressive scan's end-of-band run then covers further blocks). Runs past
// the last coefficient end the block, as in the image decoder.
Step WalkAc(EntropyBits& in, const Huffman& ac, int ss, int se, bool progressive, uint32_t& endOfBandRun) {
    if (endOfBandRun > 0) {
        --endOfBandRun;
        return Step::Ok;
    }
    for (int k = ss; k <= se;) {
        const int rs = ac.Decode(in);
        if (rs < 0) return Failed(rs);
        const int run = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (run == 15) {
                k += 16;
                continue;
            }
            if (progressive) {
                uint32_t extra = 0;
                if (!in.Take(run, extra)) return Step::Out;
                endOfBandRun = (1u << run) - 1 + extra;
            }
            return Step::Ok;
        }
        k += run;
        if (!in.Take(size)) return Step::Out;
        ++k;
    }
    return Step::Ok;
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// The frame's units (MCUs): 8 x 8 pixels times the largest sampling factors.
uint64_t FrameUnits(const JpegFrame& frame, int& hMax, int& vMax) {
    hMax = 1, vMax = 1;
    for (const JpegComponent& c : frame.components) {
        hMax = c.h > hMax ? c.h : hMax;
        vMax = c.v > vMax ? c.v : vMax;
    }
    return CeilDiv(static_cast<uint64_t>(frame.width), 8u * hMax) * CeilDiv(static_cast<uint64_t>(frame.height), 8u * vMax);
}

// A scan's units (the frame's, or the blocks of a lone component) and the scan
// component of each block of a unit.
struct ScanUnits {
    uint64_t count = 0;
    std::vector<size_t> blocks;
};

ScanUnits UnitsOf(const JpegFrame& frame, const JpegScan& scan) {
    int hMax, vMax;
    ScanUnits units;
    units.count = FrameUnits(frame, hMax, vMax);
    if (scan.components.size() == 1) {
        // A lone component is coded block by block over its own sampled sides.
        const JpegComponent& c = frame.components[static_cast<size_t>(scan.components[0])];
        units.count = CeilDiv(CeilDiv(static_cast<uint64_t>(frame.width) * c.h, hMax), 8) *
                      CeilDiv(CeilDiv(static_cast<uint64_t>(frame.height) * c.v, vMax), 8);
        units.blocks.push_back(0);
    } else {
        for (size_t i = 0; i < scan.components.size(); ++i) {
            const JpegComponent& c = frame.components[static_cast<size_t>(scan.components[i])];
            units.blocks.insert(units.blocks.end(), static_cast<size_t>(c.h * c.v), i);
        }
    }
    return units;
}

}  // namespace

size_t JpegScanEnd(const std::vector<uint8_t>& bytes, size_t at) {
    size_t m = NextMarker(bytes, at);
    while (m < bytes.size() && IsRestart(bytes[m + 1])) m = NextMarker(bytes, m + 2);
    return m;
}

uint64_t JpegFrameBlocks(const JpegFrame& frame) {
    int hMax, vMax;
    const uint64_t units = FrameUnits(frame, hMax, vMax);
    uint64_t perUnit = 0;
    for (const JpegComponent& c : frame.components) perUnit += static_cast<uint64_t>(c.h * c.v);
    return units * perUnit;
}

uint64_t JpegScanBlocks(const JpegFrame& frame, const JpegScan& scan) {
    const ScanUnits units = UnitsOf(frame, scan);
    return units.count * units.blocks.size();
}

ScanData WalkJpegScan(const std::vector<uint8_t>& bytes, size_t at, const JpegFrame& frame, const JpegScan& scan) {
    const bool dcScan = scan.ss == 0;
    // A refinement of AC coefficients codes a bit for each coefficient earlier scans
    // made nonzero: its length is unknown without them.
    if (frame.progressive && !dcScan && scan.ah > 0) return ScanData::Undecided;
    if (scan.components.empty() || (frame.progressive && !dcScan && scan.components.size() != 1))
        return ScanData::Undecided;

    // The blocks of one unit, each with its tables.
    struct Block {
        int dc, ac;
    };
    const ScanUnits layout = UnitsOf(frame, scan);
    std::vector<Block> unit;
    for (size_t i : layout.blocks) unit.push_back({scan.dcTable[i], scan.acTable[i]});
    const bool needsDc = dcScan && !(frame.progressive && scan.ah > 0);
    const bool needsAc = !frame.progressive || !dcScan;
    std::vector<Huffman> dcTables, acTables;
    dcTables.reserve(4);
    acTables.reserve(4);
    for (int t = 0; t < 4; ++t) {
        dcTables.emplace_back(frame.dc[static_cast<size_t>(t)]);
        acTables.emplace_back(frame.ac[static_cast<size_t>(t)]);
    }
    for (const Block& block : unit)
        if ((needsDc && !dcTables[static_cast<size_t>(block.dc)].Valid()) ||
            (needsAc && !acTables[static_cast<size_t>(block.ac)].Valid()))
            return ScanData::Undecided;

    EntropyBits in(bytes, at);
    uint32_t endOfBandRun = 0;
    const uint64_t units = layout.count;
    const uint64_t interval = frame.restartInterval > 0 ? static_cast<uint64_t>(frame.restartInterval) : 0;
    for (uint64_t u = 0; u < units; ++u) {
        if (interval > 0 && u > 0 && u % interval == 0) {
            if (!in.Restart()) return ScanData::Short;
            endOfBandRun = 0;
        }
        for (const Block& block : unit) {
            Step step = Step::Ok;
            const Huffman& dc = dcTables[static_cast<size_t>(block.dc)];
            const Huffman& ac = acTables[static_cast<size_t>(block.ac)];
            if (!frame.progressive) {
                step = WalkDc(in, dc);
                if (step == Step::Ok) step = WalkAc(in, ac, 1, 63, false, endOfBandRun);
            } else if (dcScan) {
                step = scan.ah > 0 ? (in.Take(1) ? Step::Ok : Step::Out) : WalkDc(in, dc);
            } else {
                step = WalkAc(in, ac, scan.ss, scan.se, true, endOfBandRun);
            }
            if (step == Step::Out) return ScanData::Short;
            if (step == Step::Bad) return ScanData::Undecided;
        }
    }
    return ScanData::Whole;
}

}  // namespace VexilonScan
