// Reading one scan line with the UPC/EAN templates: candidate symbol ends from the
// line's contrast profile, each span resampled to two samples per module and read.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "oned/Templates.h"

namespace {

// Least difference, in grey levels, between the means of the ten samples on either side of a
// position for it to count as busy. kEndGap is how long the calm after it must last before a group
// of busy positions is closed.
constexpr float kEndContrast = 10.0f;
constexpr float kEndGap = 30.0f;
constexpr int kMinimumSpan = 100;
// A line crossing text or a dense pattern has many contrast peaks; the spans read
// per line are capped so that such a line costs a bounded number of reads.
constexpr size_t kMaxSpansPerLine = 16;

// Built on the first call; the function-local static makes concurrent first callers wait, and the
// vector behind the pointer is not destroyed at exit.
const std::vector<float>& SamplesKernel() {
    static const auto* const kernel = new std::vector<float>(VXMakeKernel(0.66f, VXKernelGaussian, 0.0f, 0.005f));
    return *kernel;
}

// Maps a sample index to image coordinates by its share of line.count: index 250 of 1000 lies a
// quarter of the way from start to end. The count must not be 0, which TMDecodeLine rules out
// before it gets here.
VXPoint PointAt(const ScanLine& line, float index) {
    const float n = static_cast<float>(line.count);
    return VXMakePoint(line.start.x + index * (line.end.x - line.start.x) / n,
                       line.start.y + index * (line.end.y - line.start.y) / n);
}

bool Has(const std::vector<NSVexilon::BarcodeType>& types, NSVexilon::BarcodeType t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

// Sets that may read a line once another line was read with set `ref`: the same
// kernel family at a nearby scale.
bool NearSet(const TemplateSet& s, const TemplateSet& ref) {
    if (s.kernelType != ref.kernelType || s.kernelParameter != ref.kernelParameter) return false;
    // From a Gaussian set at scale 2.0, one at 2.5 is near and one at 3.0 is not; for another
    // kernel type both would be.
    const float reach = s.kernelType == VXKernelGaussian ? 0.6f : 1.1f;
    return std::fabs(s.scale - ref.scale) <= reach;
}

}  // namespace

// Appends one start and one stop for each closed group of busy positions: the first and the last
// contrast peak in it. A group without a peak appends -1 to both lists, which the caller has to
// remove, and a group still open at the line's end appends nothing. The return value is 0 in each
// case, so results are read from the lists.
int Templates::GetPossibleStartsStopsOnLine(ScanLine& line, std::vector<int>& starts, std::vector<int>& stops,
                                            float contrast, float gap) {
    const uint8_t* q = line.rawSamples;
    const int n = line.count;
    if (q == nullptr || n < 22) return 0;
    int a = 0, b = 0;
    // a sums the ten samples after position i and b the ten up to and including it; the loop
    // slides both by one sample, so the cost per position does not depend on the window size.
    for (int k = 11; k <= 20; ++k) a += q[k];
    for (int k = 1; k <= 10; ++k) b += q[k];
    bool open = false;
    int lowRun = 0;
    int trend = 0;  // last non-flat trend of the current run of high positions
    int start = -1, stop = -1;
    float previous = 0.0f;
    // The last position reads q[n - 2], and with n = 22, the least accepted above, the loop runs
    // exactly once.
    for (int i = 10; i <= n - 12; ++i) {
        if (i > 10) {
            a += q[i + 10] - q[i];
            b += q[i] - q[i - 10];
        }
        const float r = static_cast<float>(std::abs(a - b)) / 10.0f;
        if (r > contrast) {
            open = true;
            lowRun = 0;
            const int now = r > previous ? 1 : r < previous ? -1 : 0;
            // A peak is noted where the contrast first falls after rising, one step past its top.
            // Flat steps leave trend alone, so 12, 18, 18, 15 still gives a peak, at the 15.
            if (now == -1 && trend == 1) {
                if (start < 0) start = i;
                stop = i;
            }
            if (now != 0) trend = now;
        } else {
            // lowRun counts the calm positions before this one, so with a gap of 30 the group
            // closes at the 32nd calm position in a row.
            if (open && r < contrast && static_cast<float>(lowRun) > gap) {
                starts.push_back(start);
                stops.push_back(stop);
                start = stop = -1;
                open = false;
            }
            trend = 0;
            ++lowRun;
        }
        previous = r;
    }
    return 0;
}

// Resamples the span from..to into modules * samplesPerModule values plus three modules on either
// side. Returns the number of samples written, or 0 when the arguments are unusable or the margins
// do not fit on the line. The tail is filled too, so out needs room for kTMSignalBuffer floats,
// whatever the module count.
int Templates::SampleLine(float* out, ScanLine& line, int from, int to, int modules, int samplesPerModule,
                          int normalize, int invert, double growth) {
    const uint8_t* q = line.rawSamples;
    const int n = line.count;
    const int c = modules, d = samplesPerModule;
    const double x = growth;
    if (out == nullptr || q == nullptr || c <= 0 || d <= 0 || x <= 0.0) return 0;
    const int total = (c + 6) * d;
    if (total > kTMSignalBuffer) return 0;
    const double f = static_cast<double>(to - from) / c;
    // The first and last samples sit this far inside the span. For 97 modules of 2 samples over
    // 100..294, f is 2 and s about 0.67.
    const double s = f / (d + 1);
    double g = 0.0, power = 1.0;
    // Sum of the step lengths between the span's samples, in units of the first step. With growth
    // 1 that is their number: 193 for 194 samples, making l about 0.998 in the example above.
    for (int k = 0; k <= c * d - 2; ++k, power *= x) g += power;
    if (g <= 0.0) return 0;
    double l = (to - s - (from + s)) / g;
    double p = from + s;
    // Walks back over the three leading modules, so that output starts in the quiet zone and the
    // span's first sample lands at index 3 * d.
    for (int k = 0; k < std::max(3 * d, 1); ++k) {
        p -= l;
        l /= x;
    }
    if (p < 1.0) return 0;
    if (total * (f / d) + p > n - 3) return 0;

    float lo = 1.0f, hi = 0.0f;
    for (int k = 0; k < total; ++k) {
        const int j = static_cast<int>(p);
        if (j < 0 || j + 1 >= n) return 0;
        const double t = p - j;
        float v = static_cast<float>(((1.0 - t) * q[j] + t * q[j + 1]) / 255.0);
        if (invert != 0) v = 1.0f - v;
        out[k] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        p += l;
        l *= x;
    }
    VXApplyKernel(SamplesKernel(), out, total, 0, 0.0f);
    // lo and hi were taken before the smoothing. A flat line has hi equal to lo and is left as it
    // is, which avoids dividing by zero.
    if (normalize != 0 && hi > lo)
        for (int k = 0; k < total; ++k) out[k] = (out[k] - lo) / (hi - lo);
    // Windows that drift past the symbol's end read its last value again.
    std::fill(out + total, out + kTMSignalBuffer, out[total - 1]);
    return total;
}

TMLineScanResult Templates::TMDecodeLine(ScanLine* line, std::vector<NSVexilon::BarcodeType> types,
                                         const VXQuad* location, const TMLineScanResult* reference, bool restrict) {
    using namespace NSVexilon;
    TMLineScanResult result;
    const std::vector<TemplateSet>& sets = Sets();
    if (line == nullptr || line->invalid != 0 || line->count <= 0 || sets.empty()) return result;

    std::vector<int> starts, stops;
    GetPossibleStartsStopsOnLine(*line, starts, stops, kEndContrast, kEndGap);
    // Drops the -1 entries of groups without a peak; they are not valid sample indices.
    starts.erase(std::remove(starts.begin(), starts.end(), -1), starts.end());
    stops.erase(std::remove(stops.begin(), stops.end(), -1), stops.end());

    if (location != nullptr) {
        const VXPoint* q = location->corners;
        // With a known location, ends may lie at most 5% of the length of side 0-1 away from their
        // edge: starts from the line through corners 0 and 3, stops from that through 1 and 2.
        const float reach = 0.05f * VXDistanceBetweenTwoPoints(q[0], q[1]);
        auto farFrom = [&](int index, const VXPoint& p1, const VXPoint& p2) {
            return VXPointDistanceFromLine(PointAt(*line, static_cast<float>(index)), p1, p2) > reach;
        };
        stops.erase(std::remove_if(stops.begin(), stops.end(), [&](int z) { return farFrom(z, q[1], q[2]); }),
                    stops.end());
        starts.erase(std::remove_if(starts.begin(), starts.end(), [&](int a) { return farFrom(a, q[0], q[3]); }),
                     starts.end());
    }
    if (starts.empty() || stops.empty()) return result;

    // The index is checked before use because it selects an entry of sets below. A usable
    // reference fixes the orientation and the nearby sets; its code sequence is imposed only when
    // restrict is set.
    const bool referenced = reference != nullptr && reference->found == 1 && reference->setIndex >= 0 &&
                            static_cast<size_t>(reference->setIndex) < sets.size();
    const int orientation = referenced ? reference->orientation : -1;
    const std::vector<int>* previous = referenced && restrict ? &reference->templateIndices : nullptr;

    struct Length {
        int modules;
        std::vector<BarcodeType> list;
    };
    std::vector<Length> lengths;
    {
        // Types are grouped by symbol length, so CheckSignalForBarcode never gets UPC-E together
        // with the others, or EAN-8 together with the 12-digit types.
        Length full{97, {}}, eight{69, {}}, upce{51, {}};
        for (BarcodeType t : {UpcA, Ean13})
            if (Has(types, t)) full.list.push_back(t);
        if (Has(types, Ean8)) eight.list.push_back(Ean8);
        for (BarcodeType t : {UpcE, UpcE1})
            if (Has(types, t)) upce.list.push_back(t);
        for (Length* l : {&full, &eight, &upce})
            if (!l->list.empty()) lengths.push_back(*l);
    }

    const int mid = line->count / 2;
    const int band = static_cast<int>(static_cast<float>(mid) * 0.2f);
    float signal[kTMSignalBuffer];
    size_t spans = 0;
    for (int a : starts) {
        for (int z : stops) {
            // The span must straddle the middle of the line: with 1000 samples, start at 400 or
            // before and stop at 600 or after. Starts and stops are combined freely, not just
            // within their own group.
            if (a > mid - band || z < mid + band || z - a < kMinimumSpan) continue;
            const int m = std::max(2, (z - a) / 97);
            const float up = VXGetSlopeLevel(line->rawSamples, line->count, a, -1, m);
            const float down = VXGetSlopeLevel(line->rawSamples, line->count, z, +1, m);
            int invert;
            // The slopes at both ends must have the same sign. Two negative ones mean swapped
            // light and dark, which SampleLine undoes; mixed signs cannot bound one symbol.
            if (up > 0.0f && down > 0.0f)
                invert = 0;
            else if (up < 0.0f && down < 0.0f)
                invert = 1;
            else
                continue;
            // Spans are counted after the position and slope tests, and the seventeenth ends the
            // line with nothing found.
            if (++spans > kMaxSpansPerLine) return result;
            for (const Length& length : lengths) {
                // No normalizing here, since CheckSignalForBarcode scales each window by itself.
                if (SampleLine(signal, *line, a, z, length.modules, 2, 0, invert, 1.0) == 0) continue;
                for (size_t k = 0; k < sets.size(); ++k) {
                    if (referenced && !NearSet(sets[k], sets[static_cast<size_t>(reference->setIndex)])) continue;
                    TMSignalResult r = CheckSignalForBarcode(signal, kTMSignalBuffer, length.list,
                                                             static_cast<int>(k), orientation, previous);
                    if (r.found != 1) continue;
                    result.found = 1;
                    result.setIndex = static_cast<int>(k);
                    result.orientation = r.orientation;
                    result.barcodeType = r.barcodeType;
                    result.digits = std::move(r.digits);
                    result.templateIndices = std::move(r.templateIndices);
                    // Keeps the caller's pointer, so the line must outlive any use of it through
                    // the result.
                    result.line = line;
                    result.startIndex = static_cast<float>(a);
                    result.stopIndex = static_cast<float>(z);
                    result.startPoint = PointAt(*line, result.startIndex);
                    result.stopPoint = PointAt(*line, result.stopIndex);
                    return result;
                }
            }
        }
    }
    return result;
}
