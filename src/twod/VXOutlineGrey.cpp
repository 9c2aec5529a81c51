#include "twod/VXOutlineGrey.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"

VXOutlineGrey::VXOutlineGrey(const std::vector<VXPoint>& modules) : count_(static_cast<int>(modules.size())) {
    const size_t padded = (modules.size() + 3) / 4 * 4;
    x_.reserve(padded);
    y_.reserve(padded);
    for (const VXPoint& p : modules) {
        x_.push_back(p.x);
        y_.push_back(p.y);
    }
    while (x_.size() < padded) {
        x_.push_back(x_.front());
        y_.push_back(y_.front());
    }
    grey_.resize(padded);
}

float VXOutlineGrey::Mean(const TransformationMatrix& m, const VXImage* image) {
    const int padded = static_cast<int>(x_.size());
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
        // VXBilinear on the four.
        const __m128i c0 = _mm_cvttps_epi32(x);
        const __m128i r0 = _mm_cvttps_epi32(y);
        const __m128 fx = _mm_sub_ps(x, _mm_cvtepi32_ps(c0));
        const __m128 fy = _mm_sub_ps(y, _mm_cvtepi32_ps(r0));
        alignas(16) int cc[4], rr[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cc), c0);
        _mm_store_si128(reinterpret_cast<__m128i*>(rr), r0);
        // The two pixels of each row read as one 16-bit word (x86 is little-endian:
        // the left pixel in the low byte), a position's four in one 32-bit lane.
        alignas(16) uint32_t around[4];
        for (int k = 0; k < 4; ++k) {
            uint16_t upper, lower;
            std::memcpy(&upper, rows[rr[k]] + cc[k], sizeof(upper));
            std::memcpy(&lower, rows[rr[k] + 1] + cc[k], sizeof(lower));
            around[k] = static_cast<uint32_t>(upper) | static_cast<uint32_t>(lower) << 16;
        }
        const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(around));
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i a = _mm_and_si128(four, byte);
        const __m128i b = _mm_and_si128(_mm_srli_epi32(four, 8), byte);
        const __m128i c = _mm_and_si128(_mm_srli_epi32(four, 16), byte);
        const __m128i d = _mm_srli_epi32(four, 24);
        const __m128 top = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), fx));
        const __m128 low = _mm_add_ps(_mm_cvtepi32_ps(c), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(d, c)), fx));
        const __m128 grey = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(low, top), fy));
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
    float sum = 0.0f;
    for (int i = 0; i < count_; ++i) sum += grey_[static_cast<size_t>(i)];
    return sum / static_cast<float>(count_);
}
