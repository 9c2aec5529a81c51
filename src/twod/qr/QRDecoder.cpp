#include "twod/qr/QRDecoder.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "twod/VXBlurredGrid.h"
#include "twod/qr/BitStreamParser.h"

namespace {

// A finder pattern: a dark ring, a light ring and a dark 3 x 3 centre.
constexpr uint8_t QR_FINDER_TEMPLATE[7][7] = {
    {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 1},
    {1, 0, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1},
};

constexpr int kDecoderThresholds = 5;       // the first five of QR_thresholds
constexpr float kMaxM1Mismatch = 0.2f;      // share of wrong finder or margin cells an M1 may have
constexpr int kM1MarginCells = 23;          // the row and column just beyond an M1 symbol

// Binarised grid, cell (a, b) = column a, row b.
class Cells {
public:
    explicit Cells(int side) : side_(side), cells_(static_cast<size_t>(side) * side) {}
    uint8_t& At(int a, int b) { return cells_[static_cast<size_t>(a) * side_ + b]; }
    int Side() const { return side_; }

    void Transpose() {
        for (int a = 0; a < side_; ++a)
            for (int b = a + 1; b < side_; ++b) std::swap(At(a, b), At(b, a));
    }

    int FinderMismatches(int left, int top) {
        int mismatches = 0;
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) mismatches += At(left + a, top + b) != QR_FINDER_TEMPLATE[a][b];
        return mismatches;
    }

private:
    int side_;
    std::vector<uint8_t> cells_;
};

}  // namespace

int QRDecoder::Decode() {
    QRContainer& c = *container;
    const int n = c.dimension;
    if (n < 11 || n > kQRMaxDimension) return 0;
    // M1 is sampled one row and one column wider: they must be light.
    const int side = n == 11 ? 12 : n;
    Cells cells(side);
    QRBitMatrix matrix;

    auto decodeCells = [&]() {
        BitMatrix_init(&matrix, n, n);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (cells.At(a, b)) BitMatrix_set(&matrix, a, b);
        return DecodeBits(&matrix) > 0;
    };

    // The binarised cells as sampled, then as seen in a mirror.
    auto decodeBothWays = [&]() {
        if (n <= 11) {
            // The smallest symbol is easily imagined in noise: its finder and the light
            // margin beyond it must be nearly right.
            int mismatches = cells.FinderMismatches(0, 0);
            if (mismatches > kMaxM1Mismatch * 49) return false;
            for (int a = 0; a <= 11; ++a) mismatches += cells.At(a, 11);
            for (int b = 0; b <= 10; ++b) mismatches += cells.At(11, b);
            if (mismatches > kMaxM1Mismatch * kM1MarginCells) return false;
        }
        if (decodeCells()) return true;
        // A mirror image is the transpose of the grid sampled from it.
        cells.Transpose();
        return decodeCells();
    };

    for (const int threshold : Thresholds()) {
        for (int a = 0; a < side; ++a)
            for (int b = 0; b < side; ++b)
                cells.At(a, b) = static_cast<uint8_t>((c.moduleGrid[a][b] < threshold) != (c.inverted == 1));
        if (decodeBothWays()) return 1;
    }

    // A blurred symbol whose light and dark modules no threshold parts: once more, each
    // module against its neighbours, around the grid's own mid-grey.
    const auto grey = [&](int a, int b) {
        const int v = c.moduleGrid[a][b];
        return c.inverted == 1 ? 255 - v : v;
    };
    VXMarkAgainstNeighbours(side, VXGridMean(side, grey),
                            grey, [&](int a, int b, bool dark) { cells.At(a, b) = dark ? 1 : 0; });
    return decodeBothWays() ? 1 : 0;
}

int QRDecoder::DecodeCutModules() {
    QRContainer& c = *container;
    if (c.cutModules.empty()) return 0;
    const int n = c.dimension;
    std::vector<uint8_t> margin;
    margin.reserve(c.cutModules.size());
    for (const QRCutModule& m : c.cutModules) {
        if (m.column < 0 || m.row < 0 || m.column >= n || m.row >= n) return 0;
        margin.push_back(c.moduleGrid[m.column][m.row]);
    }
    for (const QRCutModule& m : c.cutModules) c.moduleGrid[m.column][m.row] = m.grey;
    if (Decode() != 0) return 1;
    for (size_t i = 0; i < margin.size(); ++i) c.moduleGrid[c.cutModules[i].column][c.cutModules[i].row] = margin[i];
    return 0;
}

std::vector<int> QRDecoder::Thresholds() const {
    const QRContainer& c = *container;
    std::vector<int> list(QR_thresholds, QR_thresholds + kDecoderThresholds);
    auto add = [&list](int t) {
        if (t > 0 && t < 256 && std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
    };
    // The grey values the symbol itself gives, for a grid that lies away from the
    // fixed ones (an illumination-corrected frame shifts a whole symbol): the
    // threshold its finders were measured at, then the mean of its cells.
    if (c.isMicro == QRTypeMicro) {
        add(c.finder.threshold);
    } else {
        for (const VXFinder& f : c.finders.finders) add(f.threshold);
    }
    const int n = std::clamp(c.dimension, 0, kQRMaxDimension);
    if (n > 0) add(static_cast<int>(VXGridMean(n, [&](int a, int b) { return c.moduleGrid[a][b]; })));
    return list;
}

int QRDecoder::DecodeBits(QRBitMatrix* matrix) {
    QRContainer& c = *container;
    const QRType type = c.isMicro ? QRTypeMicro : QRTypeStandard;
    QRBitMatrixParser parser;
    if (BitMatrixParser_init(&parser, matrix, type, c.version) < 0) return 0;
    Version version = BitMatrixParser_readVersion(&parser);
    if (BitMatrixParser_readFormatInformation(&parser) < 0) return 0;
    const std::vector<uint8_t> codewords = BitMatrixParser_readCodewords(&parser);
    if (codewords.empty()) return 0;

    QRDataBlock blocks[kMaxBlocks];
    const ErrorCorrectionLevel level = parser.parsedFormatInfo.ecLevel;
    const int count = DataBlock_getDataBlocks(blocks, codewords, &version, &level);
    if (count == 0) return 0;
    std::vector<uint8_t> data;
    data.reserve(codewords.size());
    // M1's two check words only detect errors: its block must be a codeword as read.
    const bool detectOnly = level.name == 'N';
    for (int i = 0; i < count; ++i) {
        QRDataBlock& block = blocks[i];
        const std::vector<uint8_t> read(block.codewords, block.codewords + block.numCodewords);
        if (CorrectErrors(block.codewords, block.numCodewords, block.numDataCodewords) < 0) return 0;
        if (detectOnly && !std::equal(read.begin(), read.end(), block.codewords)) return 0;
        data.insert(data.end(), block.codewords, block.codewords + block.numDataCodewords);
    }
    c.codewords = std::move(data);

    std::string text;
    BitStreamParser bitStream(c.config);
    if (bitStream.Decode(c, version, level, std::map<int, std::string>(), text) < 0) return -1;

    c.result.binaryData = c.payloadBytes;
    c.result.textualData = text;
    if (c.sequenceLastIndex > 0) {
        c.result.extra.emplace("sequence_index", std::to_string(c.sequenceIndex));
        c.result.extra.emplace("sequence_size", std::to_string(c.sequenceLastIndex + 1));
        c.result.extra.emplace("sequence_parity", std::to_string(c.sequenceParity));
        c.result.extra.emplace("code_parity", std::to_string(c.codeParity));
    }
    return 1;
}
