// The tests a finder candidate passes on its way into the list: run proportions on
// a row and a column, the centre fix, the radial QR check, and the de-duplicating
// insertion.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinderColumn.h"
#include "twod/VXFinderRays.h"
#include "twod/VXFinderWindows.h"

namespace {

// QRCrossCheck keeps per-direction results for at most this many directions.
constexpr int kMaxCrossDirections = 256;
constexpr int kMaxCrossDiameter = 1 << 16;

struct RayWalk {
    int steps = 0;
    VXPoint end;
};

// A walk along one ray: the index of the position it stands on. The ray's kept
// samples are read straight; past them the ray is sampled on in short runs, or, for a
// walk without kept samples or beyond the most a ray keeps, position by position,
// stepped to by the same additions a step-by-step walk makes.
class RayCursor {
public:
    static constexpr size_t kRun = 16;

    RayCursor(VXFinderRays& rays, VXFinderRays::Ray* ray, VXPoint start, float dx, float dy)
        : rays_(rays), ray_(ray), p_(start), dx_(dx), dy_(dy) {}

    // The i-th position of the ray (i never below an index asked for before).
    VXPoint Position(size_t i) {
        for (; at_ < i; ++at_) {
            p_.x += dx_;
            p_.y += dy_;
        }
        return p_;
    }

    // Counts steps while the colour is (or is not) the centre colour; the walk fails
    // when it reaches `limit` steps. Beyond the frame lies the symbol's margin, of the
    // colour opposite the finder's centre: a finder flush with the frame's edge ends
    // its outer ring there.
    bool Walk(float threshold, bool centreDark, bool dark, int limit, int* steps) {
        int n = 0;
        if (ray_ != nullptr) {
            // A colour change at the limit's own step still ends the walk.
            const bool beyond = !centreDark;
            for (;;) {
                const VXFinderRays::Ray::Greys& kept = ray_->Grey();
                const float* grey = kept.data();
                const size_t stop = std::min(kept.size(), i + static_cast<size_t>(limit - n) + 1);
                const size_t from = i;
                // Up to the frame's edge every sample is a grey value: one comparison.
                const size_t inside = std::min(stop, ray_->FirstOutside());
                if (i < inside) i = VXFirstOnSide(grey, i, inside, threshold, !dark);
                bool changed = i < inside;
                for (; !changed && i < stop; ++i) {
                    const float g = grey[i];
                    if ((g < 0.0f ? beyond : g < threshold) != dark) {
                        changed = true;
                        break;
                    }
                }
                if (changed) {
                    *steps += n + static_cast<int>(i - from);
                    return true;
                }
                n += static_cast<int>(i - from);
                if (n > limit) return false;
                // The walk reads at most the positions up to its limit.
                const size_t most = static_cast<size_t>(limit - n) + 1;
                const size_t expected = rays_.ExpectedLength();
                const size_t wanted = std::min(expected > i + kRun ? expected - i : kRun, most);
                if (!ray_->Extend(rays_.Image(), i + wanted)) break;
            }
        }
        for (;; ++n, ++i) {
            const float grey = rays_.Grey(Position(i));
            const bool isDark = grey < 0.0f ? !centreDark : grey < threshold;
            if (isDark != dark) break;
            if (n >= limit) return false;
        }
        *steps += n;
        return true;
    }

    size_t i = 0;

private:
    VXFinderRays& rays_;
    VXFinderRays::Ray* ray_;
    VXPoint p_;
    size_t at_ = 0;
    float dx_;
    float dy_;
};

// The step of direction k of `directions` over half a turn, a quarter pixel long.
VXPoint CrossStep(int k, int directions) {
    const double a = k * kVXPi / directions;
    return VXMakePoint(static_cast<float>(-0.25 * std::cos(a)), static_cast<float>(-0.25 * std::sin(a)));
}

// The steps of the rays' own division, worked out once. Direction k of a division
// into `directions` that divides it is direction k * (kDirections / directions) of
// this one, the same angle to the last bit: both are powers of two.
const std::array<VXPoint, VXFinderRays::kDirections>& RaySteps() {
    static const std::array<VXPoint, VXFinderRays::kDirections> steps = [] {
        std::array<VXPoint, VXFinderRays::kDirections> s;
        for (int j = 0; j < VXFinderRays::kDirections; ++j)
            s[static_cast<size_t>(j)] = CrossStep(j, VXFinderRays::kDirections);
        return s;
    }();
    return steps;
}

}  // namespace

int VXCommon2D::CheckFinderPattern(int* runs, int index, float*, float* moduleSize, int windowRuns, int runCount,
                                   int kinds) {
    return VXFinderWindows(runs, index, moduleSize, windowRuns, runCount, kinds);
}

int VXCommon2D::ConfirmFinderVertically(uint8_t** rows, int x, int y, int kinds, float moduleSize, int maxY,
                                        uint8_t threshold, float* centreOffset, int slope) {
    const VXColumnReading reading =
        VXReadColumn(rows, x, y, kinds, VXColumnWindowLimit(moduleSize), maxY, threshold, slope);
    return VXColumnVerdict(reading, y, moduleSize, centreOffset);
}

long long VXColumnWindowLimit(float moduleSize) {
    // Every window of the pattern tests holds the centre run and two runs on each side,
    // and makes the column's module at least their sum over 11: once those runs hold
    // more than 22 modules and two rows, the ratio test refuses the column and the walks
    // can stop (bars and gaps of 1D symbols run far along the column). A row count w
    // passes while float(w) is at most the limit, that is while w is at most the
    // limit's floor (row counts are far below 2^24, where every count is a float); a
    // limit beyond any frame (or not a number) never stops a walk.
    const float windowLimit = 22.0f * moduleSize + 2.0f;
    return !(windowLimit < 1e9f) ? kVXUnboundedColumn
           : windowLimit < -1e9f ? -2
                                 : static_cast<long long>(std::floor(windowLimit));
}

VXColumnReading VXReadColumn(uint8_t** rows, int x, int y, int kinds, long long mostWindow, int maxY,
                             uint8_t threshold, int slope) {
    VXColumnReading reading;
    reading.first = reading.last = y;
    reading.limit = mostWindow;
    const int h = (kinds & FINDER_AZTEC) != 0 ? 5 : (kinds & FINDER_AZTEC_COMPACT) != 0 ? 3 : 2;
    std::array<int, 11> counts{};
    const auto dark = [&](int row) { return rows[row][x + slope * (row - y)] <= threshold; };
    const bool centreDark = dark(y);
    long long window = -1;  // rows of the runs every window holds, the start row once
    // The rows the run `run` may still take: a walk that reaches one more ends the test.
    const auto allowance = [&](int run) {
        return std::abs(run - h) <= 2 ? mostWindow - window : kVXUnboundedColumn;
    };

    // Upwards: the central run and h runs beyond it, each run's rows walked in one go.
    int r1 = -1;
    {
        bool colour = centreDark;
        int run = h;
        int row = y;
        while (row >= 0) {
            const long long allowed = allowance(run);
            const int from = row;
            const int lowest = static_cast<int>(std::max(-1LL, from - allowed - 1));
            while (row > lowest && dark(row) == colour) --row;
            if (run == h) reading.first = row + 1;
            const int taken = from - row;
            if (taken > allowed) {
                // The rows below y in the central run read the same: they are seen too, as
                // far as the limit would let a walk go, for the rows the search comes to next.
                const long long most = std::min(static_cast<long long>(maxY), y + std::max(mostWindow, 0LL) + 1);
                while (reading.last < most && dark(reading.last + 1) == centreDark) ++reading.last;
                return reading;
            }
            counts[static_cast<size_t>(run)] += taken;
            if (allowed != kVXUnboundedColumn) window += taken;
            if (row < 0) break;
            // The row of another colour starts the next run.
            if (run == h) r1 = row;
            if (--run < 0) break;
            colour = !colour;
        }
    }
    // Downwards.
    int r2 = maxY + 1;
    {
        bool colour = centreDark;
        int run = h;
        int row = y;
        while (row <= maxY) {
            const long long allowed = allowance(run);
            const int from = row;
            const int highest = static_cast<int>(std::min(static_cast<long long>(maxY) + 1, from + allowed + 1));
            while (row < highest && dark(row) == colour) ++row;
            if (run == h) reading.last = row - 1;
            const int taken = row - from;
            if (taken > allowed) return reading;
            counts[static_cast<size_t>(run)] += taken;
            if (allowed != kVXUnboundedColumn) window += taken;
            if (row > maxY) break;
            if (run == h) r2 = row;
            if (++run > 2 * h) break;
            colour = !colour;
        }
    }
    --counts[h];  // the start row was counted by both walks

    reading.complete = true;
    reading.window = window;
    reading.centre = static_cast<float>(r1 + r2) / 2.0f;
    reading.found = VXFinderWindows(counts.data(), h, &reading.columnModule, 2 * h + 1, 2 * h + 1, kinds);
    return reading;
}

int VXColumnVerdict(const VXColumnReading& reading, int y, float moduleSize, float* centreOffset) {
    if (!reading.complete || reading.window > VXColumnWindowLimit(moduleSize)) return 0;
    if (centreOffset != nullptr) *centreOffset = static_cast<float>(y) - reading.centre;
    if (reading.found == 0 || reading.columnModule <= 0.0f) return 0;
    const float ratio = moduleSize / reading.columnModule;
    return ratio >= 0.5f && ratio <= 2.0f ? reading.found : 0;
}

int VXCommon2D::FixFinderCenter(uint8_t** rows, int width, int height, float* x, float* y, int radius,
                                uint8_t threshold, int iterations) {
    if (rows == nullptr || width < 3 || height < 3 || !(*x >= 0.0f) || !(*y >= 0.0f)) return 0;
    int cx = static_cast<int>(*x);
    int cy = static_cast<int>(*y);
    const int minX = std::max(1, cx - radius), maxX = std::min(width - 2, cx + radius);
    const int minY = std::max(1, cy - radius), maxY = std::min(height - 2, cy + radius);
    if (cx < minX || cx > maxX || cy < minY || cy > maxY) return 0;

    const bool reference = rows[cy][cx] < threshold;
    const auto same = [&](int px, int py) { return (rows[py][px] < threshold) == reference; };
    float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    for (int it = 0; it < iterations; ++it) {
        int first = cx, last = cx;
        while (first > minX && same(first - 1, cy)) --first;
        while (last < maxX && same(last + 1, cy)) ++last;
        if (first == minX || last == maxX) return 0;
        fx = static_cast<float>(first + last) / 2.0f + 0.5f;
        cx = static_cast<int>(fx);

        first = cy;
        last = cy;
        while (first > minY && same(cx, first - 1)) --first;
        while (last < maxY && same(cx, last + 1)) ++last;
        if (first == minY || last == maxY) return 0;
        fy = static_cast<float>(first + last) / 2.0f + 0.5f;
        cy = static_cast<int>(fy);
    }
    *x = fx;
    *y = fy;
    return 1;
}

float VXCommon2D::QRGetStatesQuality(int* runs) {
    const float w = static_cast<float>(runs[1] + runs[3]);
    const float d = static_cast<float>(runs[0] + runs[2] + runs[4]);
    if (w <= 0.0f || d <= 0.0f) return 99999.0f;
    const float hd = d / 5.0f;
    const float hw = w / 2.0f;
    if ((w + d) / 7.0f < std::fabs(hw - hd)) return 9999.0f;
    const float e[5] = {std::fabs(hd - runs[0]) / hd, std::fabs(hw - runs[1]) / hw,
                        std::fabs(3.0f * hd - runs[2]) / hd, std::fabs(hw - runs[3]) / hw,
                        std::fabs(hd - runs[4]) / hd};
    float score = 0.0f;
    for (float v : e) score += (v + 1.0f) * (v + 1.0f) - 1.0f;
    return score;
}

int VXCommon2D::QRCrossCheck(VXImage* image, float x, float y, int diameter, int directions, float* meanDiameter,
                             VXQuad* corners, float threshold) {
    VXFinderRays rays(image, x, y);
    return QRCrossCheck(rays, diameter, directions, meanDiameter, corners, threshold);
}

int VXCommon2D::QRCrossCheck(VXFinderRays& rays, int diameter, int directions, float* meanDiameter, VXQuad* corners,
                             float threshold) {
    const VXImage* image = rays.Image();
    const float x = rays.X(), y = rays.Y();
    if (image == nullptr || directions <= 0 || directions > kMaxCrossDirections) return -1;
    const bool centreDark = VXIsDarkInFrameCentred(image, x, y, threshold, false);
    // Directions that are also directions of the rays' own division share its samples.
    const int share = directions <= VXFinderRays::kDirections && VXFinderRays::kDirections % directions == 0
                          ? VXFinderRays::kDirections / directions
                          : 0;
    // Three diameters in quarter-pixel steps; diameters beyond any image are cut.
    const int maxSteps = 12 * std::clamp(diameter, 0, kMaxCrossDiameter);
    const int allowedFailures = directions / 4;

    std::array<float, kMaxCrossDirections> diameters{};
    // Where the walks of each direction that passed ended: the ray indices of its two
    // outer ends, 0 for a direction that failed.
    std::array<size_t, kMaxCrossDirections> forwardEnd{}, backwardEnd{};
    std::array<bool, kMaxCrossDirections> passed{};
    int failures = 0, used = 0;
    float sum = 0.0f, maxTotal = 0.0f, minTotal = 0.0f;

    for (int k = directions - 1; k >= 0; --k) {
        const VXPoint step = share > 0 ? RaySteps()[static_cast<size_t>(k * share)] : CrossStep(k, directions);
        const float dx = step.x, dy = step.y;
        int runs[5] = {0, 0, 0, 0, 0};  // forward outer, forward light, centre, backward light, backward outer
        int centre = 0;
        bool ok = true;

        const int index = share > 0 ? k * share : -1;
        RayCursor front(rays, rays.RayOf(index, false, dx, dy), VXMakePoint(x, y), dx, dy);
        ok = front.Walk(threshold, centreDark, centreDark, maxSteps, &centre);
        ok = ok && front.Walk(threshold, centreDark, !centreDark, maxSteps, &runs[1]);
        ok = ok && front.Walk(threshold, centreDark, centreDark, maxSteps, &runs[0]);

        RayCursor back(rays, rays.RayOf(index, true, dx, dy), VXMakePoint(x - dx, y - dy), -dx, -dy);
        ok = ok && back.Walk(threshold, centreDark, centreDark, maxSteps, &centre);
        ok = ok && back.Walk(threshold, centreDark, !centreDark, maxSteps, &runs[3]);
        ok = ok && back.Walk(threshold, centreDark, centreDark, maxSteps, &runs[4]);
        runs[2] = centre;

        if (ok && QRGetStatesQuality(runs) <= 4.0f) {
            const float total = static_cast<float>(runs[0] + runs[1] + runs[2] + runs[3] + runs[4]);
            if (used == 0) {
                maxTotal = minTotal = total;
            } else {
                maxTotal = std::max(maxTotal, total);
                minTotal = std::min(minTotal, total);
            }
            if (minTotal > 0.0f && maxTotal / minTotal > 2.5f) ++failures;
            sum += total;
            ++used;
            diameters[k] = total * 0.25f;
            forwardEnd[k] = front.i;
            backwardEnd[k] = back.i;
            rays.SetExpectedLength(std::max(front.i, back.i) + 1);
            passed[k] = true;
        } else {
            ++failures;
        }
        if (failures > allowedFailures) return -1;
    }
    if (used == 0) return -1;
    if (meanDiameter != nullptr) *meanDiameter = sum * 0.25f / static_cast<float>(used);

    if (corners != nullptr) {
        int a = 0;
        for (int k = 1; k < directions; ++k)
            if (diameters[k] > diameters[a]) a = k;
        const int quarter = directions / 4;
        int b = -1;
        for (int i = 0; i < 2 * quarter; ++i) {
            const int k = (a + directions / 2 - quarter + i) % directions;
            if (b < 0 || diameters[k] > diameters[b]) b = k;
        }
        if (b < 0) b = a;
        // The outer ends of the two picked directions, walked to once more; a direction
        // that failed gives the origin.
        auto end = [&](int k, bool backward) {
            if (!passed[static_cast<size_t>(k)]) return VXMakePoint(0.0f, 0.0f);
            const VXPoint d = share > 0 ? RaySteps()[static_cast<size_t>(k * share)] : CrossStep(k, directions);
            RayCursor walk(rays, nullptr, backward ? VXMakePoint(x - d.x, y - d.y) : VXMakePoint(x, y),
                           backward ? -d.x : d.x, backward ? -d.y : d.y);
            return walk.Position(backward ? backwardEnd[static_cast<size_t>(k)] : forwardEnd[static_cast<size_t>(k)]);
        };
        const VXPoint picks[4] = {end(a, false), end(b, false), end(a, true), end(b, true)};
        for (int c = 0; c < 4; ++c) corners->corners[c] = VXMakePoint(picks[c].x, picks[c].y);
    }
    return centreDark ? 1 : 0;
}

int VXCommon2D::FinderExists(float x, float y, int kind, int distance, std::vector<VXFinder>* finders) {
    if (finders == nullptr) return 0;
    for (const VXFinder& f : *finders)
        if (f.kind == kind && VXDistanceBetweenTwoPoints(x, y, f.x, f.y) <= static_cast<float>(distance)) return 1;
    return 0;
}

int VXCommon2D::AddNewFinder(VXFinder finder, int kind, int threshold, int minThreshold, int maxThreshold,
                             std::vector<VXFinder>* finders) {
    if (finders == nullptr) return 0;
    for (const VXFinder& f : *finders)
        if (f.kind == kind && VXDistanceBetweenTwoPoints(finder.x, finder.y, f.x, f.y) <= finder.radius) return 0;
    finder.kind = kind;
    finder.point = VXMakePoint(finder.x, finder.y);
    finder.threshold = threshold;
    finder.minThreshold = minThreshold;
    finder.maxThreshold = maxThreshold;
    finder.index = static_cast<int>(finders->size());
    finders->push_back(finder);
    return static_cast<int>(finders->size());
}
