#include "oned/Telepen.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "oned/OnedLengthLimits.h"

float TELEPEN_ASCII_WIDTHS[kTelepenCodes][kVXWideNarrowMaxElements] = {{-1.0f}};

// Start 0 and stop 0 are the patterns of codes 95 and 122; each stop is its start
// read backwards. Stops are matched over their first 11 elements.
const float TELEPEN_START_STOPS_WIDTHS[kTelepenStartStops][kVXWideNarrowMaxElements] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1, -1, -1, -1},
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, -1, -1, -1, -1},
    {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1},
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, -1, -1, -1},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1},
};

namespace {

constexpr int kFirstStartRow = kTelepenCodes;  // rows 128 to 133 of the decoder's table
constexpr int kNumericPair = 1;
constexpr int kCheckModulus = 127;
constexpr int kDle = 16;                // switches between ASCII and numeric mode
constexpr int kFirstNumericDigit = 17;  // 17 to 26: one digit and an X
constexpr int kFirstNumericPair = 27;   // 27 to 127: two digits
constexpr uint8_t kHalfPairMark = 'X';

// The elements of one code: its seven bits, least significant first, and an even
// parity bit, consumed one to three at a time into bar/space pairs.
void FillRow(int code, float* row) {
    int bits[8];
    int parity = 0;
    for (int b = 0; b < 7; ++b) {
        bits[b] = (code >> b) & 1;
        parity ^= bits[b];
    }
    bits[7] = parity;
    int n = 0;
    auto pair = [&](int bar, int space) {
        row[n++] = static_cast<float>(bar);
        row[n++] = static_cast<float>(space);
    };
    bool open = false;
    for (int i = 0; i < 8;) {
        const int next = i + 1 < 8 ? bits[i + 1] : -1;
        const int after = i + 2 < 8 ? bits[i + 2] : -1;
        if (bits[i] == 1) {
            if (open && next == 0) {
                pair(0, 1);
                i += 2;
                open = false;
            } else {
                pair(0, 0);
                i += 1;
            }
        } else if (next == 0) {
            pair(1, 0);
            i += 2;
        } else if (next == 1 && after == 0) {
            pair(1, 1);
            i += 3;
        } else {
            // 0, 1, 1 with no group open (even parity leaves no other case).
            pair(0, 1);
            i += 2;
            open = true;
        }
    }
    for (int k = n; k < kVXWideNarrowMaxElements; ++k) row[k] = -1.0f;
}

void FillTable() {
    for (int code = 0; code < kTelepenCodes; ++code) FillRow(code, TELEPEN_ASCII_WIDTHS[code]);
}

int PositionOf(const std::vector<int>& list, int value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// One value in numeric mode: a digit and an X, two digits, or nothing.
void AppendNumeric(int value, std::vector<uint8_t>& out) {
    if (value >= kFirstNumericDigit && value < kFirstNumericPair) {
        out.push_back(static_cast<uint8_t>('0' + value - kFirstNumericDigit));
        out.push_back(kHalfPairMark);
    } else if (value >= kFirstNumericPair && value < kTelepenCodes) {
        out.push_back(static_cast<uint8_t>('0' + (value - kFirstNumericPair) / 10));
        out.push_back(static_cast<uint8_t>('0' + (value - kFirstNumericPair) % 10));
    }
}

}  // namespace

void Telepen::BuildTable() {
    static std::once_flag once;
    std::call_once(once, FillTable);
}

Telepen::Telepen(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedWideNarrow(image_, config_, region_) {
    InitOnedParams();
}

Telepen::~Telepen() = default;

void Telepen::InitOnedParams() {
    BuildTable();
    patternCount = kTelepenCodes + kTelepenStartStops;
    characterPatternCount = kTelepenCodes;
    firstColourCount = 8;
    secondColourCount = 8;
    elementsPerCharacter = 16;
    startElements = 12;
    stopElements = 11;
    charactersAfterStart = 0;
    startPatterns = {kFirstStartRow, kFirstStartRow + 2, kFirstStartRow + 4};
    stopPatterns = {kFirstStartRow + 1, kFirstStartRow + 3, kFirstStartRow + 5};
    variableLength = 1;
    classifySecondColour = 1;
    quietZoneRatio = 3;
    toleranceOverride = 1.2f;
    gapInWidth = 1;
    gapElements = 0;
    minWideNarrowRatio = 1.4f;
    maxWideNarrowRatio = 6.5f;
    maxWideSpread = 1.5f;
    maxNarrowSpread = 2.5f;
    maxGapRatio = 5.0f;
    startWidthRatio = 1.0f;
    stopWidthRatio = 16.0f / 15.0f;
    minStartElements = 12;
    minStopElements = 11;
    minCharacterElements = 11;
    minDataCharacters = 1;
    symbology = NSVexilon::Telepen;
    for (int code = 0; code < kTelepenCodes; ++code)
        std::copy(TELEPEN_ASCII_WIDTHS[code], TELEPEN_ASCII_WIDTHS[code] + kVXWideNarrowMaxElements, patterns[code]);
    for (int k = 0; k < kTelepenStartStops; ++k)
        std::copy(TELEPEN_START_STOPS_WIDTHS[k], TELEPEN_START_STOPS_WIDTHS[k] + kVXWideNarrowMaxElements,
                  patterns[kFirstStartRow + k]);
}

int Telepen::Decode(VXOnedDetectorResult* result) {
    result->barcodeType = NSVexilon::Telepen;
    result->decoderType = NSVexilon::Telepen;
    result->typeName = "Telepen";
    result->isGS1 = 0;
    result->valid = 0;
    const std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    if (n - 2 < minDataCharacters) return 0;
    const int pair = PositionOf(startPatterns, v.front());
    if (pair < 0 || pair != PositionOf(stopPatterns, v.back())) return 0;

    // Data d1 .. dm, then the check value.
    int sum = 0;
    for (int k = 1; k <= n - 2; ++k)
        if (v[k] < 0 || v[k] >= kTelepenCodes) return 0;
    for (int k = 1; k <= n - 3; ++k) sum += v[k];
    const int due = kCheckModulus - sum % kCheckModulus;
    // A sum that is a multiple of 127 is written with check value 0 by the published
    // rule; 127 names the same remainder.
    const int check = v[n - 2];
    if (check != due && !(due == kCheckModulus && check == 0)) return 0;

    std::vector<uint8_t> payload;
    bool numeric = pair == kNumericPair;
    for (int k = 1; k <= n - 3; ++k) {
        if (v[k] == kDle) {
            numeric = !numeric;
            continue;
        }
        if (numeric)
            AppendNumeric(v[k], payload);
        else
            payload.push_back(static_cast<uint8_t>(v[k]));
    }
    std::vector<uint8_t> digits;
    for (int k = 1; k <= n - 3; ++k) AppendNumeric(v[k], digits);

    result->bytes = payload;
    // Code 0 is data: the text carries it like the bytes do.
    result->text.assign(payload.begin(), payload.end());
    result->extra["NumericResult"] = std::string(digits.begin(), digits.end());
    result->valid = config != nullptr && VXOnedLengthFits(config->telepenConfig, payload.size()) ? 1 : 0;
    return result->valid;
}
