// The UPC/EAN template reader: its sets and shape descriptors, the fragment score, and
// reads of signals drawn here from the digit patterns, blurred as a camera would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/VXKernels.h"
#include "oned/Templates.h"
#include "oned/UpcEanPatterns.h"

namespace {
namespace template_reader {

using NSVexilon::BarcodeType;

// The test samples are written as ints for readability; each must lie in 0..127, since a larger
// value would not survive the narrowing to int8_t.
std::vector<int8_t> Bytes(std::vector<int> v) { return std::vector<int8_t>(v.begin(), v.end()); }

// Building is idempotent: the second InitTemplatesSets() must neither rebuild nor reallocate,
// which the unchanged data() pointer shows. Other tests rely on this, as each calls it first and
// may run in any order.
TEST(TemplateSets, AreBuiltOnceInTheTableOrder) {
    Templates::InitTemplatesSets();
    const TemplateSet* first = Templates::Sets().data();
    Templates::InitTemplatesSets();
    const std::vector<TemplateSet>& sets = Templates::Sets();
    // An ASSERT, because the rows below index up to 20 and would run past a shorter table.
    ASSERT_EQ(sets.size(), 21u);
    EXPECT_EQ(sets.data(), first);
    struct Row {
        size_t index;
        float scale;
        int kernel;
        float parameter;
    };
    // Both ends of the table and two disc sets of equal scale that differ only in parameter, so a
    // shifted or reordered table shows up.
    for (const Row& r : {Row{0, 2.0f, VXKernelGaussian, 0.0f}, Row{2, 8.0f, VXKernelDisc, 1.0f},
                         Row{8, 8.0f, VXKernelDisc, 0.5f}, Row{20, 1.0f, VXKernelGaussian, 0.0f}}) {
        EXPECT_EQ(sets[r.index].scale, r.scale) << r.index;
        EXPECT_EQ(sets[r.index].kernelType, r.kernel) << r.index;
        EXPECT_EQ(sets[r.index].kernelParameter, r.parameter) << r.index;
    }
}

// The same 20 fragments are stored twice, and the copy's descriptor is recomputed here to compare.
// The samples are found from kTMReversedUpcEFragments but the descriptor from kTMEndFragments, so
// a change to either layout has to keep the two bases in step.
TEST(TemplateSets, ReversedUpcEStartIsTheCentreOutFragmentWithADescriptor) {
    Templates::InitTemplatesSets();
    for (const TemplateSet& s : Templates::Sets())
        for (int k = 0; k < 20; ++k) {
            const int8_t* out = s.templates[kTMCentreOutFragments + k];
            const int8_t* reversed = s.templates[kTMReversedUpcEFragments + k];
            ASSERT_TRUE(std::equal(out, out + kTMFragmentSamples, reversed)) << s.scale << " " << k;
            const TMTemplateDescriptor want = Templates::CreateTemplateDescriptor(reversed, kTMFragmentSamples);
            const TMTemplateDescriptor& got = s.descriptors[kTMEndFragments + k];
            EXPECT_EQ(got.peaks, want.peaks);
            EXPECT_EQ(got.valleys, want.valleys);
            EXPECT_EQ(got.lineDeviation, want.lineDeviation);
        }
}

// Each fragment is stretched on its own to 0..127, so CompareTemplateCompare-style scoring sees
// full contrast whatever blur kernel the set was built with.
TEST(TemplateSets, FragmentsSpanTheWholeByteRange) {
    Templates::InitTemplatesSets();
    for (const TemplateSet& s : Templates::Sets())
        for (int f = 0; f < kTMFragmentCount; ++f) {
            const int8_t* t = s.templates[f];
            EXPECT_EQ(*std::min_element(t, t + kTMFragmentSamples), 0) << f;
            // Truncated: the largest value may land one below the top.
            EXPECT_GE(*std::max_element(t, t + kTMFragmentSamples), 126) << f;
        }
}

// The expected steps and end difference follow from samples 1 to 20, without the outermost two,
// and divisions truncate. For the wave, sample 1 is 30 and sample 20 is 110: endDiff is 30 - 110 =
// -80, meanStep is 80 / 19 = 4, and the absolute steps add up to 280, giving 280 / 19 = 14.
TEST(TemplateDescriptor, SummarisesTheShapeOfASample) {
    std::vector<int> ramp, flat(22, 50), small, valley, wave;
    for (int i = 0; i < 22; ++i) {
        ramp.push_back(6 * i);
        small.push_back(40 + (i % 4) * 6);                          // swings of 18
        valley.push_back(i < 8 ? 100 - 10 * i : 30 + 5 * (i - 8));  // falls, then rises
        wave.push_back(i < 6 ? 10 + 20 * i : i < 12 ? 110 - 20 * (i - 6) : std::min(110, 10 + 20 * (i - 12)));
    }
    struct Case {
        const char* name;
        std::vector<int> samples;
        TMTemplateDescriptor want;
    };
    // The wanted values stand in the order meanStep, meanAbsStep, endDiff, lineDeviation, peaks,
    // valleys. The ramp climbs 6 a sample, so its endDiff is 6 - 120 = -114. The small swings of
    // 18 must count as neither peak nor valley.
    const Case cases[] = {
        {"ramp", ramp, {6, 6, -114, 0, 0, 0}},
        {"flat", flat, {0, 0, 0, 0, 0, 0}},
        {"small swings", small, {0, 9, 6, 5, 0, 0}},
        // A fall from the neutral start counts nothing; the rise after it is a valley.
        {"fall then rise", valley, {0, 6, 0, 30, 0, 1}},
        // Rise, fall, rise: one peak and one valley.
        {"wave", wave, {4, 14, -80, 27, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<int8_t> s = Bytes(c.samples);
        const TMTemplateDescriptor d = Templates::CreateTemplateDescriptor(s.data(), 22);
        EXPECT_EQ(d.meanStep, c.want.meanStep) << c.name;
        EXPECT_EQ(d.meanAbsStep, c.want.meanAbsStep) << c.name;
        EXPECT_EQ(d.endDiff, c.want.endDiff) << c.name;
        EXPECT_EQ(d.lineDeviation, c.want.lineDeviation) << c.name;
        EXPECT_EQ(d.peaks, c.want.peaks) << c.name;
        EXPECT_EQ(d.valleys, c.want.valleys) << c.name;
    }
}

TEST(TemplateCompare, ScoresAShiftedCopy100AndAMismatchLower) {
    Templates::InitTemplatesSets();
    const int8_t* t = Templates::Sets()[0].templates[kTMStartFragments + 3];
    const int8_t* other = Templates::Sets()[0].templates[kTMStartFragments + 4];
    // All three copies are taken before any is changed, so raised is halved once, not twice.
    std::vector<int8_t> half(t, t + kTMFragmentSamples), raised(half), inverse(half);
    for (int8_t& v : half) v = static_cast<int8_t>(v / 2);
    // At most 127 / 2 + 30 = 93, so the offset cannot overflow int8_t. Both copies truncate the
    // same way and differ by exactly 30 everywhere.
    for (int8_t& v : raised) v = static_cast<int8_t>(v / 2 + 30);
    for (int8_t& v : inverse) v = static_cast<int8_t>(127 - v);
    // Equal up to a constant: a perfect score at either position.
    EXPECT_EQ(Templates::CompareTemplateToSignalInt8(raised.data(), half.data(), 22, false, 0), 100.0f);
    EXPECT_EQ(Templates::CompareTemplateToSignalInt8(t, t, 22, false, 1), 100.0f);
    // The complement 127 - v matches perfectly once the inverted flag is set; without it, the same
    // pair has to score below 10.
    EXPECT_EQ(Templates::CompareTemplateToSignalInt8(inverse.data(), t, 22, true, 0), 100.0f);
    EXPECT_LT(Templates::CompareTemplateToSignalInt8(other, t, 22, false, 0), 100.0f);
    EXPECT_LT(Templates::CompareTemplateToSignalInt8(inverse.data(), t, 22, false, 0), 10.0f);

    std::vector<float> f(t, t + kTMFragmentSamples);
    for (float& v : f) v /= 127.0f;
    std::vector<float> dim(f);
    // Half the contrast plus an offset, so a constant shift alone no longer explains the
    // difference. With the last flag set the score must still reach 100, and the bound leaves room
    // for a value above it.
    for (float& v : dim) v = v * 0.5f + 0.2f;
    EXPECT_EQ(Templates::CompareTemplateToSignal(f.data(), 0, f.data(), 22, false, false), 100.0f);
    EXPECT_GE(Templates::CompareTemplateToSignal(dim.data(), 0, f.data(), 22, false, true), 100.0f);
}

// Inverting a shape negates its slope and end difference and turns peaks into valleys, while the
// line deviation stays the same; b is a treated that way. The later checks change one field at a
// time, so each limit is tested alone: 31 more deviation or 79 more end difference is refused, 8
// more mean step is accepted.
TEST(TemplateCompare, DescriptorTestSwapsPeaksAndValleysWhenInverted) {
    TMTemplateDescriptor a{5, 0, 60, 10, 3, 1}, b{-5, 0, -60, 10, 1, 3};
    EXPECT_TRUE(Templates::CompareDescriptorsInt8(a, b, true));
    EXPECT_FALSE(Templates::CompareDescriptorsInt8(a, b, false));
    TMTemplateDescriptor far = a;
    far.lineDeviation += 31;
    EXPECT_FALSE(Templates::CompareDescriptorsInt8(a, far, false));
    far = a;
    far.endDiff += 79;
    EXPECT_FALSE(Templates::CompareDescriptorsInt8(a, far, false));
    far = a;
    far.meanStep += 8;
    EXPECT_TRUE(Templates::CompareDescriptorsInt8(a, far, false));
}

// Module values of a symbol, 1 light: guards and digits in scan order.
struct Symbol {
    std::vector<int> modules;
    int lead;  // samples before the first module in a resampled signal
    // Total samples, light margins included, at two samples a module; the padding up to
    // kTMSignalBuffer is not counted.
    int values;
};

// Appends the seven modules of a digit by alternating colours over its widths. Left digits start
// light and right digits dark; the right-hand set has the widths of set A, so it needs no table.
// Digit 0, widths 3 2 1 1, becomes 1110010 on the left and 0001101 on the right.
void PutDigit(std::vector<int>& m, int digit, int parity, bool right) {
    const auto& widths = parity == 0 ? kUpcEanSetA[digit] : kUpcEanSetB[digit];
    int light = right ? 0 : 1;
    for (uint8_t w : widths) {
        m.insert(m.end(), w, light);
        light = 1 - light;
    }
}

// Takes 1 for a bar, as guards are usually written, and stores the opposite, since 1 is light in
// modules.
void PutBars(std::vector<int>& m, std::initializer_list<int> bars) {
    for (int b : bars) m.push_back(1 - b);
}

int D(const std::string& s, size_t k) { return s[k] - '0'; }

// EAN-13 (UPC-A with a leading 0) and EAN-8 are read from a span one module wider at
// each end than the bars; UPC-E from the bars' own span.
Symbol Ean(const std::string& digits) {
    Symbol s;
    const bool eight = digits.size() == 8;
    // A 13-digit number does not draw its first digit, which is carried by the parities of the
    // left six, so drawing starts at index 1. EAN-8 draws all eight.
    const size_t left = eight ? 4 : 6, first = eight ? 0 : 1;
    const int f = eight ? 0 : D(digits, 0);
    PutBars(s.modules, {1, 0, 1});
    // The parity table has no row for first digit 0, which means set A throughout; hence the f - 1
    // and the separate case. EAN-8 also takes this path with f = 0.
    for (size_t k = 0; k < left; ++k)
        PutDigit(s.modules, D(digits, first + k), f == 0 ? 0 : kEan13FirstDigitSets[f - 1][k], false);
    PutBars(s.modules, {0, 1, 0, 1, 0});
    for (size_t k = 0; k < left; ++k) PutDigit(s.modules, D(digits, first + left + k), 0, true);
    PutBars(s.modules, {1, 0, 1});
    s.lead = 8;
    // EAN-13 has 95 modules: (95 + 8) * 2 = 206 samples, with the bars in 8 to 197 and 8 light
    // samples on either side.
    s.values = (static_cast<int>(s.modules.size()) + 8) * 2;
    return s;
}

Symbol UpcE(const std::string& digits) {
    Symbol s;
    // Neither the number system nor the check digit is drawn. The check digit selects the parity
    // row and number system 1 inverts it, so a wrong check digit still gives well-formed bars.
    const int ns = D(digits, 0), check = D(digits, 7);
    PutBars(s.modules, {1, 0, 1});
    for (size_t k = 0; k < 6; ++k) {
        const int even = kUpcESets[check][k];
        PutDigit(s.modules, D(digits, 1 + k), ns == 0 ? even : 1 - even, false);
    }
    PutBars(s.modules, {0, 1, 0, 1, 0, 1});
    s.lead = 6;
    // 51 modules give (51 + 6) * 2 = 114 samples, with 6 light ones at each end.
    s.values = (static_cast<int>(s.modules.size()) + 6) * 2;
    return s;
}

// Two samples a module, blurred by a Gaussian of sigma samples; read backwards when
// reversed. The buffer is padded as the line decoder pads it.
std::vector<float> Signal(const Symbol& s, float sigma, bool reversed = false) {
    std::vector<float> v(static_cast<size_t>(s.values), 1.0f);
    for (size_t k = 0; k < s.modules.size(); ++k) {
        const size_t at = static_cast<size_t>(s.lead) + 2 * k;
        v[at] = v[at + 1] = static_cast<float>(s.modules[k]);
    }
    // The margins are equal, so the bars of a reversed signal start at the same lead.
    if (reversed) std::reverse(v.begin(), v.end());
    VXApplyKernel(VXMakeKernel(sigma, VXKernelGaussian, 0.0f, 0.005f), v.data(), s.values, 0, 0.0f);
    // Done after the blur, so the padding continues the light level of the last sample without
    // adding an edge.
    v.resize(kTMSignalBuffer, v.back());
    return v;
}

std::string Text(const std::vector<uint8_t>& digits) {
    std::string s;
    for (uint8_t d : digits) s += static_cast<char>('0' + d);
    return s;
}

const std::vector<BarcodeType> kFull{NSVexilon::UpcA, NSVexilon::Ean13};
const std::vector<BarcodeType> kUpcE{NSVexilon::UpcE, NSVexilon::UpcE1};

// Set and orientation -1 leave both open, so the reader has to find them itself.
TMSignalResult Read(const std::vector<float>& signal, const std::vector<BarcodeType>& types,
                    const std::vector<int>* previous = nullptr, int set = -1) {
    return Templates::CheckSignalForBarcode(signal.data(), kTMSignalBuffer, types, set, -1, previous);
}

// Sigmas 2 and 3 are blurs of 1 and 1.5 modules. The digits come out in printed order in either
// direction, and only orientation tells the two apart.
TEST(TemplateSignal, ReadsBlurredSymbolsOfEveryLengthInBothDirections) {
    Templates::InitTemplatesSets();
    struct Case {
        Symbol symbol;
        std::vector<BarcodeType> types;
        int type;
        std::string digits;
    };
    const Case cases[] = {
        {Ean("5901234123457"), kFull, NSVexilon::Ean13, "5901234123457"},
        // First digit 0 is UPC-A when UPC-A is asked for, with EAN-13 or without; asked
        // for EAN-13 alone it is that EAN-13, with its 13 digits.
        {Ean("0036000291452"), kFull, NSVexilon::UpcA, "036000291452"},
        {Ean("0036000291452"), {NSVexilon::UpcA}, NSVexilon::UpcA, "036000291452"},
        {Ean("0036000291452"), {NSVexilon::Ean13}, NSVexilon::Ean13, "0036000291452"},
        {Ean("12345670"), {NSVexilon::Ean8}, NSVexilon::Ean8, "12345670"},
        {UpcE("01359927"), kUpcE, NSVexilon::UpcE, "01359927"},
    };
    for (const Case& c : cases)
        for (float sigma : {2.0f, 3.0f})
            for (bool reversed : {false, true}) {
                const std::string where = c.digits + " sigma " + std::to_string(sigma) + (reversed ? " reversed" : "");
                const TMSignalResult r = Read(Signal(c.symbol, sigma, reversed), c.types);
                ASSERT_EQ(r.found, 1) << where;
                EXPECT_EQ(r.barcodeType, c.type) << where;
                EXPECT_EQ(Text(r.digits), c.digits) << where;
                EXPECT_EQ(r.orientation, reversed ? 1 : 0) << where;
                EXPECT_GE(r.score, 15.0f) << where;
            }
}

// Codes follow the signal, not the printed number. Read backwards, the sequence is reversed and
// each code moves to the other group of ten: a 3 in last place becomes a 13 in first place.
TEST(TemplateSignal, KeepsTheReadingOrderOfCodesOfAReversedRead) {
    Templates::InitTemplatesSets();
    const Symbol s = Ean("5901234123457");
    const TMSignalResult forward = Read(Signal(s, 2.0f), kFull);
    const TMSignalResult backward = Read(Signal(s, 2.0f, true), kFull);
    ASSERT_EQ(forward.found, 1);
    ASSERT_EQ(backward.found, 1);
    std::vector<int> swapped(forward.templateIndices.rbegin(), forward.templateIndices.rend());
    for (int& c : swapped) c = c < 10 ? c + 10 : c - 10;
    EXPECT_EQ(backward.templateIndices, swapped);
}

// The bars in these cases are well drawn, so the refusal has to come from the check digit, the
// requested types or the length. UPC-E 01359928 uses the parities of check digit 8, while its
// number needs 7.
TEST(TemplateSignal, RefusesWrongChecksTypesAndParities) {
    Templates::InitTemplatesSets();
    struct Case {
        const char* name;
        Symbol symbol;
        std::vector<BarcodeType> types;
    };
    const Case cases[] = {
        {"EAN-13 bad check", Ean("5901234123458"), kFull},
        {"EAN-8 bad check", Ean("12345679"), {NSVexilon::Ean8}},
        {"UPC-E bad check", UpcE("01359928"), kUpcE},
        // Number system 0 parities when only UPC-E1 is asked for, and the other way.
        {"UPC-E as UPC-E1", UpcE("01359927"), {NSVexilon::UpcE1}},
        {"UPC-E1 as UPC-E", UpcE("15684776"), {NSVexilon::UpcE}},
        {"EAN-8 as EAN-13", Ean("12345670"), kFull},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(Signal(c.symbol, 2.0f), c.types).found, 0) << c.name;
}

TEST(TemplateSignal, KnownCodesAcceptAWeakerMatch) {
    Templates::InitTemplatesSets();
    const Symbol s = Ean("5901234123457");
    const TMSignalResult clear = Read(Signal(s, 2.0f), kFull);
    ASSERT_EQ(clear.found, 1);
    // Heavy blur that no set reads alone is read once the codes are known, with the
    // set and orientation of the clear read.
    const std::vector<float> heavy = Signal(s, 5.0f);
    EXPECT_EQ(Read(heavy, kFull).found, 0);
    const TMSignalResult known =
        Templates::CheckSignalForBarcode(heavy.data(), kTMSignalBuffer, kFull, 6, 0, &clear.templateIndices);
    ASSERT_EQ(known.found, 1);
    EXPECT_EQ(Text(known.digits), "5901234123457");
}

// The symbol takes 206 samples. At a count of 200 all the bars are still inside, as they end at
// sample 197, yet the read must be refused because the trailing margin is cut.
TEST(TemplateSignal, WindowsNeverLeaveTheBuffer) {
    Templates::InitTemplatesSets();
    // The whole symbol but a buffer cut short of where the reader's windows go: the
    // reader reports nothing instead of reading past it.
    const std::vector<float> signal = Signal(Ean("5901234123457"), 2.0f);
    for (int count : {0, 10, 30, 120, 200})
        EXPECT_EQ(Templates::CheckSignalForBarcode(signal.data(), count, kFull, -1, -1, nullptr).found, 0) << count;
    EXPECT_EQ(Templates::CheckSignalForBarcode(nullptr, kTMSignalBuffer, kFull, -1, -1, nullptr).found, 0);
    // Set 21 is the first index past the 21 sets, and must give no result rather than an access
    // beyond the table.
    EXPECT_EQ(Templates::CheckSignalForBarcode(signal.data(), kTMSignalBuffer, kFull, 21, -1, nullptr).found, 0);
}

}  // namespace template_reader
}  // namespace
