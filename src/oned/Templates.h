// Template-matching reader for UPC/EAN symbols too blurred for the run-width decoders.
// A scan line's span is resampled to two samples per module and read fragment by
// fragment against waveforms of every digit pair and guard, pre-rendered under 21 blur
// models (the template sets, built once per process).
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXKernels.h"
#include "core/VXTypes.h"
#include "records/Symbologies.h"

// Coarse shape summary of one 22-sample fragment or window.
struct TMTemplateDescriptor {
    int meanStep = 0;
    int meanAbsStep = 0;  // kept for completeness; no test compares it
    int endDiff = 0;
    int lineDeviation = 0;
    int peaks = 0;
    int valleys = 0;
};

constexpr int kTMFragmentSamples = 22;
constexpr int kTMFragmentCount = 500;
constexpr int kTMDescriptorCount = 440;

// Fragment groups by first index; k in a group is the index minus the group's first.
constexpr int kTMStartFragments = 400;      // quiet zone, guard, digit row k
constexpr int kTMEndFragments = 420;        // complemented row k, guard, quiet zone
constexpr int kTMCentreOutFragments = 440;  // centre guard, complemented row k
constexpr int kTMCentreInFragments = 460;   // row k, centre guard (or UPC-E end guard)
constexpr int kTMReversedUpcEFragments = 480;

// All fragments rendered under one blur model.
struct TemplateSet {
    TemplateSet(float scale, VXKernelType type, float parameter);

    float scale;
    float kernelParameter;
    int kernelType;
    int8_t templates[kTMFragmentCount][kTMFragmentSamples];
    TMTemplateDescriptor descriptors[kTMDescriptorCount];
};

// The result of reading one resampled signal.
struct TMSignalResult {
    int found = 0;
    float score = 0.0f;
    int orientation = 0;  // 1: the line runs from the symbol's right end to its left end
    std::vector<uint8_t> digits;
    std::vector<int> templateIndices;  // symbol codes in reading order
    int barcodeType = 0;
};

// The result of reading one scan line.
struct TMLineScanResult {
    int found = 0;
    int setIndex = -1;
    int orientation = 0;
    ScanLine* line = nullptr;
    float startIndex = 0.0f;
    float stopIndex = 0.0f;
    VXPoint startPoint;
    VXPoint stopPoint;
    int barcodeType = 0;
    std::vector<uint8_t> digits;
    std::vector<int> templateIndices;
};

// Resampled signal: (modules + 6) x 2 values for up to 97 modules, and a tail that
// windows drifting past the last sample may read (filled with the last value).
constexpr int kTMSignalValues = 206;
constexpr int kTMSignalBuffer = 240;

class Templates {
public:
    // Builds the process-wide template sets once; later and concurrent calls return
    // when the sets exist.
    static void InitTemplatesSets();
    // The sets once built; empty before the first configuration was created.
    static const std::vector<TemplateSet>& Sets();
    static TMTemplateDescriptor CreateTemplateDescriptor(const int8_t* samples, int length);

    // Reads one symbol from a resampled signal of count values (the buffer's length:
    // no window is read outside it). setIndex < 0 lets the start search try every set.
    // orientation -1 (either), 0 or 1; previousIndices fixes the code at each position.
    static TMSignalResult CheckSignalForBarcode(const float* signal, int count,
                                                const std::vector<NSVexilon::BarcodeType>& types, int setIndex,
                                                int orientation, const std::vector<int>* previousIndices);
    // Fragment score of a 22-value window against a fragment: 100 for a window equal
    // to it up to a constant offset, higher is better. position 0 for start fragments.
    static float CompareTemplateToSignalInt8(const int8_t* window, const int8_t* fragment, int length, bool inverted,
                                             int position);
    static float CompareTemplateToSignal(const float* signal, int start, const float* fragment, int count,
                                         bool inverted, bool normalize);
    static bool CompareDescriptorsInt8(const TMTemplateDescriptor& window, const TMTemplateDescriptor& fragment,
                                       bool inverted);

    // Reads one UPC/EAN symbol from a line: candidate ends from its contrast profile,
    // each span resampled for every possible symbol length and read set by set.
    static TMLineScanResult TMDecodeLine(ScanLine* line, std::vector<NSVexilon::BarcodeType> types,
                                         const VXQuad* location, const TMLineScanResult* reference, bool restrict);
    // Appends the first and last contrast peak of every closed high-contrast stretch
    // (-1 where a stretch has none). Always 0.
    static int GetPossibleStartsStopsOnLine(ScanLine& line, std::vector<int>& starts, std::vector<int>& stops,
                                            float contrast, float gap);
    // Resamples samples from..to as modules x samplesPerModule values with three
    // modules of margin each side, blurred lightly; out holds kTMSignalBuffer values.
    // Returns the number written, 0 when the span cannot be sampled.
    static int SampleLine(float* out, ScanLine& line, int from, int to, int modules, int samplesPerModule,
                          int normalize, int invert, double growth);
};
