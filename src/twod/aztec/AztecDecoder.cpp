// Aztec data decoding: the module grid read layer by layer into codewords,
// corrected, unstuffed and decoded through the Upper, Lower, Mixed, Punct, Digit
// and Binary code sets.
#include "twod/aztec/AztecDecoder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CorrectionBound.h"
#include "core/ECICharacterSet.h"
#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"
#include "core/StringUtils.h"
#include "core/VXHash.h"
#include "records/ResultText.h"

namespace {

struct CodeTables {
    std::string upper[32];
    std::string lower[32];
    std::string mixed[32];
    std::string punct[32];
    std::string digit[16];
};

// The code sets of ISO/IEC 24778, Table 3.
const CodeTables* BuildCodeTables() {
    auto* t = new CodeTables();  // read by decoding threads until the process ends: never freed
    t->upper[0] = t->lower[0] = t->mixed[0] = t->digit[0] = "CTRL_PS";
    t->upper[1] = t->lower[1] = t->mixed[1] = t->digit[1] = " ";
    for (int i = 0; i < 26; ++i) {
        t->upper[2 + i] = std::string(1, static_cast<char>('A' + i));
        t->lower[2 + i] = std::string(1, static_cast<char>('a' + i));
    }
    t->upper[28] = "CTRL_LL";
    t->upper[29] = "CTRL_ML";
    t->upper[30] = "CTRL_DL";
    t->upper[31] = "CTRL_BS";
    t->lower[28] = "CTRL_US";
    t->lower[29] = "CTRL_ML";
    t->lower[30] = "CTRL_DL";
    t->lower[31] = "CTRL_BS";

    for (int i = 0; i < 13; ++i) t->mixed[2 + i] = std::string(1, static_cast<char>(1 + i));    // ^A .. ^M
    for (int i = 0; i < 5; ++i) t->mixed[15 + i] = std::string(1, static_cast<char>(27 + i));   // ESC .. US
    const char* mixedSymbols = "@\\^_`|~";
    for (int i = 0; i < 7; ++i) t->mixed[20 + i] = std::string(1, mixedSymbols[i]);
    t->mixed[27] = std::string(1, static_cast<char>(127));
    t->mixed[28] = "CTRL_LL";
    t->mixed[29] = "CTRL_UL";
    t->mixed[30] = "CTRL_PL";
    t->mixed[31] = "CTRL_BS";

    t->punct[0] = "";  // FLG(n)
    t->punct[1] = "\r";
    t->punct[2] = "\r\n";
    t->punct[3] = ". ";
    t->punct[4] = ", ";
    t->punct[5] = ": ";
    for (int i = 0; i < 15; ++i) t->punct[6 + i] = std::string(1, static_cast<char>('!' + i));  // ! .. /
    for (int i = 0; i < 6; ++i) t->punct[21 + i] = std::string(1, static_cast<char>(':' + i));  // : .. ?
    t->punct[27] = "[";
    t->punct[28] = "]";
    t->punct[29] = "{";
    t->punct[30] = "}";
    t->punct[31] = "CTRL_UL";

    for (int i = 0; i < 10; ++i) t->digit[2 + i] = std::string(1, static_cast<char>('0' + i));
    t->digit[12] = ",";
    t->digit[13] = ".";
    t->digit[14] = "CTRL_UL";
    t->digit[15] = "CTRL_US";
    return t;
}

const CodeTables& Tables() {
    static const CodeTables* tables = BuildCodeTables();
    return *tables;
}

// FLG(n) values that are not ECI designators.
constexpr int kFlagFNC1 = 0;
constexpr int kFlagInvalid = 7;
constexpr uint8_t kGroupSeparator = 0x1D;
// Text of bytes in an unknown character set: printable ASCII, every other byte escaped.
const char* const kUnknownCharset = "ASCII";

// Symbols with fewer data codewords than this are read only under FalsePassNegligible.
constexpr int kShortSymbolCodewords = 8;
// log2 of the largest chance, per decoding, that a false ring reads as a short symbol.
constexpr double kLog2FalsePassLimit = -30.0;
// A frame decodes one symbol many times: up to five thresholds, each with up to three
// looks at the data, at every scale of every region that holds the symbol, and each
// decoding that corrects is a chance of a wrong text. Measured over scratched symbols
// at every speed, alone and in large frames: at most 150 decodings of one symbol in
// one frame. log2 of the number allowed for.
constexpr double kLog2DecodingsPerFrame = 8.0;

// A short symbol is what a false or damaged bullseye names most often: an empty mode
// ring reads as one layer and one data codeword. Its data layers decide: the read
// stands when P(e) <= 2^-30, e being the codewords the correction changed: about one
// in a billion decodings, even of a correction-free set.
bool FalsePassNegligible(const std::vector<int>& received, const std::vector<int>& corrected, int data, int bits) {
    const int n = static_cast<int>(received.size());
    return Log2FalsePass(n, CorrectedCodewords(received, corrected), data, bits) <= kLog2FalsePassLimit;
}

// Any symbol, damaged, must give its payload or nothing. A correction of e codewords
// stands when the 2^8 decodings a frame may make of the symbol leave a chance of at
// most 2^-20 that one of them is a wrong symbol corrected as well: 2^8 P(e) <= 2^-20.
// To correct one error, six-bit codewords need 7 check codewords, eight-bit ones 6,
// ten- and twelve-bit ones 5, and each further error about two more: symbols drawn
// near their capacity, with three or four check codewords, correct nothing. With the
// usual share of check codewords (23 % and three more), symbols of three layers and
// more keep their full correction; a compact one-layer symbol corrects 1 of its 3
// correctable errors, a full-range one 2 of 4, two-layer ones all but one.
// A set that needs no correction stands on its check codewords alone: refusing it
// would refuse the undamaged symbol.
// Nor may a correction reach beyond half the check codewords: with an odd number of
// them the decoder may answer with a codeword as far from the word read as another
// codeword may lie, and which of them the symbol holds is not known.
bool CorrectionStands(const std::vector<int>& received, const std::vector<int>& corrected, int data, int bits) {
    const int n = static_cast<int>(received.size());
    return CorrectionStandsPerFrame(n, CorrectedCodewords(received, corrected), data, bits, kLog2DecodingsPerFrame);
}

bool IsModeChange(const std::string& entry) { return entry.size() == 7 && entry.compare(0, 5, "CTRL_") == 0; }

}  // namespace

const std::string* const AZTEC_UPPER_TABLE = Tables().upper;
const std::string* const AZTEC_LOWER_TABLE = Tables().lower;
const std::string* const AZTEC_MIXED_TABLE = Tables().mixed;
const std::string* const AZTEC_PUNCT_TABLE = Tables().punct;
const std::string* const AZTEC_DIGIT_TABLE = Tables().digit;

AztecDecoder::~AztecDecoder() { CleanUp(); }

void AztecDecoder::CleanUp() {
    delete rawBits;
    delete correctedBits;
    delete alignmentMap;
    rawBits = correctedBits = alignmentMap = nullptr;
}

AztecDecoder::Table AztecDecoder::GetTable(char letter) {
    switch (letter) {
        case 'L': return LOWER;
        case 'M': return MIXED;
        case 'D': return DIGIT;
        case 'P': return PUNCT;
        case 'B': return BINARY;
        default: return UPPER;
    }
}

const std::string& AztecDecoder::GetCharacter(Table table, int code) {
    const CodeTables& t = Tables();
    const int size = table == DIGIT ? 16 : 32;
    if (code < 0 || code >= size) code = 0;
    switch (table) {
        case LOWER: return t.lower[code];
        case MIXED: return t.mixed[code];
        case DIGIT: return t.digit[code];
        case PUNCT: return t.punct[code];
        default: return t.upper[code];
    }
}

int AztecDecoder::ReadCode(std::vector<int>& bits, int start, int length) {
    int v = 0;
    for (int i = start; i < start + length; ++i) {
        v <<= 1;
        if (i >= 0 && i < static_cast<int>(bits.size()) && bits[i] != 0) v |= 1;
    }
    return v;
}

int AztecDecoder::ReadByte(std::vector<int>& bits, int end, int start) {
    const int left = end - start;
    if (left < 8) return ReadCode(bits, start, left) << (8 - left);
    return ReadCode(bits, start, 8);
}

void AztecDecoder::ExtractBits() {
    const int layers = container->layers;
    const bool compact = container->modeRingDistance == 5;
    const int base = (compact ? 11 : 14) + 4 * layers;  // size without reference lines

    alignmentMap = new std::vector<int>(static_cast<size_t>(base));
    std::vector<int>& map = *alignmentMap;
    if (compact) {
        for (int i = 0; i < base; ++i) map[i] = i;
    } else {
        const int size = AztecSymbolSize(layers, false);
        const int centre = size / 2, origin = base / 2;
        for (int i = 0; i < origin; ++i) {
            const int offset = i + i / 15;
            map[origin - i - 1] = centre - offset - 1;
            map[origin + i] = centre + offset + 1;
        }
    }

    const int total = AztecLayerBits(layers, compact);
    rawBits = new std::vector<int>(static_cast<size_t>(total));
    std::vector<int>& bits = *rawBits;
    const auto module = [&](int x, int y) { return container->grid[map[x]][map[y]] == 1 ? 1 : 0; };
    int rowOffset = 0;
    for (int i = 0; i < layers; ++i) {
        const int rowSize = 4 * (layers - i) + (compact ? 9 : 12);
        const int low = 2 * i, high = base - 1 - low;
        for (int j = 0; j < rowSize; ++j)
            for (int k = 0; k < 2; ++k) {
                bits[rowOffset + 2 * j + k] = module(low + k, low + j);
                bits[rowOffset + 2 * rowSize + 2 * j + k] = module(low + j, high - k);
                bits[rowOffset + 4 * rowSize + 2 * j + k] = module(high - k, high - j);
                bits[rowOffset + 6 * rowSize + 2 * j + k] = module(high - j, low + k);
            }
        rowOffset += 8 * rowSize;
    }
}

int AztecDecoder::CorrectInput() {
    const int width = AztecCodewordBits(container->layers);
    GaloisField* const field = width == 6    ? GaloisField::AZTEC_DATA_6
                               : width == 8  ? GaloisField::AZTEC_DATA_8
                               : width == 10 ? GaloisField::AZTEC_DATA_10
                                             : GaloisField::AZTEC_DATA_12;

    std::vector<int>& bits = *rawBits;
    const int total = static_cast<int>(bits.size());
    const int n = total / width;
    const int data = container->dataCodewords;
    if (n < data || data <= 0) return -1;
    auto codewords = std::make_shared<std::vector<int>>(static_cast<size_t>(n));
    const int start = total % width;
    for (int i = 0; i < n; ++i) (*codewords)[i] = ReadCode(bits, start + i * width, width);

    // A set that already failed at another threshold or scale fails again at once.
    std::vector<uint8_t> bytes(static_cast<size_t>(4 * n));
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>((*codewords)[i]) >> (8 * b));
    const uint64_t key = VXHash_8(bytes.data(), static_cast<int>(bytes.size()));
    for (size_t i = 0; i < failedHashes.size(); ++i)
        if (failedHashes[i] == key && failedCodewords[i] == *codewords) {
            failedHashes.push_back(key);
            failedCodewords.push_back(*codewords);
            return -1;
        }

    const std::vector<int> received = *codewords;
    const int allOnes = (1 << width) - 1;
    // Bit stuffing never writes a data codeword of all zeros or all ones, and one left so
    // by the correction refuses the set (below); a correction changes at most half the
    // check codewords. With more such codewords than that the set fails whatever the
    // correction finds, and it is not run: its cost grows with the square of the check
    // codewords, and a mode message read wrong may name 32 layers around a small
    // bullseye, whose grid then lies mostly beyond the frame and reads as light.
    int unwritten = 0;
    for (int i = 0; i < data; ++i) unwritten += received[i] == 0 || received[i] == allOnes ? 1 : 0;
    ReedSolomonDecoder rs(field);
    if (2 * unwritten > n - data || rs.Decode(codewords, n - data) != 1 ||
        !CorrectionStands(received, *codewords, data, width) ||
        (data < kShortSymbolCodewords && !FalsePassNegligible(received, *codewords, data, width))) {
        failedHashes.push_back(key);
        failedCodewords.push_back(received);
        return -1;
    }

    correctedBits = new std::vector<int>();
    correctedBits->reserve(static_cast<size_t>(data * width));
    for (int i = 0; i < data; ++i) {
        const int cw = (*codewords)[i];
        if (cw == 0 || cw == allOnes) return -1;
        if (cw == 1 || cw == allOnes - 1) {
            // Stuffed codewords: width - 1 equal bits followed by the stuffed bit.
            correctedBits->insert(correctedBits->end(), static_cast<size_t>(width - 1), cw == 1 ? 0 : 1);
        } else {
            for (int b = width - 1; b >= 0; --b) correctedBits->push_back((cw >> b) & 1);
        }
    }
    return 1;
}

bool AztecDecoder::DecodeToBinary() {
    BaseResult& result = container->result;
    result.binaryData.clear();
    segments.assign(1, Segment());
    std::vector<int>& bits = *correctedBits;
    const int end = static_cast<int>(bits.size());
    const auto emit = [&](uint8_t b) {
        result.binaryData.push_back(b);
        segments.back().bytes.push_back(b);
    };

    Table current = UPPER, back = UPPER;
    int at = 0;
    int codes = 0;
    bool appendHeader = false;
    while (at < end) {
        if (current == BINARY) {
            if (end - at < 5) break;
            int length = ReadCode(bits, at, 5);
            at += 5;
            if (length == 0) {
                if (end - at < 11) break;
                length = ReadCode(bits, at, 11) + 31;
                at += 11;
            }
            for (int i = 0; i < length; ++i) {
                if (end - at < 8) {
                    at = end;
                    break;
                }
                emit(static_cast<uint8_t>(ReadCode(bits, at, 8)));
                at += 8;
            }
            current = back;
            continue;
        }

        const int size = current == DIGIT ? 4 : 5;
        if (end - at < size) break;
        const int code = ReadCode(bits, at, size);
        at += size;
        const std::string& entry = GetCharacter(current, code);
        // A symbol that opens with the needless M/L U/L pair carries a Structured
        // Append header before its data.
        if (++codes == 2 && current == MIXED && code == 29 && ReadCode(bits, 0, 5) == 29) appendHeader = true;
        if (IsModeChange(entry)) {
            const Table target = GetTable(entry[5]);
            back = entry[6] == 'L' ? target : current;
            current = target;
            continue;
        }
        if (current == PUNCT && code == 0) {
            // FLG(n): n = 0 is FNC1, 1 to 6 an ECI designator of n digits.
            if (end - at < 3) break;
            const int flag = ReadCode(bits, at, 3);
            at += 3;
            if (flag == kFlagInvalid) return false;
            if (flag == kFlagFNC1) {
                if (result.binaryData.empty() && result.isGS1 == 0) {
                    result.isGS1 = 1;
                    result.extra["gs1"] = "1";
                } else {
                    emit(kGroupSeparator);
                }
            } else {
                if (end - at < 4 * flag) return false;
                int eci = 0;
                for (int i = 0; i < flag; ++i) {
                    const int digit = ReadCode(bits, at, 4) - 2;
                    at += 4;
                    if (digit < 0 || digit > 9) return false;
                    eci = eci * 10 + digit;
                }
                // Bytes under an ECI without a known character set (binary data,
                // 899, among them) are kept as they are and shown escaped.
                const ECICharacterSet* set = ECICharacterSet::ByValue(eci);
                if (!segments.back().bytes.empty()) segments.emplace_back();
                segments.back().charset = set != nullptr ? set->Name() : kUnknownCharset;
            }
            current = back;
            continue;
        }
        for (char c : entry) emit(static_cast<uint8_t>(c));
        current = back;
    }
    if (appendHeader) DropAppendHeader();
    return true;
}

void AztecDecoder::DropAppendHeader() {
    // [space, message ID, space,] symbol position and symbol count as letters A to Z.
    const std::vector<uint8_t>& bytes = container->result.binaryData;
    size_t at = 0;
    if (!bytes.empty() && bytes[0] == ' ') {
        at = 1;
        while (at < bytes.size() && bytes[at] != ' ') ++at;
        if (at == bytes.size()) return;
        ++at;
    }
    if (bytes.size() < at + 2) return;
    for (size_t i = at; i < at + 2; ++i)
        if (bytes[i] < 'A' || bytes[i] > 'Z') return;
    const size_t header = at + 2;
    if (segments.front().bytes.size() < header) return;
    container->result.binaryData.erase(container->result.binaryData.begin(),
                                       container->result.binaryData.begin() + static_cast<std::ptrdiff_t>(header));
    segments.front().bytes.erase(segments.front().bytes.begin(),
                                 segments.front().bytes.begin() + static_cast<std::ptrdiff_t>(header));
}

void AztecDecoder::DecodeToString() {
    BaseResult& result = container->result;
    const std::string& configured =
        container->config != nullptr ? container->config->encodingCharacterSet : std::string();
    std::string text;
    for (const Segment& s : segments) {
        if (s.bytes.empty()) continue;
        std::string charset = configured;
        if (charset.empty()) charset = s.charset;
        if (charset.empty())
            charset = StringUtils::GuessEncoding(reinterpret_cast<const char*>(s.bytes.data()),
                                                 static_cast<int>(s.bytes.size()), {});
        std::string convertedFrom;
        text += VexilonResultText::bytesToTextual(s.bytes.data(), static_cast<int>(s.bytes.size()), charset,
                                                  convertedFrom);
        result.characterSet = convertedFrom;
    }
    result.textualData = text;
}

int AztecDecoder::DecodeBitMatrix() {
    CleanUp();
    if (container == nullptr) return 0;
    // The mode message names 1 to 4 compact or 1 to 32 full-range layers; the grid
    // holds no more.
    const int maxLayers = container->modeRingDistance == 5 ? 4 : 32;
    if (container->layers < 1 || container->layers > maxLayers) return 0;
    BaseResult& result = container->result;
    result = BaseResult();
    ExtractBits();
    if (CorrectInput() != 1) return 0;
    if (!DecodeToBinary()) return 0;
    DecodeToString();

    const bool compact = container->modeRingDistance == 5;
    result.barcodeType = result.decoderType = compact ? NSVexilon::AztecCompact : NSVexilon::Aztec;
    result.barcodeTypeName = compact ? "Aztec Compact" : "Aztec";
    for (int c = 0; c < 4; ++c) result.location[c] = container->location[c];
    return 1;
}
