// Block description: a magnitude-weighted histogram of the 36 edge-direction bins,
// smoothed, with a main peak and a second peak 45..135 degrees away.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/BarcodeRegions.h"
#include "imaging/VXPixelKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMagnitudeFloor = 9;  // only magnitudes above this count
// Added to eight bytes of magnitude below 128 (top bits cleared), sets the top bit of
// each byte above the floor, with no carry into the next byte.
constexpr uint64_t kLowBytes = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kTopBits = 0x8080808080808080u;
constexpr uint64_t kToTopBit = 0x0101010101010101u * (0x80 - (kMagnitudeFloor + 1));
// The same for angle bytes of VX_kAngleBins and more.
static_assert(VX_kAngleBins < 0x80, "bins are told from the low seven bits of a byte");
constexpr uint64_t kToOutsideBins = 0x0101010101010101u * (0x80 - VX_kAngleBins);
// Neighbour bins weigh 0.75 and the sum is divided by 2.5: the same in quarters.
constexpr int kSideWeight = 3;
constexpr int kCentreWeight = 4;
constexpr int kSmoothingDivisor = 10;
constexpr int64_t kExactInFloat = int64_t{1} << 24;
constexpr int kSecondPeakFrom = 9;  // bins from the main peak: 45 degrees
constexpr int kSecondPeakTo = 27;   // 135 degrees
constexpr float kEmptyEnergyPerPixel = 3.06f;
constexpr float kMin1DPeak = 500.0f;
constexpr float kMin1DPeakShare = 0.17f;
constexpr float kMin2DPeak = 250.0f;

// Bin i modulo 36 for i in -36 .. 71: no caller reaches further from 0 .. 35.
inline int Bin(int i) { return i < 0 ? i + VX_kAngleBins : i >= VX_kAngleBins ? i - VX_kAngleBins : i; }

}  // namespace

BlockGrid BarcodeRegions::MakeBlockGrid(int width, int height, int blockSize, const NSVexilon::Rect* roi) {
    BlockGrid grid;
    grid.blockSize = blockSize;
    if (blockSize <= 0 || width <= 0 || height <= 0) return grid;
    if (!roi) {
        grid.cols = width / blockSize;
        grid.rows = height / blockSize;
        return grid;
    }
    const NSVexilon::Rect r = VXSanitiseRegionOfInterest(*roi);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float bs = static_cast<float>(blockSize);
    grid.x0 = static_cast<int>(r.left * w / 100.0f);
    grid.y0 = static_cast<int>(r.top * h / 100.0f);
    grid.cols = static_cast<int>(r.width * w / 100.0f / bs);
    grid.rows = static_cast<int>(r.height * h / 100.0f / bs);
    // Rounding may push the last block past the image edge: no block may read outside.
    grid.cols = std::max(0, std::min(grid.cols, (width - grid.x0) / blockSize));
    grid.rows = std::max(0, std::min(grid.rows, (height - grid.y0) / blockSize));
    return grid;
}

namespace {

// The largest of v[0 .. n - 1] (n >= 4, none of them NaN) and, in `at`, the first place
// it stands. The largest of any lanes is the largest of all whatever their order, and
// the first lane equal to it, in order, is the first place a scan keeping the strictly
// larger ones ends on; +0 and -0 compare equal, but bins are never -0 (quotients of
// sums that are never negative).
float FirstLargest(const float* v, int n, int& at) {
#if defined(__SSE2__)
    // Whole vectors, the last of them overlapping the one before when n is no multiple
    // of four.
    const int last = n - 4;
    __m128 most = _mm_loadu_ps(v);
    for (int i = 4; i < last; i += 4) most = _mm_max_ps(most, _mm_loadu_ps(v + i));
    most = _mm_max_ps(most, _mm_loadu_ps(v + last));
    most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(2, 3, 0, 1)));
    for (int i = 0;; i += 4) {
        const int from = std::min(i, last);
        const int equal = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v + from), most));
        if (equal != 0) {
            at = from + __builtin_ctz(static_cast<unsigned>(equal));
            return v[at];
        }
    }
#else
    float best = v[0];
    at = 0;
    for (int i = 1; i < n; ++i)
        if (v[i] > best) {
            best = v[i];
            at = i;
        }
    return best;
#endif
}

// The block's description from its 36 bin sums.
VXdataOfBlocks BlockFromBins(const int* bins, int blockSize) {
    // The bins with the last one also before the first and the first also after the
    // last: the smoothing below reads both neighbours without wrapping indices.
    int h[VX_kAngleBins + 2];
    int64_t total = 0;
    for (int i = 0; i < VX_kAngleBins; ++i) {
        h[i + 1] = bins[i];
        total += h[i + 1];
    }
    h[0] = h[VX_kAngleBins];
    h[VX_kAngleBins + 1] = h[1];

    // Smoothing (0.75, 1, 0.75) / 2.5 in integers: the weighted sum is exactly S / 4 for
    // S = 3 h[i-1] + 4 h[i] + 3 h[i+1], so the quotient is S / 10 rounded once. Below
    // 2^24, S is exact in a float and one float division rounds S / 10 to the same
    // float as the double division followed by the conversion (checked for every such
    // S); no S exceeds four times the block's total.
    static_assert(VX_kAngleBins % 4 == 0, "the bins are smoothed four at a time");
    alignas(16) float s[VX_kAngleBins];
    if (4 * total < kExactInFloat) {
#if defined(__SSE2__)
        // Four bins at a time: the same integer sums, conversions and divisions per lane.
        const __m128 divisor = _mm_set1_ps(static_cast<float>(kSmoothingDivisor));
        for (int i = 0; i < VX_kAngleBins; i += 4) {
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 1));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 2));
            static_assert(kSideWeight == 3 && kCentreWeight == 4, "weights by shifts and adds");
            const __m128i sides = _mm_add_epi32(before, after);
            const __m128i sum =
                _mm_add_epi32(_mm_add_epi32(sides, _mm_slli_epi32(sides, 1)), _mm_slli_epi32(centre, 2));
            _mm_store_ps(s + i, _mm_div_ps(_mm_cvtepi32_ps(sum), divisor));
        }
#else
        for (int i = 0; i < VX_kAngleBins; ++i) {
            const int sum = kSideWeight * h[i] + kCentreWeight * h[i + 1] + kSideWeight * h[i + 2];
            s[i] = static_cast<float>(sum) / kSmoothingDivisor;
        }
#endif
    } else {
        for (int i = 0; i < VX_kAngleBins; ++i) {
            const int64_t sum = int64_t{kSideWeight} * h[i] + int64_t{kCentreWeight} * h[i + 1] +
                                int64_t{kSideWeight} * h[i + 2];
            s[i] = static_cast<float>(static_cast<double>(sum) / kSmoothingDivisor);
        }
    }

    // The smoothed bins three times over, so that bins up to 36 before or after the
    // main peak are read without wrapping their indices.
    float e[3 * VX_kAngleBins];
    std::memcpy(e, s, sizeof s);
    std::memcpy(e + VX_kAngleBins, s, sizeof s);
    std::memcpy(e + 2 * VX_kAngleBins, s, sizeof s);
    const float* w = e + VX_kAngleBins;  // w[i] == s[Bin(i)] for i in -36 .. 71

    // Bin 0 takes part in the peak search but not in the total, summed bin by bin in
    // order.
    float T = 0.0f;
    for (int i = 1; i < VX_kAngleBins; ++i) T += s[i];
    // The main peak: the first largest bin.
    int p = 0;
    const float P = FirstLargest(s, VX_kAngleBins, p);
    const float R = T - P - w[p - 1] - w[p + 1] - w[p - 2] - w[p + 2];

    // The second peak: the first largest of the 19 bins from 45 to 135 degrees after
    // the main one, in that order.
    const int lo = p + kSecondPeakFrom;
    int qAt = 0;
    const float Q = FirstLargest(w + lo, kSecondPeakTo - kSecondPeakFrom + 1, qAt);
    const int q = Bin(lo + qAt);

    VXdataOfBlocks block;
    if (kEmptyEnergyPerPixel * blockSize * blockSize >= T) {
        block.type = BLOCK_EMPTY;
    } else {
        const int u = (P >= kMin1DPeak && P >= kMin1DPeakShare * T) ? BLOCK_1D : BLOCK_TEXTURED;
        // Mean of the 22 bins outside the 7-bin windows around both peaks.
        const float R2 = (R - Q - w[q - 1] - w[q + 1] - w[q - 2] - w[q + 2] - w[p - 3] - w[p + 3] - w[q - 3] -
                          w[q + 3]) /
                         22.0f;
        const bool is2D =
            Q >= 0.1f * P && P + Q >= 0.09f * T && 0.2f * Q > std::max(0.0f, R2) && P >= kMin2DPeak;
        block.type = is2D ? BLOCK_2D : u;
    }
    block.angle = Bin(p + 18);
    block.peak = P;
    block.angle2 = Bin(q + 18);
    block.peak2 = Q;
    block.inMerged1D = 0;
    return block;
}

// The top bit of each of eight bytes that is above the floor (a byte of 128 or more has
// it already; below that, adding kToTopBit to the low seven bits carries into it).
inline uint64_t AboveFloorBits(uint64_t eight) { return (((eight & kLowBytes) + kToTopBit) | eight) & kTopBits; }

// The top bit of each of eight angle bytes outside the bins, the same way.
inline uint64_t OutsideBinsBits(uint64_t eight) { return (((eight & kLowBytes) + kToOutsideBins) | eight) & kTopBits; }

// Eight (or four) bytes from p as one word.
template <typename Word>
inline Word Load(const uint8_t* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// True when one of the n magnitudes from m is above the floor.
bool AnyAboveFloor(const uint8_t* m, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8)
        if (AboveFloorBits(Load<uint64_t>(m + x)) != 0) return true;
    if (x + 4 <= n) {
        if (AboveFloorBits(Load<uint32_t>(m + x)) != 0) return true;
        x += 4;
    }
    for (; x < n; ++x)
        if (m[x] > kMagnitudeFloor) return true;
    return false;
}

// True when no magnitude of the block is above the floor: nothing is counted.
bool FlatBlock(const uint8_t* m, int stride, int blockSize) {
    for (int y = 0; y < blockSize; ++y, m += stride)
        if (AnyAboveFloor(m, blockSize)) return false;
    return true;
}

// The description of a block where nothing is counted: that of empty bins (whatever the
// block's size, no energy is below the empty block's).
const VXdataOfBlocks& FlatBlockData() {
    static const VXdataOfBlocks kFlat = [] {
        const int empty[VX_kAngleBins] = {};
        return BlockFromBins(empty, 1);
    }();
    return kFlat;
}

// The largest magnitude of the block whose top left pixel is m.
int BlockMaximum(const uint8_t* m, int stride, int blockSize) {
    uint8_t most = 0;
    for (int y = 0; y < blockSize; ++y, m += stride)
        for (int x = 0; x < blockSize; ++x) most = std::max(most, m[x]);
    return most;
}

// The larger of most and the block's counted magnitudes (above the floor, with a bin).
int StrongestCounted(const uint8_t* a, const uint8_t* m, int stride, int blockSize, int most) {
    for (int y = 0; y < blockSize; ++y, a += stride, m += stride)
        for (int x = 0; x < blockSize; ++x)
            if (m[x] > kMagnitudeFloor && a[x] < VX_kAngleBins) most = std::max(most, static_cast<int>(m[x]));
    return most;
}

// The description of the block whose top left pixel is (left, top), counting its pixels;
// some pixel of the block is above the floor, and blockMaximum is the largest magnitude
// among all of them.
VXdataOfBlocks CountedBlock(const VXImage* angles, const VXImage* magnitudes, int blockSize, int top, int left,
                            int blockMaximum, int* maxMagnitude) {
    // Without a branch per pixel: edge and flat pixels mix unpredictably, and a pixel not
    // counted adds to a spare bin instead. Neighbouring pixels add to separate copies of
    // the histogram, so that repeated bins do not wait on each other's stores.
    const int stride = angles->width;
    constexpr int kSpareBin = VX_kAngleBins;
    int copies[4][VX_kAngleBins + 1] = {};
    // Set when a pixel above the floor has no bin: only then can the strongest counted
    // magnitude fall short of the block's largest.
    uint64_t uncounted = 0;
    // A group of pixels at or below the floor adds nothing (most of a frame is flat) and
    // is passed over. Otherwise the group's bins (the spare one where a pixel is not
    // counted) are formed together, byte by byte.
    auto addGroup = [&](auto word, const uint8_t* a, const uint8_t* m) {
        using Word = decltype(word);
        constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
        const Word above = static_cast<Word>(AboveFloorBits(Load<Word>(m)));
        if (above == 0) return;
        const Word group = Load<Word>(a);
        const Word outside = static_cast<Word>(OutsideBinsBits(group));
        uncounted |= above & outside;
        const Word keep = static_cast<Word>(((above & ~outside) >> 7) * 0xFF);
        const Word bins = static_cast<Word>((group & keep) | (kOnes * kSpareBin & ~keep));
        uint8_t bin[sizeof(Word)];
        std::memcpy(bin, &bins, sizeof bin);
        for (size_t i = 0; i < sizeof(Word); ++i) copies[i & 3][bin[i]] += m[i];
    };
    for (int y = top; y < top + blockSize; ++y) {
        const uint8_t* a = angles->data + static_cast<size_t>(y) * stride + left;
        const uint8_t* m = magnitudes->data + static_cast<size_t>(y) * stride + left;
        int x = 0;
        for (; x + 8 <= blockSize; x += 8) addGroup(uint64_t{}, a + x, m + x);
        if (x + 4 <= blockSize) {
            addGroup(uint32_t{}, a + x, m + x);
            x += 4;
        }
        for (; x < blockSize; ++x) {
            const bool above = m[x] > kMagnitudeFloor;
            // A bin outside 0..35 cannot come from the gradient images; never index with it.
            const bool inBins = a[x] < VX_kAngleBins;
            uncounted |= static_cast<uint64_t>(above && !inBins);
            copies[x & 3][above && inBins ? a[x] : kSpareBin] += m[x];
        }
    }
    // With every pixel above the floor counted, the strongest counted one is the block's
    // largest.
    *maxMagnitude = uncounted == 0 ? std::max(*maxMagnitude, blockMaximum)
                                   : StrongestCounted(angles->data + static_cast<size_t>(top) * stride + left,
                                                      magnitudes->data + static_cast<size_t>(top) * stride + left,
                                                      stride, blockSize, *maxMagnitude);
    int bins[VX_kAngleBins];
    for (int i = 0; i < VX_kAngleBins; ++i) bins[i] = (copies[0][i] + copies[1][i]) + (copies[2][i] + copies[3][i]);
    return BlockFromBins(bins, blockSize);
}

}  // namespace

VXdataOfBlocks BarcodeRegions::GetAngleHistogramAndBlockData(VXImage* angles, VXImage* magnitudes, int blockSize,
                                                             int row, int col, int y0, int x0,
                                                             int* maxMagnitude) {
    const int stride = angles->width;
    const int top = y0 + row * blockSize;
    const int left = x0 + col * blockSize;
    // Many blocks of a frame are flat: they are described without counting.
    const uint8_t* m = magnitudes->data + static_cast<size_t>(top) * stride + left;
    if (FlatBlock(m, stride, blockSize)) return FlatBlockData();
    return CountedBlock(angles, magnitudes, blockSize, top, left, BlockMaximum(m, stride, blockSize), maxMagnitude);
}

void BarcodeRegions::GetBlockRowData(VXImage* angles, VXImage* magnitudes, const BlockGrid& grid, int row,
                                     VXdataOfBlocks* out, int* maxMagnitude) {
    const int blockSize = grid.blockSize;
    const size_t stride = static_cast<size_t>(angles->width);
    const int top = grid.y0 + row * blockSize;
    // The strongest magnitude of each column over the row's height, for as many blocks
    // as fit in the buffer at a time: a block is flat when none of its columns' maxima is
    // above the floor. The columns are read row by row, a vector at a time, instead of
    // each block's short rows one by one.
    constexpr int kMaximaBytes = 1024;
    uint8_t maxima[kMaximaBytes];
    const int perPass = kMaximaBytes / std::max(1, blockSize);
    if (perPass == 0) {
        for (int c = 0; c < grid.cols; ++c)
            out[c] = GetAngleHistogramAndBlockData(angles, magnitudes, blockSize, row, c, grid.y0, grid.x0,
                                                   maxMagnitude);
        return;
    }
    const VXPixelKernels* vector = VXActivePixelKernels();
    for (int c0 = 0; c0 < grid.cols; c0 += perPass) {
        const int blocks = std::min(perPass, grid.cols - c0);
        const int count = blocks * blockSize;
        const int left = grid.x0 + c0 * blockSize;
        const uint8_t* first = magnitudes->data + static_cast<size_t>(top) * stride + left;
        const int done = vector ? vector->columnMaxima(first, stride, blockSize, maxima, count) : 0;
        std::memcpy(maxima + done, first + done, static_cast<size_t>(count - done));
        for (int y = 1; y < blockSize; ++y) {
            const uint8_t* m = first + y * stride;
            for (int x = done; x < count; ++x) maxima[x] = std::max(maxima[x], m[x]);
        }
        for (int k = 0; k < blocks; ++k) {
            const uint8_t* columns = maxima + k * blockSize;
            out[c0 + k] = AnyAboveFloor(columns, blockSize)
                              ? CountedBlock(angles, magnitudes, blockSize, top, left + k * blockSize,
                                             *std::max_element(columns, columns + blockSize), maxMagnitude)
                              : FlatBlockData();
        }
    }
}
