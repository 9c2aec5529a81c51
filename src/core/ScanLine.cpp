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
// of additions rounds it, in a few steps: from d in [0, 1) in closed form
// (VXAddOnesToFraction). Elsewhere, from 1 up, adding whole numbers is exact as long as
// the sum stays below the next power of two, so only the additions that reach a new
// power of two round.
float AddOnesFromAnyStart(float d, int m);

inline float AddOnes(float d, int m) {
    if (m <= 0) return d;
    if (d >= 0.0f && d < 1.0f && m < (1 << 22)) return VXAddOnesToFraction(d, m);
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

// Runs past the last one a split's block has room for: the vector measurement writes
// whole vectors (of up to 16 lanes), the lanes past the runs holding nothing of use.
constexpr int kMeasureSlack = 16;

// n colours from `first` on, alternating with the other: eight at a time.
inline void FillAlternating(uint8_t* colors, int n, uint8_t first) {
    const uint64_t pattern = first != 0 ? 0x0001000100010001u : 0x0100010001000100u;
    int i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(colors + i, &pattern, sizeof pattern);
    for (; i < n; ++i) colors[i] = static_cast<uint8_t>(first ^ (i & 1));
}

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

ScanLine::ScanLine(VXRegion* reg, VXImage* img, VXPoint from, VXPoint to, float step, const ScanLine* twin) {
    elementsCache.clear();
    region = reg;
    const int sharpen = reg != nullptr && reg->sharpness >= kSharpnessToSharpen ? 1 : 0;
    Construct(img, from, to, step, sharpen, twin);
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
    twin_ = nullptr;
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

void ScanLine::Construct(VXImage* img, VXPoint from, VXPoint to, float step, int sharpen, const ScanLine* twin) {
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
    const bool sharpened = sharpen != 0 && count >= kMinSamplesToSharpen;
    if (twin == nullptr || !TakeTwinSamples(twin, sharpened)) {
        Sample();
        rawSamples = samples;
        if (sharpened) Sharpen();
    }
    elements.count = 0;
}

bool ScanLine::TakeTwinSamples(const ScanLine* twin, bool sharpened) {
    if (twin == nullptr || twin == this || twin->invalid != 0 || twin->image != image || twin->count != count ||
        twin->spacing != spacing || (twin->rawSamples != twin->samples) != sharpened)
        return false;
    // Its runs reach the frame's edges alike, so its splits are this line's too.
    if (twin->startAtFrameEdge != startAtFrameEdge || twin->endAtFrameEdge != endAtFrameEdge ||
        twin->startReach_ != startReach_ || twin->endReach_ != endReach_)
        return false;
    // Along the one row of a frame one pixel high every position is read at y = 0 (the
    // clamp of Sample), so lines that step alike from the same x read the same pixels;
    // likewise down the one column of a frame one pixel wide.
    const bool row = lastRow_ == 0.0f && twin->lastRow_ == 0.0f && stepY == 0.0f && twin->stepY == 0.0f &&
                     start.x == twin->start.x && stepX == twin->stepX;
    const bool column = lastColumn_ == 0.0f && twin->lastColumn_ == 0.0f && stepX == 0.0f &&
                        twin->stepX == 0.0f && start.y == twin->start.y && stepY == twin->stepY;
    if (!row && !column) return false;
    // Read where the twin holds them, not copied: nothing writes a line's samples after
    // Construct, and the twin outlives this line (its splits are read from it too), so
    // every read finds the bytes a copy would hold, the spare zero bytes after them
    // included. The spare buffer stays this line's own.
    samples = twin->samples;
    rawSamples = twin->rawSamples;
    twin_ = twin;
    return true;
}

bool ScanLine::TakeTwinSplit(int t, int limit, int exactEnds) {
    if (twin_ == nullptr) return false;
    // Only a split of every run: the runs between the end runs of a partial one hold
    // nothing to copy.
    const ScanLineElements* from = nullptr;
    for (const ScanLineElements& cached : twin_->elementsCache)
        if (cached.threshold == t && cached.limit == limit && cached.exactEnds == exactEnds &&
            cached.frameEdgeLightRuns == frameEdgeLightRuns && cached.endRuns == 0) {
            from = &cached;
            break;
        }
    if (from == nullptr) return false;
    // The widths and colours are the twin's own: its split blocks stay where they are
    // (a later split takes a block of its own, and none is reused before the twin is
    // made again), so only the edges, which lie on this line, are copied: a long noisy
    // line's twins would otherwise hold as much as it does at every threshold.
    const size_t room = static_cast<size_t>(from->count) + 1;  // edges: one past the last run
    if (splitsUsed_ == splitStore_.size()) splitStore_.emplace_back();
    uint8_t* block = splitStore_[splitsUsed_].Reserve(room * sizeof(VXPoint));
    ++splitsUsed_;
    ScanLineElements split = *from;
    split.edges = reinterpret_cast<VXPoint*>(block);
    // Every edge lies at the twin's positions along the frame's one row (column), where
    // this line's positions are; across it, at this line's own (its steps across are 0).
    // The coordinate across is read once, not after every store (which the compiler
    // must assume may have written it): the same values, one load fewer an edge.
    const VXPoint* const source = from->edges;
    VXPoint* const target = split.edges;
    if (stepY == 0.0f) {
        const float y = start.y;
        for (size_t k = 0; k < room; ++k) {
            VXPoint* edge = new (target + k) VXPoint(source[k]);
            edge->y = y;
        }
    } else {
        const float x = start.x;
        for (size_t k = 0; k < room; ++k) {
            VXPoint* edge = new (target + k) VXPoint(source[k]);
            edge->x = x;
        }
    }
    elementsCache.push_back(split);
    elements = split;
    return true;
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

namespace {

// The positions v, v + step, ... as a loop of single-precision additions rounds them,
// a stretch at a time, into out (room at most); the count written, v then the position
// after the last (0: the caller makes the next addition itself).
//
// Within one binade [2^e, 2^(e+1)) of |v| every float is a multiple of the binade's
// spacing u, so the sum |v| + s (s the step as it changes |v|) rounds to |v| + r u, r
// the nearest whole number to s / u, whenever that lies within u / 2 of the sum and is
// the nearest float to it: when s / u does not end in exactly one half (then the
// rounding would depend on the last bit of v) and |v| + r u stays within [2^e + u,
// 2^(e+1)] (above 2^e + u the sum lies above 2^e, where the spacing is u; at 2^(e+1)
// the floats next to it lie u below and 2u above). Rounding is alike for both signs.
// So from v on the magnitudes go up by r units of the last place while they stay in
// that range, and their bit patterns are v's plus i r, written a vector at a time.
int ExactStretch(float& v, float step, int room, float* out) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint32_t magnitude = bits & 0x7fffffffu;
    const int exponent = static_cast<int>(magnitude >> 23);
    // Zero, subnormal and tiny positions (and huge ones, never on a frame) go one
    // addition at a time: the scaling below stays within the normal range.
    if (exponent < 24 || exponent > 253) return 0;
    const float towards = (bits & 0x80000000u) != 0 ? -step : step;
    // s / u, exact: u = 2^(exponent - 150), so this is a scaling by a power of two.
    const uint32_t scaleBits = static_cast<uint32_t>(277 - exponent) << 23;
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const float units = towards * scale;
    // A step of a good part of the binade (or not a number) gains nothing here.
    if (!(std::fabs(units) < 4194304.0f)) return 0;
    const int whole = static_cast<int>(units);
    const float rest = units - static_cast<float>(whole);  // exact: the fraction of units
    if (std::fabs(rest) == 0.5f) return 0;
    const int r = whole + (rest > 0.5f ? 1 : rest < -0.5f ? -1 : 0);
    const int mantissa = static_cast<int>(magnitude & 0x7fffffu);
    int count;
    if (r > 0) {
        count = (0x800000 - mantissa) / r;
    } else if (r < 0) {
        count = (mantissa - 1) / -r;
    } else {
        // The magnitude stays; at 2^e only when the sum does not drop below it.
        count = mantissa >= 1 || towards >= 0.0f ? room : 0;
    }
    count = std::min(count, room);
    if (count <= 0) return 0;
    const uint32_t delta = static_cast<uint32_t>(r);
    int i = 0;
#if defined(__SSE2__)
    __m128i pattern = _mm_setr_epi32(static_cast<int>(bits), static_cast<int>(bits + delta),
                                     static_cast<int>(bits + 2 * delta), static_cast<int>(bits + 3 * delta));
    const __m128i four = _mm_set1_epi32(static_cast<int>(4 * delta));
    const __m128i sixteen = _mm_set1_epi32(static_cast<int>(16 * delta));
    if (count >= 16) {
        __m128i second = _mm_add_epi32(pattern, four);
        __m128i third = _mm_add_epi32(second, four);
        __m128i fourth = _mm_add_epi32(third, four);
        for (; i + 16 <= count; i += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pattern);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), third);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 12), fourth);
            pattern = _mm_add_epi32(pattern, sixteen);
            second = _mm_add_epi32(second, sixteen);
            third = _mm_add_epi32(third, sixteen);
            fourth = _mm_add_epi32(fourth, sixteen);
        }
    }
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pattern);
        pattern = _mm_add_epi32(pattern, four);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t b = bits + static_cast<uint32_t>(i) * delta;
        std::memcpy(out + i, &b, sizeof b);
    }
    const uint32_t after = bits + static_cast<uint32_t>(count) * delta;
    std::memcpy(&v, &after, sizeof v);
    return count;
}

// n positions of one coordinate: stretches where they are exact, single additions
// between them and for the last few, where working out a stretch costs more.
void StepPositions(float& v, float step, int n, float* out) {
    // A step of zero (either sign) leaves the sum as it is after the first addition (that
    // one only turns a start of -0 into +0 where the step is +0; v + 0 is v for every
    // other v, and -0 + -0 is -0): the constant coordinate of a line along a row or a
    // column, which ExactStretch does not take when it is 0, as the first row's is.
    if (step == 0.0f) {
        if (n <= 0) return;
        out[0] = v;
        v += step;
        std::fill(out + 1, out + n, v);
        return;
    }
    constexpr int kShortest = 12;
    int i = 0;
    while (i < n) {
        const int done = n - i >= kShortest ? ExactStretch(v, step, n - i, out + i) : 0;
        if (done > 0) {
            i += done;
            continue;
        }
        out[i++] = v;
        v += step;
    }
}

}  // namespace

void VXLinePositions(float& x, float& y, float dx, float dy, int n, float* xs, float* ys) {
    // Each coordinate is its own chain of additions.
    StepPositions(x, dx, n, xs);
    StepPositions(y, dy, n, ys);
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
    // Positions by repeated addition of the step, a batch at a time on the stack (long
    // enough for the exact stretches of VXLinePositions to pay; a line holds no buffer
    // of positions, 8 bytes a sample); the vector form samples what it can of a batch,
    // the scalar form a vector's worth where it stops, and the vector form goes on
    // after that.
    constexpr int kBatch = 512;
    float xs[kBatch];
    float ys[kBatch];
    float x = start.x;
    float y = start.y;
    // Lines beyond the one row or column of a frame one pixel high or wide read it;
    // elsewhere every position lies on the frame and the limits change nothing.
    const bool limited = lastX < kNoSampleLimit || lastY < kNoSampleLimit;
    constexpr int kScalarStretch = 16;  // the widest vector's lanes
    for (int from = 0; from < n; from += kBatch) {
        const int size = std::min(kBatch, n - from);
        // The same chains of additions either way; limited, each position is then held
        // on the frame's one row (column) as the chain reaches it, in loops of their own
        // that the compiler runs many positions at a time.
        VXLinePositions(x, y, dx, dy, size, xs, ys);
        if (limited) {
            for (int i = 0; i < size; ++i) xs[i] = std::min(xs[i], lastX);
            for (int i = 0; i < size; ++i) ys[i] = std::min(ys[i], lastY);
        }
        uint8_t* const batch = out + from;
        for (int j = 0; j < size;) {
            if (vector != nullptr)
                j += bilinear ? vector->sampleBilinear(xs + j, ys + j, size - j, span, batch + j)
                              : vector->sampleNearest(xs + j, ys + j, size - j, span, batch + j);
            const int stop = std::min(size, j + kScalarStretch);
            for (; j < stop; ++j)
                batch[j] = bilinear ? BilinearSample(rows, maxX, maxY, xs[j], ys[j])
                                    : NearestSample(rows, maxX, maxY, xs[j], ys[j]);
        }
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

int ScanLine::ColourChanges(const VXLineKernels& vector, int t, int from, int limit) const {
    const int changes = vector.colourChanges(samples, std::max(from, 1), count, static_cast<uint8_t>(t));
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
        if (const VXLineKernels* vector = VXActiveLineKernels()) {
            changes = ColourChanges(*vector, t, 0, limit);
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
    if (twin_ != nullptr && TakeTwinSplit(t, limit, exactEnds)) return elements.count;

    // Thresholds outside 1 .. 255 colour every sample alike.
    const uint8_t* bits = t >= 1 && t <= 255 ? ColourBits(t) : nullptr;
    // At most one run per sample up to the limit, the light runs of no width at the
    // frame's edges and the slack of the vector measurement: their edges, widths and
    // colours in one block, kept by the line for the next split or the next Construct.
    // A block already that large is used as it is
    // (the layout then follows that bound); otherwise the colour bits count the changes
    // cheaply (one run more than the changes up to the limit), so that a new block holds
    // about the runs there are rather than one per sample: a long line of few bars
    // stays small and touches few fresh pages.
    constexpr size_t kRunBytes = sizeof(VXPoint) + sizeof(float) + 1;
    constexpr size_t kFirstBlockRuns = 256;
    const size_t edgeRuns = frameEdgeLightRuns != 0 ? 4 : 2;
    if (splitsUsed_ == splitStore_.size()) splitStore_.emplace_back();
    Buffer& store = splitStore_[splitsUsed_];
    const size_t worst = static_cast<size_t>(std::min(count, limit)) + edgeRuns + kMeasureSlack;
    size_t capacity = worst;
    if (bits != nullptr && store.capacity < worst * kRunBytes) {
        capacity =
            static_cast<size_t>(ColourChanges(*VXActiveLineKernels(), t, 0, limit)) + edgeRuns + kMeasureSlack;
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

    bool stopped = false;
    if (bits != nullptr) {
        // The colour changes from colour bits made in vector form, 64 samples at a time.
        // With end runs only, the crossings between the first and the last endRuns runs
        // are only counted: past the first ones, the count of the changes left tells
        // where the last ones begin (a line of few runs never needs it).
        const int skipFrom = endRuns > 0 ? endRuns : kNoRunLimit;
        int skipTo = -1;  // not yet known
        // The words' crossings are noted first, each word's in one tight loop, then
        // measured a batch at a time in vector form: the runs pendingK .. pendingK +
        // pending - 1, in turn of colour pendingColour and the other. What is left of a
        // batch of whole vectors waits for the next one. Noted runs are followed by
        // kMeasureSlack more that read the last one's samples and have no whole ones.
        constexpr int kNotedBatch = 192;
        int pendingJ[kNotedBatch + 64 + kMeasureSlack];
        int pendingM[kNotedBatch + 64 + kMeasureSlack];
        int pending = 0;
        int pendingK = 0;
        uint8_t pendingColour = 0;
        const VXLineKernels* kernels = VXActiveLineKernels();  // the bits come from a vector form
        const auto measureRuns = kernels->measureRuns;
        // Measures the noted runs, with `all` every one, else whole batches of
        // kMeasureSlack; a run the vector form leaves (one that starts outside [0, 1),
        // the split's first) is measured in the scalar form.
        auto measureNoted = [&](bool all) {
            if (pending == 0) return;
            int done = 0;
            if (all) {
                // The last vector may reach into the slack's runs, which end where the
                // last one does.
                const int lastEnd = pendingJ[pending - 1];
                for (int i = 0; i < kMeasureSlack; ++i) {
                    pendingJ[pending + i] = lastEnd;
                    pendingM[pending + i] = 0;
                }
            }
            for (;;) {
                // Without the slack only whole batches, which no vector reaches past.
                const int upTo = all ? pending : done + (pending - done) / kMeasureSlack * kMeasureSlack;
                if (done >= upTo) break;
                const int got = measureRuns(s, tf, kZeroDistance, pendingJ + done, pendingM + done, upTo - done, origin,
                                            dx, dy, d, widths + pendingK + done, edges + pendingK + done + 1);
                FillAlternating(colors + pendingK + done, got, static_cast<uint8_t>(pendingColour ^ (done & 1)));
                done += got;
                if (done < upTo) {
                    measure(pendingK + done, pendingJ[done], pendingM[done],
                            static_cast<uint8_t>(pendingColour ^ (done & 1)));
                    ++done;
                }
            }
            for (int i = done; i < pending; ++i) {
                pendingJ[i - done] = pendingJ[i];
                pendingM[i - done] = pendingM[i];
            }
            pending -= done;
            pendingK += done;
            pendingColour ^= static_cast<uint8_t>(done & 1);
        };
        uint64_t previous = colour;
        for (int base = 0; base < n && !stopped; base += 64) {
            const uint64_t word = BitsWord(bits + base / 8);
            const int valid = std::min(64, n - base);
            uint64_t changes = word ^ ((word << 1) | previous);
            if (valid < 64) changes &= (uint64_t{1} << valid) - 1;
            previous = word >> 63;
            while (changes != 0 && !stopped) {
                if (k >= skipFrom && skipTo < 0) {
                    // Changes up to the limit: k made, this word's from here on, the words after.
                    const int here = BitCount(changes);
                    const int after = ColourChanges(*kernels, t, base + 64, runLimit - k - here);
                    skipTo = std::min(runLimit, k + here + after) - endRuns;
                }
                if (k >= skipFrom && k < skipTo) {
                    measureNoted(true);  // skips leave d as it is: the runs before them need it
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
                    changes &= changes - 1;
                    continue;
                }
                if (pending == 0) {
                    pendingK = k;
                    pendingColour = colour;
                }
                // Up to the first end run to skip from (while it is still ahead) or the
                // limit: every change of the word is noted, and those past that given back
                // (at most twice a split).
                const int stopAt = k < skipFrom ? std::min(runLimit, skipFrom) : runLimit;
                int p = pending;
                int from = runStart;
                uint64_t rest = changes;
                do {
                    const int j = base + __builtin_ctzll(rest);
                    pendingJ[p] = j;
                    pendingM[p] = j - from;
                    from = j + 1;
                    ++p;
                    rest &= rest - 1;
                } while (rest != 0);
                int taken = p - pending;
                if (taken > stopAt - k) {
                    taken = stopAt - k;
                    p = pending + taken;
                    from = pendingJ[p - 1] + 1;
                    for (int i = 0; i < taken; ++i) changes &= changes - 1;
                } else {
                    changes = 0;
                }
                runStart = from;
                k += taken;
                colour ^= static_cast<uint8_t>(taken & 1);
                pending = p;
                stopped = k >= runLimit;
                if (pending >= kNotedBatch) measureNoted(false);
            }
        }
        measureNoted(true);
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
