// Working and result block of one QR or Micro QR attempt: the detector fills the
// geometry and the sampled module grid, the decoder the codewords and the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VXImage.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"
#include "twod/qr/QRTables.h"

// One alignment pattern, found or predicted.
struct VXQRAlign {
    float x = 0.0f;  // centre in image pixels
    float y = 0.0f;
    float originX = 0.0f;  // a second copy of the centre, written with x and y
    float originY = 0.0f;
    int found = 0;  // 1 found, 0 not searched yet, -1 not found
    int threshold = 0;
    float moduleSizeTopRight = 0.0f;
    float moduleSizeBottomLeft = 0.0f;
    float weight = 0.0f;
    float moduleSize = 0.0f;
};

// A Micro QR module whose centre lies beyond the frame's edge while a part of it lies
// inside: the grey of the frame's pixel nearest its centre.
struct QRCutModule {
    int column = 0;
    int row = 0;
    uint8_t grey = 0;
};

// Large (a full-size module grid): always built on the heap, one per attempt.
class QRContainer {
public:
    QRContainer(VXImage* image, VXFindersQR finders);        // triplet road
    QRContainer(VXImage* image, VXFinder finder);            // Micro road
    QRContainer(VXImage* image, Boundary2DResult boundary);  // boundary road; the boundary is not kept
    ~QRContainer() = default;
    QRContainer(const QRContainer&) = delete;
    QRContainer& operator=(const QRContainer&) = delete;

    // Triplet road: finder 0 at the symbol's top-left, 1 top-right, 2 bottom-left.
    VXFindersQR finders;
    VXFinder finder;  // Micro road
    VXImage* image = nullptr;  // not owned
    int isMicro = QRTypeStandard;
    int inverted = 0;  // 1 for a light symbol on a dark ground
    int threshold = 128;
    float angleToTopRight = 0.0f;
    float angleToBottomLeft = 0.0f;
    Version version{};
    int dimension = 0;  // modules per side
    float lastModuleSize = 0.0f;
    float moduleSize = 0.0f;
    int transposeOnly = 0;
    int microOrientation = 0;
    std::vector<VXQRAlign> alignCandidates;
    // The angled checks of one alignment search by centre, maximum run and threshold:
    // the rows crossing one candidate centre bring it back (empty until first used).
    struct AngledCheck {
        float x = 0.0f;
        float y = 0.0f;
        int maxCount = -1;  // none kept
        int threshold = 0;
        float weight = 0.0f;
        float moduleSize = 0.0f;
        int inverted = 0;  // the colour and image, by which the outcomes below are kept
        const VXImage* image = nullptr;
    };
    std::vector<AngledCheck> angledChecks;
    // Every angled check made on the container's image, with its outcome, by centre,
    // maximum run, threshold and colour. The table above decides, as it always has,
    // which checks a search counts against its refusals; this one spares the walks of
    // a check made before: the table's few slots are shared by many centres, and the
    // boundary road searches the same place from two outlines. Open addressing, empty
    // until first used; once three quarters full, further checks are made unkept.
    std::vector<AngledCheck> angledOutcomes;
    size_t angledOutcomeCount = 0;
    long angledWalks = 0;  // angled checks walked rather than read back
    int angledRefusals = 0;  // of the current pattern's search
    VXQRAlign alignments[49];  // by grid position: column index * 7 + row index
    VXQRAlign alignment;       // the bottom-right pattern of the transform; found -1 when none
    // Triplet road: some grid sampled was crossed by both timing tracks, every module
    // of them where the finders put it. Only a QR symbol of that size shows them: three
    // symbols' finders side by side have their margins and data between them.
    bool timingTracked = false;
    // Grey value at every module centre: moduleGrid[column][row]. Meaningful below
    // `dimension` (below 12 for M1, whose row and column beyond the symbol are sampled).
    uint8_t moduleGrid[kQRMaxDimension][kQRMaxDimension] = {};
    // Micro QR: the symbol's modules the frame's edge cuts, as the last grid sampled
    // them. The grid reads them as the margin beyond the frame; what the frame still
    // shows of them is kept here for a second reading.
    std::vector<QRCutModule> cutModules;
    std::vector<uint8_t> codewords;  // corrected data codewords of all blocks, in block order
    NSVexilon::Config* config = nullptr;  // not owned
    int sequenceLastIndex = -1;  // Structured Append: symbol count - 1, -1 when absent
    int sequenceIndex = -1;
    int sequenceParity = -1;
    int codeParity = -1;  // XOR of this symbol's data bytes
    std::string characterSet;
    std::vector<uint8_t> payloadBytes;  // the raw bytes of all data segments
    VXPoint corners[4];  // image positions of module corners (0,0), (n,0), (n,n), (0,n)
    BaseResult result;
};
