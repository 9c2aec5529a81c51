// The main loop over the data codewords and the Macro PDF417 control block. Every
// handler returns a position past the one it was given, so the loop ends.
#include "pdf417/PDFBitStream.h"

#include <cstdint>
#include <string>

#include "core/ECICharacterSet.h"
#include "core/StringUtils.h"
#include "records/ResultText.h"

namespace {

constexpr char kGroupSeparator = '\x1D';
// "[)>" RS "05" GS and "[)>" RS "06" GS: the message headers of the two macro codewords.
constexpr char kMacro05Header[] = "[)>\x1E" "05\x1D";
constexpr char kMacro06Header[] = "[)>\x1E" "06\x1D";

// Payload text: the configuration's character set when it names one; otherwise each
// run of bytes in the set its ECI designator selected. Bytes before the first
// designator are in the default set, ISO-8859-1, unless they read as UTF-8.
std::string PayloadText(const std::string& bytes, const std::vector<PDFCharsetMark>& marks,
                        const std::string& configured) {
    auto convert = [&bytes](size_t from, size_t to, const std::string& charset) {
        if (to <= from) return std::string();
        return VexilonResultText::bytesToTextual(reinterpret_cast<const uint8_t*>(bytes.data()) + from,
                                                 static_cast<int>(to - from), charset);
    };
    if (!configured.empty()) return convert(0, bytes.size(), configured);
    const size_t labelled = marks.empty() ? bytes.size() : marks.front().offset;
    std::string text =
        convert(0, labelled, StringUtils::GuessUtf8OrLatin1(bytes.data(), static_cast<int>(labelled)));
    for (size_t k = 0; k < marks.size(); ++k) {
        const size_t end = k + 1 < marks.size() ? marks[k + 1].offset : bytes.size();
        const char* set = ECICharacterSet::SegmentSetName(marks[k].eci);
        text += convert(marks[k].offset, end, set != nullptr ? set : configured);
    }
    return text;
}

}  // namespace

int PDFBitStream::DataEnd(const std::vector<VXPDFCodeword>& codewords) {
    if (codewords.empty()) return 0;
    const int n = codewords[0].value;
    const int size = static_cast<int>(codewords.size());
    if (n < 0) return 0;
    return n < size ? n : size;
}

bool PDFBitStream::IsTextTerminator(int v) {
    return v == BYTE_COMPACTION_MODE_LATCH || v == NUMERIC_COMPACTION_MODE_LATCH || v == MACRO_PDF417_TERMINATOR ||
           v == BEGIN_MACRO_PDF417_OPTIONAL_FIELD || v == BYTE_COMPACTION_MODE_LATCH_6 ||
           v == BEGIN_MACRO_PDF417_CONTROL_BLOCK;
}

bool PDFBitStream::IsECIDesignator(int v) {
    return v == ECI_USER_DEFINED || v == ECI_GENERAL_PURPOSE || v == ECI_CHARSET;
}

// An ECI designator inside a byte run changes the character set and the run goes on
// after it (the byte compaction functions step over it); it is no terminator.
bool PDFBitStream::IsByteTerminator(int v) { return v == TEXT_COMPACTION_MODE_LATCH || IsTextTerminator(v); }

// A numeric run ends at an ECI designator: taken into a group, it and its number would
// corrupt the digits. 902 inside numeric data only closes the current group.
bool PDFBitStream::IsNumericTerminator(int v) {
    return v == TEXT_COMPACTION_MODE_LATCH || v == BYTE_COMPACTION_MODE_LATCH || v == MACRO_PDF417_TERMINATOR ||
           v == BEGIN_MACRO_PDF417_OPTIONAL_FIELD || v == BYTE_COMPACTION_MODE_LATCH_6 ||
           v == BEGIN_MACRO_PDF417_CONTROL_BLOCK || IsECIDesignator(v);
}

int PDFBitStream::Decode(PDFContainer& container) {
    const std::vector<VXPDFCodeword>& cw = container.codewords;
    if (cw.empty()) return -1;
    const int size = static_cast<int>(cw.size());
    const int n = cw[0].value;
    if (n > size) return -1;

    std::string bytes;
    std::vector<PDFCharsetMark> marks;
    PDFMetaResult meta;
    // A descriptor of 2 leaves one data codeword, which a symbol of one or two text
    // characters ("U", "FS") needs, and the error correction has checked it like any
    // other: it is decoded. A descriptor below 2 leaves none.
    for (int p = 1; n >= 2 && p < n;) {
        const int v = cw[static_cast<size_t>(p)].value;
        int q;
        switch (v) {
            case TEXT_COMPACTION_MODE_LATCH:
                q = MakeTextCompact(cw, p + 1, bytes, &marks);
                break;
            case BYTE_COMPACTION_MODE_LATCH:
            case BYTE_COMPACTION_MODE_LATCH_6:
                q = MakeBytesCompact(v, cw, p + 1, bytes, &marks);
                break;
            case NUMERIC_COMPACTION_MODE_LATCH:
                q = MakeNumericsCompact(cw, p + 1, bytes);
                break;
            case ALPHA_SUB_MODE_LATCH_GS:
            case MIXED_SUB_MODE_LATCH_GS:
                q = MakeTextCompact(cw, p + 1, bytes, &marks);
                bytes += kGroupSeparator;
                break;
            case NUMERIC_MODE_LATCH_GS:
                q = MakeNumericsCompact(cw, p + 1, bytes);
                bytes += kGroupSeparator;
                break;
            case MACRO_STRING_05:
                bytes += kMacro05Header;
                q = MakeNumericsCompact(cw, p + 1, bytes);
                bytes += kGroupSeparator;
                break;
            case MACRO_STRING_06:
                bytes += kMacro06Header;
                q = MakeTextCompact(cw, p + 1, bytes, &marks);
                bytes += kGroupSeparator;
                break;
            case 918:
            case 920:
                q = p + 1;
                break;
            case MACRO_PDF417_TERMINATOR:
            case BEGIN_MACRO_PDF417_OPTIONAL_FIELD:
                return -1;  // only valid inside a control block
            case ECI_USER_DEFINED:
                q = p + 2;
                break;
            case ECI_GENERAL_PURPOSE:
                q = p + 3;
                break;
            case ECI_CHARSET: {
                // The designator's number must be a data codeword and a known set (or
                // binary data).
                if (p + 1 >= n) return -1;
                const int eci = cw[static_cast<size_t>(p + 1)].value;
                if (ECICharacterSet::SegmentSetName(eci) == nullptr) return -1;
                marks.push_back({bytes.size(), eci});
                q = p + 2;
                break;
            }
            case BEGIN_MACRO_PDF417_CONTROL_BLOCK:
                q = DecodeMacroBlock(cw, p + 1, meta);
                break;
            default:
                // Text is the mode a symbol starts in and returns to; a byte shift (913)
                // belongs to the text run it shifts out of, so it starts one too.
                q = MakeTextCompact(cw, p, bytes, &marks);
                break;
        }
        if (q < 0 || q >= size) return -1;
        p = q;
    }
    if (bytes.empty()) return -1;

    const std::string configured = container.config != nullptr ? container.config->encodingCharacterSet : "";
    container.result.binaryData.assign(bytes.begin(), bytes.end());
    container.result.textualData = PayloadText(bytes, marks, configured);
    return 1;
}

int PDFBitStream::DecodeMacroBlock(const std::vector<VXPDFCodeword>& codewords, int position, PDFMetaResult& meta) {
    const int n = DataEnd(codewords);
    if (position < 0 || position + NUMBER_OF_SEQUENCE_CODEWORDS > n) return -1;
    std::string digits;
    if (DecodeBase900ToBase10(codewords, position, NUMBER_OF_SEQUENCE_CODEWORDS, digits) == 1)
        meta.segmentIndex = digits;
    meta.fileId.clear();
    const int r = MakeTextCompact(codewords, position + NUMBER_OF_SEQUENCE_CODEWORDS, meta.fileId);
    if (r < 0) return -1;
    if (r >= n) return n;
    const int v = codewords[static_cast<size_t>(r)].value;
    if (v == MACRO_PDF417_TERMINATOR) return r + 1;
    if (v != BEGIN_MACRO_PDF417_OPTIONAL_FIELD) return r;
    for (int k = r + 1; k < n; ++k) {
        const int f = codewords[static_cast<size_t>(k)].value;
        if (f >= 0 && f < TEXT_COMPACTION_MODE_LATCH) continue;
        if (f == MACRO_PDF417_TERMINATOR) return k + 1;
        return -1;
    }
    return n;
}
