// PDF417 bit-stream decoding: the corrected data codewords to payload bytes through
// the text, byte and numeric compaction modes, skipping a Macro PDF417 control block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pdf417/PDFContainer.h"
#include "pdf417/PDFRecords.h"

// What a Macro PDF417 control block carries; read and validated, never reported.
struct PDFMetaResult {
    std::string segmentIndex;  // decimal digits, empty when the index does not convert
    std::string fileId;        // bytes of the file ID's text run
};

// An ECI designator met in the data: the character set `eci` governs the payload
// bytes from `offset` on.
struct PDFCharsetMark {
    size_t offset;
    int eci;
};

// Codeword 0 holds the symbol length descriptor n: the data codewords are 1 .. n - 1.
// Every position is an index into the codeword vector; no function reads beyond the
// data or beyond the vector. Byte strings hold one payload byte per char.
class PDFBitStream {
public:
    PDFBitStream() = delete;

    static constexpr int TEXT_COMPACTION_MODE_LATCH = 900;
    static constexpr int BYTE_COMPACTION_MODE_LATCH = 901;
    static constexpr int NUMERIC_COMPACTION_MODE_LATCH = 902;
    static constexpr int ALPHA_SUB_MODE_LATCH_GS = 903;
    static constexpr int MIXED_SUB_MODE_LATCH_GS = 904;
    static constexpr int NUMERIC_MODE_LATCH_GS = 905;
    static constexpr int MODE_SHIFT_TO_BYTE_COMPACTION_MODE = 913;
    static constexpr int MACRO_STRING_05 = 916;
    static constexpr int MACRO_STRING_06 = 917;
    static constexpr int MACRO_PDF417_TERMINATOR = 922;
    static constexpr int BEGIN_MACRO_PDF417_OPTIONAL_FIELD = 923;
    static constexpr int BYTE_COMPACTION_MODE_LATCH_6 = 924;
    static constexpr int ECI_USER_DEFINED = 925;
    static constexpr int ECI_GENERAL_PURPOSE = 926;
    static constexpr int ECI_CHARSET = 927;
    static constexpr int BEGIN_MACRO_PDF417_CONTROL_BLOCK = 928;

    static constexpr int MAX_NUMERIC_CODEWORDS = 15;
    static constexpr int NUMBER_OF_SEQUENCE_CODEWORDS = 2;
    static constexpr int EXP900_SIZE = 16;

    // Text compaction sub-mode codes.
    static constexpr int PL = 25;
    static constexpr int LL = 27;
    static constexpr int AS = 27;
    static constexpr int ML = 28;
    static constexpr int AL = 28;
    static constexpr int PS = 29;
    static constexpr int PAL = 29;

    enum Mode { ALPHA = 0, LOWER = 1, MIXED = 2, PUNCT = 3, ALPHA_SHIFT = 4, PUNCT_SHIFT = 5 };
    static constexpr int START_MODE = 999;  // taken as ALPHA

    // 1 with the payload in container.result (binaryData, textualData); -1 when the
    // symbol fails, leaving the result untouched.
    static int Decode(PDFContainer& container);

    // Each returns the position where the main loop continues (the codeword that
    // ended the run, or the end of the data), or -1 when the symbol fails (a control
    // block that does not validate, an unknown ECI). An ECI designator ends a numeric
    // run; inside a text run it keeps the sub-mode, inside a byte run the byte mode and
    // the group under way, and in both it is reported in `marks`.
    static int MakeTextCompact(const std::vector<VXPDFCodeword>& codewords, int position, std::string& bytes,
                               std::vector<PDFCharsetMark>* marks = nullptr);
    // mode 901 or 924; any other mode returns position unchanged.
    static int MakeBytesCompact(int mode, const std::vector<VXPDFCodeword>& codewords, int position,
                                std::string& bytes, std::vector<PDFCharsetMark>* marks = nullptr);
    static int MakeNumericsCompact(const std::vector<VXPDFCodeword>& codewords, int position, std::string& bytes);
    static int DecodeMacroBlock(const std::vector<VXPDFCodeword>& codewords, int position, PDFMetaResult& meta);

    // Runs the sub-mode machine over text values (0..29, 900 for a latch back to
    // ALPHA, 913 for a shifted byte and 927 for an ECI designator, each with its byte
    // or ECI number in `shifted` at the same index).
    static void DecodeCompactText(const std::vector<int>& values, const std::vector<int>& shifted, int count,
                                  std::string& bytes, int startMode, std::vector<PDFCharsetMark>* marks = nullptr);

    // The base-900 group `digits[0 .. count - 1]` (count <= 16) in decimal without the
    // group's leading 1: 1 and the digits appended, or -1 when the value does not
    // start with 1 (nothing appended).
    static int DecodeBase900ToBase10(const std::vector<int>& digits, int count, std::string& out);
    // The same over codewords[position .. position + count - 1].
    static int DecodeBase900ToBase10(const std::vector<VXPDFCodeword>& codewords, int position, int count,
                                     std::string& out);

    // The data end n, bounded by the vector: no position at or past it is read as data.
    static int DataEnd(const std::vector<VXPDFCodeword>& codewords);
    static bool IsTextTerminator(int value);
    static bool IsByteTerminator(int value);
    static bool IsNumericTerminator(int value);
    static bool IsECIDesignator(int value);
};
