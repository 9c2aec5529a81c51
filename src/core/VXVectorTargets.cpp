// Processor feature checks of our own, on cpuid and xgetbv: the library must not
// depend on the vector library's run-time part, so that programs linking the static
// library need nothing beyond it.
#include "core/VXVectorTargets.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/VXHighwayTargets.h"
#include <hwy/detect_targets.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
struct X86Features {
    bool sse4 = false;    // SSE4.1, SSE4.2, SSSE3, PCLMUL, AES
    bool avx2 = false;    // AVX, AVX2, BMI1, BMI2, FMA, F16C and the OS saving YMM state
    bool avx512 = false;  // AVX-512 F, VL, DQ, BW and the OS saving ZMM state
};

unsigned long long ReadXcr0() {
    unsigned int lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}

X86Features DetectX86() {
    X86Features f;
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    const auto bit = [](unsigned int reg, int n) { return ((reg >> n) & 1u) != 0; };
    f.sse4 = bit(c, 9) && bit(c, 19) && bit(c, 20) && bit(c, 1) && bit(c, 25);
    const bool osxsave = bit(c, 27);
    const bool avx = bit(c, 28), fma = bit(c, 12), f16c = bit(c, 29);
    unsigned int b7 = 0, c7 = 0, d7 = 0, a7 = 0;
    if (!__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) return f;
    const unsigned long long xcr0 = osxsave ? ReadXcr0() : 0;
    const bool ymmState = (xcr0 & 0x6) == 0x6;
    const bool zmmState = (xcr0 & 0xE6) == 0xE6;
    f.avx2 = f.sse4 && avx && fma && f16c && ymmState && bit(b7, 3) && bit(b7, 5) && bit(b7, 8);
    f.avx512 = f.avx2 && zmmState && bit(b7, 16) && bit(b7, 17) && bit(b7, 30) && bit(b7, 31);
    return f;
}

const X86Features& Features() {
    static const X86Features features = DetectX86();
    return features;
}
#endif

VXVectorTarget DefaultTarget() {
#if defined(VEXILON_SCALAR_PIXELS)
    return VXVectorTarget::Scalar;
#else
    for (VXVectorTarget t : VXCompiledVectorTargets())
        if (VXProcessorRuns(t)) return t;
    return VXVectorTarget::Scalar;
#endif
}

constexpr int kUnset = -1;
std::atomic<int> gSelected{kUnset};

}  // namespace

const char* VXVectorTargetName(VXVectorTarget target) {
    switch (target) {
        case VXVectorTarget::Scalar: return "scalar";
        case VXVectorTarget::SSE4: return "sse4";
        case VXVectorTarget::AVX2: return "avx2";
        case VXVectorTarget::AVX512: return "avx512";
        case VXVectorTarget::NEON: return "neon";
    }
    return "unknown";
}

bool VXProcessorRuns(VXVectorTarget target) {
    switch (target) {
        case VXVectorTarget::Scalar: return true;
#if defined(__x86_64__) || defined(__i386__)
        case VXVectorTarget::SSE4: return Features().sse4;
        case VXVectorTarget::AVX2: return Features().avx2;
        case VXVectorTarget::AVX512: return Features().avx512;
#endif
#if defined(__aarch64__)
        case VXVectorTarget::NEON: return true;
#endif
        default: return false;
    }
}

VXVectorTarget VXActiveVectorTarget() {
    int t = gSelected.load(std::memory_order_relaxed);
    if (t == kUnset) {
        t = static_cast<int>(DefaultTarget());
        int expected = kUnset;
        // A concurrent selection made in the meantime wins.
        if (!gSelected.compare_exchange_strong(expected, t, std::memory_order_relaxed)) t = expected;
    }
    return static_cast<VXVectorTarget>(t);
}

bool VXSelectVectorTarget(VXVectorTarget target) {
    if (!VXProcessorRuns(target)) return false;
    const std::vector<VXVectorTarget>& compiled = VXCompiledVectorTargets();
    if (std::find(compiled.begin(), compiled.end(), target) == compiled.end()) return false;
    gSelected.store(static_cast<int>(target), std::memory_order_relaxed);
    return true;
}

const std::vector<VXVectorTarget>& VXCompiledVectorTargets() {
    struct Compiled {
        long long bit;  // the vector library's flag of the target
        VXVectorTarget target;
    };
    [[maybe_unused]] static constexpr Compiled kBestFirst[] = {
        {HWY_AVX3, VXVectorTarget::AVX512},
        {HWY_AVX2, VXVectorTarget::AVX2},
        {HWY_SSE4, VXVectorTarget::SSE4},
        {HWY_NEON, VXVectorTarget::NEON},
    };
    // Never destroyed, as threads still running at exit may ask for it; built in static
    // storage, so that only its entries take heap.
    using List = std::vector<VXVectorTarget>;
    alignas(List) static unsigned char storage[sizeof(List)];
    static const List* const targets = new (storage) List([] {
        std::vector<VXVectorTarget> list;
#if !defined(VEXILON_SCALAR_PIXELS)
        for (const Compiled& c : kBestFirst)
            if ((HWY_TARGETS & c.bit) != 0) list.push_back(c.target);
#endif
        list.push_back(VXVectorTarget::Scalar);
        return list;
    }());
    return *targets;
}

void VXResetVectorTarget() { gSelected.store(static_cast<int>(DefaultTarget()), std::memory_order_relaxed); }
