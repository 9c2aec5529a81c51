// One-dimensional forward FFTs (single precision, unnormalised) over kissfft, with the
// ordered output layout the lattice analysis reads: a real transform of n samples packs
// X(0) and X(n/2), both real, into its first two floats and then X(1) ... X(n/2 - 1) as
// (re, im) pairs; a complex transform gives X(0) ... X(n - 1) as (re, im) pairs.
#pragma once

#include <memory>

enum class VXFFTKind { Real, Complex };

// A transform size and kind. kissfft plans keep scratch space inside them, so a setup
// holds no plan and can be shared by every thread; each VXFFTPlan makes its own.
struct VXFFTSetup {
    int n = 0;
    VXFFTKind kind = VXFFTKind::Real;
};

// True for the sizes the adapter takes: even n >= 2 for a real transform, n >= 1 for a
// complex one.
bool VXFFTSetupUsable(const VXFFTSetup& setup);

// The kissfft plan of one caller; never shared between threads.
class VXFFTPlan {
public:
    explicit VXFFTPlan(const VXFFTSetup& setup);
    ~VXFFTPlan();
    VXFFTPlan(const VXFFTPlan&) = delete;
    VXFFTPlan& operator=(const VXFFTPlan&) = delete;

    bool Valid() const { return impl_ != nullptr; }
    const VXFFTSetup& Setup() const { return setup_; }

    // Forward transform of n reals (Real) or n interleaved complex values (Complex) into
    // the ordered layout above; `in` and `out` may be the same buffer. Does nothing on an
    // invalid plan.
    void TransformOrdered(const float* in, float* out);

private:
    struct Impl;  // the kissfft plan and its complex buffers
    VXFFTSetup setup_;
    std::unique_ptr<Impl> impl_;
};
