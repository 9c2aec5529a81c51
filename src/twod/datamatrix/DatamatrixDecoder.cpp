#include "twod/datamatrix/DatamatrixDecoder.h"

#include <memory>
#include <utility>

#include "core/CorrectionBound.h"
#include "core/ECICharacterSet.h"
#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"
#include "core/StringUtils.h"
#include "records/ResultText.h"

namespace {

constexpr char kGS = 0x1D;
constexpr char kRS = 0x1E;
constexpr char kEOT = 0x04;

// ASCII encodation codewords.
constexpr int kPad = 129;
constexpr int kLastDigitPair = 229;
constexpr int kLatchC40 = 230;
constexpr int kLatchBase256 = 231;
constexpr int kFNC1 = 232;
constexpr int kStructuredAppend = 233;
constexpr int kReaderProgramming = 234;
constexpr int kUpperShift = 235;
constexpr int kMacro05 = 236;
constexpr int kMacro06 = 237;
constexpr int kLatchX12 = 238;
constexpr int kLatchText = 239;
constexpr int kLatchEdifact = 240;
constexpr int kECI = 241;
// Ends C40, Text and X12.
constexpr int kUnlatch = 254;
constexpr int kEdifactUnlatch = 31;

// A frame reads one Data Matrix many times: at every threshold, scale and region, in
// both mirror images, and a grid whose size was counted at every rotation and offset of
// the size's block within it. Each distinct set of codewords so read is a decoding and
// a chance of a wrong text. Measured over symbols cut by the frame, damaged ones and
// frames of other symbologies, at every speed: at most 1300 distinct sets of one block
// length in one frame (456 at Fast), and at most 520 (2^9.02) of the 10 x 10 length.
// Those sets are not independent trials: most are one grid read at neighbouring
// thresholds, offsets and mirror images, differing in a codeword or two, so they give
// far fewer independent chances than their number. log2 of the number allowed for: with
// it, a block of five check codewords (10 x 10) corrects one error of its two (2^-20.0
// per frame; the frame of 520 sets, counted as independent, 2^-19.98), seven (12 x 12,
// 8 x 18) two errors of three, ten (14 x 14) four of five; every larger size keeps its
// full correction. Every wrong text traced was a 10 x 10 block corrected by two or three
// codewords, which stay refused. A set that needs no correction stands.
constexpr double kLog2DecodingsPerFrame = 9.0;

// The 144 x 144 size, the one with ten blocks.
constexpr int kLargestBlockCount = 10;

// Shift 2 of C40 and Text: the 27 punctuation characters, then FNC1 and upper shift.
constexpr char kShift2[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr int kShift2FNC1 = 27;
constexpr int kShift2UpperShift = 30;
// Text's shift 3 from value 27 on.
constexpr char kTextShift3Tail[] = "{|}~\x7F";
constexpr char kX12[] = "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsLetterOrDigitPair(int codeword) {
    const int c = codeword - 1;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (codeword > kPad && codeword <= kLastDigitPair);
}

}  // namespace

struct DatamatrixDecoder::State {
    std::string text;     // raw payload bytes
    std::string trailer;  // appended once the data ends (Macro 05 and 06)
    int isGS1 = 0;
    // FNC1 position is told by codewords: the first codeword of the message (after a
    // Structured Append or Macro header), or the one after a single letter or digit
    // pair there.
    int messageStart = 0;
    int firstCodeword = -1;
    bool upperShift = false;
    // Character sets chosen by ECI designators, by the text offset they start at.
    std::vector<std::pair<size_t, std::string>> segments;

    void Append(int value) {
        if (upperShift) value += 128;
        upperShift = false;
        text += static_cast<char>(value);
    }
};

bool DatamatrixDecoder::CorrectErrors(std::vector<uint8_t>& codewords, int total, int numData) {
    if (total <= 0 || numData < 0 || numData > total || codewords.size() != static_cast<size_t>(total)) return false;
    if (!received_) received_ = std::make_shared<std::vector<int>>();
    received_->assign(codewords.begin(), codewords.end());
    ReedSolomonDecoder rs(GaloisField::DATA_MATRIX_FIELD_256);
    if (rs.Decode(received_, total - numData) != 1) return false;
    // The decoder's answer stands only where the check codewords can vouch for it
    // against every reading a frame makes.
    int corrections = 0;
    for (size_t i = 0; i < codewords.size(); ++i) corrections += codewords[i] != (*received_)[i] ? 1 : 0;
    if (!CorrectionStandsPerFrame(total, corrections, numData, 8, kLog2DecodingsPerFrame)) return false;
    for (size_t i = 0; i < codewords.size(); ++i) codewords[i] = static_cast<uint8_t>((*received_)[i]);
    return true;
}

std::vector<uint8_t> DatamatrixDecoder::CorrectDataBlocks(std::vector<DMDataBlock>& blocks,
                                                          std::vector<uint8_t>& codewords) {
    const size_t n = blocks.size();
    if (n == 0) return {};
    size_t dataCount = 0;
    for (const DMDataBlock& b : blocks) dataCount += static_cast<size_t>(b.numDataCodewords);
    // Corrections are kept only when every block succeeds.
    std::vector<DMDataBlock>& work = work_;
    work = blocks;
    bool retried = false;
    for (size_t b = 0; b < n; ++b) {
        DMDataBlock& block = work[b];
        const int total = static_cast<int>(block.codewords.size());
        if (CorrectErrors(block.codewords, total, block.numDataCodewords)) continue;
        if (n != kLargestBlockCount || b != 0 || retried) return {};
        // Some writers interleave the 144 x 144 check words in plain block order.
        retried = true;
        for (size_t k = 0; k < n; ++k) {
            DMDataBlock& target = work[k];
            const size_t checkWords = target.codewords.size() - static_cast<size_t>(target.numDataCodewords);
            for (size_t p = 0; p < checkWords; ++p) {
                const size_t from = dataCount + n * p + k;
                if (from >= codewords.size()) return {};
                target.codewords[static_cast<size_t>(target.numDataCodewords) + p] = codewords[from];
            }
        }
        if (!CorrectErrors(block.codewords, total, block.numDataCodewords)) return {};
    }
    std::vector<uint8_t> data(dataCount);
    for (size_t b = 0; b < n; ++b)
        for (int i = 0; i < work[b].numDataCodewords; ++i) {
            const size_t to = b + static_cast<size_t>(i) * n;
            if (to >= dataCount) return {};
            data[to] = work[b].codewords[static_cast<size_t>(i)];
        }
    blocks.swap(work);
    return data;
}

int DatamatrixDecoder::ParseTwoBytes(int first, int second, int* out) {
    const int v = first * 256 + second - 1;
    if (v < 0 || v >= 1600 * 40) return -1;
    out[0] = v / 1600;
    out[1] = (v % 1600) / 40;
    out[2] = v % 40;
    return 1;
}

int DatamatrixDecoder::Unrandomize255State(int codeword, int position) {
    const int pseudoRandom = (149 * position) % 255 + 1;
    return ((codeword - pseudoRandom) % 256 + 256) % 256;
}

int DatamatrixDecoder::DecodeAsciiPart(Bits& bits, State& state) {
    if (bits.BitOffset() != 0) bits.ReadBits(8 - bits.BitOffset());
    while (bits.AvailableBits() >= 8) {
        const int index = bits.ByteOffset();
        const int c = bits.ReadBits(8);
        if (index == state.messageStart) state.firstCodeword = c;
        if (c == 0) return kFailed;
        if (c <= 128) {
            state.Append(c - 1);
            return Ascii;
        }
        if (c == kPad) return End;
        if (c <= kLastDigitPair) {
            state.upperShift = false;
            const int pair = c - 130;
            state.text += static_cast<char>('0' + pair / 10);
            state.text += static_cast<char>('0' + pair % 10);
            return Ascii;
        }
        switch (c) {
            case kLatchC40: return C40;
            case kLatchBase256: return Base256;
            case kLatchX12: return AnsiX12;
            case kLatchText: return Text;
            case kLatchEdifact: return Edifact;
            case kECI: return Eci;
            case kFNC1:
                if (index == state.messageStart ||
                    (index == state.messageStart + 1 && IsLetterOrDigitPair(state.firstCodeword)))
                    state.isGS1 = 1;
                else
                    state.text += kGS;
                break;
            case kStructuredAppend:
                // Sequence indicator and two file identification codewords: no text.
                if (bits.AvailableBits() < 24) return kFailed;
                bits.ReadBits(24);
                if (index == state.messageStart) state.messageStart = index + 4;
                break;
            case kUpperShift: state.upperShift = true; break;
            case kMacro05:
            case kMacro06:
                state.text += "[)>";
                state.text += kRS;
                state.text += c == kMacro05 ? "05" : "06";
                state.text += kGS;
                state.trailer += kRS;
                state.trailer += kEOT;
                if (index == state.messageStart) state.messageStart = index + 1;
                break;
            case kReaderProgramming:
            default: break;  // no data
        }
    }
    return Ascii;
}

int DatamatrixDecoder::DecodeC40Part(Bits& bits, State& state) { return DecodeTriplets(bits, state, false); }

int DatamatrixDecoder::DecodeTextPart(Bits& bits, State& state) { return DecodeTriplets(bits, state, true); }

int DatamatrixDecoder::DecodeTriplets(Bits& bits, State& state, bool text) {
    int shift = 0;
    bool upper = false;
    // FNC1 is in first position when the latch was the message's first codeword and
    // nothing has been written since.
    bool first = bits.ByteOffset() - 1 == state.messageStart;
    auto append = [&](int value) {
        state.text += static_cast<char>(upper ? value + 128 : value);
        upper = false;
        first = false;
    };
    // A single codeword left after whole pairs is ASCII.
    while (bits.AvailableBits() > 8) {
        const int c1 = bits.ReadBits(8);
        if (c1 == kUnlatch) return kDecoded;
        if (bits.AvailableBits() < 8) return kDecoded;
        const int c2 = bits.ReadBits(8);
        int values[3];
        if (ParseTwoBytes(c1, c2, values) < 0) return kFailed;
        for (int v : values) {
            switch (shift) {
                case 0:
                    if (v < 3) {
                        shift = v + 1;
                        continue;
                    }
                    if (v == 3) {
                        append(' ');
                    } else if (v < 14) {
                        append('0' + v - 4);
                    } else if (v < 40) {
                        append((text ? 'a' : 'A') + v - 14);
                    } else {
                        return kFailed;
                    }
                    break;
                case 1: append(v); break;
                case 2:
                    if (v <= 26) {
                        append(static_cast<unsigned char>(kShift2[v]));
                    } else if (v == kShift2FNC1) {
                        if (first)
                            state.isGS1 = 1;
                        else
                            state.text += kGS;
                        first = false;
                    } else if (v == kShift2UpperShift) {
                        upper = true;
                    } else {
                        return kFailed;
                    }
                    break;
                default:
                    if (!text) {
                        append(96 + v);
                    } else if (v == 0) {
                        append('`');
                    } else if (v <= 26) {
                        append('A' + v - 1);
                    } else if (v <= 31) {
                        append(static_cast<unsigned char>(kTextShift3Tail[v - 27]));
                    } else {
                        return kFailed;
                    }
                    break;
            }
            shift = 0;
        }
    }
    return kDecoded;
}

int DatamatrixDecoder::DecodeAnsiX12Part(Bits& bits, State& state) {
    while (bits.AvailableBits() > 8) {
        const int c1 = bits.ReadBits(8);
        if (c1 == kUnlatch) return kDecoded;
        if (bits.AvailableBits() < 8) return kDecoded;
        int values[3];
        if (ParseTwoBytes(c1, bits.ReadBits(8), values) < 0) return kFailed;
        for (int v : values) {
            if (v >= 40) return kFailed;
            state.text += kX12[v];
        }
    }
    return kDecoded;
}

int DatamatrixDecoder::DecodeEdifactPart(Bits& bits, State& state) {
    // Fewer than three codewords left are ASCII.
    while (bits.AvailableBits() > 16) {
        for (int k = 0; k < 4; ++k) {
            if (bits.AvailableBits() < 6) return kDecoded;
            const int v = bits.ReadBits(6);
            if (v == kEdifactUnlatch) {
                if (bits.BitOffset() != 0) bits.ReadBits(8 - bits.BitOffset());
                return kDecoded;
            }
            state.text += static_cast<char>(v < 32 ? v + 64 : v);
        }
    }
    return kDecoded;
}

int DatamatrixDecoder::DecodeBase256Part(Bits& bits, State& state) {
    auto next = [&bits]() {
        const int position = bits.ByteOffset() + 1;
        return Unrandomize255State(bits.ReadBits(8), position);
    };
    if (bits.AvailableBits() < 8) return kFailed;
    const int d1 = next();
    int length = d1;
    if (d1 == 0) {
        length = bits.AvailableBits() / 8;
    } else if (d1 >= 250) {
        if (bits.AvailableBits() < 8) return kFailed;
        length = 250 * (d1 - 249) + next();
    }
    for (int i = 0; i < length; ++i) {
        if (bits.AvailableBits() < 8) return kFailed;
        state.text += static_cast<char>(next());
    }
    return kDecoded;
}

int DatamatrixDecoder::DecodeEciDesignator(Bits& bits, State& state) {
    if (bits.AvailableBits() < 8) return kFailed;
    const int c1 = bits.ReadBits(8);
    int value = -1;
    if (c1 <= 127) {
        value = c1 - 1;
    } else if (c1 <= 191) {
        if (bits.AvailableBits() < 8) return kFailed;
        value = (c1 - 128) * 254 + (bits.ReadBits(8) - 1) + 127;
    } else if (c1 <= 207) {
        if (bits.AvailableBits() < 16) return kFailed;
        const int c2 = bits.ReadBits(8);
        const int c3 = bits.ReadBits(8);
        value = (c1 - 192) * 64516 + (c2 - 1) * 254 + (c3 - 1) + 16383;
    }
    // A number without a character set leaves the current one in force.
    if (const ECICharacterSet* set = ECICharacterSet::ByValue(value))
        state.segments.emplace_back(state.text.size(), set->Name());
    return kDecoded;
}

int DatamatrixDecoder::Decode(DatamatrixContainer& container) {
    Bits bits(container.data);
    State state;
    int encodation = Ascii;
    while (true) {
        int rc = kDecoded;
        switch (encodation) {
            case Ascii: rc = DecodeAsciiPart(bits, state); break;
            case C40: rc = DecodeC40Part(bits, state); break;
            case Text: rc = DecodeTextPart(bits, state); break;
            case AnsiX12: rc = DecodeAnsiX12Part(bits, state); break;
            case Edifact: DecodeEdifactPart(bits, state); break;
            case Base256: rc = DecodeBase256Part(bits, state); break;
            default: rc = DecodeEciDesignator(bits, state); break;
        }
        if (rc == kFailed) return kFailed;
        if (encodation == Ascii) {
            if (rc == End) break;
            encodation = rc;
        } else {
            encodation = Ascii;
        }
        if (bits.AvailableBits() == 0) break;
    }
    state.text += state.trailer;

    BaseResult& result = container.result;
    result.binaryData.assign(state.text.begin(), state.text.end());
    const NSVexilon::Config* config = container.config;
    if (config != nullptr && !config->encodingCharacterSet.empty()) {
        // The configured character set overrides what the symbol says.
        result.textualData = VexilonResultText::binaryToTextual(result.binaryData, config->encodingCharacterSet);
    } else {
        // Bytes before the first ECI designator are in the default set, ISO-8859-1,
        // unless they read as UTF-8.
        result.textualData.clear();
        const size_t labelled = state.segments.empty() ? result.binaryData.size() : state.segments.front().first;
        std::string charset =
            StringUtils::GuessUtf8OrLatin1(reinterpret_cast<const char*>(result.binaryData.data()),
                                           static_cast<int>(labelled));
        size_t from = 0;
        std::string convertedFrom;  // the set the last run of bytes was read in
        auto flush = [&](size_t to) {
            if (to > from)
                result.textualData += VexilonResultText::bytesToTextual(
                    result.binaryData.data() + from, static_cast<int>(to - from), charset, convertedFrom);
            from = to;
        };
        for (const auto& segment : state.segments) {
            flush(segment.first);
            charset = segment.second;
        }
        flush(result.binaryData.size());
        // A symbol that labels its bytes names the set its last bytes were read in.
        if (!state.segments.empty()) result.characterSet = convertedFrom;
    }
    container.isGS1 = state.isGS1;
    return kDecoded;
}
