/*
 * Reads four 2 of 5 variants with one class: plain Interleaved (with ITF 14), Matrix, Datalogic
 * and COOP, selected by three constructor flags, none of them meaning plain. InitOnedParams gives
 * the base reader the guards, patterns and tolerances of the variant, and Decode turns the matched
 * chain into single digits. A plain chain is tried as ITF 14 and then as Interleaved 2 of 5; the
 * other variants each have one reading. Apart from ITF 14, the readings end in DecodeDigits, which
 * handles check digit, payload and length limits.
 */
#include "oned/Interleaved25.h"

#include <algorithm>
#include <array>

#include "oned/Code25.h"
#include "oned/OnedLengthLimits.h"
#include "oned/TwoOfFive.h"

namespace {

constexpr int kDigits = 10;
// The offset keeps pairs clear of the table's rows 0 to 14, so a digit row or guard inside a plain
// chain can't pass for a pair.
constexpr int kPairBase = 100;  // a pair of digits a, b reads as 100 + 10 a + b
constexpr int kItf14Digits = 14;

// Rows after the digits of the table the plain, Matrix and Datalogic objects share.
constexpr int kInterleavedStart = 10;
constexpr int kInterleavedStop = 11;
constexpr int kMatrixGuard = 12;  // start and stop alike
constexpr int kDatalogicStart = 13;
constexpr int kDatalogicStop = 14;
constexpr int kSharedRows = 15;

// COOP 2 of 5 has digit patterns and guards of its own.
constexpr int kCoopStart = 10;
// These numbers repeat the Interleaved guards. That is no conflict, because a COOP object loads
// only its own rows and lists only its own guards.
constexpr int kCoopStop = 11;
constexpr int kCoopRows = 12;
// Each row has exactly two ones, in keeping with the twoWideOfFive setting that all variants
// share.
constexpr std::array<std::array<uint8_t, 5>, kDigits> kCoopDigits = {{
    {{1, 1, 0, 0, 0}},
    {{0, 0, 0, 1, 1}},
    {{0, 0, 1, 0, 1}},
    {{0, 0, 1, 1, 0}},
    {{0, 1, 0, 0, 1}},
    {{0, 1, 0, 1, 0}},
    {{0, 1, 1, 0, 0}},
    {{1, 0, 0, 0, 1}},
    {{1, 0, 0, 1, 0}},
    {{1, 0, 1, 0, 0}},
}};

// The flags are tested in the same order as in InitOnedParams and Decode: matrix, then datalogic,
// then coop. If several are set, the first wins in all three places, so settings, patterns and
// reading stay matched; a change of order must be made in each.
int ChecksumTypeOf(const NSVexilon::Config* config, int matrix, int datalogic, int coop) {
    if (config == nullptr) return 0;
    if (matrix) return config->matrix25Config.checksumType;
    if (datalogic) return config->datalogic25Config.checksumType;
    if (coop) return config->coop25Config.checksumType;
    return config->interleaved25Config.checksumType;
}

}  // namespace

Interleaved25::Interleaved25(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : Interleaved25(image_, config_, region_, 0, 0, 0) {}

// The flags must be stored before the body runs, since InitOnedParams reads the members and not
// the arguments.
Interleaved25::Interleaved25(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_, int matrix_,
                             int datalogic_, int coop_)
    : OnedWideNarrow(image_, config_, region_), matrix(matrix_), datalogic(datalogic_), coop(coop_) {
    checksumType = ChecksumTypeOf(config_, matrix_, datalogic_, coop_);
    InitOnedParams();
}

Interleaved25::~Interleaved25() = default;

// Common values come first and the variant's branch may replace them, as Datalogic does with the
// quiet zone and the wide to narrow limits. Moving the common block below the branches would undo
// those changes.
void Interleaved25::InitOnedParams() {
    const bool plain = !matrix && !datalogic && !coop;
    symbology = NSVexilon::Interleaved25;
    charactersAfterStart = 1;
    minCharacterElements = 5;
    minDataCharacters = 5;
    gapInWidth = 1;
    classifySecondColour = 1;
    twoWideOfFive = 1;
    toleranceOverride = 1.2f;
    crossCheckCharacter = 1;
    crossCheckStop = 1;
    maxWideSpread = 1.4f;
    maxNarrowSpread = 2.4f;
    maxGapRatio = 5.0f;
    minWideNarrowRatio = 1.4f;
    maxWideNarrowRatio = 6.0f;
    quietZoneRatio = 4;
    characterPatternCount = kDigits;

    if (plain) {
        patternCount = kSharedRows;
        firstColourCount = 5;
        secondColourCount = 5;
        elementsPerCharacter = 10;
        startElements = 4;
        stopElements = 3;
        startPatterns = {kInterleavedStart};
        stopPatterns = {kInterleavedStop};
        // Ten elements carry two digits, one in the five bars and one in the five spaces. The last
        // space therefore belongs to the data, and no gap element is left between characters.
        interleavedPairs = 1;
        gapElements = 0;
        minStartElements = 4;
        minStopElements = 3;
        startWidthRatio = 1.0f / 4.0f;
        stopWidthRatio = 32.0f / 9.0f;
        // Both digits of a pair are classified by a row's even entries.
        for (int d = 0; d < kDigits; ++d) SetPatternRow(d, VXTwoOfFiveSpread(d).data(), 10);
        const uint8_t start[] = {0, 0, 0, 0}, stop[] = {1, 0, 0};
        SetPatternRow(kInterleavedStart, start, 4);
        SetPatternRow(kInterleavedStop, stop, 3);
        return;
    }

    // From here on a character is one digit whose spaces carry data too. It begins and ends with a
    // bar, which gives three bars and two spaces, so a separate narrow gap must part it from the
    // next character.
    firstColourCount = 3;
    secondColourCount = 2;
    elementsPerCharacter = 5;
    gapElements = 1;
    narrowGap = 1;
    // A digit's five elements alternate bar, space, bar, space, bar.
    if (matrix || datalogic) {
        patternCount = kSharedRows;
        for (int d = 0; d < kDigits; ++d) SetPatternRow(d, kTwoOfFiveDigits[static_cast<size_t>(d)].data(), 5);
    }
    if (matrix) {
        startElements = 5;
        stopElements = 5;
        startPatterns = {kMatrixGuard};
        stopPatterns = {kMatrixGuard};
        minStartElements = 6;
        minStopElements = 5;
        startWidthRatio = 7.0f / 9.0f;
        stopWidthRatio = 1.5f;
        // The usual quiet zone is 10 modules; four times the 4-module start bar would
        // ask for 16. Nine of the ten leave room for blur and the threshold's shift.
        startQuietZoneRatio = 2.25f;
        const uint8_t guard[] = {1, 0, 0, 0, 0};
        SetPatternRow(kMatrixGuard, guard, 5);
    } else if (datalogic) {
        startElements = 3;
        stopElements = 3;
        startPatterns = {kDatalogicStart};
        stopPatterns = {kDatalogicStop};
        minStartElements = 4;
        minStopElements = 3;
        startWidthRatio = 4.0f / 9.0f;
        stopWidthRatio = 1.8f;
        quietZoneRatio = 6;
        minWideNarrowRatio = 1.8f;
        maxWideNarrowRatio = 4.0f;
        const uint8_t start[] = {0, 0, 0}, stop[] = {1, 0, 0};
        SetPatternRow(kDatalogicStart, start, 3);
        SetPatternRow(kDatalogicStop, stop, 3);
    } else {
        patternCount = kCoopRows;
        startElements = 3;
        stopElements = 3;
        startPatterns = {kCoopStart};
        stopPatterns = {kCoopStop};
        minStartElements = 4;
        minStopElements = 3;
        startWidthRatio = 7.0f / 9.0f;
        stopWidthRatio = 1.5f;
        for (int d = 0; d < kDigits; ++d) SetPatternRow(d, kCoopDigits[static_cast<size_t>(d)].data(), 5);
        const uint8_t start[] = {1, 0, 1}, stop[] = {0, 1, 1};
        SetPatternRow(kCoopStart, start, 3);
        SetPatternRow(kCoopStop, stop, 3);

    }
}

// Plain chains are rewritten in place, each pair losing its offset of 100. Decode must therefore
// see a chain only once: on a second call the reduced values, all below 100, would be refused.
int Interleaved25::Decode(VXOnedDetectorResult* result) {
    result->isGS1 = 0;
    result->valid = 0;
    std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    const bool plain = !matrix && !datalogic && !coop;
    const int m = n - 2;
    // A plain value holds two digits, so the minimum of 5 takes three pairs there but five values
    // in the other variants. Passing this test also means the chain is not empty when front() and
    // back() are read.
    if ((plain ? 2 * m : m) < minDataCharacters) return 0;
    if (std::count(startPatterns.begin(), startPatterns.end(), v.front()) != 1 ||
        std::count(stopPatterns.begin(), stopPatterns.end(), v.back()) != 1)
        return 0;

    std::vector<int> digits;
    for (int k = 1; k + 1 < n; ++k) {
        if (plain) {
            // Pairs run from 100 to 199. A value of 107 becomes 7 and yields the digits 0 and 7,
            // so a leading zero is kept.
            if (v[k] < kPairBase || v[k] >= kPairBase + kDigits * kDigits) return 0;
            // The chain keeps the pair's two digits as 10 a + b.
            v[k] -= kPairBase;
            digits.push_back(v[k] / kDigits);
            digits.push_back(v[k] % kDigits);
        } else {
            if (v[k] < 0 || v[k] >= kDigits) return 0;
            digits.push_back(v[k]);
        }
    }
    // The constructor accepts a null config, but the readings below dereference it without a test
    // of their own, so they depend on this return.
    if (config == nullptr) return 0;
    if (plain) {
        // ITF 14 goes first because its 14 digits would also read as Interleaved 2 of 5. A wrong
        // length or check digit falls through to the general reading, if that is enabled.
        if (config->itf14Config.enabled && DecodeITF14(result, digits) != 0) return 1;
        if (config->interleaved25Config.enabled && DecodeInterleaved(result, digits) != 0) return 1;
        return 0;
    }
    if (matrix) return DecodeMatrix(result, digits);
    if (datalogic) return DecodeDatalogic(result, digits);
    return DecodeCoop(result, digits);
}

// The check digit is always required here, whatever checksumType says, and stays in the payload,
// unlike in DecodeDigits. For 00012345600012 the first thirteen digits weigh 48 and the final 2
// makes 50, so all fourteen are reported.
int Interleaved25::DecodeITF14(VXOnedDetectorResult* result, const std::vector<int>& digits) {
    // A refused reading writes nothing, so the Interleaved 2 of 5 reading starts clean.
    if (digits.size() != kItf14Digits || !Code25::CheckChecksum(digits.data(), kItf14Digits - 1)) return 0;
    result->bytes.clear();
    for (int d : digits) result->bytes.push_back(static_cast<uint8_t>('0' + d));
    result->text.assign(result->bytes.begin(), result->bytes.end());
    result->typeName = "ITF 14";
    result->barcodeType = NSVexilon::ITF14;
    result->decoderType = NSVexilon::ITF14;
    result->isGS1 = 0;
    result->valid = 1;
    return 1;
}

int Interleaved25::DecodeInterleaved(VXOnedDetectorResult* result, const std::vector<int>& digits) {
    return DecodeDigits(result, digits, config->interleaved25Config, "Interleaved 2 of 5", NSVexilon::Interleaved25);
}

int Interleaved25::DecodeMatrix(VXOnedDetectorResult* result, const std::vector<int>& digits) {
    return DecodeDigits(result, digits, config->matrix25Config, "Matrix 2 of 5", NSVexilon::Matrix25);
}

int Interleaved25::DecodeDatalogic(VXOnedDetectorResult* result, const std::vector<int>& digits) {
    return DecodeDigits(result, digits, config->datalogic25Config, "DataLogic 2 of 5", NSVexilon::Datalogic25);
}

int Interleaved25::DecodeCoop(VXOnedDetectorResult* result, const std::vector<int>& digits) {
    return DecodeDigits(result, digits, config->coop25Config, "COOP 2/5", NSVexilon::COOP25);
}

// Shared end of the four general readings; the caller supplies the settings and the names. A
// failed check digit returns before the payload is touched, while a length outside the limits
// leaves it filled in with valid at 0.
int Interleaved25::DecodeDigits(VXOnedDetectorResult* result, const std::vector<int>& digits,
                                const NSVexilon::SpecificConfig& settings, const char* name,
                                NSVexilon::DecoderType type) {
    result->valid = 0;
    size_t count = digits.size();
    if (checksumType == 1) {
        if (count == 0 || !Code25::CheckChecksum(digits.data(), static_cast<int>(count) - 1)) return 0;
        // Shortening the count drops the check digit without copying the digits: 012348 sums to 30
        // and gives 01234. Plain chains always have an even number of digits, so their payload is
        // odd in length once the check digit is gone.
        --count;
    }
    result->bytes.clear();
    for (size_t k = 0; k < count; ++k) result->bytes.push_back(static_cast<uint8_t>('0' + digits[k]));
    result->text.assign(result->bytes.begin(), result->bytes.end());
    result->typeName = name;
    result->barcodeType = type;
    result->decoderType = type;
    result->isGS1 = 0;
    // The limits apply to the payload without its check digit, so a minimum of 6 refuses the five
    // digits left of 012348.
    result->valid = VXOnedLengthFits(settings, result->bytes.size()) ? 1 : 0;
    return result->valid;
}
