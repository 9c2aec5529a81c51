#include "dotcode/VXFFT.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Setups of the block analysis, index (n - 32) / 32; filled once and then only read.
VXFFTSetup pffft_cfg_row[kVXFFTTableSizes];
VXFFTSetup pffft_cfg_col[kVXFFTTableSizes];
std::once_flag tablesOnce;

void BuildFFTTables() {
    for (int i = 0; i < kVXFFTTableSizes; ++i) {
        const int n = 32 * (i + 1);
        pffft_cfg_row[i] = VXFFTSetup{n, VXFFTKind::Real};
        pffft_cfg_col[i] = VXFFTSetup{n, VXFFTKind::Complex};
    }
}

int TableIndex(int n) {
    if (n < 32 || n > kVXFFTMaxSize || n % 32 != 0) return -1;
    return (n - 32) / 32;
}

bool BlockInside(const uint8_t* data, int width, int height, int x, int y, int n) {
    return data != nullptr && n > 0 && x >= 0 && y >= 0 && static_cast<long long>(x) + n <= width &&
           static_cast<long long>(y) + n <= height;
}

std::vector<float> BlockAsFloats(const uint8_t* data, int width, int x, int y, int n) {
    std::vector<float> block(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
        const uint8_t* row = data + static_cast<size_t>(y + r) * width + x;
        std::copy(row, row + n, block.begin() + static_cast<size_t>(r) * n);
    }
    return block;
}

// Power of the half-spectrum (X(ky, kx) as interleaved floats at ky * stride + kx) into
// the centred layout of VXFFT.h.
void PowerIntoLayout(const float* spectrum, int stride, int n, float* out, int columns) {
    const int h = n / 2;
    std::fill(out, out + static_cast<size_t>(n) * n, 0.0f);
    for (int ky = 0; ky < n; ++ky) {
        const int r = ((h - ky) % n + n) % n;
        if (r == 0 || r == n - 1) continue;
        const float* row = spectrum + 2 * static_cast<size_t>(ky) * stride;
        float* target = out + static_cast<size_t>(r) * n;
        for (int kx = 0; kx < columns; ++kx) {
            const float re = row[2 * kx], im = row[2 * kx + 1];
            target[h - kx] = re * re + im * im;
        }
    }
}

}  // namespace

void VXFFTInitTables() { std::call_once(tablesOnce, BuildFFTTables); }

const VXFFTSetup* VXFFTRowSetup(int n) {
    const int i = TableIndex(n);
    if (i < 0) return nullptr;
    VXFFTInitTables();
    return &pffft_cfg_row[i];
}

const VXFFTSetup* VXFFTColumnSetup(int n) {
    const int i = TableIndex(n);
    if (i < 0) return nullptr;
    VXFFTInitTables();
    return &pffft_cfg_col[i];
}

namespace {

// The highest kx of a transform of size n asked to stop at lastKx.
int LastColumn(int n, int lastKx) { return lastKx >= 0 && lastKx < n / 2 ? lastKx : n / 2; }

}  // namespace

void fft2Dpffft(const float* in, float* out, int n, const VXFFTSetup* rowSetup, const VXFFTSetup* colSetup,
                int lastKx) {
    if (out == nullptr || n <= 0) return;
    const size_t stride = 2 * static_cast<size_t>(n);
    std::fill(out, out + stride * n, 0.0f);
    if (in == nullptr || rowSetup == nullptr || colSetup == nullptr || rowSetup->n != n || colSetup->n != n ||
        rowSetup->kind != VXFFTKind::Real || colSetup->kind != VXFFTKind::Complex)
        return;
    VXFFTPlan rows(*rowSetup);
    VXFFTPlan columns(*colSetup);
    if (!rows.Valid() || !columns.Valid()) return;
    const int h = n / 2;

    // Rows: the ordered real output unpacked into complex values 0 to n/2.
    std::vector<float> packed(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        rows.TransformOrdered(in + static_cast<size_t>(r) * n, packed.data());
        float* o = out + stride * r;
        o[0] = packed[0];
        o[2 * h] = packed[1];
        std::copy(packed.begin() + 2, packed.end(), o + 2);
    }
    // Columns 0 to n/2: the others follow from the real input's symmetry and are not read.
    std::vector<float> column(stride);
    const int last = LastColumn(n, lastKx);
    for (int kx = 0; kx <= last; ++kx) {
        for (int r = 0; r < n; ++r) {
            column[2 * r] = out[stride * r + 2 * kx];
            column[2 * r + 1] = out[stride * r + 2 * kx + 1];
        }
        columns.TransformOrdered(column.data(), column.data());
        for (int r = 0; r < n; ++r) {
            out[stride * r + 2 * kx] = column[2 * r];
            out[stride * r + 2 * kx + 1] = column[2 * r + 1];
        }
    }
}

void VXFFTGetAmplitudesPffft(const uint8_t* data, int width, int height, int x, int y, int n, float* out,
                             const VXFFTSetup* rowSetup, const VXFFTSetup* colSetup, int lastKx) {
    if (out == nullptr || n <= 0 || n > kVXFFTMaxSize) return;
    if (!BlockInside(data, width, height, x, y, n)) {
        std::fill(out, out + static_cast<size_t>(n) * n, 0.0f);
        return;
    }
    const std::vector<float> block = BlockAsFloats(data, width, x, y, n);
    std::vector<float> spectrum(2 * static_cast<size_t>(n) * n);
    fft2Dpffft(block.data(), spectrum.data(), n, rowSetup, colSetup, lastKx);
    // (kx = h has no place in the layout.)
    PowerIntoLayout(spectrum.data(), n, n, out, std::min(LastColumn(n, lastKx) + 1, n / 2));
}

void VXFFTGetAmplitudes(const uint8_t* data, int width, int height, int x, int y, int n, float* out, int lastKx) {
    // kissfft's own two-dimensional real plan is not used: the packaged version makes no
    // plan for 64 x 64 and larger. Row and column plans made for this call serve instead.
    const VXFFTSetup rows{n, VXFFTKind::Real};
    const VXFFTSetup columns{n, VXFFTKind::Complex};
    VXFFTGetAmplitudesPffft(data, width, height, x, y, n, out, &rows, &columns, lastKx);
}
