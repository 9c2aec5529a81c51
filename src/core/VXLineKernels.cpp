// One source compiled once per vector target (see VXLineKernels.h).
#include "core/VXLineKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "core/VXHighwayTargets.h"
#include "core/VXTargetCases.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/VXLineKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vexilon_lines {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

int ColourBits(const uint8_t* samples, int n, uint8_t threshold, uint8_t* bits) {
    const hn::ScalableTag<uint8_t> d8;
    const int lanes = static_cast<int>(hn::Lanes(d8));  // 16, 32 or 64: whole words take whole vectors
    const auto t = hn::Set(d8, threshold);
    const int words = n / 64 * 64;
    int i = 0;
    for (; i < words; i += lanes) hn::StoreMaskBits(d8, hn::Lt(hn::LoadU(d8, samples + i), t), bits + i / 8);
    // The rest sixteen at a time.
    const hn::CappedTag<uint8_t, 16> d16;
    const auto t16 = hn::Set(d16, threshold);
    for (; i < n; i += 16) hn::StoreMaskBits(d16, hn::Lt(hn::LoadU(d16, samples + i), t16), bits + i / 8);
    return i;
}

int ColourChanges(const uint8_t* samples, int from, int n, uint8_t threshold) {
    const hn::ScalableTag<uint8_t> d8;
    const int lanes = static_cast<int>(hn::Lanes(d8));
    const auto t = hn::Set(d8, threshold);
    size_t changes = 0;
    int j = from;
    for (; j + lanes <= n; j += lanes)
        changes += hn::CountTrue(d8, hn::Xor(hn::Lt(hn::LoadU(d8, samples + j), t),
                                             hn::Lt(hn::LoadU(d8, samples + j - 1), t)));
    // The rest sixteen at a time, the lanes past n left out.
    const hn::CappedTag<uint8_t, 16> d16;
    const auto t16 = hn::Set(d16, threshold);
    for (; j < n; j += 16) {
        const auto flips =
            hn::Xor(hn::Lt(hn::LoadU(d16, samples + j), t16), hn::Lt(hn::LoadU(d16, samples + j - 1), t16));
        changes += hn::CountTrue(d16, hn::And(flips, hn::FirstN(d16, static_cast<size_t>(n - j))));
    }
    return static_cast<int>(changes);
}

// Four bytes of rows.base from each lane's offset, read as one 32-bit lane (first byte
// lowest): a gather of pixel pairs and singles.
template <class D, class V>
HWY_INLINE V Gather32(D d, const VXLineRows& rows, V offset) {
    return hn::GatherOffset(d, reinterpret_cast<const int32_t*>(rows.base), offset);
}

// Byte `k` (0 lowest) of each 32-bit lane, as a float.
template <int k, class DF, class V>
HWY_INLINE hn::Vec<DF> ByteAsFloat(DF df, V word) {
    return hn::ConvertTo(df, hn::And(hn::ShiftRight<8 * k>(word), hn::Set(hn::RebindToSigned<DF>(), 0xff)));
}

int SampleBilinear(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<uint8_t, decltype(di)> d8;
    const int lanes = static_cast<int>(hn::Lanes(df));
    const auto zero = hn::Zero(di);
    const auto xLast = hn::Set(di, rows.maxX - 1);
    const auto yLast = hn::Set(di, rows.maxY - 1);
    const auto one = hn::Set(di, 1);
    const auto rowBefore = hn::Set(di, rows.rowLo - 1);
    const auto rowEnd = hn::Set(di, rows.rowHi);
    const auto rowLo = hn::Set(di, rows.rowLo);
    const auto stride = hn::Set(di, rows.stride);
    const auto two = hn::Set(di, 2);
    const auto fzero = hn::Zero(df);
    const auto f255 = hn::Set(df, 255.0f);
    // Pairs read from their own column: x0 + 3 must stay within the row.
    const auto lowEnd = hn::Set(di, std::min(2, rows.maxX - 2));
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto x = hn::LoadU(df, xs + i);
        const auto y = hn::LoadU(df, ys + i);
        const auto x0 = hn::Min(hn::Max(hn::ConvertTo(di, x), zero), xLast);
        const auto y0 = hn::Min(hn::Max(hn::ConvertTo(di, y), zero), yLast);
        // Rows y0 and y0 + 1 must both be among the rows given.
        const auto rowsInside = hn::And(hn::Gt(y0, rowBefore), hn::Lt(y0, rowEnd));
        const auto rowOffset = hn::Mul(hn::Sub(y0, rowLo), stride);
        const auto fx = hn::Sub(x, hn::ConvertTo(df, x0));
        const auto fy = hn::Sub(y, hn::ConvertTo(df, y0));
        // The pixel pair is bytes `first` and `first + 1` of the four read at offset.
        auto interpolate = [&](auto first, auto offset) {
            constexpr int k = decltype(first)::value;
            const auto upper = Gather32(di, rows, offset);
            const auto lower = Gather32(di, rows, hn::Add(offset, stride));
            const auto p00 = ByteAsFloat<k>(df, upper);
            const auto p01 = ByteAsFloat<k + 1>(df, upper);
            const auto p10 = ByteAsFloat<k>(df, lower);
            const auto p11 = ByteAsFloat<k + 1>(df, lower);
            // The scalar form's operations in its order, with no fused multiply-add.
            const auto top = hn::Add(p00, hn::Mul(hn::Sub(p01, p00), fx));
            const auto bottom = hn::Add(p10, hn::Mul(hn::Sub(p11, p10), fx));
            const auto v = hn::Min(hn::Max(hn::Add(top, hn::Mul(hn::Sub(bottom, top), fy)), fzero), f255);
            hn::StoreU(hn::DemoteTo(d8, hn::ConvertTo(di, v)), d8, out + i);
        };
        // Pixels x0 and x0 + 1 are bytes 2 and 3 of the four read from x0 - 2, which
        // stays inside the row at its last pixel.
        if (hn::AllTrue(di, hn::And(hn::Gt(x0, one), rowsInside))) {
            interpolate(std::integral_constant<int, 2>(), hn::Add(rowOffset, hn::Sub(x0, two)));
            continue;
        }
        // In the first two columns (a line down a frame one pixel wide reads nothing
        // else) they are bytes 0 and 1 of the four read from x0, where the row holds
        // those four.
        if (!hn::AllTrue(di, hn::And(hn::Lt(x0, lowEnd), rowsInside))) break;
        interpolate(std::integral_constant<int, 0>(), hn::Add(rowOffset, x0));
    }
    return i;
}

int SampleNearest(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::Rebind<uint8_t, decltype(di)> d8;
    const int lanes = static_cast<int>(hn::Lanes(df));
    const auto zero = hn::Zero(di);
    const auto xLast = hn::Set(di, rows.maxX);
    const auto yLast = hn::Set(di, rows.maxY);
    const auto two = hn::Set(di, 2);
    const auto three = hn::Set(di, 3);
    const auto rowBefore = hn::Set(di, rows.rowLo - 1);
    const auto rowAfter = hn::Set(di, rows.rowHi + 1);
    const auto rowLo = hn::Set(di, rows.rowLo);
    const auto stride = hn::Set(di, rows.stride);
    const auto half = hn::Set(df, 0.5f);
    const auto byteMask = hn::Set(di, 0xff);
    // Pixels read from their own column: px + 3 must stay within the row.
    const auto lowEnd = hn::Set(di, std::min(3, rows.maxX - 2));
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto px = hn::Min(hn::Max(hn::ConvertTo(di, hn::Add(hn::LoadU(df, xs + i), half)), zero), xLast);
        const auto py = hn::Min(hn::Max(hn::ConvertTo(di, hn::Add(hn::LoadU(df, ys + i), half)), zero), yLast);
        const auto rowsInside = hn::And(hn::Gt(py, rowBefore), hn::Lt(py, rowAfter));
        const auto rowOffset = hn::Mul(hn::Sub(py, rowLo), stride);
        // Pixel px is byte 3 of the four read from px - 3, which stays inside the row at
        // its last pixel.
        if (hn::AllTrue(di, hn::And(hn::Gt(px, two), rowsInside))) {
            const auto word = Gather32(di, rows, hn::Add(rowOffset, hn::Sub(px, three)));
            hn::StoreU(hn::DemoteTo(d8, hn::And(hn::ShiftRight<24>(word), byteMask)), d8, out + i);
            continue;
        }
        // In the first three columns (a line down a frame one pixel wide reads nothing
        // else) it is byte 0 of the four read from px, where the row holds those four.
        if (!hn::AllTrue(di, hn::And(hn::Lt(px, lowEnd), rowsInside))) break;
        const auto word = Gather32(di, rows, hn::Add(rowOffset, px));
        hn::StoreU(hn::DemoteTo(d8, hn::And(word, byteMask)), d8, out + i);
    }
    return i;
}

int MeasureRuns(const uint8_t* samples, float threshold, float zeroDistance, const int* ends, const int* wholes, int n,
                const VXPoint& origin, float dx, float dy, float& start, float* widths, VXPoint* edges) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const int lanes = static_cast<int>(hn::Lanes(df));
    const auto t = hn::Set(df, threshold);
    const auto tiny = hn::Set(df, zeroDistance);
    const auto fzero = hn::Zero(df);
    const auto fone = hn::Set(df, 1.0f);
    const auto byteMask = hn::Set(di, 0xff);
    const auto oneBits = hn::Set(di, 0x3f800000);
    const auto signAndExponent = hn::Set(di, -8388608);  // 0xff800000
    const auto izero = hn::Zero(di);
    const auto ione = hn::Set(di, 1);
    const auto longest = hn::Set(di, 1 << 22);
    const auto ox = hn::Set(df, origin.x);
    const auto oy = hn::Set(df, origin.y);
    const auto stepX = hn::Set(df, dx);
    const auto stepY = hn::Set(df, dy);
    const auto uzero = hn::Zero(du);
    // Each lane's run starts with what the lane before leaves; lane 0's with `start`.
    HWY_ALIGN int32_t before[HWY_MAX_BYTES / sizeof(int32_t)];
    for (int i = 0; i < lanes; ++i) before[i] = i == 0 ? 0 : i - 1;
    const auto laneBefore = hn::SetTableIndices(df, before);
    const auto firstLane = hn::FirstN(df, 1);
    // Samples j - 1 and j are bytes 0 and 1 of the four read from j - 1.
    const int32_t* pairs = reinterpret_cast<const int32_t*>(samples - 1);
    float carried = start;
    int i = 0;
    for (; i < n; i += lanes) {
        const auto j = hn::LoadU(di, ends + i);
        const auto m = hn::LoadU(di, wholes + i);
        const auto pair = hn::GatherOffset(di, pairs, j);
        const auto greyBefore = hn::ConvertTo(df, hn::And(pair, byteMask));
        const auto greyAfter = hn::ConvertTo(df, hn::And(hn::ShiftRight<8>(pair), byteMask));
        auto a = hn::Abs(hn::Sub(t, greyBefore));
        auto b = hn::Abs(hn::Sub(t, greyAfter));
        a = hn::IfThenElse(hn::Eq(a, fzero), tiny, a);
        b = hn::IfThenElse(hn::Eq(b, fzero), tiny, b);
        const auto sum = hn::Add(a, b);
        const auto frac = hn::Div(a, sum);
        const auto next = hn::Div(b, sum);
        const auto from = hn::IfThenElse(firstLane, hn::Set(df, carried), hn::TableLookupLanes(next, laneBefore));
        // The closed form of the whole samples (VXAddOnesToFraction) needs a start in
        // [0, 1) and fewer than 2^22 of them; lanes of none keep their start.
        const auto whole = hn::RebindMask(df, hn::Gt(m, izero));
        const auto fits =
            hn::And(hn::And(hn::Ge(from, fzero), hn::Lt(from, fone)), hn::RebindMask(df, hn::Lt(m, longest)));
        if (!hn::AllFalse(df, hn::AndNot(fits, whole))) break;
        const auto count = hn::ConvertTo(df, m);
        const auto units = hn::Sub(hn::BitCast(di, hn::Add(from, fone)), oneBits);
        const auto power = hn::ConvertTo(di, hn::BitCast(df, hn::And(hn::BitCast(di, count), signAndExponent)));
        const auto low = hn::Sub(power, ione);
        const auto carry = hn::And(hn::Add(hn::And(units, low), hn::And(hn::ShiftRight<1>(units), low)), power);
        const auto rounded = hn::Add(hn::AndNot(low, units), carry);
        const auto f = hn::Sub(hn::BitCast(df, hn::Add(rounded, oneBits)), fone);
        const auto run = hn::IfThenElse(whole, hn::Add(count, f), from);
        hn::StoreU(hn::Add(run, frac), df, widths + i);
        // The scalar form's operations in its order, with no fused multiply-add.
        const auto pos = hn::Add(hn::ConvertTo(df, hn::Sub(j, ione)), frac);
        const auto x = hn::Add(ox, hn::Mul(pos, stepX));
        const auto y = hn::Add(oy, hn::Mul(pos, stepY));
        static_assert(sizeof(VXPoint) == 4 * sizeof(uint32_t), "an edge is four lanes");
        hn::StoreInterleaved4(hn::BitCast(du, x), hn::BitCast(du, y), uzero, uzero, du,
                              reinterpret_cast<uint32_t*>(edges + i));
        carried = hn::ExtractLane(next, static_cast<size_t>(std::min(lanes, n - i) - 1));
    }
    start = carried;
    return std::min(i, n);
}

// Unused where the dispatcher never picks the target (the x86 baseline, for which the
// scalar form stands in).
[[maybe_unused]] const VXLineKernels kKernels = {ColourBits, ColourChanges, SampleBilinear, SampleNearest, MeasureRuns};

}  // namespace HWY_NAMESPACE
}  // namespace vexilon_lines
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
VXLineRows VXEvenRows(const VXImage* image, int rowLo, int rowHi) {
    VXLineRows rows;
    rows.maxX = image->width - 1;
    rows.maxY = image->height - 1;
    rows.rowLo = std::max(0, rowLo);
    const int hi = std::min(rows.maxY, rowHi);
    if (hi <= rows.rowLo) return rows;
    const ptrdiff_t stride = image->rows[rows.rowLo + 1] - image->rows[rows.rowLo];
    // Byte offsets are 32-bit in the vector forms.
    if (std::abs(stride) * (hi - rows.rowLo + 1) >= (ptrdiff_t{1} << 30)) return rows;
    for (int r = rows.rowLo + 2; r <= hi; ++r)
        if (image->rows[r] - image->rows[r - 1] != stride) return rows;
    rows.base = image->rows[rows.rowLo];
    rows.stride = static_cast<int>(stride);
    rows.rowHi = hi;
    return rows;
}

const VXLineKernels* VXLineKernelsFor(VXVectorTarget target) {
    switch (target) {
        VX_VECTOR_TARGET_CASES(&, vexilon_lines, kKernels)
        default: return nullptr;
    }
}
#endif
