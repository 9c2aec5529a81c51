/*
 * Draws each fragment as 14 light or dark modules, blurs it under one kernel per table row and
 * keeps the middle 22 samples as bytes, with a shape summary for some fragments. The work runs
 * once, behind InitTemplatesSets: BuildTemplateSets fills the shared vector and raises an atomic
 * flag last. Sets reads that flag first, so a reader gets either the finished vector or an empty
 * one.
 */
#include "oned/Templates.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "core/VXArrayUtils.h"
#include "oned/UpcEanPatterns.h"

namespace {

constexpr int kModules = 14;
constexpr int kRendered = 2 * kModules;
constexpr int kDigitModules = 7;

struct SetRow {
    float scale;
    VXKernelType type;
    // Used for disc rows only; Gaussian rows are built with 0.
    float parameter;
};

// Nearly sharp to strongly blurred; the line reader tries them in this order and keeps
// the first that reads, so the common blurs come first.
constexpr SetRow kTemplateSetsTable[] = {
    {2.0f, VXKernelGaussian, 0.0f}, {2.5f, VXKernelGaussian, 0.0f}, {8.0f, VXKernelDisc, 1.0f},
    {1.5f, VXKernelGaussian, 0.0f}, {11.0f, VXKernelDisc, 1.0f},    {10.0f, VXKernelDisc, 1.0f},
    {3.0f, VXKernelGaussian, 0.0f}, {9.0f, VXKernelDisc, 1.0f},     {8.0f, VXKernelDisc, 0.5f},
    {7.0f, VXKernelDisc, 0.5f},     {9.0f, VXKernelDisc, 0.5f},     {11.0f, VXKernelDisc, 0.5f},
    {10.0f, VXKernelDisc, 0.5f},    {13.0f, VXKernelDisc, 1.0f},    {12.0f, VXKernelDisc, 1.0f},
    {7.0f, VXKernelDisc, 1.0f},     {6.0f, VXKernelDisc, 1.0f},     {13.0f, VXKernelDisc, 0.5f},
    {6.0f, VXKernelDisc, 0.5f},     {12.0f, VXKernelDisc, 0.5f},    {1.0f, VXKernelGaussian, 0.0f},
};

// Digit rows with 1 for a light module: rows 0-9 set A (L), 10-19 set B (G).
struct DigitRows {
    int v[20][kDigitModules];
};

// Expands run widths to modules of alternating colour: widths 3, 2, 1, 1 give 1 1 1 0 0 1 0. The
// bound on m keeps a row from spilling into the next.
DigitRows MakeDigitRows() {
    DigitRows rows{};
    for (int r = 0; r < 20; ++r) {
        const std::array<uint8_t, 4>& widths = r < 10 ? kUpcEanSetA[r] : kUpcEanSetB[r - 10];
        int m = 0;
        int light = 1;  // left-half digits begin with a space
        for (uint8_t w : widths) {
            for (int k = 0; k < w && m < kDigitModules; ++k) rows.v[r][m++] = light;
            light = 1 - light;
        }
    }
    return rows;
}

const DigitRows& TemplateDigitRows() {
    static const DigitRows rows = MakeDigitRows();
    return rows;
}

// The 14 module values of fragment index, in scan order.
void FragmentModules(int index, int* out) {
    const DigitRows& rows = TemplateDigitRows();
    // Rows begin light and end dark, so this strict alternation continues unbroken whether it
    // follows a plain row or precedes a complemented one.
    constexpr int kGuard[7] = {1, 0, 1, 0, 1, 0, 1};
    int n = 0;
    auto put = [&](int v) { out[n++] = v; };
    if (index < kTMStartFragments) {
        // Index 37 is row 1 followed by row 17, the set B form of 7.
        for (int m = 0; m < kDigitModules; ++m) put(rows.v[index / 20][m]);
        for (int m = 0; m < kDigitModules; ++m) put(rows.v[index % 20][m]);
        return;
    }
    // Every group starts at a multiple of 20, so the remainder is the row: 433 gives 13.
    const int k = index % 20;
    if (index < kTMEndFragments) {
        for (int v : {1, 1, 1, 1, 0, 1, 0}) put(v);
        for (int m = 0; m < kDigitModules; ++m) put(rows.v[k][m]);
    } else if (index < kTMCentreOutFragments) {
        // Complementing a set A row gives the right-half digit; complementing a set B row gives
        // the set A digit read backwards.
        for (int m = 0; m < kDigitModules; ++m) put(1 - rows.v[k][m]);
        for (int v : {0, 1, 0, 1, 1, 1, 1}) put(v);
    } else if (index < kTMCentreInFragments || index >= kTMReversedUpcEFragments) {
        for (int v : kGuard) put(v);
        for (int m = 0; m < kDigitModules; ++m) put(1 - rows.v[k][m]);
    } else {
        for (int m = 0; m < kDigitModules; ++m) put(rows.v[k][m]);
        for (int v : kGuard) put(v);
    }
}

// Descriptor slot of a fragment, or -1 for the fragments that have none.
int DescriptorIndex(int fragment) {
    // Slots 0-419 map directly and fragments 480-499 move down to 420-439; 420-479 have no slot.
    if (fragment < kTMEndFragments) return fragment;
    if (fragment >= kTMReversedUpcEFragments) return fragment - kTMReversedUpcEFragments + kTMEndFragments;
    return -1;
}

// Allocated once and never destroyed, so references stay valid during program exit.
std::vector<TemplateSet>& SetStore() {
    static auto* const sets = new std::vector<TemplateSet>();
    return *sets;
}

std::atomic<bool> templateSetsBuilt{false};

void BuildTemplateSets() {
    std::vector<TemplateSet>& sets = SetStore();
    sets.reserve(std::size(kTemplateSetsTable));
    for (const SetRow& row : kTemplateSetsTable)
        sets.emplace_back(row.scale, row.type, row.type == VXKernelDisc ? row.parameter : 0.0f);
    // Must follow the last insertion: the release store pairs with the acquire load in Sets.
    templateSetsBuilt.store(true, std::memory_order_release);
}

}  // namespace

TemplateSet::TemplateSet(float scale_, VXKernelType type, float parameter)
    : scale(scale_), kernelParameter(parameter), kernelType(type), templates{}, descriptors{} {
    const std::vector<float> kernel = VXMakeKernel(scale, type, parameter, 0.005f);
    int modules[kModules];
    float values[kRendered];
    for (int f = 0; f < kTMFragmentCount; ++f) {
        FragmentModules(f, modules);
        for (int m = 0; m < kModules; ++m) values[2 * m] = values[2 * m + 1] = modules[m] != 0 ? 1.0f : 0.0f;
        // Both ends padded by mid grey: a fragment says nothing of what lies beyond it.
        VXApplyKernel(kernel, values, kRendered, static_cast<int>(kernel.size()), 0.5f);
        // Samples 3 to 24 of the 28 are kept, dropping the three at each end, nearest the padding.
        VXNormalizeToRangeFloatInt8(values + 3, reinterpret_cast<signed char*>(templates[f]), kTMFragmentSamples,
                                    0.0f, 127.0f);
        const int d = DescriptorIndex(f);
        if (d >= 0) descriptors[d] = Templates::CreateTemplateDescriptor(templates[f], kTMFragmentSamples);
    }
}

void Templates::InitTemplatesSets() {
    // call_once makes a concurrent first caller wait until the builder is done.
    static std::once_flag once;
    std::call_once(once, BuildTemplateSets);
}

// Before the build this returns a separate vector that stays empty, so a caller must ask again
// afterwards and not hold on to the reference.
const std::vector<TemplateSet>& Templates::Sets() {
    static const auto* const none = new std::vector<TemplateSet>();
    return templateSetsBuilt.load(std::memory_order_acquire) ? SetStore() : *none;
}

TMTemplateDescriptor Templates::CreateTemplateDescriptor(const int8_t* s, int n) {
    TMTemplateDescriptor d;
    // Four samples is the least that leaves a step to average; shorter input returns the zeroed
    // summary.
    if (s == nullptr || n < 4) return d;
    int sum = 0, absSum = 0;
    // The n - 3 steps run from s[1] to s[n - 2], so the signed sum telescopes to minus endDiff.
    // For 22 samples and a rise of 40, meanStep is 40 / 19, truncated to 2.
    for (int i = 1; i <= n - 3; ++i) {
        sum += s[i + 1] - s[i];
        absSum += std::abs(s[i + 1] - s[i]);
    }
    d.meanStep = sum / (n - 3);
    d.meanAbsStep = absSum / (n - 3);
    d.endDiff = s[1] - s[n - 2];

    // The reference line runs from s[1] to the last sample, so an even ramp deviates by 0.
    const float step = static_cast<float>(s[n - 1] - s[1]) / static_cast<float>(n - 2);
    float line = s[1];
    float deviation = 0.0f;
    for (int i = 1; i <= n - 2; ++i) {
        deviation += std::abs(line - static_cast<float>(s[i]));
        line += step;
    }
    d.lineDeviation = static_cast<int>(deviation / static_cast<float>(n - 1));

    // Swings of more than 20 count; a fall or rise from the neutral start counts nothing.
    enum { kNeutral, kRising, kFalling } state = kNeutral;
    // While neutral, neither extreme moves, so the first swing is measured from s[0]. Samples 0,
    // 30, 60, 35, 10, 40 start rising at 30, count a peak at 35 (25 below 60) and a valley at 40
    // (30 above 10).
    int hi = s[0], lo = s[0];
    for (int i = 1; i <= n - 3; ++i) {
        const int e = s[i];
        if (e - lo >= 21 && state != kRising) {
            if (state == kFalling) ++d.valleys;
            state = kRising;
            // The new extreme starts at the current sample, so the next fall is measured from this
            // rise and not from an older top.
            hi = e;
        } else if (hi - e >= 21 && state != kFalling) {
            if (state == kRising) ++d.peaks;
            state = kFalling;
            lo = e;
        } else if (state == kRising) {
            hi = std::max(hi, e);
        } else if (state == kFalling) {
            lo = std::min(lo, e);
        }
    }
    return d;
}
