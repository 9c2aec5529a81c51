// The three compaction modes: text (two sub-mode values per codeword), byte (six
// bytes per five codewords, or one byte per codeword) and numeric (up to 44 digits
// per 15 codewords, in base 900 behind a leading 1).
#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/ECICharacterSet.h"
#include "pdf417/PDFBitStream.h"

namespace {

constexpr int kTextValuesPerCodeword = 30;
constexpr int kBytesPerGroup = 6;
constexpr int kCodewordsPerByteGroup = 5;

constexpr char MIXED_CHARS[25] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', '\r', '\t',
                                  ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^'};
constexpr char PUNCT_CHARS[29] = {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',', ':',
                                  '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''};

// 900^0 .. 900^15, built at load and never destroyed: a decode still running on a
// worker thread at exit reads valid values.
const std::vector<mpz_class>& Exp900() {
    static const std::vector<mpz_class>* const table = [] {
        auto* powers = new std::vector<mpz_class>();
        powers->reserve(PDFBitStream::EXP900_SIZE);
        mpz_class power = 1;
        for (int k = 0; k < PDFBitStream::EXP900_SIZE; ++k) {
            powers->push_back(power);
            power *= 900;
        }
        return powers;
    }();
    return *table;
}
// Built while the library loads, before any decode asks for it.
[[maybe_unused]] const bool kExp900Ready = !Exp900().empty();

int Value(const std::vector<VXPDFCodeword>& codewords, int position) {
    return codewords[static_cast<size_t>(position)].value;
}

bool IsData(int v) { return v >= 0 && v < PDFBitStream::TEXT_COMPACTION_MODE_LATCH; }

void AppendGroupBytes(uint64_t group, std::string& bytes) {
    for (int k = kBytesPerGroup - 1; k >= 0; --k) bytes += static_cast<char>((group >> (8 * k)) & 0xFF);
}

// The position after the ECI designator at `at` (its numbers are skipped: one for 925
// and 927, two for 926), or -1 when a 927 has no number or names neither a known set
// nor binary data.
int DesignatorEnd(const std::vector<VXPDFCodeword>& codewords, int at, int n) {
    const int v = Value(codewords, at);
    if (v == PDFBitStream::ECI_CHARSET) {
        if (at + 1 >= n || ECICharacterSet::SegmentSetName(Value(codewords, at + 1)) == nullptr) return -1;
        return at + 2;
    }
    return at + (v == PDFBitStream::ECI_GENERAL_PURPOSE ? 3 : 2);
}

}  // namespace

int PDFBitStream::MakeTextCompact(const std::vector<VXPDFCodeword>& codewords, int position, std::string& bytes,
                                  std::vector<PDFCharsetMark>* marks) {
    if (position < 0) return -1;
    const int n = DataEnd(codewords);
    int startMode = ALPHA;
    if (position >= 1 && position - 1 < static_cast<int>(codewords.size())) {
        const int before = Value(codewords, position - 1);
        if (before == MIXED_SUB_MODE_LATCH_GS || before == MACRO_STRING_06) startMode = MIXED;
    }
    std::vector<int> values;
    std::vector<int> shifted;
    int a = position;
    while (a < n) {
        const int v = Value(codewords, a);
        if (IsData(v)) {
            values.push_back(v / kTextValuesPerCodeword);
            values.push_back(v % kTextValuesPerCodeword);
            shifted.insert(shifted.end(), 2, 0);
            a += 1;
        } else if (v == TEXT_COMPACTION_MODE_LATCH) {
            values.push_back(v);
            shifted.push_back(0);
            a += 1;
        } else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
            // The shifted byte must be a data codeword of its own; a shift in the last
            // data position has none and is passed over.
            if (a + 1 < n) {
                values.push_back(v);
                shifted.push_back(Value(codewords, a + 1));
                a += 2;
            } else {
                a += 1;
            }
        } else if (IsECIDesignator(v)) {
            // A character set changes inside the text: the sub-mode goes on after it.
            // The numbers of the other designators are no text.
            const int end = DesignatorEnd(codewords, a, n);
            if (end < 0) return -1;
            if (v == ECI_CHARSET) {
                values.push_back(v);
                shifted.push_back(Value(codewords, a + 1));
            }
            a = end;
        } else if (IsTextTerminator(v)) {
            break;
        } else {
            a += 1;
        }
    }
    DecodeCompactText(values, shifted, static_cast<int>(values.size()), bytes, startMode, marks);
    return a;
}

void PDFBitStream::DecodeCompactText(const std::vector<int>& values, const std::vector<int>& shifted, int count,
                                     std::string& bytes, int startMode, std::vector<PDFCharsetMark>* marks) {
    int mode = startMode >= ALPHA && startMode <= PUNCT_SHIFT ? startMode : ALPHA;
    int prior = mode;
    const int total = std::min({count, static_cast<int>(values.size()), static_cast<int>(shifted.size())});
    for (int i = 0; i < total; ++i) {
        const int v = values[static_cast<size_t>(i)];
        const char shiftedByte = static_cast<char>(shifted[static_cast<size_t>(i)] & 0xFF);
        if (v == TEXT_COMPACTION_MODE_LATCH) {
            mode = ALPHA;
            continue;
        }
        if (v == ECI_CHARSET) {
            // The text before a designator is padded to whole codewords with PS: a
            // shift still pending there applies to nothing.
            if (marks != nullptr) marks->push_back({bytes.size(), shifted[static_cast<size_t>(i)]});
            if (mode == ALPHA_SHIFT || mode == PUNCT_SHIFT) mode = prior;
            continue;
        }
        switch (mode) {
            case ALPHA:
            case LOWER:
                if (v >= 0 && v < 26) {
                    bytes += static_cast<char>((mode == ALPHA ? 'A' : 'a') + v);
                } else if (v == 26) {
                    bytes += ' ';
                } else if (v == LL) {  // AS in LOWER
                    if (mode == ALPHA) {
                        mode = LOWER;
                    } else {
                        prior = LOWER;
                        mode = ALPHA_SHIFT;
                    }
                } else if (v == ML) {
                    mode = MIXED;
                } else if (v == PS) {
                    prior = mode;
                    mode = PUNCT_SHIFT;
                } else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
                    bytes += shiftedByte;
                }
                break;
            case MIXED:
                if (v >= 0 && v < PL) {
                    bytes += MIXED_CHARS[v];
                } else if (v == PL) {
                    mode = PUNCT;
                } else if (v == 26) {
                    bytes += ' ';
                } else if (v == LL) {
                    mode = LOWER;
                } else if (v == AL) {
                    mode = ALPHA;
                } else if (v == PS) {
                    prior = MIXED;
                    mode = PUNCT_SHIFT;
                } else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
                    bytes += shiftedByte;
                }
                break;
            case PUNCT:
                if (v >= 0 && v < PAL) {
                    bytes += PUNCT_CHARS[v];
                } else if (v == PAL) {
                    mode = ALPHA;
                } else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
                    bytes += shiftedByte;
                }
                break;
            case ALPHA_SHIFT:
                if (v >= 0 && v < 26)
                    bytes += static_cast<char>('A' + v);
                else if (v == 26)
                    bytes += ' ';
                mode = prior;
                break;
            case PUNCT_SHIFT:
                if (v >= 0 && v < PAL) {
                    bytes += PUNCT_CHARS[v];
                    mode = prior;
                } else if (v == PAL) {
                    mode = ALPHA;
                } else {
                    if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) bytes += shiftedByte;
                    mode = prior;
                }
                break;
            default:
                mode = ALPHA;
                break;
        }
    }
}

int PDFBitStream::MakeBytesCompact(int mode, const std::vector<VXPDFCodeword>& codewords, int position,
                                   std::string& bytes, std::vector<PDFCharsetMark>* marks) {
    if (position < 0) return -1;
    const int n = DataEnd(codewords);
    int p = position;
    // The group value stays below 929^5 < 2^50; unsigned, so that a carry left by
    // corrupt data wraps instead of overflowing.
    uint64_t group = 0;
    // A designator inside the run selects the character set of the bytes from where it
    // stands; a group it interrupts is completed after it. The number of codewords of
    // the group already read is kept, for a group that ends up as single bytes.
    std::vector<std::pair<size_t, size_t>> pending;  // mark index, codewords before it
    auto designator = [&](int at, size_t groupSize) {
        const int end = DesignatorEnd(codewords, at, n);
        if (end >= 0 && marks != nullptr && Value(codewords, at) == ECI_CHARSET) {
            marks->push_back({bytes.size(), Value(codewords, at + 1)});
            if (groupSize > 0) pending.emplace_back(marks->size() - 1, groupSize);
        }
        return end;
    };
    if (mode == BYTE_COMPACTION_MODE_LATCH) {
        // Five codewords stand for six bytes, except a last group of five or fewer
        // (at the end or before a terminator), whose codewords are one byte each.
        if (p + 1 >= n) {
            if (p + 1 == n && IsData(Value(codewords, p))) bytes += static_cast<char>(Value(codewords, p) & 0xFF);
            return p + 1;
        }
        std::vector<int> members;
        auto singles = [&members, &bytes, &pending, marks] {
            for (const auto& [mark, before] : pending) (*marks)[mark].offset += before;
            pending.clear();
            for (int v : members) bytes += static_cast<char>(v & 0xFF);
        };
        for (;;) {
            const int v = Value(codewords, p);
            if (IsECIDesignator(v)) {
                p = designator(p, members.size());
                if (p < 0) return -1;
                if (p >= n) {
                    singles();
                    return n;
                }
                continue;
            }
            if (p == n - 1) {
                if (IsData(v)) members.push_back(v);
                singles();
                return n;
            }
            members.push_back(v);
            group = group * 900 + static_cast<uint64_t>(static_cast<int64_t>(v));
            const int q = p + 1;
            // What follows the designators after this codeword decides whether its
            // group is the run's last.
            int r = q;
            while (r < n && IsECIDesignator(Value(codewords, r))) {
                r = DesignatorEnd(codewords, r, n);
                if (r < 0) return -1;
            }
            if (r >= n || IsByteTerminator(Value(codewords, r))) {
                // The designators before the end are the main loop's.
                singles();
                return q;
            }
            if (static_cast<int>(members.size()) == kCodewordsPerByteGroup) {
                AppendGroupBytes(group, bytes);
                group >>= 48;
                members.clear();
                pending.clear();
            }
            p = q;
        }
    }
    if (mode == BYTE_COMPACTION_MODE_LATCH_6) {
        // Whole groups only: the codewords of an unfinished group are dropped.
        if (p >= n) return p;
        int count = 0;
        while (p < n) {
            const int v = Value(codewords, p);
            if (IsData(v)) {
                group = group * 900 + static_cast<uint64_t>(v);
                ++count;
            } else if (IsECIDesignator(v)) {
                const int end = designator(p, 0);
                if (end < 0) return -1;
                p = std::min(end, n);
                continue;
            } else if (IsByteTerminator(v)) {
                break;
            }
            ++p;
            if (count == kCodewordsPerByteGroup) {
                AppendGroupBytes(group, bytes);
                group >>= 48;
                count = 0;
            }
        }
        return p;
    }
    return position;
}

int PDFBitStream::MakeNumericsCompact(const std::vector<VXPDFCodeword>& codewords, int position,
                                      std::string& bytes) {
    if (position < 0) return -1;
    const int n = DataEnd(codewords);
    int p = position;
    if (p >= n) return p;
    std::vector<int> group;
    int next = p;
    for (;;) {
        const int v = Value(codewords, p);
        next = p + 1;
        bool ended = next == n;
        if (IsData(v)) {
            group.push_back(v);
        } else if (IsNumericTerminator(v)) {
            ended = true;
            next = p;  // the terminator is the main loop's
        }
        if (static_cast<int>(group.size()) == MAX_NUMERIC_CODEWORDS || v == NUMERIC_COMPACTION_MODE_LATCH || ended) {
            std::string digits;
            if (DecodeBase900ToBase10(group, static_cast<int>(group.size()), digits) == 1) bytes += digits;
            group.clear();
        }
        if (ended || next >= n) break;
        p = next;
    }
    return next;
}

int PDFBitStream::DecodeBase900ToBase10(const std::vector<int>& digits, int count, std::string& out) {
    if (count < 0 || count > EXP900_SIZE || count > static_cast<int>(digits.size())) return -1;
    const std::vector<mpz_class>& powers = Exp900();
    mpz_class value = 0;
    for (int i = 0; i < count; ++i) value += powers[static_cast<size_t>(count - 1 - i)] * digits[static_cast<size_t>(i)];
    const std::string text = value.get_str(10);
    // The encoder puts a 1 in front of every group so that its leading zeros survive.
    if (text.empty() || text[0] != '1') return -1;
    out.append(text, 1, std::string::npos);
    return 1;
}

int PDFBitStream::DecodeBase900ToBase10(const std::vector<VXPDFCodeword>& codewords, int position, int count,
                                        std::string& out) {
    if (position < 0 || count < 0 || position > static_cast<int>(codewords.size()) - count) return -1;
    std::vector<int> digits;
    digits.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) digits.push_back(Value(codewords, position + k));
    return DecodeBase900ToBase10(digits, count, out);
}
