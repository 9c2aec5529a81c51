// Reading one resampled UPC/EAN signal fragment by fragment against a template set.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "oned/Templates.h"
#include "oned/UpcEan.h"
#include "oned/UpcEanTables.h"

namespace {

constexpr int kN = kTMFragmentSamples;
// With a known code sequence every threshold is this much lower.
constexpr float kRestrictedFactor = 5.5f;
// Least mean fragment score of an accepted read. The two link limits below bound how much better
// another fragment may score than the one that agrees with the digit already read.
constexpr float kMinimumMean = 15.0f;
constexpr float kPairLinkDeviation = 1.3f;
constexpr float kCentreLinkDeviation = 1.2f;

// A window of the signal scaled to 0..127 by itself; false when it would leave the
// buffer.
bool Window(const float* signal, int count, int p, int8_t* out) {
    // The last window that fits starts at count - kN. Scaling is done on a copy, so the caller's
    // signal stays unchanged.
    if (p < 0 || p > count - kN) return false;
    std::fill(out, out + kN, 0);
    float copy[kN];
    std::copy(signal + p, signal + p + kN, copy);
    VXNormalizeToRangeFloatInt8(copy, reinterpret_cast<signed char*>(out), kN, 0.0f, 127.0f);
    return true;
}

bool Has(const std::vector<NSVexilon::BarcodeType>& types, NSVexilon::BarcodeType t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Weights run 1, 3, 1, 3 from the last digit backwards, so the same code serves 8, 12 and 13
// digits. For 96385074 the sum is 4 + 21 + 0 + 15 + 8 + 9 + 6 + 27 = 90, which holds.
bool Gs1CheckHolds(const std::vector<uint8_t>& digits) {
    int sum = 0;
    const size_t n = digits.size();
    for (size_t k = 0; k < n; ++k) sum += digits[k] * ((n - 1 - k) % 2 == 1 ? 3 : 1);
    return sum % 10 == 0;
}

// The score starts below the 0 that a comparison can return, so the first candidate tried replaces
// it; code -1 means that none was.
struct Best {
    float score = -1.0f;
    int code = -1;
    int offset = 0;
    int set = -1;
};

// Best of one fragment group (k = 0 .. 19) over the three offsets around base, and the
// best whose k is `linked`.
struct GroupPick {
    Best best;
    Best linked;
};

}  // namespace

// Scores how steadily the window follows the template: it adds up the changes of the error from
// sample to sample, so a constant error costs nothing. Higher is better. Length 20, position 0 and
// a sum of 254 give r = 0.1 and a score of 10. A sum of 0 returns 100 instead of dividing by zero,
// and unusable input returns 0.
float Templates::CompareTemplateToSignalInt8(const int8_t* w, const int8_t* t, int length, bool inverted,
                                             int position) {
    // position leaves out that many samples at each end, where the neighbouring elements intrude.
    const int last = length - 1 - position;
    if (w == nullptr || t == nullptr || last <= position) return 0.0f;
    // Inverted compares the window with 127 - t, the template with bars and spaces exchanged.
    auto err = [&](int i) { return inverted ? std::abs(w[i] + t[i] - 127) : std::abs(w[i] - t[i]); };
    int sum = 0;
    int previous = err(position);
    for (int i = position + 1; i <= last; ++i) {
        const int e = err(i);
        sum += std::abs(e - previous);
        previous = e;
    }
    const float r = static_cast<float>(sum) / static_cast<float>(length + 2 * position) / 127.0f;
    return r == 0.0f ? 100.0f : 1.0f / r;
}

// The same measure for float fragments scaled 0 to 1, with all samples used. The caller must make
// sure that start + count stays inside the signal.
float Templates::CompareTemplateToSignal(const float* signal, int start, const float* fragment, int count,
                                         bool inverted, bool normalize) {
    if (signal == nullptr || fragment == nullptr || count < 2 || start < 0) return 0.0f;
    std::vector<float> w(signal + start, signal + start + count);
    if (normalize) VXNormalizeToRangeFloat(w.data(), w.data(), count, 0.0f, 1.0f);
    float sum = 0.0f, previous = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float e = std::fabs(w[i] - (inverted ? 1.0f - fragment[i] : fragment[i]));
        if (i > 0) sum += std::fabs(e - previous);
        previous = e;
    }
    return sum == 0.0f ? 100.0f : static_cast<float>(count) / sum;
}

// Coarse test that spares the sample-by-sample comparison of fragments with a clearly different
// shape.
bool Templates::CompareDescriptorsInt8(const TMTemplateDescriptor& a, const TMTemplateDescriptor& b, bool inverted) {
    if (std::abs(a.lineDeviation - b.lineDeviation) > 30) return false;
    if (!inverted)
        return std::abs(a.endDiff - b.endDiff) <= 78 && std::abs(a.meanStep - b.meanStep) <= 8 &&
               std::abs(a.peaks - b.peaks) <= 2 && std::abs(a.valleys - b.valleys) <= 2;
    // Exchanging bars and spaces flips the sign of differences and turns peaks into valleys, hence
    // the sums and the crossed counts: endDiff 40 against -100 leaves 60 and passes.
    return std::abs(a.endDiff + b.endDiff) <= 78 && std::abs(a.meanStep + b.meanStep) <= 8 &&
           std::abs(a.peaks - b.valleys) <= 2 && std::abs(a.valleys - b.peaks) <= 2;
}

// Finds the start fragment, then follows the symbol digit by digit, each fragment placed relative
// to the one before, and finally checks the end and the digits. Codes are 0 to 19: the digit plus
// 10 times its number set. A setIndex below 0 tries all sets at the start, an orientation below 0
// both directions, and previousIndices limits the read to confirming that sequence. A failed step
// returns at once without setting found.
TMSignalResult Templates::CheckSignalForBarcode(const float* signal, int count,
                                                const std::vector<NSVexilon::BarcodeType>& types, int setIndex,
                                                int orientation, const std::vector<int>* previousIndices) {
    using namespace NSVexilon;
    TMSignalResult result;
    const std::vector<TemplateSet>& sets = Sets();
    if (signal == nullptr || sets.empty()) return result;
    if (setIndex >= static_cast<int>(sets.size())) return result;

    const bool hasE = Has(types, UpcE), hasE1 = Has(types, UpcE1);
    const bool upceMode = hasE || hasE1;
    const bool eanMode = Has(types, UpcA) || Has(types, Ean13) || Has(types, Ean8);
    const int perHalf = upceMode ? 6 : Has(types, Ean8) ? 4 : 6;
    const int halves = upceMode ? 1 : 2;
    const std::vector<int>* prev = previousIndices;
    float startThreshold = upceMode ? 25.0f : 20.0f;
    float digitThreshold = upceMode ? 25.0f : 15.0f;
    if (prev != nullptr) {
        // The lower limits, about 3.6 for a start and 2.7 for a digit outside UPC-E, suffice
        // because a single code is allowed at each place.
        startThreshold /= kRestrictedFactor;
        digitThreshold /= kRestrictedFactor;
    }
    // The expected code at position i, or -1 when the sequence is shorter.
    auto expected = [&](int i) {
        return prev != nullptr && i >= 0 && static_cast<size_t>(i) < prev->size() ? (*prev)[static_cast<size_t>(i)]
                                                                                   : -1;
    };

    int8_t a[kN], b[kN];
    // Start: quiet zone, guard and first digit, at offsets -2 .. 2 from its expected
    // place; in UPC-E mode also the other end of a reversed symbol.
    Best bestA, bestB;
    // The sets compete on the start fragment alone; the winner reads the rest of the symbol.
    const int firstSet = setIndex >= 0 ? setIndex : 0;
    const int lastSet = setIndex >= 0 ? setIndex : static_cast<int>(sets.size()) - 1;
    for (int o = -2; o <= 2; ++o) {
        const bool haveA = Window(signal, count, 2 + o, a);
        const bool haveB = upceMode && Window(signal, count, 7 + o, b);
        if (!haveA && !haveB) continue;
        const TMTemplateDescriptor da = haveA ? CreateTemplateDescriptor(a, kN) : TMTemplateDescriptor{};
        const TMTemplateDescriptor db = haveB ? CreateTemplateDescriptor(b, kN) : TMTemplateDescriptor{};
        for (int k = 0; k < 20; ++k) {
            // Forward EAN and UPC-A symbols start with a digit of the first number set. Read
            // backwards they start with a right-hand digit, which then looks like one of the
            // second set.
            if (eanMode && orientation == 0 && k >= 10) continue;
            if (eanMode && orientation == 1 && k < 10) continue;
            // UPC-E with number system 0 starts with a digit of the second set and UPC-E1 with one
            // of the first, so when one of them is asked for, half of the codes drop out.
            if (hasE && !hasE1 && orientation == 0 && k < 10) continue;
            if (hasE1 && !hasE && orientation == 0 && k >= 10) continue;
            if (prev != nullptr && k != expected(0)) continue;
            for (int s = firstSet; s <= lastSet; ++s) {
                const TemplateSet& set = sets[static_cast<size_t>(s)];
                if (prev == nullptr) {
                    const bool passA = haveA && CompareDescriptorsInt8(da, set.descriptors[kTMStartFragments + k], false);
                    if (eanMode && !upceMode && !passA) continue;
                    if (upceMode && orientation != 1) {
                        const bool passB =
                            haveB && CompareDescriptorsInt8(db, set.descriptors[kTMEndFragments + k], false);
                        if (!passA && !passB) continue;
                    }
                }
                if (haveA && (!upceMode || orientation != 1)) {
                    const float sc = CompareTemplateToSignalInt8(a, set.templates[kTMStartFragments + k], kN, false, 0);
                    if (sc > bestA.score) bestA = Best{sc, k, o, s};
                }
                if (haveB && upceMode && orientation != 0) {
                    const float sc =
                        CompareTemplateToSignalInt8(b, set.templates[kTMReversedUpcEFragments + k], kN, false, 0);
                    if (sc > bestB.score) bestB = Best{sc, k, o, s};
                }
            }
        }
    }

    int base, workOrientation;
    float tested, startScore;
    Best start;
    // The reversed start wins at more than half the forward score. With 22 against 40 the test is
    // 44 > 40, and 44 is also what meets the threshold, while the plain 22 goes into the sum.
    if (upceMode && bestB.code >= 0 && 2.0f * bestB.score > bestA.score) {
        base = 7;
        start = bestB;
        tested = 2.0f * bestB.score;
        startScore = bestB.score;
        workOrientation = 1;
    } else {
        base = 2;
        start = bestA;
        tested = bestA.score;
        startScore = bestA.score;
        workOrientation = orientation < 0 ? 0 : orientation;
    }
    if (start.code < 0 || startThreshold > tested) return result;
    const TemplateSet& set = sets[static_cast<size_t>(start.set)];

    std::vector<int> code{start.code};
    std::vector<float> score{startScore};
    float sum = startScore;
    // For EAN and UPC-A the direction follows from the number set of the first digit; UPC-E, whose
    // digits mix the sets, takes it from the start fragment that won.
    const int readOrientation = upceMode ? workOrientation : (start.code < 10 ? 0 : 1);
    const bool forward = readOrientation == 0;
    // The left half of UPC-A and EAN-8 uses a single number set, which rules out mixed sets there.
    const bool listsUpcAOnly = (Has(types, UpcA) && !Has(types, Ean13)) || Has(types, Ean8);

    // One group of 20 fragments at base + e for e = -1 .. 1.
    auto pickGroup = [&](int at, int group, int only, int linkedTo, bool tenOnly) {
        GroupPick pick;
        for (int e = -1; e <= 1; ++e) {
            if (!Window(signal, count, at + e, a)) continue;
            for (int k = 0; k < 20; ++k) {
                if (only >= 0 && k != only) continue;
                if (tenOnly && k >= 10) continue;
                const float sc = CompareTemplateToSignalInt8(a, set.templates[group + k], kN, false, 1);
                if (sc > pick.best.score) pick.best = Best{sc, k, e, start.set};
                if (k == linkedTo && sc > pick.linked.score) pick.linked = Best{sc, k, e, start.set};
            }
        }
        return pick;
    };

    int at = base;
    int offset = start.offset;
    int drift = 0;
    for (int h = 0; h < halves; ++h) {
        for (int j = 1; j < perHalf; ++j) {
            // A digit is 7 modules, 14 samples at two per module. Adding the last offset lets the
            // position follow small width errors: base 2 with offset 1 gives 17, so windows 16, 17
            // and 18 are tried.
            at += offset + 14;
            const bool inverted = h == 1 || (upceMode && workOrientation == 1);
            const int last = code.back();
            Best best, linked;
            for (int e = -1; e <= 1; ++e) {
                // Once a fragment was found off its place, offsets the other way are no longer
                // tried, until the centre guard resets drift.
                if (drift != 0 && Sign(e) == -drift) continue;
                if (!Window(signal, count, at + e, a)) continue;
                const bool describe = prev == nullptr && !upceMode;
                const TMTemplateDescriptor dw = describe ? CreateTemplateDescriptor(a, kN) : TMTemplateDescriptor{};
                for (int v = 0; v < 20; ++v) {
                    if (eanMode) {
                        if (forward && h == 1 && v >= 10) continue;
                        if (!forward && h == 0 && v < 10) continue;
                        if (forward && h == 0 && j == 1 && v >= 10) continue;
                    }
                    if (listsUpcAOnly && forward && h == 0 && v >= 10) continue;
                    if (prev != nullptr && v != expected(static_cast<int>(code.size()) - 1)) continue;
                    for (int w = 0; w < 20; ++w) {
                        if (eanMode) {
                            if (forward && h == 1 && w >= 10) continue;
                            if (!forward && h == 0 && w < 10) continue;
                            // Read backwards, the twelfth digit is the leftmost one of the symbol,
                            // whose set is fixed, as it is for the first digit of a forward read.
                            if (!forward && h == 1 && j == 5 && w < 10) continue;
                        }
                        if (listsUpcAOnly && !forward && h == 1 && w < 10) continue;
                        if (prev != nullptr && w != expected(static_cast<int>(code.size()))) continue;
                        // A fragment covers two neighbouring digits: v = 3 and w = 17 give 77, and
                        // 77 / 20 and 77 % 20 give them back.
                        const int f = 20 * v + w;
                        if (describe && !CompareDescriptorsInt8(dw, set.descriptors[f], h == 1)) continue;
                        const float sc = CompareTemplateToSignalInt8(a, set.templates[f], kN, inverted, 1);
                        if (sc > best.score) best = Best{sc, f, e, start.set};
                        if (v == last && sc > linked.score) linked = Best{sc, f, e, start.set};
                    }
                }
            }
            Best chosen;
            // Neighbouring pairs share a digit, so the pair's first digit must be the one read
            // last. If the best pair disagrees, the best agreeing one is taken when its score is
            // close enough; otherwise the read fails.
            if (best.code >= 0 && best.code / 20 == last)
                chosen = best;
            else if (linked.code >= 0 && VXPositiveDeviation(best.score, linked.score) < kPairLinkDeviation)
                chosen = linked;
            else
                return result;
            if (digitThreshold > chosen.score) return result;
            code.push_back(chosen.code % 20);
            score.push_back(chosen.score);
            sum += chosen.score;
            offset = chosen.offset;
            if (drift == 0) drift = Sign(chosen.offset);
        }

        // The centre fragment repeats the last left digit, so it adds to the sum but not to the
        // code. The fragment after it brings the first right digit, which no pair covers.
        if (h == 0 && !upceMode) {
            // Centre guard after the last left digit, then the first right digit.
            const int centre = at + offset + 14;
            const int last = code.back();
            const int i = static_cast<int>(code.size());
            const GroupPick c = pickGroup(centre, kTMCentreInFragments, expected(i - 1), last, false);
            if (c.best.code < 0 || digitThreshold > c.best.score) return result;
            Best chosen;
            if (c.best.code == last)
                chosen = c.best;
            else if (c.linked.code >= 0 && VXPositiveDeviation(c.best.score, c.linked.score) < kCentreLinkDeviation)
                chosen = c.linked;
            else
                return result;
            sum += chosen.score;
            offset = chosen.offset;

            // The centre guard is 5 modules wide, hence 10 samples.
            const int right = centre + offset + 10;
            const GroupPick r = pickGroup(right, kTMCentreOutFragments, expected(i), -1, forward);
            if (r.best.code < 0 || digitThreshold > r.best.score) return result;
            code.push_back(r.best.code);
            score.push_back(r.best.score);
            sum += r.best.score;
            // The right half starts over from this fragment, and its next pair is placed relative
            // to it.
            at = right;
            offset = r.best.offset;
            drift = 0;
        }
    }

    // End: the last digit again, with the guard and quiet zone behind it.
    const int i = static_cast<int>(code.size());
    const int endGroup = upceMode && workOrientation == 0 ? kTMCentreInFragments : kTMEndFragments;
    GroupPick end;
    {
        const int only = expected(i - 1);
        const int endAt = at + offset + 14;
        for (int e = -1; e <= 1; ++e) {
            if (!Window(signal, count, endAt + e, a)) continue;
            for (int k = 0; k < 20; ++k) {
                if (eanMode && readOrientation == 0 && k >= 10) continue;
                if (eanMode && readOrientation == 1 && k < 10) continue;
                if (only >= 0 && k != only) continue;
                const float sc = CompareTemplateToSignalInt8(a, set.templates[endGroup + k], kN, false, 1);
                if (sc > end.best.score) end.best = Best{sc, k, e, start.set};
            }
        }
    }
    // Unlike the pairs, the end has no second choice: its best fragment must repeat the last
    // digit, so a symbol that continues past this point is refused.
    if (end.best.code < 0 || digitThreshold > end.best.score || end.best.code != code.back()) return result;

    // Twelve digits give 14 scores: one for each digit, one for the centre and one for the end.
    float mean = (sum + end.best.score) / static_cast<float>(upceMode ? i : i + 2);
    // Brings scores of a restricted read back to the usual scale, so that kMinimumMean, in effect
    // about 2.7 here, fits both cases.
    if (prev != nullptr) mean *= kRestrictedFactor;
    if (mean < kMinimumMean) return result;
    // Stored in reading order, before the reversal below, because the next line compares its
    // fragments in that order. It is filled even when the digits fail their check later.
    result.templateIndices = code;

    // Puts a backward read into symbol order. Mirroring also exchanges the number sets, so code 17
    // becomes 7 and 7 becomes 17.
    if (readOrientation == 1) {
        std::reverse(code.begin(), code.end());
        for (int& c : code) c = c < 10 ? c + 10 : c - 10;
    }

    std::vector<uint8_t> digits;
    int type = 0;
    if (i == 8) {
        for (int c : code) {
            if (c >= 10) return result;
            digits.push_back(static_cast<uint8_t>(c));
        }
        if (!Gs1CheckHolds(digits)) return result;
        type = Ean8;
    } else if (i == 6) {
        int numberSystem = -1, check = -1;
        // UPC-E draws neither number system nor check digit: the sets of its six digits encode
        // both. Row c of the tables is the pattern for check digit c, and a pattern found in
        // neither table ends the read.
        for (int c = 0; c < 10 && numberSystem < 0; ++c) {
            bool zero = true, one = true;
            for (int k = 0; k < 6; ++k) {
                zero = zero && code[static_cast<size_t>(k)] / 10 == upc_ean::UpcESets[c][k];
                one = one && code[static_cast<size_t>(k)] / 10 == upc_ean::UpcESetsComplement[c][k];
            }
            if (zero) {
                numberSystem = 0;
                check = c;
            } else if (one) {
                numberSystem = 1;
                check = c;
            }
        }
        if (numberSystem == 0 && !hasE) return result;
        if (numberSystem == 1) {
            if (!hasE1) return result;
            // Number system 1 is rare: only a clear read of it counts.
            if (prev == nullptr) {
                // score[0] belongs to the start fragment and the others to pairs, hence two
                // limits. A restricted read skips them, as it only confirms a known sequence.
                if (score[0] < 50.0f) return result;
                for (int k = 1; k < 6; ++k)
                    if (score[static_cast<size_t>(k)] < 30.0f) return result;
            }
        }
        if (numberSystem < 0) return result;
        digits.push_back(static_cast<uint8_t>(numberSystem));
        for (int c : code) digits.push_back(static_cast<uint8_t>(c % 10));
        digits.push_back(static_cast<uint8_t>(check));
        // The check digit is defined over the full UPC-A number, so the eight digits are expanded
        // before the test.
        if (!Gs1CheckHolds(UpcEan::UpceToUpca(digits, numberSystem))) return result;
        type = numberSystem == 0 ? UpcE : UpcE1;
    } else if (i == 12) {
        int first = 0;
        // EAN-13 does not draw its first digit either; the sets of the left six digits give it,
        // row f standing for f + 1. No match leaves 0, and the symbol is then treated as UPC-A.
        for (int f = 0; f < 9 && first == 0; ++f) {
            bool match = true;
            for (int k = 0; k < 6; ++k) match = match && code[static_cast<size_t>(k)] / 10 == kEan13FirstDigitSets[f][k];
            if (match) first = f + 1;
        }
        if (first > 0) {
            digits.push_back(static_cast<uint8_t>(first));
            for (int c : code) digits.push_back(static_cast<uint8_t>(c % 10));
            if (!Gs1CheckHolds(digits)) return result;
            type = Ean13;
        } else {
            for (int c : code) {
                if (c >= 10) return result;
                digits.push_back(static_cast<uint8_t>(c));
            }
            if (!Gs1CheckHolds(digits)) return result;
            type = UpcA;
            // With both types asked for, such a symbol is reported as UPC-A with 12 digits.
            if (!Has(types, UpcA) && Has(types, Ean13)) {
                // Asked for EAN-13 alone: the same symbol is the EAN-13 whose first digit
                // is 0.
                digits.insert(digits.begin(), 0);
                type = Ean13;
            }
        }
    } else {
        return result;
    }

    result.found = 1;
    result.barcodeType = type;
    result.score = mean;
    result.digits = std::move(digits);
    result.orientation = readOrientation;
    return result;
}
