#include "core/StringUtils.h"

#include <algorithm>
#include <cctype>

#include "core/Hints.h"

namespace {

// Counters of one pass over the bytes, one set per candidate character set.
struct EncodingEvidence {
    bool canBeUtf8 = true;
    bool canBeIso88591 = true;
    bool canBeShiftJis = true;

    int utf8BytesLeft = 0;
    // The range the next continuation byte must lie in.
    int utf8NextLow = 0x80;
    int utf8NextHigh = 0xBF;
    int utf8TwoByteChars = 0;
    int utf8ThreeByteChars = 0;
    int utf8FourByteChars = 0;

    int isoHighOther = 0;

    bool sjisTrailDue = false;
    int sjisKatakanaChars = 0;
    int sjisCurKatakanaRun = 0;
    int sjisCurDoubleByteRun = 0;
    int sjisMaxKatakanaRun = 0;
    int sjisMaxDoubleByteRun = 0;

    void AddUtf8(int v) {
        if (utf8BytesLeft > 0) {
            if ((v & 0x80) == 0) {
                canBeUtf8 = false;
            } else {
                --utf8BytesLeft;
            }
            // Only 10xxxxxx continues a sequence, and only within what its lead allows:
            // Latin-1 letters such as "\xDF\xDF" are no UTF-8, and taken for it they
            // would be converted to replacement characters.
            if (v < utf8NextLow || v > utf8NextHigh) canBeUtf8 = false;
            utf8NextLow = 0x80;
            utf8NextHigh = 0xBF;
        } else if ((v & 0x80) != 0) {
            if ((v & 0x40) == 0) {
                canBeUtf8 = false;
            } else if ((v & 0x20) == 0) {
                ++utf8TwoByteChars;
                utf8BytesLeft = 1;
            } else if ((v & 0x10) == 0) {
                ++utf8ThreeByteChars;
                utf8BytesLeft = 2;
            } else {
                utf8BytesLeft = 3;
                if ((v & 0x08) == 0) {
                    ++utf8FourByteChars;
                } else {
                    canBeUtf8 = false;
                }
            }
            NarrowSecondByte(v);
        }
    }

    // Leads whose every sequence is overlong, a surrogate or beyond U+10FFFF, and those
    // that allow only part of the continuation range as their second byte.
    void NarrowSecondByte(int lead) {
        switch (lead) {
            case 0xE0: utf8NextLow = 0xA0; break;
            case 0xED: utf8NextHigh = 0x9F; break;
            case 0xF0: utf8NextLow = 0x90; break;
            case 0xF4: utf8NextHigh = 0x8F; break;
            default:
                if (lead == 0xC0 || lead == 0xC1 || lead > 0xF4) canBeUtf8 = false;
                break;
        }
    }

    void AddIso88591(int v) {
        if (v >= 0x80 && v <= 0x9F) {
            canBeIso88591 = false;
        } else if (v >= 0xA0 && (v < 0xC0 || v == 0xD7 || v == 0xF7)) {
            ++isoHighOther;
        }
    }

    void AddShiftJis(int v) {
        if (sjisTrailDue) {
            if (v < 0x40 || v == 0x7F || v > 0xFC) {
                canBeShiftJis = false;
            } else {
                sjisTrailDue = false;
            }
        } else if (v == 0x80 || v == 0xA0 || v > 0xEF) {
            canBeShiftJis = false;
        } else if (v >= 0xA1 && v <= 0xDF) {
            ++sjisKatakanaChars;
            sjisCurDoubleByteRun = 0;
            ++sjisCurKatakanaRun;
            sjisMaxKatakanaRun = std::max(sjisMaxKatakanaRun, sjisCurKatakanaRun);
        } else if (v > 0x7F) {  // 0x81 .. 0x9F, 0xE0 .. 0xEF: a double-byte lead
            sjisTrailDue = true;
            sjisCurKatakanaRun = 0;
            ++sjisCurDoubleByteRun;
            sjisMaxDoubleByteRun = std::max(sjisMaxDoubleByteRun, sjisCurDoubleByteRun);
        } else {
            sjisCurKatakanaRun = 0;
            sjisCurDoubleByteRun = 0;
        }
    }
};

// One pass over the bytes; the pass stops once no candidate is left.
EncodingEvidence Gather(const char* bytes, int length, bool& utf8Bom) {
    if (!bytes || length < 0) length = 0;
    auto byteAt = [bytes](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    utf8Bom = length > 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF;
    EncodingEvidence e;
    for (int i = 0; i < length && (e.canBeUtf8 || e.canBeIso88591 || e.canBeShiftJis); ++i) {
        const int v = byteAt(i);
        if (e.canBeUtf8) e.AddUtf8(v);
        if (e.canBeIso88591) e.AddIso88591(v);
        if (e.canBeShiftJis) e.AddShiftJis(v);
    }
    return e;
}

// Whole UTF-8 sequences only, and at least one of them (or a byte-order mark).
bool TakenForUtf8(const EncodingEvidence& e, bool utf8Bom) {
    return e.canBeUtf8 && e.utf8BytesLeft == 0 &&
           (utf8Bom || e.utf8TwoByteChars + e.utf8ThreeByteChars + e.utf8FourByteChars > 0);
}

}  // namespace

const char* StringUtils::GuessEncoding(const char* bytes, int length, const std::map<int, std::string>& hints) {
    const auto hint = hints.find(Hints::CHARACTER_SET);
    if (hint != hints.end()) return hint->second.c_str();

    bool utf8Bom = false;
    const EncodingEvidence e = Gather(bytes, length, utf8Bom);
    if (!bytes || length < 0) length = 0;
    if (TakenForUtf8(e, utf8Bom)) return UTF8;
    const bool shiftJis = e.canBeShiftJis && !e.sjisTrailDue;
    if (shiftJis) {
        if (ASSUME_SHIFT_JIS || e.sjisMaxKatakanaRun >= 3 || e.sjisMaxDoubleByteRun >= 3) return SHIFT_JIS;
        if (e.canBeIso88591) {
            // Two katakana in a row, or many high symbols, read better as Shift_JIS.
            return (e.sjisMaxKatakanaRun == 2 && e.sjisKatakanaChars == 2) || e.isoHighOther * 10 >= length
                       ? SHIFT_JIS
                       : ISO88591;
        }
        return SHIFT_JIS;
    }
    return e.canBeIso88591 ? ISO88591 : PLATFORM_DEFAULT_ENCODING;
}

const char* StringUtils::GuessUtf8OrLatin1(const char* bytes, int length) {
    bool utf8Bom = false;
    return TakenForUtf8(Gather(bytes, length, utf8Bom), utf8Bom) ? UTF8 : ISO88591;
}

bool StringUtils::SameNameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}
