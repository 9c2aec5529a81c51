// The working record of one PDF417 / MicroPDF417 attempt: everything the detectors,
// the codeword reader, the error correction and the bit-stream decoder exchange.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "pdf417/PDFRecords.h"
#include "pdf417/VXPDFPreLocation.h"
#include "records/BaseResult.h"
#include "records/Config.h"

struct PDFContainer {
    // Column positions tried for the start pattern from the left end of the column
    // lines and for the stop pattern from the right end.
    int patternSearchDepth = 6;
    // Column positions tried for a row indicator whose start or stop pattern is missing.
    int indicatorSearchDepth = 7;
    VXImage* image = nullptr;              // the grey image of the pre-locations, not owned
    NSVexilon::Config* config = nullptr;   // the request's configuration, not owned
    int rows = 0;
    int columns = 0;                       // data columns
    // PDF417: the error-correction level 0..8; MicroPDF417: the number of
    // error-correction codewords of the recognised size.
    int ecLevel = 0;
    int inverted = 0;        // 1: light bars on a dark ground
    int indicatorsRead = 0;  // 1 once rows, columns and level are known
    int isMicro = 0;
    int microVersion = -1;   // row of VXPDFMICRO_VERSION_TABLE, -1 when none
    std::vector<VXPDFCodeword> codewords;  // rows x columns, row-major
    std::vector<VXPDFPreLocation> preLocations;
    // One entry per symbol row for the left and the right indicator (or row-address)
    // column; the index is the row number.
    std::vector<VXPDFRowPosition> leftRowPositions;
    std::vector<VXPDFRowPosition> rightRowPositions;
    VXQuad corners;          // the symbol's corners in image coordinates
    BaseResult result;       // what the caller reports
};
