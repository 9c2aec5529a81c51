// One source compiled once per vector target: the vector form of the outline's reads,
// then (once) the class.
#include "twod/VXOutlineGrey.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXHighwayTargets.h"
#include "core/VXTargetCases.h"
#include "core/VXLineKernels.h"
#include "core/VXVectorTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "twod/VXOutlineGrey.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef VX_OUTLINE_GREY_ROWS
#define VX_OUTLINE_GREY_ROWS
namespace vexilon_outline {
// Frames up to this many pixels a side (2^23) are read by the vector form: positions
// inside them lie below it, where a float holds every integer and its neighbours.
constexpr int kExactBelow = 1 << 23;
// An image whose rows lie `stride` bytes apart from `base` (row 0), `width` x `height`.
struct EvenRows {
    const uint8_t* base;
    int stride;
    int width;
    int height;
};
// Room for the vector form's passes, a value per padded position (`reads` one per
// vector of floats).
struct ReadWork {
    float* fx;
    float* fy;
    int32_t* offset;
    int32_t* inside;
    int32_t* upper;
    int32_t* lower;
    uint8_t* reads;
};
using ReadFn = void (*)(const double* xs, const double* ys, int count, const TransformationMatrix& m,
                        const EvenRows& rows, float* grey, const ReadWork& work);
}  // namespace vexilon_outline
#endif

HWY_BEFORE_NAMESPACE();
namespace vexilon_outline {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_HAVE_FLOAT64 && HWY_TARGET != HWY_SCALAR
// The grey at each of `count` positions, and at the ones after it up to a whole
// vector of floats (read from the padding, never used), as Mean reads them one at a
// time: each lane maps its position as transformPointsVX does (products summed left
// to right in double, both coordinates divided by the same w and rounded to float)
// and reads it as VXBilinear does, or 0 outside VXInsideInset. Two vectors of doubles
// are mapped into one vector of floats, so that the reading works a full vector of
// floats at a time.
// The work runs in three passes over the positions, each lane's operations unchanged:
// every position mapped (its pixel offset and fractions kept in `work`), then the
// bytes of every position loaded one lane at a time, then every grey interpolated. A
// position's steps form one long chain of dependent operations (the division, the
// loads, the interpolation); run vector by vector, the chains of a few vectors fill
// the processor's window, while in passes each pass's vectors are independent.
void Read(const double* xs, const double* ys, int count, const TransformationMatrix& m, const EvenRows& rows,
          float* grey, const ReadWork& work) {
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> dh;        // a vector of doubles rounded to float
    const hn::Repartition<float, decltype(dd)> df;   // two of them side by side
    const hn::Rebind<int32_t, decltype(df)> di;
    const int half = static_cast<int>(hn::Lanes(dd));
    const int lanes = static_cast<int>(hn::Lanes(df));
    const auto a11 = hn::Set(dd, m.a11), a12 = hn::Set(dd, m.a12), a13 = hn::Set(dd, m.a13);
    const auto a21 = hn::Set(dd, m.a21), a22 = hn::Set(dd, m.a22), a23 = hn::Set(dd, m.a23);
    const auto a31 = hn::Set(dd, m.a31), a32 = hn::Set(dd, m.a32), a33 = hn::Set(dd, m.a33);
    const auto one = hn::Set(df, 1.0f);
    const auto right = hn::Set(df, rows.width - 2.0f);
    const auto bottom = hn::Set(df, rows.height - 2.0f);
    const auto stride = hn::Set(di, rows.stride);
    const auto two = hn::Set(di, 2);
    const auto byte = hn::Set(di, 0xff);
    const auto magic = hn::Set(df, 8388608.0f);  // 2^23
    const auto magicBits = hn::Set(di, 0x4B000000);  // its bits
    // The pointers held apart from `work` and `rows`, which the passes' stores then
    // cannot touch.
    const uint8_t* const base = rows.base;
    const ptrdiff_t rowStep = rows.stride;
    float* HWY_RESTRICT const fxs = work.fx;
    float* HWY_RESTRICT const fys = work.fy;
    int32_t* HWY_RESTRICT const offsets = work.offset;
    int32_t* HWY_RESTRICT const insides = work.inside;
    int32_t* HWY_RESTRICT const uppers = work.upper;
    int32_t* HWY_RESTRICT const lowers = work.lower;
    uint8_t* HWY_RESTRICT const reads = work.reads;
    // Pass 1: the positions mapped; each one's first byte offset, fractions and
    // whether it lies inside kept.
    for (int i = 0, v = 0; i < count; i += lanes, ++v) {
        // Positions i.. and i + half.. mapped; the lower half of the floats holds the first.
        auto map = [&](int at, hn::Vec<decltype(dh)>& x, hn::Vec<decltype(dh)>& y) {
            const auto px = hn::LoadU(dd, xs + at);
            const auto py = hn::LoadU(dd, ys + at);
            const auto w = hn::Add(hn::Add(hn::Mul(a13, px), hn::Mul(a23, py)), a33);
            const auto nx = hn::Add(hn::Add(hn::Mul(a11, px), hn::Mul(a21, py)), a31);
            const auto ny = hn::Add(hn::Add(hn::Mul(a12, px), hn::Mul(a22, py)), a32);
            x = hn::DemoteTo(dh, hn::Div(nx, w));
            y = hn::DemoteTo(dh, hn::Div(ny, w));
        };
        auto xLow = hn::Zero(dh), yLow = hn::Zero(dh), xHigh = hn::Zero(dh), yHigh = hn::Zero(dh);
        map(i, xLow, yLow);
        map(i + half, xHigh, yHigh);
        auto x = hn::Combine(df, xHigh, xLow);
        auto y = hn::Combine(df, yHigh, yLow);
        // VXInsideInset; a NaN fails every comparison. Positions outside read the
        // pixels at (1, 1) and count 0.
        const auto inside =
            hn::And(hn::And(hn::Ge(x, one), hn::Le(x, right)), hn::And(hn::Ge(y, one), hn::Le(y, bottom)));
        // None inside reads no pixel: an image too small for any inside has none to read.
        reads[v] = !hn::AllFalse(df, inside);
        hn::StoreU(hn::BitCast(di, hn::VecFromMask(df, inside)), di, insides + i);
        x = hn::IfThenElse(inside, x, one);
        y = hn::IfThenElse(inside, y, one);
        // Every lane now lies in [1, kExactBelow): its integer part (VXBilinear's
        // truncation) is its floor, an integer that adding 2^23 leaves exact in the low
        // bits of the sum; x less it is VXBilinear's fraction.
        const auto xFloor = hn::Floor(x);
        const auto yFloor = hn::Floor(y);
        hn::StoreU(hn::Sub(x, xFloor), df, fxs + i);
        hn::StoreU(hn::Sub(y, yFloor), df, fys + i);
        const auto r0 = hn::Sub(hn::BitCast(di, hn::Add(yFloor, magic)), magicBits);
        // Pixels c0 and c0 + 1 of a row are bytes 2 and 3 of the four read from c0 - 2:
        // with 1 <= c0 <= width - 2 and 1 <= r0 <= height - 2 every byte read lies in
        // the image.
        const auto c0LessTwo = hn::Sub(hn::BitCast(di, hn::Add(xFloor, magic)), hn::Add(magicBits, two));
        hn::StoreU(hn::Add(hn::Mul(r0, stride), c0LessTwo), di, offsets + i);
    }
    // Pass 2: the four bytes of both rows at each position, plain loads one lane at a
    // time (faster than gathers of whole vectors on the processors measured).
    for (int i = 0, v = 0; i < count; i += lanes, ++v) {
        if (!reads[v]) continue;
        for (int k = i; k < i + lanes; ++k) {
            const uint8_t* at = base + offsets[k];
            std::memcpy(&uppers[k], at, sizeof(int32_t));
            std::memcpy(&lowers[k], at + rowStep, sizeof(int32_t));
        }
    }
    // Pass 3: VXBilinear's operations in its order.
    for (int i = 0, v = 0; i < count; i += lanes, ++v) {
        if (!reads[v]) {
            hn::StoreU(hn::Zero(df), df, grey + i);
            continue;
        }
        const auto upper = hn::LoadU(di, uppers + i);
        const auto lower = hn::LoadU(di, lowers + i);
        const auto fx = hn::LoadU(df, fxs + i);
        const auto fy = hn::LoadU(df, fys + i);
        const auto inside = hn::MaskFromVec(hn::BitCast(df, hn::LoadU(di, insides + i)));
        const auto a = hn::And(hn::ShiftRight<16>(upper), byte);
        const auto b = hn::And(hn::ShiftRight<24>(upper), byte);
        const auto c = hn::And(hn::ShiftRight<16>(lower), byte);
        const auto d = hn::And(hn::ShiftRight<24>(lower), byte);
        const auto top = hn::Add(hn::ConvertTo(df, a), hn::Mul(hn::ConvertTo(df, hn::Sub(b, a)), fx));
        const auto low = hn::Add(hn::ConvertTo(df, c), hn::Mul(hn::ConvertTo(df, hn::Sub(d, c)), fx));
        hn::StoreU(hn::IfThenElseZero(inside, hn::Add(top, hn::Mul(hn::Sub(low, top), fy))), df, grey + i);
    }
}

// Unused where the dispatcher never picks the target (the x86 baseline, for which the
// SSE2 or scalar form stands in).
[[maybe_unused]] const ReadFn kRead = Read;
#else
// No vectors of doubles: the form without a vector target reads the positions.
[[maybe_unused]] const ReadFn kRead = nullptr;
#endif

}  // namespace HWY_NAMESPACE
}  // namespace vexilon_outline
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace {

// Positions are padded to a multiple of this many, the most floats a vector holds: the
// vector form reads whole vectors of floats, two vectors of doubles each.
constexpr size_t kPad = 16;

vexilon_outline::ReadFn ReadFor(VXVectorTarget target) {
    switch (target) {
        VX_VECTOR_TARGET_CASES(, vexilon_outline, kRead)
        default: return nullptr;
    }
}

}  // namespace

VXOutlineGrey::VXOutlineGrey(const std::vector<VXPoint>& modules) : VXOutlineGrey(modules, {}) {}

VXOutlineGrey::VXOutlineGrey(const std::vector<VXPoint>& first, const std::vector<VXPoint>& second)
    : count_(static_cast<int>(first.size() + second.size())), firstCount_(static_cast<int>(first.size())) {
    const size_t padded = (first.size() + second.size() + kPad - 1) / kPad * kPad;
    x_.reserve(padded);
    y_.reserve(padded);
    for (const std::vector<VXPoint>* group : {&first, &second}) {
        for (const VXPoint& p : *group) {
            x_.push_back(p.x);
            y_.push_back(p.y);
        }
    }
    while (x_.size() < padded) {
        x_.push_back(x_.front());
        y_.push_back(y_.front());
    }
    grey_.resize(padded);
    fractions_.resize(2 * padded);
    pixelWork_.resize(4 * padded);
    vectorReads_.resize(padded);
}

int VXOutlineGrey::EvenRowStride(const VXImage* image) {
    uint8_t* const* rows = image->rows;
    const int h = image->height;
    // The same image, row table, size and first row as last time: the rows are as they were.
    if (image == strideImage_ && rows == strideRows_ && h == strideHeight_ && image->width == strideWidth_ && h > 0 &&
        rows[0] == strideBase_)
        return stride_;
    strideImage_ = image;
    strideRows_ = rows;
    strideHeight_ = h;
    strideWidth_ = image->width;
    strideBase_ = h > 0 ? rows[0] : nullptr;
    stride_ = 0;
    // The vector form takes integer parts as exact floats below 2^23.
    if (h < 2 || image->width < 1 || h > vexilon_outline::kExactBelow ||
        image->width > vexilon_outline::kExactBelow) return 0;
    const VXLineRows even = VXEvenRows(image, 0, h - 1);
    // Rows that overlap or run backwards would put a position's pixels outside the
    // bytes its loads read.
    if (even.rowHi < even.rowLo || even.stride < image->width) return 0;
    stride_ = even.stride;
    return stride_;
}

float VXOutlineGrey::Mean(const TransformationMatrix& m, const VXImage* image) {
    Read(m, image);
    return MeanOf(0, firstCount_);
}

void VXOutlineGrey::Means(const TransformationMatrix& m, const VXImage* image, float& first, float& second) {
    Read(m, image);
    // The two sums side by side, each in its own order: neither waits on the other's
    // additions.
    const float* grey = grey_.data();
    const int secondCount = count_ - firstCount_;
    const int both = firstCount_ < secondCount ? firstCount_ : secondCount;
    float a = 0.0f;
    float b = 0.0f;
    for (int i = 0; i < both; ++i) {
        a += grey[i];
        b += grey[firstCount_ + i];
    }
    for (int i = both; i < firstCount_; ++i) a += grey[i];
    for (int i = both; i < secondCount; ++i) b += grey[firstCount_ + i];
    first = a / static_cast<float>(firstCount_);
    second = b / static_cast<float>(secondCount);
}

const float* VXOutlineGrey::Greys(const TransformationMatrix& m, const VXImage* image) {
    Read(m, image);
    return grey_.data();
}

float VXOutlineGrey::MeanOf(int from, int to) const {
    float sum = 0.0f;
    for (int i = from; i < to; ++i) sum += grey_[static_cast<size_t>(i)];
    return sum / static_cast<float>(to - from);
}

void VXOutlineGrey::Read(const TransformationMatrix& m, const VXImage* image) {
    const vexilon_outline::ReadFn vector = ReadFor(VXActiveVectorTarget());
    const int stride = vector != nullptr ? EvenRowStride(image) : 0;
    if (stride > 0) {
        const vexilon_outline::EvenRows rows{image->rows[0], stride, image->width, image->height};
        const size_t padded = x_.size();
        const vexilon_outline::ReadWork work{fractions_.data(),          fractions_.data() + padded,
                                             pixelWork_.data(),           pixelWork_.data() + padded,
                                             pixelWork_.data() + 2 * padded, pixelWork_.data() + 3 * padded,
                                             vectorReads_.data()};
        vector(x_.data(), y_.data(), count_, m, rows, grey_.data(), work);
    } else {
        ReadOneByOne(m, image, (count_ + 3) / 4 * 4);
    }
}

void VXOutlineGrey::ReadOneByOne(const TransformationMatrix& m, const VXImage* image, int padded) {
#if defined(__SSE2__)
    const __m128d a11 = _mm_set1_pd(m.a11), a12 = _mm_set1_pd(m.a12), a13 = _mm_set1_pd(m.a13);
    const __m128d a21 = _mm_set1_pd(m.a21), a22 = _mm_set1_pd(m.a22), a23 = _mm_set1_pd(m.a23);
    const __m128d a31 = _mm_set1_pd(m.a31), a32 = _mm_set1_pd(m.a32), a33 = _mm_set1_pd(m.a33);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 right = _mm_set1_ps(image->width - 2.0f);
    const __m128 bottom = _mm_set1_ps(image->height - 2.0f);
    uint8_t* const* rows = image->rows;
    // Two positions mapped as transformPointsVX maps one: the products summed left to
    // right in double, both coordinates divided by the same w and rounded to float.
    auto map = [&](int i, __m128& x, __m128& y) {
        const __m128d px = _mm_loadu_pd(&x_[static_cast<size_t>(i)]);
        const __m128d py = _mm_loadu_pd(&y_[static_cast<size_t>(i)]);
        const __m128d w = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a13, px), _mm_mul_pd(a23, py)), a33);
        const __m128d nx = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a11, px), _mm_mul_pd(a21, py)), a31);
        const __m128d ny = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a12, px), _mm_mul_pd(a22, py)), a32);
        x = _mm_cvtpd_ps(_mm_div_pd(nx, w));
        y = _mm_cvtpd_ps(_mm_div_pd(ny, w));
    };
    for (int i = 0; i < padded; i += 4) {
        __m128 x0, y0, x1, y1;
        map(i, x0, y0);
        map(i + 2, x1, y1);
        __m128 x = _mm_movelh_ps(x0, x1);
        __m128 y = _mm_movelh_ps(y0, y1);
        // VXInsideInset; a NaN fails every comparison. Positions outside read the
        // pixels at (1, 1) and count 0.
        const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, one), _mm_cmple_ps(x, right)),
                                         _mm_and_ps(_mm_cmpge_ps(y, one), _mm_cmple_ps(y, bottom)));
        // None inside reads no pixel: an image too small for any inside has none to read.
        if (_mm_movemask_ps(inside) == 0) {
            _mm_storeu_ps(&grey_[static_cast<size_t>(i)], _mm_setzero_ps());
            continue;
        }
        x = _mm_or_ps(_mm_and_ps(inside, x), _mm_andnot_ps(inside, one));
        y = _mm_or_ps(_mm_and_ps(inside, y), _mm_andnot_ps(inside, one));
        const __m128 grey = VXBilinearFour(rows, x, y);
        _mm_storeu_ps(&grey_[static_cast<size_t>(i)], _mm_and_ps(inside, grey));
    }
#else
    for (int i = 0; i < padded; ++i) {
        VXPoint p = VXMakePoint(static_cast<float>(x_[static_cast<size_t>(i)]),
                                static_cast<float>(y_[static_cast<size_t>(i)]));
        transformPointsVX(&p, 1, m);
        grey_[static_cast<size_t>(i)] = VXInsideInset(image, p.x, p.y) ? VXBilinear(image, p.x, p.y) : 0.0f;
    }
#endif
}
#endif  // HWY_ONCE
