// One source compiled once per vector target (see VXLineKernels.h).
#include "core/VXLineKernels.h"

#include "core/VXHighwayTargets.h"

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
    const int k = n / 64 * 64;
    for (int i = 0; i < k; i += lanes) hn::StoreMaskBits(d8, hn::Lt(hn::LoadU(d8, samples + i), t), bits + i / 8);
    return k;
}

// Unused where the dispatcher never picks the target (the x86 baseline, for which the
// scalar form stands in).
[[maybe_unused]] const VXLineKernels kKernels = {ColourBits};

}  // namespace HWY_NAMESPACE
}  // namespace vexilon_lines
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
const VXLineKernels* VXLineKernelsFor(VXVectorTarget target) {
    switch (target) {
#if !defined(VEXILON_SCALAR_PIXELS)
#if HWY_TARGETS & HWY_AVX3
        case VXVectorTarget::AVX512: return &vexilon_lines::N_AVX3::kKernels;
#endif
#if HWY_TARGETS & HWY_AVX2
        case VXVectorTarget::AVX2: return &vexilon_lines::N_AVX2::kKernels;
#endif
#if HWY_TARGETS & HWY_SSE4
        case VXVectorTarget::SSE4: return &vexilon_lines::N_SSE4::kKernels;
#endif
#if HWY_TARGETS & HWY_NEON
        case VXVectorTarget::NEON: return &vexilon_lines::N_NEON::kKernels;
#endif
#endif
        default: return nullptr;
    }
}
#endif
