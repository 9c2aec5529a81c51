// One source compiled once per vector target; the loops repeat the scalar reference's
// arithmetic operation for operation (integers exactly, floats in the same order with
// no fused multiply-add), so every target writes the same bytes.
#include "imaging/VXPixelKernels.h"

#include "core/VXHighwayTargets.h"
#include "core/VXTargetCases.h"
#include "core/VXPi.h"
#include "imaging/VXGradientPixel.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/VXPixelKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vexilon_pixels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Angle bins of the n32 pixels whose Sobel sums are gx and gy (32-bit lanes), 0 for the
// weak ones (energy 100 or less): AngleBin lane by lane, the same float operations in
// the same order.
template <class DI>
HWY_INLINE hn::Vec<hn::Rebind<uint8_t, DI>> AngleBins(DI di, hn::Vec<DI> gx, hn::Vec<DI> gy) {
    const hn::Rebind<float, DI> df;
    const hn::Rebind<uint8_t, DI> d8;
    using namespace VXGradientPixel;
    const auto one = hn::Set(df, 1.0f);
    const auto strong = hn::Gt(hn::Add(hn::Abs(gx), hn::Abs(gy)), hn::Set(di, kStrongEnergy));
    const auto t = hn::Div(hn::ConvertTo(df, gx), hn::ConvertTo(df, gy));
    const auto inner = hn::Le(hn::Abs(t), one);
    const auto u = hn::IfThenElse(inner, t, hn::Div(one, t));
    const auto au = hn::Abs(u);
    const auto atan = hn::Sub(hn::Mul(hn::Set(df, kQuarterPi), u),
                              hn::Mul(hn::Mul(u, hn::Sub(au, one)), hn::Add(hn::Set(df, kAtanC0), hn::Mul(hn::Set(df, kAtanC1), au))));
    auto a = hn::IfThenElse(inner, atan, hn::Sub(hn::Set(df, kHalfPi), atan));
    a = hn::IfThenElse(hn::Lt(a, hn::Zero(df)), hn::Add(a, hn::Set(df, kVXPiF)), a);
    // NaN lanes (no gradient) are weak and get bin 0 below; their conversion is never
    // used.
    const auto finite = hn::Eq(t, t);
    const auto bin = hn::ConvertTo(di, hn::IfThenElseZero(finite, hn::Add(hn::Mul(a, hn::Set(df, kBinsPerRadian)), hn::Set(df, 0.5f))));
    const auto wrapped = hn::IfThenElse(hn::Gt(bin, hn::Set(di, kAngleBins - 1)), hn::Zero(di), bin);
    const auto kept = hn::And(strong, hn::RebindMask(di, finite));
    return hn::DemoteTo(d8, hn::IfThenElseZero(kept, wrapped));
}

#if HWY_TARGET == HWY_SCALAR
// One lane has no halves; the scalar reference does the whole row.
int AnglesMagnitudesRow(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, int) { return 1; }
#else
int AnglesMagnitudesRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* angle,
                        uint8_t* magnitude, int width) {
    // Sums and magnitudes in 16-bit lanes (|Gx| + |Gy| <= 2040), twice as many pixels
    // per step as 32-bit lanes; the angles, in floats, only where a strong pixel is.
    const hn::ScalableTag<int16_t> dw;
    const hn::Rebind<uint8_t, decltype(dw)> d8;
    const hn::Half<decltype(dw)> dh;
    const hn::Rebind<int32_t, decltype(dh)> di;
    const int n = static_cast<int>(hn::Lanes(dw));
    const int half = static_cast<int>(hn::Lanes(di));
    using namespace VXGradientPixel;

    // (E * 51) >> 8 is the high half of E * 51 * 256: the product stays below 2^31.
    const auto scale = hn::Set(dw, static_cast<int16_t>(kMagnitudeScale * 256));
    const auto maxMagnitude = hn::Set(dw, 255);
    const auto strongEnergy = hn::Set(dw, kStrongEnergy);
    const auto noAngles = hn::Zero(d8);

    auto columns = [&](int x) {
        const auto ul = hn::PromoteTo(dw, hn::LoadU(d8, up + x - 1));
        const auto uc = hn::PromoteTo(dw, hn::LoadU(d8, up + x));
        const auto ur = hn::PromoteTo(dw, hn::LoadU(d8, up + x + 1));
        const auto ml = hn::PromoteTo(dw, hn::LoadU(d8, mid + x - 1));
        const auto mr = hn::PromoteTo(dw, hn::LoadU(d8, mid + x + 1));
        const auto dl = hn::PromoteTo(dw, hn::LoadU(d8, down + x - 1));
        const auto dc = hn::PromoteTo(dw, hn::LoadU(d8, down + x));
        const auto dr = hn::PromoteTo(dw, hn::LoadU(d8, down + x + 1));
        const auto gx = hn::Sub(hn::Add(hn::Add(ul, hn::Add(ml, ml)), dl), hn::Add(hn::Add(ur, hn::Add(mr, mr)), dr));
        const auto gy = hn::Sub(hn::Add(hn::Add(ul, hn::Add(uc, uc)), ur), hn::Add(hn::Add(dl, hn::Add(dc, dc)), dr));
        const auto energy = hn::Add(hn::Abs(gx), hn::Abs(gy));
        const auto scaled = hn::Min(maxMagnitude, hn::MulHigh(energy, scale));
        const auto strong = hn::Gt(energy, strongEnergy);
        hn::StoreU(hn::DemoteTo(d8, hn::IfThenElseZero(strong, scaled)), d8, magnitude + x);
        if (hn::AllFalse(dw, strong)) {
            hn::StoreU(noAngles, d8, angle + x);
            return;
        }
        hn::StoreU(AngleBins(di, hn::PromoteTo(di, hn::LowerHalf(dh, gx)), hn::PromoteTo(di, hn::LowerHalf(dh, gy))),
                   hn::Rebind<uint8_t, decltype(di)>(), angle + x);
        hn::StoreU(AngleBins(di, hn::PromoteTo(di, hn::UpperHalf(dh, gx)), hn::PromoteTo(di, hn::UpperHalf(dh, gy))),
                   hn::Rebind<uint8_t, decltype(di)>(), angle + x + half);
    };
    if (width - 1 - n < 1) return 1;
    int x = 1;
    for (; x + n <= width - 1; x += n) columns(x);
    // The last columns overlap the ones before: each output depends on the three rows
    // only, so a column written twice gets the same bytes.
    if (x < width - 1) columns(width - 1 - n);
    return width - 1;
}
#endif

size_t IlluminationFix(const uint8_t* s, const uint8_t* b, uint8_t* d, size_t n) {
    const hn::ScalableTag<uint8_t> d8;
    const size_t lanes = hn::Lanes(d8);
    const auto mid = hn::Set(d8, 128);
    size_t i = 0;
    // s - b + 128 clamped: at most one of the two one-sided differences is non-zero.
    for (; i + lanes <= n; i += lanes) {
        const auto vs = hn::LoadU(d8, s + i);
        const auto vb = hn::LoadU(d8, b + i);
        const auto up = hn::SaturatedSub(vs, vb);
        const auto down = hn::SaturatedSub(vb, vs);
        hn::StoreU(hn::SaturatedSub(hn::SaturatedAdd(mid, up), down), d8, d + i);
    }
    return i;
}

// (a + b) >> 1 of bytes: the rounded-up mean less the carry the rounding added.
template <class D, class V>
HWY_INLINE V FloorMean(D d, V a, V b) {
    return hn::Sub(hn::AverageRound(a, b), hn::And(hn::Xor(a, b), hn::Set(d, 1)));
}

int HalveRows(const uint8_t* top, const uint8_t* bottom, uint8_t* out, int count) {
    const hn::ScalableTag<uint8_t> d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    auto columns = [&](int x) {
        hn::Vec<decltype(d8)> a, b, c, d;
        hn::LoadInterleaved2(d8, top + 2 * x, a, b);
        hn::LoadInterleaved2(d8, bottom + 2 * x, c, d);
        hn::StoreU(FloorMean(d8, FloorMean(d8, a, b), FloorMean(d8, c, d)), d8, out + x);
    };
    if (count < n) return 0;
    int x = 0;
    for (; x + n <= count; x += n) columns(x);
    // The last columns overlap the ones before (out is apart from the rows it reads).
    if (x < count) columns(count - n);
    return count;
}

int DoubleRow(const uint8_t* row, int first, int columns, uint8_t* out) {
    const hn::ScalableTag<uint8_t> d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    auto pairs = [&](int x) {
        const auto before = hn::LoadU(d8, row + x - 1);
        const auto here = hn::LoadU(d8, row + x);
        const auto after = hn::LoadU(d8, row + x + 1);
        const auto even = FloorMean(d8, FloorMean(d8, before, here), here);
        const auto odd = FloorMean(d8, here, FloorMean(d8, here, after));
        hn::StoreInterleaved2(even, odd, d8, out + 2 * x);
    };
    if (columns - n < first) return first;
    int x = first;
    for (; x + n <= columns; x += n) pairs(x);
    // The last columns overlap the ones before (out is apart from the row it reads).
    if (x < columns) pairs(columns - n);
    return columns;
}

int BlendRows(const uint8_t* above, const uint8_t* current, const uint8_t* below, uint8_t* even, uint8_t* odd,
              int count) {
    const hn::ScalableTag<uint8_t> d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    auto columns = [&](int k) {
        const auto p = hn::LoadU(d8, current + k);
        hn::StoreU(FloorMean(d8, p, FloorMean(d8, hn::LoadU(d8, above + k), p)), d8, even + k);
        hn::StoreU(FloorMean(d8, p, FloorMean(d8, hn::LoadU(d8, below + k), p)), d8, odd + k);
    };
    if (count < n) return 0;
    int k = 0;
    for (; k + n <= count; k += n) columns(k);
    // The last columns overlap the ones before (the outputs are apart from the inputs).
    if (k < count) columns(count - n);
    return count;
}

size_t StretchLevels(uint8_t* pixels, size_t n, int low, int factor) {
    // The product stays below 2^16: 16-bit lanes hold it whole.
    const hn::ScalableTag<uint16_t> d16;
    const hn::Rebind<int16_t, decltype(d16)> di;
    const hn::Rebind<uint8_t, decltype(d16)> d8;
    const size_t lanes = hn::Lanes(d16);
    const auto vlow = hn::Set(d16, static_cast<uint16_t>(low));
    const auto vfactor = hn::Set(d16, static_cast<uint16_t>(factor));
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto p = hn::PromoteTo(d16, hn::LoadU(d8, pixels + i));
        const auto stretched = hn::ShiftRight<8>(hn::Mul(hn::Sub(p, vlow), vfactor));
        hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, stretched)), d8, pixels + i);
    }
    return i;
}

size_t GreyRange(const uint8_t* pixels, size_t n, uint8_t* least, uint8_t* most) {
    const hn::ScalableTag<uint8_t> d8;
    const size_t lanes = hn::Lanes(d8);
    if (n < lanes) return 0;
    auto low = hn::Set(d8, *least);
    auto high = hn::Set(d8, *most);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto p = hn::LoadU(d8, pixels + i);
        low = hn::Min(low, p);
        high = hn::Max(high, p);
    }
    HWY_ALIGN uint8_t lows[hn::MaxLanes(d8)];
    HWY_ALIGN uint8_t highs[hn::MaxLanes(d8)];
    hn::Store(low, d8, lows);
    hn::Store(high, d8, highs);
    for (size_t k = 0; k < lanes; ++k) {
        *least = lows[k] < *least ? lows[k] : *least;
        *most = highs[k] > *most ? highs[k] : *most;
    }
    return i;
}

int ColumnMaxima(const uint8_t* first, size_t stride, int rows, uint8_t* out, int count) {
    const hn::ScalableTag<uint8_t> d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    auto columns = [&](int x) {
        const uint8_t* p = first + x;
        auto most = hn::LoadU(d8, p);
        for (int r = 1; r < rows; ++r) most = hn::Max(most, hn::LoadU(d8, p += stride));
        hn::StoreU(most, d8, out + x);
    };
    if (count < n) return 0;
    int x = 0;
    for (; x + n <= count; x += n) columns(x);
    // The last columns overlap the ones before: a maximum written twice is the same.
    if (x < count) columns(count - n);
    return count;
}

// Unused where the dispatcher never picks the target (the x86 baseline, for which the
// scalar reference stands in).
[[maybe_unused]] const VXPixelKernels kKernels = {AnglesMagnitudesRow, IlluminationFix, HalveRows, DoubleRow,
                                                  BlendRows, StretchLevels, GreyRange, ColumnMaxima};

}  // namespace HWY_NAMESPACE
}  // namespace vexilon_pixels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
const VXPixelKernels* VXPixelKernelsFor(VXVectorTarget target) {
    switch (target) {
        VX_VECTOR_TARGET_CASES(&, vexilon_pixels, kKernels)
        default: return nullptr;
    }
}
#endif
