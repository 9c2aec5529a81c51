// A sampled QR or Micro QR module grid to text: binarisation, format and version
// information, unmasking, codeword placement, block de-interleaving, Reed-Solomon
// correction and the bit-stream parser.
#pragma once

#include <vector>

#include "twod/qr/QRContainer.h"
#include "twod/qr/QRMatrixReader.h"

class QRDecoder : public QRMatrixReader {
public:
    explicit QRDecoder(QRContainer* container) : container(container) {}

    // Decodes the container's module grid (dimension, version, isMicro, inverted and
    // moduleGrid set by the detector). 1 with the container's result, codewords,
    // character set and Structured Append words filled; 0 when nothing decodes.
    int Decode();
    // Decodes the grid once more with the modules the frame's edge cuts read from the
    // frame's pixels nearest them rather than as the margin beyond it: a symbol cut by
    // less than a module still shows them there. 0, the grid unchanged, when there are
    // none or nothing decodes; the error correction decides.
    int DecodeCutModules();
    // One binarised matrix: 1 decoded, 0 rejected before the data, -1 when the data
    // segments do not parse.
    int DecodeBits(QRBitMatrix* matrix);
    // The grey thresholds the grid is binarised at, in order: the five fixed ones,
    // then those of the symbol itself.
    std::vector<int> Thresholds() const;

    QRContainer* container;  // not owned
};
