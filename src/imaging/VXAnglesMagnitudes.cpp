// Gradient-angle and gradient-magnitude images: the only inputs of the block-grid
// localiser.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/VXGradientPixel.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXPixelKernels.h"

namespace {

constexpr int kBandRows = 6;  // rows computed per step of the kernel
constexpr int kMinRows = 8;   // one band and the rows above and below it
constexpr int kMinColumns = 3;  // one window across

// Band height and thread count: the most threads up to the request that still get a
// whole band of 6 rows each.
void SplitRows(int height, int nThreads, int& threads, int& band) {
    threads = 1;
    band = kBandRows * ((height - 2) / kBandRows);
    for (int t = std::max(1, nThreads); t >= 1; --t) {
        const int candidate = kBandRows * (((height - 2) / t) / kBandRows);
        if (candidate >= kBandRows) {
            threads = t;
            band = candidate;
            return;
        }
    }
}

void ClearRows(VXImage* image, int first, int last) {
    if (first > last) return;
    std::memset(image->data + static_cast<size_t>(first) * static_cast<size_t>(image->width), 0,
                static_cast<size_t>(last - first + 1) * static_cast<size_t>(image->width));
}

void ClearFrame(VXImage* image, int lastComputedRow) {
    ClearRows(image, 0, 0);
    ClearRows(image, lastComputedRow + 1, image->height - 1);
    for (int y = 0; y < image->height; ++y) {
        image->rows[y][0] = 0;
        image->rows[y][image->width - 1] = 0;
    }
}

// Whether n bytes at a and b are the same, and a copy of n bytes: rows of 4 to 16
// bytes as two (overlapping) words each, without a library call. An image a few
// pixels wide (a frame one pixel wide is preprocessed 8 wide) has thousands of rows,
// where the call would cost more than the row.
template <typename Word>
bool SameWords(const uint8_t* a, const uint8_t* b, size_t n) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return a0 == b0 && a1 == b1;
}

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n >= 8 && n <= 16) return SameWords<uint64_t>(a, b, n);
    if (n >= 4 && n < 8) return SameWords<uint32_t>(a, b, n);
    return std::memcmp(a, b, n) == 0;
}

template <typename Word>
void CopyWords(uint8_t* to, const uint8_t* from, size_t n) {
    Word first, last;
    std::memcpy(&first, from, sizeof(Word));
    std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
    std::memcpy(to, &first, sizeof(Word));
    std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 8 && n <= 16) {
        CopyWords<uint64_t>(to, from, n);
    } else if (n >= 4 && n < 8) {
        CopyWords<uint32_t>(to, from, n);
    } else if (n >= 2 && n < 4) {
        CopyWords<uint16_t>(to, from, n);
    } else {
        std::memcpy(to, from, n);
    }
}

// The first column of the image's padding (the columns right of its frame, which
// repeat the frame's last column), when the window of that column lies wholly in the
// frame's last column and the padding: from there every window of a row whose three
// rows repeat their last real pixel is the same. width - 2 (nothing to save) otherwise.
int RepeatedTailStart(const VXImage* src) {
    const int frameWidth = src->frame.width;
    if (frameWidth <= 0 || frameWidth + 1 >= src->width - 2) return src->width - 2;
    return frameWidth;
}

// Whether up, mid and down each hold one value from column tailFrom - 1 to the end:
// then the windows of columns tailFrom .. width - 2 are all alike. Checked on the
// pixels, without branches, so any image gives the outputs the full loop would.
bool TailRepeatsInRows(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int tailFrom, int width) {
    if (tailFrom >= width - 2) return false;
    const int from = tailFrom - 1;
    const uint8_t u = up[from], m = mid[from], d = down[from];
    unsigned differs = 0;
    for (int x = from + 1; x < width; ++x)
        differs |= static_cast<unsigned>((up[x] ^ u) | (mid[x] ^ m) | (down[x] ^ d));
    return differs == 0;
}

}  // namespace

void VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON_MT(VXImage* src, VXImage* angles,
                                                                      VXImage* magnitudes, int firstRow, int lastRow) {
    if (firstRow - 1 > lastRow - kBandRows) return;
    if (firstRow < 1 || lastRow > src->height - 2) return;  // the 3 x 3 window must stay inside
    using namespace VXGradientPixel;
    const int width = src->width;
    const size_t rowBytes = static_cast<size_t>(width);
    const VXPixelKernels* vector = VXActivePixelKernels();
    const int tailFrom = RepeatedTailStart(src);
    // Whether each pair of neighbouring source rows is the same: a row whose window
    // repeats the window of the row above has that row's outputs.
    auto sameRows = [&](int y) { return SameBytes(src->rows[y], src->rows[y + 1], rowBytes); };
    bool upperPairSame = firstRow >= 2 && sameRows(firstRow - 2);
    bool lowerPairSame = sameRows(firstRow - 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        const bool nextPairSame = sameRows(y);
        const bool repeated = y > firstRow && upperPairSame && lowerPairSame && nextPairSame;
        upperPairSame = lowerPairSame;
        lowerPairSame = nextPairSame;
        uint8_t* angle = angles->rows[y];
        uint8_t* magnitude = magnitudes->rows[y];
        if (repeated) {
            CopyBytes(angle + 1, angles->rows[y - 1] + 1, rowBytes - 2);
            CopyBytes(magnitude + 1, magnitudes->rows[y - 1] + 1, rowBytes - 2);
            continue;
        }
        const uint8_t* up = src->rows[y - 1];
        const uint8_t* mid = src->rows[y];
        const uint8_t* down = src->rows[y + 1];
        // Columns whose window lies in the repeated tail all have the outputs of the
        // first such column: only the columns up to it are computed.
        const int last = TailRepeatsInRows(up, mid, down, tailFrom, width) ? tailFrom : width - 2;
        const int limit = last + 2;  // the width the column loops see
        const int first = vector ? vector->anglesMagnitudesRow(up, mid, down, angle, magnitude, limit) : 1;
        // First the magnitudes of the rest of the row in one branch-free loop the
        // compiler vectorises; a strong pixel is one with a magnitude of 20 or more, a
        // weak one gets 0. Then the angles of the strong pixels only.
        for (int x = first; x < limit - 1; ++x) {
            magnitude[x] = Magnitude(GradientX(up, mid, down, x), GradientY(up, down, x));
            angle[x] = 0;
        }
        for (int x = first; x < limit - 1; ++x) {
            if (magnitude[x] == 0) continue;
            angle[x] = AngleBin(GradientX(up, mid, down, x), GradientY(up, down, x));
        }
        if (last < width - 2) {
            std::memset(angle + last + 1, angle[last], static_cast<size_t>(width - 2 - last));
            std::memset(magnitude + last + 1, magnitude[last], static_cast<size_t>(width - 2 - last));
        }
    }
}

int VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(VXImage* src, VXImage* angles, VXImage* magnitudes,
                                                                 int nThreads) {
    if (src->width <= 0 || src->height <= 0) return 0;
    if (src->height < kMinRows || src->width < kMinColumns) {
        // Too few rows for one band, or too few columns for one 3 x 3 window (the
        // coarse levels of a frame a few pixels wide): no pixel has a gradient.
        ClearRows(angles, 0, src->height - 1);
        ClearRows(magnitudes, 0, src->height - 1);
        return 0;
    }
    int threads, band;
    SplitRows(src->height, nThreads, threads, band);
    if (threads == 1) {
        CreateAnglesMagnitudesImages_NEON_MT(src, angles, magnitudes, 1, band);
    } else {
        std::vector<std::thread> workers;
        workers.reserve(static_cast<size_t>(threads));
        for (int k = 0; k < threads; ++k) {
            const int first = 1 + k * band;
            const int last = (k + 1) * band;
            try {
                workers.emplace_back(CreateAnglesMagnitudesImages_NEON_MT, src, angles, magnitudes, first, last);
            } catch (const std::system_error&) {
                // No thread to spare: this band runs on the calling thread instead.
                CreateAnglesMagnitudesImages_NEON_MT(src, angles, magnitudes, first, last);
            }
        }
        for (std::thread& worker : workers) worker.join();
    }
    const int lastComputed = threads * band;
    ClearFrame(angles, lastComputed);
    ClearFrame(magnitudes, lastComputed);
    return 0;
}
