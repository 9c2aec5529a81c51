// Half- and double-size images for the pyramids and the coarse Gaussian blur.
#include <algorithm>
#include <vector>

#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXPixelKernels.h"

namespace {

// Mean of two bytes rounded down.
inline int Avg(int a, int b) { return (a + b) >> 1; }

void CopyPlacement(const VXImage* src, VXImage* dst) {
    std::copy(src->roi, src->roi + 4, dst->roi);
    dst->cropped = src->cropped;
}

}  // namespace

VXImage* VXImageProcessing_SW_SIMD::ScaleDown2x(VXImage* src) {
    const int w = std::max(0, src->width / 2);
    const int h = std::max(0, src->height / 2);
    VXImage* dst = VXNewImageForWriting(w, h);
    CopyPlacement(src, dst);
    dst->offsetX = src->offsetX / 2;
    dst->offsetY = src->offsetY / 2;
    dst->frame = VXScaledFrameExtent(*src, -1);

    // Columns of whole 32-pixel source groups take the mean of the two row means; the
    // rest the mean of all four. The two differ by at most 1.
    const int paired = 16 * (src->width / 32);
    const VXPixelKernels* vector = VXActivePixelKernels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* top = src->rows[2 * y];
        const uint8_t* bottom = src->rows[2 * y + 1];
        uint8_t* out = dst->rows[y];
        // A row of fewer than 32 pixels (a frame a few pixels wide has thousands) has
        // only the mean of four, without a call to the vector form.
        int x = 0;
        if (paired > 0) {
            x = vector ? vector->halveRows(top, bottom, out, paired) : 0;
            for (; x < paired; ++x)
                out[x] = static_cast<uint8_t>(Avg(Avg(top[2 * x], top[2 * x + 1]), Avg(bottom[2 * x], bottom[2 * x + 1])));
        }
        for (; x < w; ++x)
            out[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
    }
    return dst;
}

namespace {

// Horizontally doubled and re-centred row: P[k] = avg(H[k - 1], H[k]) with
// H[2x] = S[x], H[2x + 1] = avg(S[x], S[x + 1]) and H[-1] = S[0]; k < 2 * (q - 1).
void DoubleRow(const uint8_t* row, int sourceColumns, uint8_t* out, const VXPixelKernels* vector) {
    if (sourceColumns <= 0) return;
    out[0] = row[0];
    out[1] = static_cast<uint8_t>(Avg(row[0], Avg(row[0], row[1])));
    const int first = vector ? vector->doubleRow(row, 1, sourceColumns, out) : 1;
    int previous = Avg(row[first - 1], row[first]);
    for (int x = first; x < sourceColumns; ++x) {
        const int even = row[x];
        const int odd = Avg(row[x], row[x + 1]);
        out[2 * x] = static_cast<uint8_t>(Avg(previous, even));
        out[2 * x + 1] = static_cast<uint8_t>(Avg(even, odd));
        previous = odd;
    }
}

}  // namespace

VXImage* VXImageProcessing_SW_SIMD::ScaleUp2x(VXImage* src) {
    VXImage* dst = VXNewImageForWriting(2 * std::max(0, src->width), 2 * std::max(0, src->height));
    ScaleUp2xInto(src, dst);
    return dst;
}

void VXImageProcessing_SW_SIMD::ScaleUp2xInto(VXImage* src, VXImage* dst) {
    const int w = std::max(0, src->width);
    const int h = std::max(0, src->height);
    CopyPlacement(src, dst);
    dst->offsetX = src->offsetX * 2;
    dst->offsetY = src->offsetY * 2;
    dst->frame = VXScaledFrameExtent(*src, 1);
    if (w == 0 || h == 0) return;

    // Source columns before q - 1 go through the smoothing path; q - 1 onwards (all of
    // them for images narrower than one group of 8) through the bilinear tail.
    const int q = 8 * (w / 8);
    const int smoothed = std::max(0, q - 1);
    if (smoothed > 0) {
        std::vector<uint8_t> above(static_cast<size_t>(2 * smoothed));
        std::vector<uint8_t> current(above.size());
        std::vector<uint8_t> below(above.size());
        const VXPixelKernels* vector = VXActivePixelKernels();
        DoubleRow(src->rows[0], smoothed, current.data(), vector);
        above = current;
        for (int r = 0; r < h; ++r) {
            DoubleRow(src->rows[std::min(r + 1, h - 1)], smoothed, below.data(), vector);
            uint8_t* even = dst->rows[2 * r];
            uint8_t* odd = dst->rows[2 * r + 1];
            const int first = vector ? vector->blendRows(above.data(), current.data(), below.data(), even, odd,
                                                         2 * smoothed)
                                     : 0;
            for (int k = first; k < 2 * smoothed; ++k) {
                const int p = current[static_cast<size_t>(k)];
                even[k] = static_cast<uint8_t>(Avg(p, Avg(above[static_cast<size_t>(k)], p)));
                odd[k] = static_cast<uint8_t>(Avg(p, Avg(below[static_cast<size_t>(k)], p)));
            }
            std::swap(above, current);
            std::swap(current, below);
        }
    }

    // The bilinear tail. An image a few pixels wide (thousands of rows) goes through
    // here whole, so the output row each row blends with is looked up once a row; the
    // first row blends with nothing above.
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = src->rows[r];
        const uint8_t* next = src->rows[std::min(r + 1, h - 1)];
        uint8_t* even = dst->rows[2 * r];
        uint8_t* odd = dst->rows[2 * r + 1];
        // Blended with the output row just above, written in the previous pass.
        const uint8_t* upper = r > 0 ? dst->rows[2 * r - 1] : nullptr;
        for (int x = smoothed; x < w; ++x) {
            const int right = std::min(x + 1, w - 1);
            const int a = row[x], b = row[right], c = next[x], d = next[right];
            const int v = a, u = Avg(a, b), s = Avg(a, c), t = (a + b + c + d) >> 2;
            int top0 = v, top1 = u;
            if (upper != nullptr) {
                top0 = Avg(v, upper[2 * x]);
                top1 = Avg(u, upper[2 * x + 1]);
            }
            even[2 * x] = static_cast<uint8_t>(top0);
            even[2 * x + 1] = static_cast<uint8_t>(top1);
            odd[2 * x] = static_cast<uint8_t>(Avg(s, v));
            odd[2 * x + 1] = static_cast<uint8_t>(Avg(t, u));
        }
    }
}
