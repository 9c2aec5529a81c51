// Bullseye verification: lines through a candidate centre count its concentric rings;
// the outline of their outer ends tells round rings from a square with four corners.
#include "twod/VXBullseye.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr int kHalfRays = 96;                 // two per line, 48 lines
constexpr int kMaxRings = 31;                 // room of the ring-count buffer
constexpr int kMaxInvalidInARow = 7;
constexpr int kMaxInvalidLines = 10;
constexpr int kLongGap = 3;                   // missing half-rays in a row that no lone neighbour fills
constexpr int kCornerScoreReach = 3;          // half-rays on each side a corner is compared with
constexpr int kRoundedCornerReach = 6;        // the same for corners that blur rounded off
constexpr int kCornerWindow = 7;              // half-rays around the expected corner
constexpr int kRefineLines = 61;              // corner refinement: -3 .. +3 half-ray steps by 0.1
constexpr float kMaxWalkSteps = 1.0e6f;       // longer walks are refused: no symbol needs them
constexpr float kOutsideGrey = std::numeric_limits<float>::infinity();
constexpr float kOutlineStep = 0.5f;          // step of the outline's lines

// The grey a bullseye walk compares with its threshold: +infinity, light under any
// threshold, outside the inset where no value is read.
float SampledGrey(const VXImage* image, const VXPoint& p) {
    return VXInsideInset(image, p.x, p.y) ? VXBilinearCentred(image, p.x, p.y) : kOutsideGrey;
}

// The first step from `s` to `last` of direction dir from (x, y) in steps (vx, vy)
// whose darkness under `threshold` is not `dark`, or last + 1, every position lying in
// the image's inset: VXBilinearCentred with the four pixels of the last cell read
// kept, as a line walked in steps shorter than a pixel reads the same cell several
// times in a row. The kept values are the very floats VXBilinear forms from them (a
// pixel, its difference to its right-hand neighbour, the cell's corner), so every
// grey is the same to the bit.
int NextChangeInInset(const VXImage* image, float x, float y, float vx, float vy, int dir, int s, int last,
                      bool dark, float threshold) {
    int column = -1, row = -1;  // no cell yet: positions in the inset lie in cells 0 and on
    float left = 0.0f, top = 0.0f;
    float topLeft = 0.0f, topRise = 0.0f, bottomLeft = 0.0f, bottomRise = 0.0f;
    for (; s <= last; ++s) {
        const float d = static_cast<float>(dir * s);
        const float px = x + d * vx - 0.5f, py = y + d * vy - 0.5f;
        const int c0 = static_cast<int>(px);
        const int r0 = static_cast<int>(py);
        if (c0 != column || r0 != row) {
            const uint8_t* upper = image->rows[r0];
            const uint8_t* lower = image->rows[r0 + 1];
            topLeft = static_cast<float>(upper[c0]);
            topRise = static_cast<float>(upper[c0 + 1] - upper[c0]);
            bottomLeft = static_cast<float>(lower[c0]);
            bottomRise = static_cast<float>(lower[c0 + 1] - lower[c0]);
            left = static_cast<float>(c0);
            top = static_cast<float>(r0);
            column = c0;
            row = r0;
        }
        const float fx = px - left;
        const float fy = py - top;
        const float upperGrey = topLeft + topRise * fx;
        const float lowerGrey = bottomLeft + bottomRise * fx;
        if ((upperGrey + (lowerGrey - upperGrey) * fy < threshold) != dark) break;
    }
    return s;
}

#if defined(__SSE2__)
// NextChangeInInset four steps at a time, each lane forming its position and grey in
// the same operations and order (no contraction), so that every decision is the plain
// one's; the steps short of a whole four, the plain way.
int NextChangeInInsetFour(const VXImage* image, float x, float y, float vx, float vy, int dir, int s, int last,
                          bool dark, float threshold) {
    const __m128 ox = _mm_set1_ps(x), oy = _mm_set1_ps(y), stepX = _mm_set1_ps(vx), stepY = _mm_set1_ps(vy);
    const __m128 half = _mm_set1_ps(0.5f), t = _mm_set1_ps(threshold);
    const __m128i lanes = _mm_setr_epi32(0, dir, 2 * dir, 3 * dir);
    // Lanes whose darkness is not `dark`: below the threshold when looking for dark.
    const int other = dark ? 0xF : 0;
    for (; s + 3 <= last; s += 4) {
        const __m128 d = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(dir * s), lanes));
        const __m128 px = _mm_sub_ps(_mm_add_ps(ox, _mm_mul_ps(d, stepX)), half);
        const __m128 py = _mm_sub_ps(_mm_add_ps(oy, _mm_mul_ps(d, stepY)), half);
        const __m128 grey = VXBilinearFour(image->rows, px, py);
        const int found = _mm_movemask_ps(_mm_cmplt_ps(grey, t)) ^ other;
        if (found != 0) return s + __builtin_ctz(static_cast<unsigned>(found));
    }
    return NextChangeInInset(image, x, y, vx, vy, dir, s, last, dark, threshold);
}
#endif

// The ratio of pair i of one line's ring counts: run i + 1 against run i (against
// run i - 1, of the same colour, where run i is the centre's neighbour b - 1, b being
// the centre), the larger over the smaller. Its divisor must not be 0.
template <typename Count>
float PairRatio(int i, int b, const Count& at) {
    float ratio = at(i + 1) / (i == b - 1 ? at(i - 1) : at(i));
    if (ratio < 1.0f) ratio = 1.0f / ratio;
    return ratio;
}

// Whether neighbouring pairs' ratios change too much: pair i's against `previous`, the
// ratio of the pair before (1 before the first).
inline bool RatioJumps(float ratio, float previous) {
    const float change = ratio / previous;
    return change < 0.33f || change > 3.0f;
}

// The balance check of one line's ring counts, `at(i)` being the count of run i for
// i from -1 (the last run) to rings - 1.
template <typename Count>
int CountsBalanced(int rings, const Count& at) {
    const int b = rings / 2;
    float previous = 1.0f;
    for (int i = 0; i <= rings - 2; ++i) {
        if (at(i) == 0.0f || at(i + 1) == 0.0f) return 0;
        if (i == b) continue;
        if ((i == b - 1 ? at(i - 1) : at(i)) == 0.0f) return 0;
        const float ratio = PairRatio(i, b, at);
        if (RatioJumps(ratio, previous)) return 0;
        previous = ratio;
    }

    float sumCentre = 0.0f, sumOther = 0.0f;
    for (int i = 0; i < rings; ++i) {
        if (i == b) continue;
        (((i - b) & 1) == 0 ? sumCentre : sumOther) += at(i);
    }
    const float meanCentre = sumCentre / static_cast<float>(b - 1 > 0 ? b - 1 : 1);
    const float meanOther = sumOther / static_cast<float>(b + 1);
    float balance = (meanCentre + meanOther) / 2.0f / at(b);
    if (balance < 1.0f) balance = 1.0f / balance;
    if (balance > 4.0f) return 0;

    for (int i = 0; i < rings; ++i) {
        if (i == b) continue;
        const float mean = ((i - b) & 1) == 0 ? meanCentre : meanOther;
        if (!(mean > 0.0f)) return 0;
        const float r = at(i) / mean;
        if (r < 0.6f || r > 1.8f) return 0;
    }
    return 1;
}

// The positions of one line's steps: step s of direction dir (-1 or +1) lies at
// (x + dir * s * vx, y + dir * s * vy), step 0 at (x, y).
struct LinePositions {
    float x, y, vx, vy;
    VXPoint operator()(int dir, int s) const {
        return s == 0 ? VXMakePoint(x, y) : VXMakePoint(x + dir * s * vx, y + dir * s * vy);
    }
};

// One line through (x, y) at `angle`, walked outwards both ways in steps of `step`
// until it has crossed `rings` runs. A position is dark when its grey lies below the
// threshold, +infinity being read where nothing is. `centreGrey()` is the centre's
// grey; `next(dir, from, last, dark, position, inside)` the first step from `from` to
// `last` in direction dir whose darkness is not `dark` (last + 1 when none is),
// `position(dir, s)` giving the position of step s when it has to be read and
// `inside` std::true_type when every one of them lies inside the image's inset.
// With kEarlyRefusal, a line whose ring counts already fail the balance check is
// refused as soon as they do, without walking on: the same verdict, but the middle of
// its central run is then not written (the outline's checks do not read it).
template <bool kInsetKnown, bool kEarlyRefusal, typename CentreGrey, typename Next>
BullseyeLine VerifyLine(float x, float y, float angle, float step, float halfSize, float* centreX, float* centreY,
                        int rings, const VXImage* image, float threshold, const CentreGrey& centreGrey,
                        const Next& next) {
    BullseyeLine line;
    if (image == nullptr || rings < 3 || rings > kMaxRings || !(step > 0.0f) || !(halfSize > 0.0f)) return line;
    const float budget = 2.5f * halfSize;
    // The room asked around the centre: half the budget, for eleven rings as for
    // seven. A full-range bullseye's counted rings end about 5.5 modules out (a radius
    // of 9 modules makes the budget 11.25), and a symbol of one layer drawn flush with
    // the frame has only 9.5 modules on each side of its centre: the whole budget
    // would refuse every line. Positions outside the image read light, as the
    // symbol's margin would.
    const float reach = budget / 2.0f;
    if (!(x - reach >= 0.0f && x + reach <= image->width - 1.0f && y - reach >= 0.0f &&
          y + reach <= image->height - 1.0f))
        return line;

    const float vx = std::cos(angle) * step, vy = std::sin(angle) * step;
    if (!(budget / step <= kMaxWalkSteps)) return line;
    const int maxSteps = static_cast<int>(budget / step);
    const int b = rings / 2;
    // Samples per run, the centre's own position counted once. Whole numbers far
    // below 2^24, so the sums are exact and the same as counting in floats.
    std::array<int, kMaxRings> tally{};
    tally[b] = 1;
    const VXPoint centre = VXMakePoint(x, y);
    const bool centreDark = centreGrey() < threshold;
    // The position at step s of direction dir; only the ends of runs need it, and
    // whoever reads a grey not read before.
    const LinePositions position{x, y, vx, vy};
    const auto count = [&](int i) { return static_cast<float>(tally[static_cast<size_t>(i < 0 ? i + rings : i)]); };
    // The balance check's ratio test of pair i (0 .. rings - 2, not b), which reads
    // runs i - 1 to i + 1 (and b - 2 for b + 1, whose pair before is b - 1); those runs
    // are complete when it is asked. Counts of complete runs other than the centre are
    // never 0.
    const auto pairFails = [&](int i) {
        const float previous = i == 0 ? 1.0f : PairRatio(i == b + 1 ? b - 1 : i - 1, b, count);
        return RatioJumps(PairRatio(i, b, count), previous);
    };
    // Whether the runs complete once run `done` has ended (the centre when the second
    // walk leaves it) already fail the balance check's ratio test.
    const auto refusedSoFar = [&](int done) {
        // Below five rings the centre's neighbour pair reads the far side's run.
        if (b < 2) return false;
        if (done < b) {
            // Runs b - 1 down to `done` are complete.
            if (done <= b - 3 && pairFails(done + 1)) return true;
            return done == 0 && pairFails(0);
        }
        if (done == b) return pairFails(b - 1);
        // Runs b + 1 up to `done` are complete; the last pair waits for the outer end.
        return done >= b + 2 && done <= rings - 2 && pairFails(done - 1);
    };

    // One walk from the centre outwards; returns false when it runs out of budget.
    // `dir` is -1 towards the lower indices, +1 towards the higher ones. A run's
    // samples are counted when it ends, from the step at which it began.
    // `inside` is std::true_type when every position of the walk lies in the inset.
    const auto walkKnowing = [&](int dir, VXPoint* centreEnd, VXPoint* outerEnd, auto inside) {
        bool colour = centreDark;
        int run = b, begun = 1;
        *centreEnd = centre;
        for (int s = next(dir, 1, maxSteps, colour, position, inside); s <= maxSteps;
             s = next(dir, s + 1, maxSteps, colour, position, inside)) {
            tally[run] += s - begun;
            begun = s;
            if (run == (dir < 0 ? 0 : rings - 1)) {
                *outerEnd = position(dir, s - 1);
                return !(kEarlyRefusal && dir < 0 && refusedSoFar(0));
            }
            if (run == b) *centreEnd = position(dir, s - 1);
            if constexpr (kEarlyRefusal) {
                if ((run != b || dir > 0) && refusedSoFar(run)) return false;
            }
            run += dir;
            colour = !colour;
        }
        return false;
    };
    // Each coordinate of the positions changes monotonically with s (rounding keeps
    // the order of products and sums), so when the first and the last lie in the
    // inset, every one between does. Greys read before need not know.
    const auto walk = [&](int dir, VXPoint* centreEnd, VXPoint* outerEnd) {
        if constexpr (kInsetKnown) {
            const VXPoint first = position(dir, 1), last = position(dir, maxSteps);
            if (maxSteps >= 1 && VXInsideInset(image, first.x, first.y) && VXInsideInset(image, last.x, last.y))
                return walkKnowing(dir, centreEnd, outerEnd, std::true_type{});
        }
        return walkKnowing(dir, centreEnd, outerEnd, std::false_type{});
    };

    VXPoint firstEnd, secondEnd;
    if (!walk(-1, &firstEnd, &line.end1)) return line;
    if (!walk(+1, &secondEnd, &line.end2)) return line;

    const float d = VXDistanceBetweenTwoPoints(line.end1, line.end2);
    if (!(d > 0.0f)) return line;
    float ratio = halfSize / (d / 2.0f);
    if (ratio < 1.0f) ratio = 1.0f / ratio;
    if (ratio > 2.0f) return line;

    line.centreX = (firstEnd.x + secondEnd.x) / 2.0f;
    line.centreY = (firstEnd.y + secondEnd.y) / 2.0f;
    if (centreX != nullptr) *centreX = line.centreX;
    if (centreY != nullptr) *centreY = line.centreY;
    if (CountsBalanced(rings, count) == 0) return line;
    line.length = d * step;
    line.valid = 1;
    return line;
}

// One line read from the image: VXCommon2D::MaxicodeVeryfyFinderLine, the plain
// reference, or with kOutline a line of the outline's checks, refused as soon as its
// counts fail and walked four steps at a time where SSE2 is there.
template <bool kOutline>
BullseyeLine ImageLine(float x, float y, float angle, float step, float halfSize, float* centreX, float* centreY,
                       int rings, const VXImage* image, float threshold);

float HalfRayAngle(int k) { return static_cast<float>(kVXPi + k * kVXPi / 48.0); }

int Wrap(int k, int n) { return ((k % n) + n) % n; }

struct Outline {
    std::array<VXPoint, kHalfRays> edges;
    std::array<float, kHalfRays> radii{};
    float lengthSum = 0.0f;
    int validLines = 0;
    int shape = 0;
    int corners[4] = {0, 0, 0, 0};
    bool complete = false;  // every line cast and every half-ray placed
};

// Looks for four corners on the outline, each standing out of the half-rays `reach`
// steps on either side by a pixel or more, one in each quarter turn from the highest,
// each more than anything on the sides between them; writes them to o.corners.
bool FourCorners(Outline& o, int reach) {
    std::array<float, kHalfRays> score{};
    for (int k = 0; k < kHalfRays; ++k) {
        const float s =
            o.radii[k] - (o.radii[Wrap(k - reach, kHalfRays)] + o.radii[Wrap(k + reach, kHalfRays)]) / 2.0f;
        score[k] = s < 1.0f ? 0.0f : s;
    }
    int k0 = 1;
    for (int k = 2; k < kHalfRays; ++k)
        if (score[k] > score[k0]) k0 = k;

    float weakestCorner = 0.0f, strongestSide = 0.0f;
    for (int J = 0; J < 4; ++J) {
        const int centre = k0 + 24 * J;
        int best = -1;
        for (int k = centre - kCornerWindow; k <= centre + kCornerWindow; ++k) {
            const int w = Wrap(k, kHalfRays);
            if (score[w] > 0.0f && (best < 0 || score[w] > score[best])) best = w;
        }
        const float peak = best < 0 ? 0.0f : score[best];
        o.corners[J] = best < 0 ? Wrap(centre, kHalfRays) : best;
        weakestCorner = J == 0 ? peak : std::min(weakestCorner, peak);
        for (int k = centre + 9; k <= centre + 15; ++k) strongestSide = std::max(strongestSide, score[Wrap(k, kHalfRays)]);
    }
    return weakestCorner > strongestSide;
}

// Casts the lines, fills missing half-rays and judges the outline. `greys`, when it
// holds this centre's lines, gives the values read before.
Outline CastOutline(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold,
                    VXBullseyeGreys* greys) {
    Outline o;
    rays = std::min(rays, kHalfRays / 2);
    if (image == nullptr || rays <= 0) return o;
    if (greys != nullptr && !greys->Holds(image, x, y, rays)) greys = nullptr;
    const float halfSize = radius / 2.0f;
    std::array<bool, kHalfRays> present{};
    int invalidRun = 0, invalidTotal = 0, leadingRun = -1;
    for (int j = 0; j < rays; ++j) {
        float cx = 0.0f, cy = 0.0f;
        const float angle = static_cast<float>(j * kVXPi / rays);
        const BullseyeLine line =
            greys == nullptr
                ? ImageLine<true>(x, y, angle, kOutlineStep, halfSize, &cx, &cy, rings, image, threshold)
                : VerifyLine<false, true>(
                      x, y, angle, kOutlineStep, halfSize, &cx, &cy, rings, image, threshold,
                      [&] { return greys->Centre(); },
                      [&](int dir, int from, int last, bool dark, const auto& position, auto) {
                          return greys->NextChange(j, dir, from, last, dark, threshold, position.vx, position.vy);
                      });
        const int back = j + kHalfRays / 2;
        if (line.valid != 0) {
            o.lengthSum += line.length;
            ++o.validLines;
            o.edges[j] = VXMakePoint(line.end1.x, line.end1.y);
            o.edges[back] = VXMakePoint(line.end2.x, line.end2.y);
            o.radii[j] = VXDistanceBetweenTwoPoints(x, y, line.end1.x, line.end1.y);
            o.radii[back] = VXDistanceBetweenTwoPoints(x, y, line.end2.x, line.end2.y);
            present[j] = present[back] = true;
            if (leadingRun < 0) leadingRun = invalidRun;
            invalidRun = 0;
        } else {
            o.edges[j] = o.edges[back] = VXMakePoint(-1.0f, -1.0f);
            ++invalidTotal;
            if (++invalidRun >= kMaxInvalidInARow || invalidTotal > kMaxInvalidLines) return o;
        }
    }
    // The last line and the first are neighbouring directions: a run across them is
    // one run.
    if (leadingRun > 0 && leadingRun + invalidRun >= kMaxInvalidInARow) return o;

    // A missing half-ray takes the radius of the nearest half-ray read on each side,
    // the mean of the two when they are equally near (for a lone gap, its two
    // neighbours). Only half-rays that were read count, never one filled before: a
    // run of unreadable directions (glare, a scratch across the rings) is bridged
    // from its two ends.
    std::array<bool, kHalfRays> bridged{};  // in a run of kLongGap or more missing half-rays
    for (int k = 0; k < kHalfRays; ++k) {
        if (present[k]) continue;
        int before = 1, after = 1;
        while (before < kHalfRays && !present[Wrap(k - before, kHalfRays)]) ++before;
        if (before == kHalfRays) return o;  // nothing was read
        while (!present[Wrap(k + after, kHalfRays)]) ++after;
        bridged[k] = before + after - 1 >= kLongGap;
        const float rBefore = o.radii[Wrap(k - before, kHalfRays)], rAfter = o.radii[Wrap(k + after, kHalfRays)];
        const float r = before == after ? (rBefore + rAfter) / 2.0f : before < after ? rBefore : rAfter;
        o.radii[k] = r;
        const float angle = HalfRayAngle(k);
        o.edges[k] = VXMakePoint(x + r * std::cos(angle), y + r * std::sin(angle));
    }
    o.complete = true;

    // A corner stands out of the two half-rays three steps on either side. Blur rounds
    // a small square's corners off: on a compact bullseye of 3 px modules its corner
    // half-rays then rise by about a pixel over those three steps away, and the outline
    // would pass for round. A second look compares them with the half-rays six steps
    // away, still short of the sides' middles; round rings stay level under either, and
    // an ellipse (rings seen at a slant) has two peaks, not four.
    if (!FourCorners(o, kCornerScoreReach) && !FourCorners(o, kRoundedCornerReach)) {
        // A long gap can hide a corner, and a square whose corner is hidden looks
        // round: an outline with one is judged square or not at all.
        if (std::find(bridged.begin(), bridged.end(), true) == bridged.end()) o.shape = 1;
        return o;
    }
    for (int J = 0; J < 4; ++J) {
        const int steps = Wrap(o.corners[(J + 1) % 4] - o.corners[J], kHalfRays);
        if (steps < 16 || steps > 32) return o;  // shape 0: too skewed to be a square seen from the front
        // A corner in or beside a long bridged run is a guess: the run's ends stand
        // out of the filled radii wherever the true corner lies, and no line there
        // can refine it.
        for (int d = -1; d <= 1; ++d)
            if (bridged[Wrap(o.corners[J] + d, kHalfRays)]) return o;
    }
    o.shape = 4;
    return o;
}

// Moves a corner onto the middle of the angles at which the line through it is
// longest; keeps the half-ray's edge point when no line there is valid.
VXPoint RefineCorner(float x, float y, int corner, const VXPoint& edge, float halfSize, int rings, VXImage* image,
                     float threshold) {
    const double centre = corner * kVXPi / 48.0;
    const double stepAngle = 0.1 * kVXPi / 48.0;
    std::array<int, kRefineLines> lengths{};
    std::array<bool, kRefineLines> valid{};
    int vmax = 0;
    bool any = false;
    for (int i = 0; i < kRefineLines; ++i) {
        const double a = centre - 3.0 * kVXPi / 48.0 + i * stepAngle;
        float cx = 0.0f, cy = 0.0f;
        const BullseyeLine line =
            ImageLine<true>(x, y, static_cast<float>(a), 0.25f, halfSize, &cx, &cy, rings, image, threshold);
        if (line.valid == 0) continue;
        valid[i] = true;
        lengths[i] = static_cast<int>(line.length / 0.2f);  // in units of 0.2 pixel
        vmax = any ? std::max(vmax, lengths[i]) : lengths[i];
        any = true;
    }
    if (!any || vmax <= 0) return edge;
    int first = -1, last = -1;
    for (int i = 0; i < kRefineLines; ++i) {
        if (!valid[i] || static_cast<float>(lengths[i]) * 1.01f < static_cast<float>(vmax)) continue;
        if (first < 0) first = i;
        last = i;
    }
    const double middle = centre - 3.0 * kVXPi / 48.0 + (first + last) / 2.0 * stepAngle;
    float cx = 0.0f, cy = 0.0f;
    const BullseyeLine line =
        ImageLine<true>(x, y, static_cast<float>(middle), 0.1f, halfSize, &cx, &cy, rings, image, threshold);
    return line.valid != 0 ? VXMakePoint(line.end1.x, line.end1.y) : edge;
}

}  // namespace

VXBullseyeGreys::VXBullseyeGreys(const VXImage* image, float x, float y, int rays, float radius) {
    Reset(image, x, y, rays, radius);
}

void VXBullseyeGreys::Reset(const VXImage* image, float x, float y, int rays, float radius) {
    image_ = image;
    x_ = x;
    y_ = y;
    rays_ = rays;
    centreRead_ = false;
    kept_.fill(0);
    inside_.fill(kInsideUnknown);
    // As far as a check of this radius may walk, within the cap.
    const float steps = 2.5f * (radius / 2.0f) / kOutlineStep;
    steps_ = steps > 0.0f ? static_cast<int>(std::min(steps, static_cast<float>(kMaxKeptSteps))) : 0;
    // Room for every side, kept for the next centre.
    const size_t room = static_cast<size_t>(2 * kLines) * static_cast<size_t>(steps_);
    if (greys_.size() < room) greys_.resize(room);
}

bool VXBullseyeGreys::Holds(const VXImage* image, float x, float y, int rays) const {
    return image == image_ && x == x_ && y == y_ && rays == rays_ && rays > 0 && rays <= kLines;
}

float VXBullseyeGreys::ReadCentre() {
    centre_ = SampledGrey(image_, VXMakePoint(x_, y_));
    centreRead_ = true;
    return centre_;
}

float VXBullseyeGreys::Read(int line, int dir, int s, const VXPoint& p) {
    const float grey = SampledGrey(image_, p);
    // Walks step outwards one position at a time, so a side's values are kept in step
    // order; a position out of that order or beyond the cap is read without keeping it.
    const size_t side = static_cast<size_t>(Side(line, dir));
    int& kept = kept_[side];
    if (s != kept + 1 || s > steps_) return grey;
    greys_[side * static_cast<size_t>(steps_) + static_cast<size_t>(s - 1)] = grey;
    kept = s;
    return grey;
}

int VXBullseyeGreys::NextChange(int line, int dir, int from, int last, bool dark, float threshold, float vx,
                                float vy) {
    const size_t side = static_cast<size_t>(Side(line, dir));
    int s = from;
    const int kept = std::min(kept_[side], last);
    if (s <= kept && s >= 1) {
        // Step s is kept at s - 1: the first kept step on the other side, four at a time.
        const float* g = greys_.data() + side * static_cast<size_t>(steps_);
        const size_t i = VXFirstOnSide(g, static_cast<size_t>(s - 1), static_cast<size_t>(kept), threshold, !dark);
        if (i < static_cast<size_t>(kept)) return static_cast<int>(i) + 1;
        s = kept + 1;
    }
#if defined(__SSE2__)
    // The steps not kept yet, four at a time and all four kept, even those past `last`
    // (a check at another threshold may walk farther): keeping the greys then costs what
    // reading the image directly does. Each lane forms its position, inset test and grey
    // in SampledGrey's operations and order (no contraction), so the kept values are the
    // very ones Read keeps one by one.
    if (s >= 1 && s <= last && s == kept_[side] + 1 && s + 3 <= steps_) {
        float* g = greys_.data() + side * static_cast<size_t>(steps_);
        const __m128 ox = _mm_set1_ps(x_), oy = _mm_set1_ps(y_), stepX = _mm_set1_ps(vx), stepY = _mm_set1_ps(vy);
        const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), t = _mm_set1_ps(threshold);
        const __m128 right = _mm_set1_ps(image_->width - 2.0f), bottom = _mm_set1_ps(image_->height - 2.0f);
        const __m128 outside = _mm_set1_ps(kOutsideGrey);
        const __m128i lanes = _mm_setr_epi32(0, dir, 2 * dir, 3 * dir);
        // Lanes whose darkness is not `dark`: below the threshold when looking for dark.
        const int other = dark ? 0xF : 0;
        uint8_t* const* rows = image_->rows;
        // `inside` is std::true_type when every position the blocks may read lies in
        // the inset.
        const auto blocks = [&](auto inside) {
            for (; s <= last && s + 3 <= steps_; s += 4) {
                const __m128 d = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(dir * s), lanes));
                const __m128 px = _mm_add_ps(ox, _mm_mul_ps(d, stepX)), py = _mm_add_ps(oy, _mm_mul_ps(d, stepY));
                __m128 grey;
                if constexpr (decltype(inside)::value) {
                    grey = VXBilinearFour(rows, _mm_sub_ps(px, half), _mm_sub_ps(py, half));
                } else {
                    // VXInsideInset; a NaN fails every comparison.
                    const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(px, one), _mm_cmple_ps(px, right)),
                                                 _mm_and_ps(_mm_cmpge_ps(py, one), _mm_cmple_ps(py, bottom)));
                    grey = outside;
                    // None inside reads no pixel; lanes outside read the cell at (1, 1),
                    // which an image with any position in its inset has, and keep +infinity.
                    if (_mm_movemask_ps(in) != 0) {
                        const __m128 cx = _mm_or_ps(_mm_and_ps(in, _mm_sub_ps(px, half)), _mm_andnot_ps(in, one));
                        const __m128 cy = _mm_or_ps(_mm_and_ps(in, _mm_sub_ps(py, half)), _mm_andnot_ps(in, one));
                        grey = _mm_or_ps(_mm_and_ps(in, VXBilinearFour(rows, cx, cy)), _mm_andnot_ps(in, outside));
                    }
                }
                _mm_storeu_ps(g + (s - 1), grey);
                const int found = _mm_movemask_ps(_mm_cmplt_ps(grey, t)) ^ other;
                if (found != 0) {
                    kept_[side] = s + 3;
                    return std::min(s + __builtin_ctz(static_cast<unsigned>(found)), last + 1);
                }
            }
            kept_[side] = s - 1;
            return s > last ? last + 1 : 0;
        };
        // Each coordinate changes monotonically with the step: when step 1 and the last
        // step kept lie in the inset, every one between does. Asked once per side.
        uint8_t& known = inside_[side];
        if (known == kInsideUnknown) {
            const LinePositions position{x_, y_, vx, vy};
            const VXPoint first = position(dir, 1), farthest = position(dir, steps_);
            known = VXInsideInset(image_, first.x, first.y) && VXInsideInset(image_, farthest.x, farthest.y)
                        ? kAllInside
                        : kNotAllInside;
        }
        const int at = known == kAllInside ? blocks(std::true_type{}) : blocks(std::false_type{});
        if (at > 0) return at;
    }
#endif
    const LinePositions position{x_, y_, vx, vy};
    for (; s <= last; ++s)
        if ((Read(line, dir, s, position(dir, s)) < threshold) != dark) return s;
    return s;
}

std::vector<float> VXBullseyeGreys::Kept(int line, int dir) const {
    const size_t side = static_cast<size_t>(Side(line, dir));
    const auto first = greys_.begin() + static_cast<std::ptrdiff_t>(side * static_cast<size_t>(steps_));
    return kept_[side] > 0 ? std::vector<float>(first, first + kept_[side]) : std::vector<float>();
}

VXBullseyeGreys& VXBullseyeGreysSet::For(const VXImage* image, float x, float y, int rays, float radius) {
    for (const std::unique_ptr<VXBullseyeGreys>& g : kept_)
        if (g->Holds(image, x, y, rays)) return *g;
    if (kept_.size() < kCentres) {
        kept_.push_back(std::make_unique<VXBullseyeGreys>(image, x, y, rays, radius));
        return *kept_.back();
    }
    // The oldest centre's room serves the new one.
    VXBullseyeGreys& slot = *kept_[next_];
    next_ = (next_ + 1) % kCentres;
    slot.Reset(image, x, y, rays, radius);
    return slot;
}

int VXBullseyeShape(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold,
                    VXBullseyeGreys* greys) {
    return CastOutline(x, y, rays, radius, rings, image, threshold, greys).shape;
}

VXFinder VXCommon2D::CheckMaxicodeFinder(float x, float y, int rays, float radius, int rings, VXImage* image,
                                         float threshold) {
    return VXCheckBullseye(x, y, rays, radius, rings, image, threshold, nullptr);
}

VXFinder VXCheckBullseye(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold,
                         VXBullseyeGreys* greys) {
    VXFinder f;
    const Outline o = CastOutline(x, y, rays, radius, rings, image, threshold, greys);
    if (!o.complete) return f;
    f.x = x;
    f.y = y;
    for (int k = 0; k < kHalfRays; ++k) {
        f.rayEdges[k] = o.edges[k];
        f.rayRadii[k] = o.radii[k];
    }
    f.shape = o.shape;
    if (o.shape == 4) {
        for (int J = 0; J < 4; ++J)
            f.corners.corners[J] =
                RefineCorner(x, y, o.corners[J], o.edges[o.corners[J]], radius / 2.0f, rings, image, threshold);
    }
    if (o.validLines > 0) {
        f.radius = o.lengthSum / static_cast<float>(o.validLines);
        f.moduleSize = f.radius / static_cast<float>(rings / 2);
    }
    return f;
}

BullseyeLine VXCommon2D::MaxicodeVeryfyFinderLine(float x, float y, float angle, float step, float halfSize,
                                                  float* centreX, float* centreY, int, int rings, VXImage* image,
                                                  float threshold) {
    return ImageLine<false>(x, y, angle, step, halfSize, centreX, centreY, rings, image, threshold);
}

namespace {

template <bool kOutline>
BullseyeLine ImageLine(float x, float y, float angle, float step, float halfSize, float* centreX, float* centreY,
                       int rings, const VXImage* image, float threshold) {
    return VerifyLine<true, kOutline>(
        x, y, angle, step, halfSize, centreX, centreY, rings, image, threshold,
        [&] { return SampledGrey(image, VXMakePoint(x, y)); },
        [&](int dir, int s, int last, bool dark, const auto& position, auto inside) {
            if constexpr (decltype(inside)::value) {
                // The positions `position` gives: walks ask from step 1 on.
#if defined(__SSE2__)
                if constexpr (kOutline)
                    return NextChangeInInsetFour(image, position.x, position.y, position.vx, position.vy, dir, s,
                                                 last, dark, threshold);
#endif
                return NextChangeInInset(image, position.x, position.y, position.vx, position.vy, dir, s, last, dark,
                                         threshold);
            } else {
                for (; s <= last; ++s)
                    if ((SampledGrey(image, position(dir, s)) < threshold) != dark) break;
            }
            return s;
        });
}

}  // namespace

BullseyeLine VXOutlineLine(float x, float y, float angle, float step, float halfSize, int rings,
                           const VXImage* image, float threshold) {
    return ImageLine<true>(x, y, angle, step, halfSize, nullptr, nullptr, rings, image, threshold);
}

int VXCommon2D::MaxicodeCheckFinderBuffer(float* counts, int start, int rings) {
    if (counts == nullptr || rings < 3) return 0;
    // The counts from `start` on, wrapped round once, so that the reads below (indices
    // -1 to rings - 1) need no modulo; longer buffers than a line fills are read as given.
    std::array<float, kMaxRings> from{};
    const bool copied = rings <= kMaxRings;
    if (copied) {
        const int first = Wrap(start, rings);
        for (int i = 0; i < rings; ++i) from[static_cast<size_t>(i)] = counts[first + i < rings ? first + i : first + i - rings];
    }
    const auto at = [&](int i) {
        return copied ? from[static_cast<size_t>(i < 0 ? i + rings : i)] : counts[Wrap(start + i, rings)];
    };

    return CountsBalanced(rings, at);
}

VXPoint VXCommon2D::FindBetterCenter(VXImage* image, float x, float y, float dx, float dy, int threshold) {
    VXPoint p = VXMakePoint(x, y);
    if (image == nullptr || (dx == 0.0f && dy == 0.0f)) return p;
    const float t = static_cast<float>(threshold);
    const bool reference = VXIsDarkAtCentred(image, x, y, t);
    // Strictly inside the image less its border; a walk never needs more steps than
    // the image has pixels along its longer side divided by the step.
    const auto inside = [&](const VXPoint& q) {
        return q.x > 1.0f && q.x < image->width - 2.0f && q.y > 1.0f && q.y < image->height - 2.0f;
    };
    const float stepLength = std::sqrt(dx * dx + dy * dy);
    const float walk = static_cast<float>(std::max(image->width, image->height)) / stepLength;
    if (!(walk <= kMaxWalkSteps)) return p;
    const int limit = static_cast<int>(walk) + 2;
    for (int round = 0; round < 6; ++round) {
        VXPoint back = p, front = p;
        for (int s = 0; s < limit && inside(back) && VXIsDarkAtCentred(image, back.x, back.y, t) == reference; ++s) {
            back.x -= dx;
            back.y -= dy;
        }
        for (int s = 0; s < limit && inside(front) && VXIsDarkAtCentred(image, front.x, front.y, t) == reference; ++s) {
            front.x += dx;
            front.y += dy;
        }
        p = VXMakePoint((back.x + front.x) / 2.0f, (back.y + front.y) / 2.0f);
        std::swap(dx, dy);
    }
    return p;
}
