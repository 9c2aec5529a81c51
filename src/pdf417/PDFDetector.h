// PDF417 codeword recognition: eight element widths against the pattern table, the
// best codeword between two expected edges of a scan line, and the codeword matrix
// read along every symbol row.
#pragma once

#include <array>
#include <vector>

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

    // Column checks. The strip between edge lines `column` and `column` + 1 scanned by
    // `rowCount` short lines (more with restrictions, while matches continue past the
    // end): whether it holds the asked-for kind (one kPDFColumn* bit), with which
    // polarity and, for a row indicator, which values. polarity -1 any, 0 dark bars,
    // 1 light bars; extend 1 lets the scan reach far past the second line. A start or
    // stop check ends once the rows left cannot lift its matches above minRatio, a row
    // indicator check without restrictions once they can bring it neither there nor to
    // three matches (not found, no value; count and ratio are those of the rows read).
    VXPDFColumnResult CheckColumnForType(const VXPDFPreLocation& preLocation, int column, int kindMask, int step,
                                         int polarity, int rowCount, float minRatio, float maxError, int extend,
                                         VXPDFIndicatorsRestrictions* restrictions);
    // `count` widths from `index` against the stop pattern (type Stop) or the start
    // pattern (any other type), by pair sums in modules.
    static VXPDFSymbolResult CheckStartStop(const float* widths, int index, int step, int count,
                                            VXPDFSymbolType type, float maxError);
    // Votes the indicator values of `symbols`, removing outliers and contradicting symbols.
    static VXPDFColumnResult GetInfoFromIndicators(std::vector<VXPDFSymbolResult>& symbols, int minVotes);
    // Re-fits edge lines `column` and `column` + 1 through the symbols' edge points; 1 on success.
    int CorrectColumnLinesByIndicators(VXPDFPreLocation& preLocation, int column, VXPDFColumnResult& result,
                                       int anyValue);

    // Row positions. One position per row of the result's symbol, 1 on success; `rows`
    // is left empty on failure. filtered 0 runs the row-curve filter first.
    int RowsPositionsFromColumnResult(std::vector<VXPDFRowPosition>& rows, VXPDFColumnResult& result, int filtered);
    // Removes symbols whose row number leaves the row curve; always 1.
    static int FilterOutColumnResult(VXPDFColumnResult& result);
    // Removes symbols of the wrong polarity or off the column's edge lines; always 1.
    int FilterOutColumnResultByLine(VXPDFColumnResult& result);
    // 1 when the symbols' row numbers run in more than two steps with fewer than three reversals.
    static int CheckRowsNumbersProgression(VXPDFColumnResult& result);
    // Re-fits the data column edges through the codewords read and erases those off
    // them: the number erased, -1 for a symbol of 4 rows or fewer.
    int FilterOutCodewordsAndAlignLines(VXPDFPreLocation& preLocation);

    // Locates a PDF417 symbol on the candidate (start, stop and indicator columns, row
    // positions) and reads its codewords: the first reading's result, above 0 on
    // success, 0 when it cannot be located.
    int DetectByPrelocation(VXPDFPreLocation& preLocation);

    // Locates a MicroPDF417 symbol on the candidate and reads its codewords; above 0
    // on success.
    int DetectMicro(VXPDFPreLocation& preLocation);
    // The two MicroPDF417 row address columns in the quadrilateral (top-left,
    // top-right, bottom-right, bottom-left), left then right, from `rowCount` scan rows
    // read left to right (direction 1) or right to left (-1). polarity -1 any, 0 dark
    // bars, 1 light bars. The last argument is not read.
    std::vector<VXPDFColumnResult> GetMicroStartStopColumns(VXPoint* quad, int polarity, int direction, int rowCount,
                                                            float minRatio, float);
    // Six runs from `index` (stepping by `step`) as a left (right 0) or right row
    // address pattern; rowNumber holds the pattern index 0..51 when found. The caller
    // keeps the quiet run beside the pattern (index - step on the left, index + 7 step
    // on the right) within the runs.
    static VXPDFSymbolResult CheckIndicatorMicro(const float* widths, int index, int step, int right);
    // Lays the column edge lines of size `version` between the two row address columns
    // and sets the container's size fields; always 1.
    int BuildPrelocationFromMicro(int version, VXPDFColumnResult& left, VXPDFColumnResult& right,
                                  VXPDFPreLocation& preLocation);
    // The size row with `columns` data columns nearest to the row address patterns
    // read and the rows seen; -1 when none.
    static int GetMicroVersion(int columns, int leftRap, int rightRap, int rowEstimate);

    PDFContainer* container;

    // What the column checks have read since the detector was made, to measure the work
    // a frame costs: scan rows sampled, and those of them split at the thresholds of
    // the speed's range (the others cannot hold a pattern's runs and are not split).
    struct ColumnCheckWork {
        long rowsSampled = 0;
        long rowsSplit = 0;
    };
    ColumnCheckWork columnWork;
    // Scan rows the MicroPDF417 row matching has sampled (and split) since the
    // detector was made.
    long microRowsRead = 0;

private:
    // The end of the detection: balances and completes the two row lists, then reads
    // the codewords twice around the codeword filter.
    // The first scan of a row indicator column, repeated once out of step when it
    // learned only some of the values.
    VXPDFColumnResult CheckIndicatorColumn(VXPDFPreLocation& preLocation, int column, int mask, int polarity,
                                           int scanRows);
    int ReadCodewordsFromRows(VXPDFPreLocation& preLocation, int leftDirection, int rightDirection);
    // DetectMicro over the search quadrilateral with the row address patterns of one
    // polarity (-1 any, 0 dark bars, 1 light bars).
    int DetectMicroWithPolarity(VXPDFPreLocation& preLocation, VXPoint* quad, int polarity);
    // True when the rows matched with either polarity noted patterns with their outer
    // bar on the frame's edge on more rows than a column needs, their indices
    // progressing, for one step, side and polarity.
    bool FlushColumnNoted() const;
    // The cluster row `row` is drawn in: 3 * (row mod 3), shifted for a MicroPDF417
    // size by the row address pattern of its first row.
    int ExpectedCluster(int row) const;

    // The best row address pattern of each side on every scan row of one quadrilateral,
    // read in both directions, for one polarity. A candidate is searched in both
    // directions, and again once its lines are reversed, always over the same rows: each
    // row is sampled and split once per polarity.
    struct MicroRowMatches {
        std::array<VXPoint, 4> quad{};
        const VXImage* image = nullptr;
        int polarity = 0;
        int stride = 0;
        int rowCount = 0;
        // Per row: left and right read with step +stride (left to right), then left and
        // right read with step -stride.
        std::vector<std::array<VXPDFSymbolResult, 4>> rows;
        // Read with either polarity, the index of a pattern with its outer bar on the
        // frame's edge, on every row where one matched: by step (+stride, -stride),
        // side (left, right) and polarity (dark, light) bars.
        std::array<std::vector<int>, 8> flushPatterns;
        // With a column ratio set (above 0), the rows were left off once no step could
        // find both columns over more than that ratio of the rows, nor any noted
        // flush column pass FlushColumnNoted: the rows after the one that decided it
        // hold nothing. 0: every row was read.
        float refusedBelow = 0.0f;
    };
    // Fills the polarity's MicroRowsFor entry for the quadrilateral read with steps
    // +stride and -stride, unless it already holds them. With minRatio above 0, stops as
    // soon as the rows left cannot lift both columns of either step above minRatio of
    // the rows nor any flush column above FlushColumnNoted's count: false then (the
    // caller can locate nothing); true when the rows were all read.
    bool MatchMicroRows(const VXPoint* quad, int polarity, int stride, int rowCount, float minRatio = 0.0f);
    // The rows matched with polarity -1, 0 or 1, each kept on its own: a candidate read
    // with either polarity and then with each one alone (a symbol flush with the frame)
    // is read so again once its lines are reversed, over the same quadrilateral. What a
    // candidate's row matching costs, in both line orders, is then at most its scan rows
    // (50) once per polarity, each sampled once and split at the thresholds of its ladder.
    static size_t MicroRowsSlot(int polarity) { return polarity < 0 ? 0 : polarity > 0 ? 2 : 1; }
    MicroRowMatches& MicroRowsFor(int polarity) { return microRows_[MicroRowsSlot(polarity)]; }
    const MicroRowMatches& MicroRowsFor(int polarity) const { return microRows_[MicroRowsSlot(polarity)]; }
    std::array<MicroRowMatches, 3> microRows_;

    // The matches of one row indicator scan without restrictions (before the side's
    // values are read from them), kept for the other side's search over the same
    // strip. Emptied by each DetectByPrelocation.
    struct IndicatorRowScan {
        const VXImage* image = nullptr;
        VXPoint a0{}, a1{}, b0{}, b1{};  // the strip's edge lines
        int polarity = 0;
        int rowCount = 0;
        int range = 0;
        int rowsScanned = 0;  // the scan rows 0 .. rowsScanned - 1 have been read
        std::vector<VXPDFSymbolResult> matches;  // by scan row
    };
    std::vector<IndicatorRowScan> indicatorScans_;
};
