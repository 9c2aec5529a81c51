// The grey values along the rays a radial finder check walks from one centre. A
// candidate is checked at many thresholds (its threshold sweep, then a finer check),
// and every check walks the same rays through the same positions: sampled once, the
// values are only compared again at each threshold.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "twod/VXFinderSampling.h"

// The first index in [i, end) whose grey is below the threshold (`below`), or not
// below it; `end` when none is (i is at most end). Where SSE is there, four greys are
// compared at a time by the same comparison.
inline size_t VXFirstOnSide(const float* grey, size_t i, size_t end, float threshold, bool below) {
#if defined(__SSE2__)
    const __m128 t = _mm_set1_ps(threshold);
    const int flip = below ? 0 : 0xF;
    for (; i + 4 <= end; i += 4) {
        const int found = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(grey + i), t)) ^ flip;
        if (found != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    for (; i < end; ++i)
        if ((grey[i] < threshold) == below) return i;
    return end;
}

// An allocator whose elements made without a value are left unset: a ray grows its
// kept samples by resizing and then writes every new one, so that nothing is zeroed
// first.
template <typename T>
struct VXUnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = VXUnsetAllocator<U>;
    };
    VXUnsetAllocator() = default;
    template <typename U>
    VXUnsetAllocator(const VXUnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class VXFinderRays {
public:
    // Rays of at most this many directions over half a turn share the samples.
    static constexpr int kDirections = 64;
    // Samples kept per ray: beyond them (a walk through a huge candidate) the ray is
    // sampled as it is walked, and the memory stays small.
    static constexpr size_t kMaxKept = 2048;
    static constexpr size_t kFirstKept = 128;

    // One ray's kept samples, and the position of the next one, reached from the ray's
    // start by the same additions a step-by-step walk makes.
    class Ray {
    public:
        using Greys = std::vector<float, VXUnsetAllocator<float>>;
        const Greys& Grey() const { return grey_; }
        // The index of the first kept sample beyond the frame (the size when none is):
        // the frame is convex, so a ray that leaves it never comes back, and the samples
        // before this one are all grey values.
        size_t FirstOutside() const { return firstOutside_; }

        // Samples the ray on until it holds `count` values (never more than kMaxKept);
        // false when it could take none.
        bool Extend(const VXImage* image, size_t count) {
            count = std::min(count, kMaxKept);
            size_t i = grey_.size();
            if (count <= i) return false;
            grey_.resize(count);
            float* out = grey_.data();
            const VXFrameGrey frame(image);
            // Four positions at a time while all four lie in the frame; they are
            // reached by the same additions one at a time.
#if defined(VX_FRAME_GREY_FOUR)
            // A position and the step side by side in the low lanes of a vector: one
            // addition of the two makes the x and y sums of a step.
            const __m128 step = _mm_setr_ps(step_.x, step_.y, 0.0f, 0.0f);
            __m128 p = _mm_setr_ps(next_.x, next_.y, 0.0f, 0.0f);
            while (i + 4 <= count && firstOutside_ == kMaxKept) {
                const __m128 p1 = _mm_add_ps(p, step), p2 = _mm_add_ps(p1, step), p3 = _mm_add_ps(p2, step);
                const __m128 firstTwo = _mm_movelh_ps(p, p1), lastTwo = _mm_movelh_ps(p2, p3);
                const __m128 x = _mm_shuffle_ps(firstTwo, lastTwo, _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 y = _mm_shuffle_ps(firstTwo, lastTwo, _MM_SHUFFLE(3, 1, 3, 1));
                if (!frame.InsideFour(x, y)) break;
                frame.AtFour(x, y, out + i);
                p = _mm_add_ps(p3, step);
                i += 4;
            }
            alignas(16) float kept[4];
            _mm_store_ps(kept, p);
            next_ = VXMakePoint(kept[0], kept[1]);
#else
            while (i + 4 <= count && firstOutside_ == kMaxKept) {
                float x[4], y[4];
                VXPoint p = next_;
                for (int k = 0; k < 4; ++k) {
                    x[k] = p.x;
                    y[k] = p.y;
                    p.x += step_.x;
                    p.y += step_.y;
                }
                if (!frame.InsideFour(x, y)) break;
                frame.AtFour(x, y, out + i);
                next_ = p;
                i += 4;
            }
#endif
            for (; i < count; ++i) {
                const float x = next_.x, y = next_.y;
                next_.x += step_.x;
                next_.y += step_.y;
                if (!frame.Inside(x, y)) {
                    out[i] = -1.0f;
                    firstOutside_ = std::min(firstOutside_, i);
                    continue;
                }
                out[i] = frame.At(x, y);
            }
            return true;
        }

    private:
        friend class VXFinderRays;
        bool used_ = false;
        float dx_ = 0.0f;
        float dy_ = 0.0f;
        VXPoint next_;
        VXPoint step_;
        size_t firstOutside_ = kMaxKept;
        Greys grey_;
    };

    VXFinderRays(const VXImage* image, float x, float y) : image_(image), x_(x), y_(y) {}

    const VXImage* Image() const { return image_; }
    // Samples the last ray that passed a check needed: the rays of one finder are about
    // as long, so that a fresh ray takes about that many at once. 0 while sampling
    // ahead is off.
    size_t ExpectedLength() const { return sampleAhead_ ? expectedLength_ : 0; }
    void SetExpectedLength(size_t length) { expectedLength_ = length; }
    // Whether rays are sampled ahead as far as the expected length. A check that will
    // likely be refused (the first of a candidate: on textured frames nearly all are)
    // reads no further than its walks go; the checks of a candidate that passed read
    // ahead. On by default.
    void SampleAhead(bool on) { sampleAhead_ = on; }
    float X() const { return x_; }
    float Y() const { return y_; }

    // The ray of direction `index` (in kDirections steps) stepping by (dx, dy) from the
    // centre, or by (-dx, -dy) from one step behind it when `backward`; null when the
    // slot holds another step.
    Ray* RayOf(int index, bool backward, float dx, float dy) {
        if (index < 0 || index >= kDirections) return nullptr;
        Ray& s = (backward ? backward_ : forward_)[static_cast<size_t>(index)];
        if (!s.used_) {
            s.used_ = true;
            s.dx_ = dx;
            s.dy_ = dy;
            s.next_ = backward ? VXMakePoint(x_ - dx, y_ - dy) : VXMakePoint(x_, y_);
            s.step_ = backward ? VXMakePoint(-dx, -dy) : VXMakePoint(dx, dy);
            // A finder's three rings and a little beyond, for modules of a few pixels.
            s.grey_.reserve(kFirstKept);
        } else if (s.dx_ != dx || s.dy_ != dy) {
            return nullptr;
        }
        return &s;
    }

    // The grey at `p`; a negative value beyond the frame.
    float Grey(VXPoint p) const {
        return VXInsideFrameCentred(image_, p.x, p.y) ? VXFrameBilinearCentred(image_, p.x, p.y) : -1.0f;
    }

private:
    const VXImage* image_;
    float x_;
    float y_;
    size_t expectedLength_ = 0;
    bool sampleAhead_ = true;
    std::array<Ray, kDirections> forward_;
    std::array<Ray, kDirections> backward_;
};
