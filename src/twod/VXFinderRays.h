// The grey values along the rays a radial finder check walks from one centre. A
// candidate is checked at many thresholds (its threshold sweep, then a finer check),
// and every check walks the same rays through the same positions: sampled once, the
// values are only compared again at each threshold.
#pragma once

#include <array>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXImage.h"

class VXFinderRays {
public:
    // Rays of at most this many directions over half a turn share the samples.
    static constexpr int kDirections = 64;
    // Samples kept per ray: beyond them (a walk through a huge candidate) the ray is
    // sampled as it is walked, and the memory stays small.
    static constexpr size_t kMaxKept = 2048;
    static constexpr size_t kFirstKept = 128;

    VXFinderRays(const VXImage* image, float x, float y) : image_(image), x_(x), y_(y) {}

    const VXImage* Image() const { return image_; }
    float X() const { return x_; }
    float Y() const { return y_; }

    // The samples of the ray of direction `index` (in kDirections steps) stepping by
    // (dx, dy), forwards or backwards; null when the slot holds another step.
    std::vector<float>* Ray(int index, bool backward, float dx, float dy) {
        if (index < 0 || index >= kDirections) return nullptr;
        Slot& s = (backward ? backward_ : forward_)[static_cast<size_t>(index)];
        if (!s.used) {
            s.used = true;
            s.dx = dx;
            s.dy = dy;
            // A finder's three rings and a little beyond, for modules of a few pixels.
            s.grey.reserve(kFirstKept);
        } else if (s.dx != dx || s.dy != dy) {
            return nullptr;
        }
        return &s.grey;
    }

    // The grey at `p`, the i-th position of a ray; a negative value beyond the frame.
    float Grey(std::vector<float>* ray, size_t i, VXPoint p) const {
        if (ray != nullptr && i < ray->size()) return (*ray)[i];
        const float g = VXInsideFrameCentred(image_, p.x, p.y) ? VXFrameBilinearCentred(image_, p.x, p.y) : -1.0f;
        if (ray != nullptr && i == ray->size() && i < kMaxKept) ray->push_back(g);
        return g;
    }

private:
    struct Slot {
        bool used = false;
        float dx = 0.0f;
        float dy = 0.0f;
        std::vector<float> grey;
    };
    const VXImage* image_;
    float x_;
    float y_;
    std::array<Slot, kDirections> forward_;
    std::array<Slot, kDirections> backward_;
};
