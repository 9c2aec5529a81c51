// PDF417 codeword recognition: eight element widths against the pattern table, the
// best codeword between two expected edges of a scan line, and the codeword matrix
// read along every symbol row.
#pragma once

#include "core/ScanLine.h"
#include "core/VXTypes.h"
#include "pdf417/PDFContainer.h"
#include "pdf417/PDFRecords.h"
#include "pdf417/VXPDFPreLocation.h"

class PDFDetector {
public:
    explicit PDFDetector(PDFContainer* container) : container(container) {}

    // Matches widths[index], widths[index + step], ... (eight of them, bar first; any
    // unit) against the table. Fills codeword, cluster, step, found and error only.
    static VXPDFSymbolResult CheckSymbol(const float* widths, int index, int step);
    // The table value (cluster index * 929 + codeword) for a packed key, or -1; with
    // sixNibbles set the last nibble (t7) is ignored.
    static int GetCodewordFromPackedSymbol(int key, int sixNibbles);

    // The best codeword of `line` (elements extracted) that begins near `from` and ends
    // near `to`; score 0 when none. refine 1 ties its end to `to` and is stricter.
    // The line's widths may be changed in place. preLocation is not read.
    VXPDFCodeword GetCodewordFromLine(ScanLine& line, int row, VXPoint from, VXPoint to, int inverted, int column,
                                      VXPDFPreLocation& preLocation, int refine);
    // Reads (refine 0) or improves (refine 1) the container's codeword matrix along
    // every row and sets its corners. version: the MicroPDF417 size row, -1 for PDF417.
    // 0 when the rows, columns or lines do not allow a reading or a sample point is
    // unusable; 1 otherwise.
    int GetCodewords(VXPDFPreLocation& preLocation, int refine, int version);

    // Locates a MicroPDF417 symbol on the candidate and reads its codewords; above 0
    // on success.
    int DetectMicro(VXPDFPreLocation& preLocation);

    PDFContainer* container;

private:
    // The cluster row `row` is drawn in: 3 * (row mod 3), shifted for a MicroPDF417
    // size by the row address pattern of its first row.
    int ExpectedCluster(int row) const;
};
