/*
 * Runs kissfft transforms and repacks their results as plain floats. The constructor allocates the
 * plan and buffers for one size and kind, and TransformOrdered reuses them on each call. Every
 * result lands in the plan's own buffer before it is copied out, so one plan cannot serve two
 * threads at once.
 */
#include "dotcode/VXFFTAdapter.h"

#include <cstdlib>
#include <vector>

#include <kiss_fft.h>
#include <kiss_fftr.h>

struct VXFFTPlan::Impl {
    kiss_fftr_cfg real = nullptr;
    kiss_fft_cfg complex = nullptr;
    std::vector<kiss_fft_cpx> in;
    std::vector<kiss_fft_cpx> out;

    ~Impl() {
        // Both plan kinds are single malloc'd blocks.
        std::free(real);
        std::free(complex);
    }
};

bool VXFFTSetupUsable(const VXFFTSetup& setup) {
    if (setup.kind == VXFFTKind::Real) return setup.n >= 2 && setup.n % 2 == 0;
    return setup.n >= 1;
}

// Each early return leaves impl_ null, which is what Valid() reports; a half-built Impl frees
// itself.
VXFFTPlan::VXFFTPlan(const VXFFTSetup& setup) : setup_(setup) {
    if (!VXFFTSetupUsable(setup)) return;
    auto impl = std::make_unique<Impl>();
    if (setup.kind == VXFFTKind::Real) {
        impl->real = kiss_fftr_alloc(setup.n, 0, nullptr, nullptr);
        impl->out.resize(static_cast<size_t>(setup.n / 2 + 1));
        if (impl->real == nullptr) return;
    } else {
        impl->complex = kiss_fft_alloc(setup.n, 0, nullptr, nullptr);
        impl->in.resize(static_cast<size_t>(setup.n));
        impl->out.resize(static_cast<size_t>(setup.n));
        if (impl->complex == nullptr) return;
    }
    impl_ = std::move(impl);
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
VXFFTPlan::~VXFFTPlan() = default;

void VXFFTPlan::TransformOrdered(const float* in, float* out) {
    if (impl_ == nullptr || in == nullptr || out == nullptr) return;
    const int n = setup_.n;
    std::vector<kiss_fft_cpx>& spectrum = impl_->out;
    if (setup_.kind == VXFFTKind::Real) {
        kiss_fftr(impl_->real, in, spectrum.data());
        const int h = n / 2;
        out[0] = spectrum[0].r;
        // X(n/2) takes the slot of X(0)'s zero imaginary part: for n = 8, out[1] is X(4) and pairs
        // 1 to 3 fill out[2] to out[7].
        out[1] = spectrum[h].r;
        for (int k = 1; k < h; ++k) {
            out[2 * k] = spectrum[k].r;
            out[2 * k + 1] = spectrum[k].i;
        }
        return;
    }
    for (int k = 0; k < n; ++k) impl_->in[k] = kiss_fft_cpx{in[2 * k], in[2 * k + 1]};
    kiss_fft(impl_->complex, impl_->in.data(), spectrum.data());
    for (int k = 0; k < n; ++k) {
        out[2 * k] = spectrum[k].r;
        out[2 * k + 1] = spectrum[k].i;
    }
}
