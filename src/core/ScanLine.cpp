#include "core/ScanLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/VXGeometry.h"
#include "core/VXKernels.h"
#include "core/VXLineKernels.h"
#include "core/VXRectangles.h"

namespace {

constexpr float kMinLineLength = 5.0f;
constexpr float kSharpnessToSharpen = 25.0f;
constexpr int kMinSamplesToSharpen = 11;
constexpr int kSpareSampleBytes = 16;  // row-wise filters may read past the last sample
// Finer spacings add no information and would let a caller's value size the buffers.
constexpr float kMinSpacing = 1.0f / 16.0f;
constexpr int kNoRunLimit = 100000000;
constexpr float kZeroDistance = 0.00001f;
// Largest rounding error of a crop crossing, pixels.
constexpr float kCropRounding = 0.01f;
// Half the diagonal of a pixel.
constexpr float kMaxEdgeReach = 0.70710678f;
constexpr float kNoSampleLimit = 1e30f;

// Sharpening: the centre minus a blur of the neighbours. The 7-tap kernel is 9 at the
// centre minus 8 times a normalised Gaussian of sigma 2.5, for half-pixel samples.
constexpr float kSharpen3[3] = {-3.0f, 7.0f, -3.0f};
constexpr float kSharpen7[7] = {-0.73861760f, -1.1018881f, -1.4007741f, 7.4825592f,
                                -1.4007741f, -1.1018881f, -0.73861760f};

bool Finite(const VXPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool InsideRect(const VXPoint& p, float right, float bottom) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= right && p.y <= bottom;
}

// The part of from-to inside [0, right] x [0, bottom], found along the segment (the
// crop counts an end within its area tolerance of a side as inside and leaves it where
// it is); false when none is left. Ends on the rectangle stay where they are.
bool CutToRect(VXPoint& from, VXPoint& to, float right, float bottom) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    float t0 = 0.0f, t1 = 1.0f;
    // Each side limits t by p + t q on its inner side.
    auto limit = [&](float q, float room) {
        if (q == 0.0f) return room >= 0.0f;
        const float t = room / q;
        if (q < 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!limit(-dx, from.x) || !limit(dx, right - from.x) || !limit(-dy, from.y) || !limit(dy, bottom - from.y) ||
        t0 > t1)
        return false;
    const VXPoint a = from;
    auto place = [&](VXPoint& p, float t) {
        if (t == 0.0f) {
            p = a;
        } else {
            p.x = a.x + t * dx;
            p.y = a.y + t * dy;
        }
        // The crossing may land a rounding error outside the side it lies on.
        p.x = std::clamp(p.x, 0.0f, right);
        p.y = std::clamp(p.y, 0.0f, bottom);
    };
    if (t1 < 1.0f) place(to, t1);
    if (t0 > 0.0f) place(from, t0);
    return true;
}

// How far the line runs on through the frame's outermost pixel when p, an end of it,
// lies on a side of the frame that the unit direction (ux, uy) leaves it through: the
// distance to the outer border of that pixel, half a pixel beyond its centre. It is the
// part of the pixel the samples do not cover; at most half a pixel's diagonal, so a line
// grazing the edge gains no more than a pixel holds. -1 when the line does not leave the
// frame at p (p lies inside, or the line runs along the side).
float ReachBeyondFrameEdge(const VXPoint& p, float ux, float uy, float right, float bottom) {
    const bool leaves = (p.x <= kCropRounding && ux < 0.0f) || (p.x >= right - kCropRounding && ux > 0.0f) ||
                        (p.y <= kCropRounding && uy < 0.0f) || (p.y >= bottom - kCropRounding && uy > 0.0f);
    if (!leaves) return -1.0f;
    float reach = kMaxEdgeReach;
    if (ux < 0.0f) reach = std::min(reach, (p.x + 0.5f) / -ux);
    if (ux > 0.0f) reach = std::min(reach, (right + 0.5f - p.x) / ux);
    if (uy < 0.0f) reach = std::min(reach, (p.y + 0.5f) / -uy);
    if (uy > 0.0f) reach = std::min(reach, (bottom + 0.5f - p.y) / uy);
    return std::max(0.0f, reach);
}

// d + 1 + 1 + ... (m ones) in single precision, rounded after every addition as a loop
// of additions rounds it, in a few steps. From d in [0, 1) the k-th sum k + f (f the
// fraction after the first addition) changes binade, and so rounds, only when k is a
// power of two: rounding there is adding and taking away that power of two. Elsewhere,
// from 1 up, adding whole numbers is exact as long as the sum stays below the next
// power of two, so only the additions that reach a new power of two round.
float AddOnesFromAnyStart(float d, int m);

inline float AddOnes(float d, int m) {
    if (m <= 0) return d;
    if (d >= 0.0f && d < 1.0f && m < (1 << 22)) {
        float f = (d + 1.0f) - 1.0f;
        for (int power = 2; power <= m; power *= 2) {
            const float p = static_cast<float>(power);
            f = (f + p) - p;
        }
        return static_cast<float>(m) + f;
    }
    return AddOnesFromAnyStart(d, m);
}

float AddOnesFromAnyStart(float d, int m) {
    constexpr float kExactLimit = 8388608.0f;  // 2^23: beyond it one is below the spacing
    while (m > 0) {
        if (!(d >= 1.0f) || d >= kExactLimit) {
            d += 1.0f;
            --m;
            continue;
        }
        uint32_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        const uint32_t topBits = (bits & 0x7f800000u) + 0x00800000u;  // the next power of two
        float top;
        std::memcpy(&top, &topBits, sizeof top);
        const float room = top - d;  // exact: both are multiples of d's spacing
        int exact = static_cast<int>(room);
        if (static_cast<float>(exact) == room) --exact;  // d + exact stays below top
        exact = std::min(exact, m);
        d += static_cast<float>(exact);
        m -= exact;
        if (m > 0) {
            d += 1.0f;  // reaches top: rounded once, as the loop rounds it
            --m;
        }
    }
    return d;
}


// Set bits of a word, by halves, nibbles and bytes: the builds target processors
// without a population-count instruction, whose library call costs more.
inline int BitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// Crossings measured together by the vector walk.
constexpr int kMeasureLanes = 4;

#if defined(__SSE2__)
// Four runs measured as the scalar walk measures them one after another, each lane with
// the same single-precision operations in the same order (the next lane's start is this
// lane's b / (a + b)): runs k .. k + 3, of colours col, 1 - col, ..., end between samples
// j[i] - 1 and j[i] after m[i] whole samples; d is the part of a sample the first run
// starts with and becomes the part the run after the fourth starts with. widths, colors
// and edges point at run k's slots (edges: the edge after it). False, with nothing
// written, when a run's start lies outside [0, 1) or a run is too long for the sums of
// ones done here: the scalar walk then measures them.
bool MeasureFour(const uint8_t* s, float tf, const VXPoint& origin, float dx, float dy, const int* j, const int* m,
                 uint8_t col, float& d, float* widths, uint8_t* colors, VXPoint* edges) {
    const __m128i jv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(j));
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    const __m128 before = _mm_cvtepi32_ps(_mm_setr_epi32(s[j[0] - 1], s[j[1] - 1], s[j[2] - 1], s[j[3] - 1]));
    const __m128 after = _mm_cvtepi32_ps(_mm_setr_epi32(s[j[0]], s[j[1]], s[j[2]], s[j[3]]));
    const __m128 t = _mm_set1_ps(tf);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 tiny = _mm_set1_ps(kZeroDistance);
    __m128 a = _mm_andnot_ps(sign, _mm_sub_ps(t, before));
    __m128 b = _mm_andnot_ps(sign, _mm_sub_ps(t, after));
    const __m128 aZero = _mm_cmpeq_ps(a, zero);
    const __m128 bZero = _mm_cmpeq_ps(b, zero);
    a = _mm_or_ps(_mm_and_ps(aZero, tiny), _mm_andnot_ps(aZero, a));
    b = _mm_or_ps(_mm_and_ps(bZero, tiny), _mm_andnot_ps(bZero, b));
    const __m128 frac = _mm_div_ps(a, _mm_add_ps(a, b));
    const __m128 next = _mm_div_ps(b, _mm_add_ps(a, b));
    // Each lane starts from the lane before's next; the first from d.
    const __m128 start = _mm_move_ss(_mm_shuffle_ps(next, next, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(d));
    // The sums of ones in AddOnes' short form: every lane with whole samples must start
    // in [0, 1) and be shorter than its limit.
    const __m128i hasWhole = _mm_cmpgt_epi32(mv, _mm_setzero_si128());
    const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(start, zero), _mm_cmplt_ps(start, _mm_set1_ps(1.0f)));
    const __m128i shortRun = _mm_cmplt_epi32(mv, _mm_set1_epi32(1 << 22));
    const __m128i fits = _mm_and_si128(_mm_castps_si128(inRange), shortRun);
    if (_mm_movemask_epi8(_mm_andnot_si128(fits, hasWhole)) != 0) return false;
    const int most = std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 f = _mm_sub_ps(_mm_add_ps(start, one), one);
    for (int power = 2; power <= most; power *= 2) {
        const __m128 p = _mm_set1_ps(static_cast<float>(power));
        const __m128 reached = _mm_castsi128_ps(_mm_cmpgt_epi32(mv, _mm_set1_epi32(power - 1)));
        const __m128 rounded = _mm_sub_ps(_mm_add_ps(f, p), p);
        f = _mm_or_ps(_mm_and_ps(reached, rounded), _mm_andnot_ps(reached, f));
    }
    const __m128 summed = _mm_add_ps(_mm_cvtepi32_ps(mv), f);
    const __m128 whole = _mm_castsi128_ps(hasWhole);
    const __m128 runStart = _mm_or_ps(_mm_and_ps(whole, summed), _mm_andnot_ps(whole, start));
    _mm_storeu_ps(widths, _mm_add_ps(runStart, frac));
    const __m128 pos = _mm_add_ps(_mm_cvtepi32_ps(_mm_sub_epi32(jv, _mm_set1_epi32(1))), frac);
    const __m128 xs = _mm_add_ps(_mm_set1_ps(origin.x), _mm_mul_ps(pos, _mm_set1_ps(dx)));
    const __m128 ys = _mm_add_ps(_mm_set1_ps(origin.y), _mm_mul_ps(pos, _mm_set1_ps(dy)));
    // Edges: x, y, then weight and valid of a new point, both zero.
    const __m128 low = _mm_unpacklo_ps(xs, ys);
    const __m128 high = _mm_unpackhi_ps(xs, ys);
    static_assert(sizeof(VXPoint) == 4 * sizeof(float), "an edge is four lanes");
    _mm_storeu_ps(reinterpret_cast<float*>(edges + 0), _mm_movelh_ps(low, zero));
    _mm_storeu_ps(reinterpret_cast<float*>(edges + 1), _mm_movehl_ps(zero, low));
    _mm_storeu_ps(reinterpret_cast<float*>(edges + 2), _mm_movelh_ps(high, zero));
    _mm_storeu_ps(reinterpret_cast<float*>(edges + 3), _mm_movehl_ps(zero, high));
    const uint8_t other = static_cast<uint8_t>(1 - col);
    colors[0] = col;
    colors[1] = other;
    colors[2] = col;
    colors[3] = other;
    d = _mm_cvtss_f32(_mm_shuffle_ps(next, next, _MM_SHUFFLE(3, 3, 3, 3)));
    return true;
}
#else
bool MeasureFour(const uint8_t*, float, const VXPoint&, float, float, const int*, const int*, uint8_t, float&, float*,
                 uint8_t*, VXPoint*) {
    return false;
}
#endif

// The 64 colour bits from `bytes` on, the first sample's in the lowest bit: on a
// little-endian processor the bytes as they lie, in one load rather than eight.
inline uint64_t BitsWord(const uint8_t* bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
#else
    return VXColourBitsWord(bytes);
#endif
}

}  // namespace

ScanLine::ScanLine(VXRegion* reg, VXImage* img, VXPoint from, VXPoint to, float step) {
    elementsCache.clear();
    region = reg;
    const int sharpen = reg != nullptr && reg->sharpness >= kSharpnessToSharpen ? 1 : 0;
    Construct(img, from, to, step, sharpen);
}

ScanLine::~ScanLine() = default;

uint8_t* ScanLine::Buffer::Reserve(size_t n) {
    if (n > capacity) {
        bytes.reset(new uint8_t[n]);
        capacity = n;
    }
    return bytes.get();
}

void ScanLine::Release() {
    splitsUsed_ = 0;
    bitsThreshold_ = -1;
    elementsCache.clear();
    samples = rawSamples = spareBuffer = nullptr;
    elements = ScanLineElements();
}

void ScanLine::MarkInvalid() {
    startAtFrameEdge = 0;
    endAtFrameEdge = 0;
    startReach_ = 0.0f;
    endReach_ = 0.0f;
    samples = nullptr;
    rawSamples = nullptr;
    spareBuffer = nullptr;
    invalid = 1;
    count = 0;
    elements.widths = nullptr;
    elements.colors = nullptr;
    elements.edges = nullptr;
    elements.count = 0;
}

void ScanLine::Construct(VXImage* img, VXPoint from, VXPoint to, float step, int sharpen) {
    Release();
    count = 0;
    image = img;
    spacing = step;
    length = 0.0f;
    MarkInvalid();
    if (img == nullptr || img->rows == nullptr || img->width < 3 || img->height < 3) return;
    if (!Finite(from) || !Finite(to) || !std::isfinite(step) || step < 0.0f || (step > 0.0f && step < kMinSpacing))
        return;

    // The line runs over the frame's own pixels, from the first to the last real column
    // and row: the working image's padding beyond them is no image. The sampler keeps
    // every read inside the image.
    const int frameWidth = VXFrameWidth(*img);
    const int frameHeight = VXFrameHeight(*img);
    if (frameWidth < 1 || frameHeight < 1) return;
    // A frame one pixel high (wide) has no room between its first and last row: its
    // lines may lie anywhere up to the next row and are sampled on its one row, so that
    // a region's lines spread over it as over a thicker frame.
    const float right = static_cast<float>(std::max(frameWidth - 1, 1));
    const float bottom = static_cast<float>(std::max(frameHeight - 1, 1));
    lastColumn_ = frameWidth == 1 ? 0.0f : kNoSampleLimit;
    lastRow_ = frameHeight == 1 ? 0.0f : kNoSampleLimit;
    VXQuad frame;
    frame.corners[0].x = 0.0f;
    frame.corners[0].y = 0.0f;
    frame.corners[1].x = right;
    frame.corners[1].y = 0.0f;
    frame.corners[2].x = right;
    frame.corners[2].y = bottom;
    frame.corners[3].x = 0.0f;
    frame.corners[3].y = bottom;
    int status = VXCropLineToRect(from, to, frame);
    // An end the crop left a little outside is moved onto the side, not dropped.
    if (status != -1 && !CutToRect(from, to, right, bottom)) status = -1;
    if (status != -1 && (from.x < 0.0f || from.y < 0.0f || to.x < 0.0f || to.y < 0.0f)) {
        from = VXPoint();
        to = VXPoint();
        to.x = 1.0f;
        to.y = 1.0f;
    }
    length = VXDistanceBetweenTwoPoints(from, to);
    // Both ends must lie on or inside the frame's pixels.
    if (status == -1 || length < kMinLineLength || !InsideRect(from, right, bottom) || !InsideRect(to, right, bottom))
        return;

    start = from;
    end = to;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    angle = std::atan2(dy, dx);
    const float unit = spacing > 0.0f ? spacing : 1.0f;
    const float m = length / unit;
    const float startBeyond = ReachBeyondFrameEdge(start, -dx / length, -dy / length, right, bottom);
    const float endBeyond = ReachBeyondFrameEdge(end, dx / length, dy / length, right, bottom);
    // The samples stop less than one step before the end; a line that ends on the
    // frame's edge also reads the step that reaches it, so the last real pixel is read.
    int n = static_cast<int>(m);
    if (endBeyond >= 0.0f && n >= 2) ++n;
    if (n < 2) return;  // no two samples: nothing to split
    invalid = 0;
    startAtFrameEdge = startBeyond >= 0.0f ? 1 : 0;
    endAtFrameEdge = endBeyond >= 0.0f ? 1 : 0;
    stepX = dx / m;
    stepY = dy / m;
    count = n;
    // A run that reaches the frame's edge is measured over the whole outermost pixel,
    // up to its outer border: in samples, what lies before the first sample, and after
    // the last one up to the end and on to that border.
    startReach_ = startAtFrameEdge != 0 ? startBeyond / unit : 0.0f;
    endReach_ = endAtFrameEdge != 0 ? (m - static_cast<float>(n - 1)) + endBeyond / unit : 0.0f;

    // Samples, their spare bytes (zero: filters may read them) and the spare buffer in one block.
    const size_t size = static_cast<size_t>(count);
    samples = sampleStore_.Reserve(2 * size + kSpareSampleBytes);
    std::memset(samples + size, 0, kSpareSampleBytes);
    spareBuffer = samples + size + kSpareSampleBytes;
    Sample();
    rawSamples = samples;
    if (sharpen != 0 && count >= kMinSamplesToSharpen) Sharpen();
    elements.count = 0;
}

namespace {

// Bilinear grey at (x, y), truncated: the reference the vector form repeats.
uint8_t BilinearSample(uint8_t* const* rows, int maxX, int maxY, float x, float y) {
    // Accumulated steps may drift by a fraction of a pixel: the clamp keeps both
    // interpolation neighbours inside the image.
    const int x0 = std::clamp(static_cast<int>(x), 0, maxX - 1);
    const int y0 = std::clamp(static_cast<int>(y), 0, maxY - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const uint8_t* r0 = rows[y0];
    const uint8_t* r1 = rows[y0 + 1];
    const float top = r0[x0] + (static_cast<float>(r0[x0 + 1]) - r0[x0]) * fx;
    const float bot = r1[x0] + (static_cast<float>(r1[x0 + 1]) - r1[x0]) * fx;
    const float v = top + (bot - top) * fy;
    return static_cast<uint8_t>(static_cast<int>(std::min(std::max(v, 0.0f), 255.0f)));
}

uint8_t NearestSample(uint8_t* const* rows, int maxX, int maxY, float x, float y) {
    const int px = std::clamp(static_cast<int>(x + 0.5f), 0, maxX);
    const int py = std::clamp(static_cast<int>(y + 0.5f), 0, maxY);
    return rows[py][px];
}

// The rows a segment's samples can read, when they lie a fixed stride apart in memory
// (the vector forms address pixels from one base); rowHi < rowLo when they do not.
VXLineRows RowsAround(const VXImage* image, const VXPoint& a, const VXPoint& b) {
    return VXEvenRows(image, static_cast<int>(std::min(a.y, b.y)) - 1,
                      static_cast<int>(std::max(a.y, b.y)) + 2);
}

}  // namespace

void VXLinePositions(float& x, float& y, float dx, float dy, int n, float* xs, float* ys) {
    // x and y side by side in one vector of two lanes: each lane adds its own step with
    // one rounding per addition, as the scalar code rounds it, and one instruction
    // makes both. The pairs are then parted into the two arrays, four at a time.
    typedef float Pair __attribute__((vector_size(8)));
    constexpr int kChunk = 64;
    float pairs[2 * kChunk];
    Pair p = {x, y};
    const Pair d = {dx, dy};
    for (int from = 0; from < n; from += kChunk) {
        const int size = std::min(kChunk, n - from);
        int i = 0;
        for (; i + 4 <= size; i += 4) {
            std::memcpy(pairs + 2 * i, &p, sizeof p);
            p += d;
            std::memcpy(pairs + 2 * i + 2, &p, sizeof p);
            p += d;
            std::memcpy(pairs + 2 * i + 4, &p, sizeof p);
            p += d;
            std::memcpy(pairs + 2 * i + 6, &p, sizeof p);
            p += d;
        }
        for (; i < size; ++i) {
            std::memcpy(pairs + 2 * i, &p, sizeof p);
            p += d;
        }
        float* const outX = xs + from;
        float* const outY = ys + from;
        for (int k = 0; k < size; ++k) {
            outX[k] = pairs[2 * k];
            outY[k] = pairs[2 * k + 1];
        }
    }
    x = p[0];
    y = p[1];
}

void ScanLine::Sample() {
    // Locals: the byte stores below could otherwise alias the line's own fields.
    uint8_t* const* rows = image->rows;
    const int maxX = image->width - 1;
    const int maxY = image->height - 1;
    uint8_t* out = samples;
    const int n = count;
    const float dx = stepX;
    const float dy = stepY;
    const float lastX = lastColumn_;
    const float lastY = lastRow_;
    const bool bilinear = spacing > 0.0f;
    const VXLineKernels* vector = VXActiveLineKernels();
    const VXLineRows span = vector != nullptr ? RowsAround(image, start, end) : VXLineRows();
    if (span.rowHi < span.rowLo) vector = nullptr;
    // Positions by repeated addition of the step, a batch at a time; the vector form
    // samples what it can of each batch and the scalar form the rest.
    constexpr int kBatch = 64;
    float xs[kBatch];
    float ys[kBatch];
    float x = start.x;
    float y = start.y;
    // Lines beyond the one row or column of a frame one pixel high or wide read it;
    // elsewhere every position lies on the frame and the limits change nothing.
    const bool limited = lastX < kNoSampleLimit || lastY < kNoSampleLimit;
    for (int j = 0; j < n; j += kBatch) {
        const int size = std::min(kBatch, n - j);
        if (limited) {
            for (int i = 0; i < size; ++i, x += dx, y += dy) {
                xs[i] = std::min(x, lastX);
                ys[i] = std::min(y, lastY);
            }
        } else {
            VXLinePositions(x, y, dx, dy, size, xs, ys);
        }
        int done = 0;
        if (vector != nullptr)
            done = bilinear ? vector->sampleBilinear(xs, ys, size, span, out + j)
                            : vector->sampleNearest(xs, ys, size, span, out + j);
        for (int i = done; i < size; ++i)
            out[j + i] = bilinear ? BilinearSample(rows, maxX, maxY, xs[i], ys[i])
                                  : NearestSample(rows, maxX, maxY, xs[i], ys[i]);
    }
}

void ScanLine::Sharpen() {
    const size_t n = static_cast<size_t>(count) + kSpareSampleBytes;
    rawSamples = rawStore_.Reserve(n);
    std::memcpy(rawSamples, samples, n);
    // From the unsharpened copy: no second copy of the row is needed.
    if (static_cast<double>(spacing) > 0.7)
        VXApplyKernelToRowInt(rawSamples, samples, kSharpen3, count, 3);
    else
        VXApplyKernelToRowInt(rawSamples, samples, kSharpen7, count, 7);
}

int ScanLine::GetElementsByThreshold(float thresholdValue, int maxElements, int exactEnds) {
    return Split(thresholdValue, maxElements, exactEnds, 0);
}

int ScanLine::GetEndElementsByThreshold(float thresholdValue, int maxElements, int exactEnds, int endRuns) {
    return Split(thresholdValue, maxElements, exactEnds, std::max(endRuns, 0));
}

const uint8_t* ScanLine::ColourBits(int t) {
    const VXLineKernels* vector = VXActiveLineKernels();
    if (vector == nullptr) return nullptr;
    // Whole words of bits: the last is partly written (readers mask what lies past the
    // samples), so it starts out zero. The samples' spare bytes let the vector form
    // read past the last one.
    const size_t words = (static_cast<size_t>(count) + 63) / 64;
    uint8_t* bits = bitStore_.Reserve(words * 8);
    if (bitsThreshold_ != t) {
        std::memset(bits + (words - 1) * 8, 0, 8);
        vector->colourBits(samples, count, static_cast<uint8_t>(t), bits);
        bitsThreshold_ = t;
    }
    return bits;
}

int ScanLine::ColourChanges(const uint8_t* bits, int from, uint64_t previous, int limit) const {
    const int n = count;
    int changes = 0;
    for (int base = from; base < n && changes < limit; base += 64) {
        const uint64_t word = BitsWord(bits + base / 8);
        const int valid = std::min(64, n - base);
        uint64_t flips = word ^ ((word << 1) | previous);
        if (valid < 64) flips &= (uint64_t{1} << valid) - 1;
        previous = word >> 63;
        changes += BitCount(flips);
    }
    return std::max(0, std::min(changes, limit));
}

int ScanLine::MiddleGrey(int margin) const {
    // Byte-wide minimum and maximum: the loop compares many samples at once.
    uint8_t darkest = 255;
    uint8_t lightest = 0;
    for (int k = margin; k < count - margin; ++k) {
        darkest = std::min(darkest, samples[k]);
        lightest = std::max(lightest, samples[k]);
    }
    return (darkest + lightest) / 2;
}

int ScanLine::CountRunsByThreshold(float thresholdValue, int maxElements) {
    if (samples == nullptr || invalid == 1 || std::isnan(thresholdValue)) return 0;
    const int t = static_cast<int>(std::clamp(thresholdValue, -1.0f, 256.0f));
    const int limit = maxElements > 0 ? maxElements : kNoRunLimit;
    int changes = 0;
    // Thresholds outside 1 .. 255 colour every sample alike.
    if (t >= 1 && t <= 255) {
        if (const uint8_t* bits = ColourBits(t)) {
            changes = ColourChanges(bits, 0, samples[0] < t ? 1 : 0, limit);
        } else {
            // Without a vector form: every change counted in one plain loop (the
            // compiler's own vector code), then capped at the limit.
            for (int j = 1; j < count; ++j) changes += (samples[j] < t) != (samples[j - 1] < t) ? 1 : 0;
            changes = std::min(changes, limit);
        }
    }
    return changes + 1 + (LightRunBefore(t, 1) ? 1 : 0) + (LightRunAfter(t, 1, changes >= limit) ? 1 : 0);
}

bool ScanLine::LightRunBefore(int t, int exactEnds) const {
    return frameEdgeLightRuns != 0 && exactEnds == 1 && startAtFrameEdge != 0 && samples[0] < t;
}

bool ScanLine::LightRunAfter(int t, int exactEnds, bool stopped) const {
    return frameEdgeLightRuns != 0 && exactEnds == 1 && !stopped && endAtFrameEdge != 0 && samples[count - 1] < t;
}

int ScanLine::Split(float thresholdValue, int maxElements, int exactEnds, int endRuns) {
    if (samples == nullptr || invalid == 1 || std::isnan(thresholdValue)) return 0;
    // Any threshold outside the grey range splits like one just outside it.
    const int t = static_cast<int>(std::clamp(thresholdValue, -1.0f, 256.0f));
    threshold = t;
    const int limit = maxElements > 0 ? maxElements : kNoRunLimit;
    // A split with every run measured also answers a request for the end runs only.
    for (const ScanLineElements& cached : elementsCache) {
        if (cached.threshold == t && cached.limit == limit && cached.exactEnds == exactEnds &&
            cached.frameEdgeLightRuns == frameEdgeLightRuns && (cached.endRuns == 0 || cached.endRuns == endRuns)) {
            elements = cached;
            return cached.count;
        }
    }

    // Thresholds outside 1 .. 255 colour every sample alike.
    const uint8_t* bits = t >= 1 && t <= 255 ? ColourBits(t) : nullptr;
    // At most one run per sample up to the limit, and the light runs of no width at the
    // frame's edges: their edges, widths and colours in one block, kept by the line for
    // the next split or the next Construct. A block already that large is used as it is
    // (the layout then follows that bound); otherwise the colour bits count the changes
    // cheaply (one run more than the changes up to the limit), so that a new block holds
    // about the runs there are rather than one per sample: a long line of few bars
    // stays small and touches few fresh pages.
    constexpr size_t kRunBytes = sizeof(VXPoint) + sizeof(float) + 1;
    constexpr size_t kFirstBlockRuns = 256;
    const size_t edgeRuns = frameEdgeLightRuns != 0 ? 4 : 2;
    if (splitsUsed_ == splitStore_.size()) splitStore_.emplace_back();
    Buffer& store = splitStore_[splitsUsed_];
    const size_t worst = static_cast<size_t>(std::min(count, limit)) + edgeRuns;
    size_t capacity = worst;
    if (bits != nullptr && store.capacity < worst * kRunBytes) {
        capacity = static_cast<size_t>(ColourChanges(bits, 0, samples[0] < t ? 1 : 0, limit)) + edgeRuns;
        // A line made again and again (a probe, a detector's row) grows its block at
        // least twofold from a few hundred runs: a few allocations in all rather than
        // one for every split that holds a few runs more than the last.
        if (store.capacity < capacity * kRunBytes)
            capacity = std::max({capacity, 2 * store.capacity / kRunBytes, kFirstBlockRuns});
    }
    uint8_t* block = store.Reserve(capacity * kRunBytes);
    ++splitsUsed_;
    ScanLineElements split;
    split.edges = reinterpret_cast<VXPoint*>(block);
    split.widths = reinterpret_cast<float*>(block + capacity * sizeof(VXPoint));
    split.colors = block + capacity * (sizeof(VXPoint) + sizeof(float));
    split.threshold = t;
    split.limit = limit;
    split.exactEnds = exactEnds;
    split.endRuns = endRuns;
    split.frameEdgeLightRuns = frameEdgeLightRuns;
    new (split.edges) VXPoint(start);

    // Samples are split at the integer threshold, the key the split is cached under.
    // The walk finds each run's end first and adds its whole samples in one go.
    const float tf = static_cast<float>(t);
    const float unit = spacing > 0.0f ? spacing : 1.0f;
    const uint8_t* s = samples;
    const int n = count;
    const VXPoint origin = start;
    const float dx = stepX;
    const float dy = stepY;
    float* widths = split.widths;
    uint8_t* colors = split.colors;
    VXPoint* edges = split.edges;
    uint8_t colour = s[0] < t ? 1 : 0;
    float d = exactEnds == 1 ? startReach_ : 100.0f / unit;
    int k = 0;
    // A bar cut by the frame's edge: the light run of no width before it stands where
    // its quiet zone lies, beyond the frame. It is no crossing: the limit counts the
    // runs after it.
    if (LightRunBefore(t, exactEnds)) {
        colors[0] = 0;
        widths[0] = 0.0f;
        VXPoint* edge = new (edges + 1) VXPoint();
        edge->x = origin.x;
        edge->y = origin.y;
        k = 1;
    }
    const int runLimit = limit + k;
    int runStart = 1;  // first sample added as a whole one to the open run
    // Measures run kk, of colour col, that ends between samples j - 1 and j after m
    // whole samples, from d (the part of sample j - m - 1 it holds); d becomes the part
    // of sample j the next run holds.
    auto measure = [&](int kk, int j, int m, uint8_t col) {
        d = AddOnes(d, m);
        float a = std::fabs(tf - static_cast<float>(s[j - 1]));
        float b = std::fabs(tf - static_cast<float>(s[j]));
        if (a == 0.0f) a = kZeroDistance;
        if (b == 0.0f) b = kZeroDistance;
        const float frac = a / (a + b);
        const float pos = static_cast<float>(j - 1) + frac;
        colors[kk] = col;
        widths[kk] = d + frac;
        VXPoint* edge = new (edges + kk + 1) VXPoint();
        edge->x = origin.x + pos * dx;
        edge->y = origin.y + pos * dy;
        d = b / (a + b);
    };
    // The run that ends between samples j - 1 and j; true when the limit is reached.
    auto crossing = [&](int j) {
        measure(k, j, j - runStart, colour);
        ++k;
        colour = 1 - colour;
        runStart = j + 1;
        return k >= runLimit;
    };
    // The vector walk notes the crossings of runs pendingK .. pendingK + pending - 1 (in
    // turn of colour pendingColour and the other) and measures four at a time.
    int pendingJ[kMeasureLanes];
    int pendingM[kMeasureLanes];
    int pending = 0;
    int pendingK = 0;
    uint8_t pendingColour = 0;
    auto measurePending = [&]() {
        if (pending == kMeasureLanes &&
            MeasureFour(s, tf, origin, dx, dy, pendingJ, pendingM, pendingColour, d, widths + pendingK,
                        colors + pendingK, edges + pendingK + 1)) {
            pending = 0;
            return;
        }
        for (int i = 0; i < pending; ++i)
            measure(pendingK + i, pendingJ[i], pendingM[i], static_cast<uint8_t>(pendingColour ^ (i & 1)));
        pending = 0;
    };
    auto note = [&](int j) {
        if (pending == 0) {
            pendingK = k;
            pendingColour = colour;
        }
        pendingJ[pending] = j;
        pendingM[pending] = j - runStart;
        ++pending;
        ++k;
        colour = 1 - colour;
        runStart = j + 1;
        if (pending == kMeasureLanes) measurePending();
        return k >= runLimit;
    };

    bool stopped = false;
    if (bits != nullptr) {
        // The colour changes from colour bits made in vector form, 64 samples at a time.
        // With end runs only, the crossings between the first and the last endRuns runs
        // are only counted: past the first ones, the count of the changes left tells
        // where the last ones begin (a line of few runs never needs it).
        const int skipFrom = endRuns > 0 ? endRuns : kNoRunLimit;
        int skipTo = -1;  // not yet known
        uint64_t previous = colour;
        for (int base = 0; base < n && !stopped; base += 64) {
            const uint64_t word = BitsWord(bits + base / 8);
            const int valid = std::min(64, n - base);
            uint64_t changes = word ^ ((word << 1) | previous);
            if (valid < 64) changes &= (uint64_t{1} << valid) - 1;
            previous = word >> 63;
            for (; changes != 0 && !stopped; changes &= changes - 1) {
                if (k >= skipFrom && skipTo < 0) {
                    // Changes up to the limit: k made, this word's from here on, the words after.
                    const int here = BitCount(changes);
                    const int after = ColourChanges(bits, base + 64, previous, runLimit - k - here);
                    skipTo = std::min(runLimit, k + here + after) - endRuns;
                }
                if (k >= skipFrom && k < skipTo) {
                    measurePending();  // skips leave d as it is: the runs before them need it
                    // Skipped changes only count and flip the colour (a skipped run's end is
                    // the next run's start): the word's changes that are all skipped go in
                    // one step. skipTo lies endRuns below the limit, so no skip stops.
                    const int room = skipTo - k;
                    const int here = BitCount(changes);
                    if (here <= room) {
                        k += here;
                        colour ^= static_cast<uint8_t>(here & 1);
                        runStart = base + 63 - __builtin_clzll(changes) + 1;
                        break;
                    }
                    for (int m = 1; m < room; ++m) changes &= changes - 1;
                    k += room;
                    colour ^= static_cast<uint8_t>(room & 1);
                    runStart = base + __builtin_ctzll(changes) + 1;
                    continue;
                }
                stopped = note(base + __builtin_ctzll(changes));
            }
        }
        measurePending();
    } else {
        // The scalar form finds each run's end sample by sample.
        for (int j = 1; j < n && !stopped; ++j) {
            if (colour == 1) {
                while (j < n && s[j] < t) ++j;
            } else {
                while (j < n && s[j] >= t) ++j;
            }
            if (j < n) stopped = crossing(j);
        }
    }
    if (!stopped) d = AddOnes(d, n - runStart);
    colors[k] = colour;
    widths[k] = exactEnds == 1 ? d + (stopped ? 0.0f : endReach_) : 1000.0f / unit;
    split.firstRunAtFrameEdge = startAtFrameEdge;
    split.lastRunAtFrameEdge = stopped ? 0 : endAtFrameEdge;
    VXPoint* last = new (edges + k + 1) VXPoint();
    last->x = origin.x + static_cast<float>(n) * dx;
    last->y = origin.y + static_cast<float>(n) * dy;
    split.count = k + 1;
    if (LightRunAfter(t, exactEnds, stopped)) {
        colors[k + 1] = 0;
        widths[k + 1] = 0.0f;
        new (edges + k + 2) VXPoint(*last);
        split.count = k + 2;
    }

    elementsCache.push_back(split);
    elements = split;
    return split.count;
}
