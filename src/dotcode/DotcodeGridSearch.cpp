// The lattice search: from a seed dot and the two lattice steps of its block's spectrum,
// walk from dot to dot, confirm each predicted dot in the image, refine the local steps
// as the walk goes, and record every visited cell as a dot or as empty.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "dotcode/Dotcode.h"

namespace {

constexpr int kSeedCell = kVXLatticeSize / 2;
// Origins stay this far from the lattice's rim, so that the walks along step A and
// step B (at most 4 steps) stay inside it.
constexpr int kOriginMin = 5;
constexpr int kOriginMax = kVXLatticeSize - 7;
// A walk turning further than this from its step is not on the lattice any more.
constexpr float kMaxStepTurn = 0.2f;
constexpr int kMaxPending = 32;

VXPoint Point(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

VXPoint Add(VXPoint a, VXPoint b, float s) { return Point(a.x + s * b.x, a.y + s * b.y); }

void StartBounds(VXRectInt& bounds) {
    bounds = VXRectInt();
    VXPointInt seed{kSeedCell, kSeedCell};
    bounds.minX = bounds.maxX = bounds.minY = bounds.maxY = kSeedCell;
    VXExpandRectInt(bounds, seed);
}

struct Density {
    int ones = 0;
    int zeros = 0;
    int visited() const { return ones + zeros; }
};

// Dots and empty cells of the bounds without their last row and column.
Density CountDensity(const DotcodeContainer& c, const VXRectInt& b) {
    Density d;
    // (Cells outside the lattice are never visited.)
    const int x0 = std::max(b.minX, 0), x1 = std::min(b.maxX, kVXLatticeSize);
    for (int y = std::max(b.minY, 0); y < std::min(b.maxY, kVXLatticeSize); ++y) {
        const uint8_t* row = c.latticeState[y];
        for (int x = x0; x < x1; ++x) {
            const uint8_t s = row[x];
            if (s == kVXLatticeDot)
                ++d.ones;
            else if (s == kVXLatticeEmpty)
                ++d.zeros;
        }
    }
    return d;
}

// The detector configuration of a lattice search from `seed`.
DotsDetectorConfig LatticeConfig(const DotcodeContainer& c, const VXDot& seed, bool frameEdge) {
    DotsDetectorConfig config;
    config.x = 0;
    config.y = 0;
    config.width = c.image->width;
    config.height = c.image->height;
    config.rowStep = 1;
    config.minDotSize = 2.0f;
    config.maxDotSize = 16.0f;
    config.minQuality = 0.6f;
    config.markScale = 0.0f;
    config.qualityStep = 0.5f;
    config.stepCount = 4;
    config.maxGap = 1;
    config.lowThreshold = seed.threshold - 12;
    config.highThreshold = seed.threshold + 12;
    config.thresholds = {seed.threshold};
    config.rayCount = c.dotSpeedValue;
    config.mode = -1;
    // Measured up to the frame's edge, beyond which lies the background, the outer dots
    // of a symbol drawn flush with the frame are measured whole, and cells beyond the
    // frame are empty, as a margin's.
    config.frameEdge = frameEdge;
    return config;
}

// Within `distance` of the edge of a frame of `width` x `height` pixels.
bool NearFrameEdge(float x, float y, int width, int height, float distance) {
    return !(x >= distance && y >= distance && x <= static_cast<float>(width - 1) - distance &&
             y <= static_cast<float>(height - 1) - distance);
}

// Where a cell's best diagonal neighbour `e` cells away (the dot of highest quality)
// puts it.
struct Prediction {
    bool valid = false;
    const VXDot* neighbour = nullptr;  // its record in the lattice
    VXPoint at;
    float radius = 0.0f;  // a tenth of the step
};

Prediction Predict(const DotcodeContainer& c, int x, int y, int e) {
    Prediction p;
    const int offsets[4][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    int best = -1;
    float bestQuality = 0.0f;
    const VXDot* bestDot = nullptr;
    for (int i = 0; i < 4; ++i) {
        const int nx = x + offsets[i][0], ny = y + offsets[i][1];
        if (c.State(nx, ny) != kVXLatticeDot) continue;
        const VXDot& d = c.Dot(nx, ny);
        if (best < 0 || d.quality > bestQuality) {
            best = i;
            bestQuality = d.quality;
            bestDot = &d;
        }
    }
    if (best < 0) return p;
    const int dx = offsets[best][0], dy = offsets[best][1];
    const VXDot& n = *bestDot;
    const VXPoint step = dx == dy ? n.stepA : n.stepB;
    p.valid = true;
    p.neighbour = &n;
    p.at = dx == dy ? Add(Point(n.x, n.y), n.stepA, static_cast<float>(-dx))
                    : Add(Point(n.x, n.y), n.stepB, static_cast<float>(dx));
    p.radius = 0.1f * std::sqrt(step.x * step.x + step.y * step.y);
    return p;
}

// Measures the dot where `p` puts it, under the neighbour's threshold and 12 levels
// either side: true, with its record (the neighbour's, moved onto the dot), when its
// quality passes the configuration's minimum.
bool Remeasure(const DotcodeContainer& c, DotsDetectorConfig& config, const Prediction& p, VXDot& rec,
               long& tests) {
    const VXDot& n = *p.neighbour;
    int list[3] = {n.threshold, n.threshold + 12, n.threshold - 12};
    int threshold = n.threshold;
    float size = n.size;
    VXPoint at = p.at;
    const float q =
        DotsDetector::GetDotQualityT(config, c.image, n.kind, list, 3, threshold, 0.5f, at.x, at.y, size, p.radius,
                                     &tests);
    if (!(q > config.minQuality)) return false;
    rec = n;
    rec.x = at.x;
    rec.y = at.y;
    rec.quality = q;
    rec.threshold = threshold;
    return true;
}

struct Pending {
    VXPointInt cell;
    VXDot record;
    VXPoint stepA;
    VXPoint stepB;
};

// Room for kMaxPending entries, each constructed when it is pushed.
class PendingList {
public:
    PendingList() = default;
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;
    Pending& operator[](int i) { return *reinterpret_cast<Pending*>(storage_ + i * sizeof(Pending)); }
    void Set(int i, const Pending& p) { new (storage_ + i * sizeof(Pending)) Pending(p); }

private:
    static_assert(std::is_trivially_destructible<Pending>::value, "entries are never destroyed");
    alignas(Pending) unsigned char storage_[kMaxPending * sizeof(Pending)];
};

// The state bit that tells a never-visited cell from a visited one.
constexpr unsigned kUnvisitedBit = 0x80;
static_assert((kVXLatticeUnvisited & kUnvisitedBit) != 0 && (kVXLatticeEmpty & kUnvisitedBit) == 0 &&
                  (kVXLatticeDot & kUnvisitedBit) == 0,
              "only a never-visited cell has the top bit");

// Whether a segment of `steps` steps from `cell` (along the rows and columns too when
// `straight`) has a never-visited cell to probe.
bool AnyOpenCell(const DotcodeContainer& c, VXPointInt cell, int steps, bool straight) {
    const int reach = straight ? 2 * steps : steps;
    if (cell.x - reach >= 0 && cell.y - reach >= 0 && cell.x + reach < kVXLatticeSize &&
        cell.y + reach < kVXLatticeSize) {
        // Every cell of the segment lies in the lattice: the states are read directly,
        // and those of one step apart all at once (only a never-visited cell's state has
        // its top bit set).
        const int x = cell.x, y = cell.y;
        for (int k = 1; k <= steps; ++k) {
            unsigned any = c.latticeState[y + k][x + k] | c.latticeState[y + k][x - k] |
                           c.latticeState[y - k][x - k] | c.latticeState[y - k][x + k];
            if (straight)
                any |= c.latticeState[y][x + 2 * k] | c.latticeState[y + 2 * k][x] | c.latticeState[y][x - 2 * k] |
                       c.latticeState[y - 2 * k][x];
            if ((any & kUnvisitedBit) != 0) return true;
        }
        return false;
    }
    auto open = [&](int x, int y) { return c.State(x, y) == kVXLatticeUnvisited && DotcodeContainer::InLattice(x, y); };
    for (int k = -steps; k <= steps; ++k) {
        if (k == 0) continue;
        if (open(cell.x + k, cell.y + k) || open(cell.x - k, cell.y + k)) return true;
        if (straight && (open(cell.x + 2 * k, cell.y) || open(cell.x, cell.y + 2 * k))) return true;
    }
    return false;
}

// Whether a segment from `cell` can probe anything: its origin keeps its walks inside the
// lattice, and it has a never-visited cell to probe. Only a probe marks anything or leads
// further, so a segment that cannot probe does nothing. (The refinement walks again from
// every dot of the lattice, most of whose neighbours are visited.)
bool CanProbe(const DotcodeContainer& c, VXPointInt cell, int steps, bool straight) {
    if (cell.x < kOriginMin || cell.x > kOriginMax || cell.y < kOriginMin || cell.y > kOriginMax) return false;
    return AnyOpenCell(c, cell, steps, straight);
}

// Every cell of the bounds' part inside the lattice made never visited.
void ClearCells(DotcodeContainer& c, const VXRectInt& b) {
    const int x0 = std::max(b.minX, 0), x1 = std::min(b.maxX, kVXLatticeSize - 1);
    if (x1 < x0) return;
    for (int y = std::max(b.minY, 0); y <= std::min(b.maxY, kVXLatticeSize - 1); ++y)
        std::memset(&c.latticeState[y][x0], kVXLatticeUnvisited, static_cast<size_t>(x1 - x0 + 1));
}

// Whether a cell has a dot among its eight neighbours.
bool NextToDot(const DotcodeContainer& c, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && c.State(x + dx, y + dy) == kVXLatticeDot) return true;
    return false;
}

// Two shapes of dots that no symbol has, each found in textures whose lattices grow
// over the whole frame:
//
// Dots off a regular lattice. Printed dots lie on one: along either step, the step from
// one dot to the next changes only by the error of measuring their centres (about 0.4 px
// on the symbols read, at every pitch, some 10 % of the smallest pitches). A moire, which
// the block analysis can take for dots (the beat of fine turned lines, blurred), bends
// its rows of blobs: there the step changes by a sixth of its length or more from one dot
// to the next (and by 0.145 of it on a noisy, blurred texture of dots on a square grid).
// A lattice is refused when the change exceeds both 0.13 of the step and 0.6 px, so that
// the measuring error at the smallest pitches is never taken for a bend, and only once
// it holds enough runs of three dots for the mean to tell.
constexpr int kMinDotRuns = 20;
constexpr double kMaxBendOfStep = 0.13;
constexpr double kMaxBendPixels = 0.6;
// Dots that never touch diagonally. Every codeword of a symbol sets 5 of its 9 cells,
// more than the half of a checkerboard's cells that can be set with no two neighbours
// along step A or step B, so a symbol's dots have such neighbours throughout (0.76 pairs
// per dot or more on the symbols read, where a dot has at most two such neighbours
// after it). A square grid of lines or dots can give a lattice whose dots all lie every
// other cell along the rows and columns and none next to another: refused once it has
// enough dots to tell, when it has fewer than a pair for every four dots.
constexpr int kMinDotsForPairs = 40;
constexpr int kDotsPerPair = 4;

// Whether the dots of the bounds could be a symbol's (the two tests above): the root
// mean square of the change of step along every run of three dots in a row along step A
// or step B (the second difference of their positions), and the count of neighbouring
// dots along the steps.
bool SymbolLikeDots(const DotcodeContainer& c, const VXRectInt& b) {
    const int xa = std::max(b.minX, 0), xb = std::min(b.maxX, kVXLatticeSize - 1);
    const int ya = std::max(b.minY, 0), yb = std::min(b.maxY, kVXLatticeSize - 1);
    double bend = 0.0, step = 0.0;
    int dots = 0, pairs = 0, runs = 0;
    for (int y = ya; y <= yb; ++y) {
        const uint8_t* row = c.latticeState[y];
        const uint8_t* next = y + 1 < kVXLatticeSize ? c.latticeState[y + 1] : nullptr;
        const uint8_t* last = y + 2 < kVXLatticeSize ? c.latticeState[y + 2] : nullptr;
        for (int x = xa; x <= xb; ++x) {
            if (row[x] != kVXLatticeDot) continue;
            ++dots;
            if (next == nullptr) continue;
            for (const int dx : {1, -1}) {
                const int x1 = x + dx, x2 = x + 2 * dx;
                if (x1 < 0 || x1 >= kVXLatticeSize || next[x1] != kVXLatticeDot) continue;
                ++pairs;
                if (last == nullptr || x2 < 0 || x2 >= kVXLatticeSize || last[x2] != kVXLatticeDot) continue;
                const VXDot& p0 = c.Dot(x, y);
                const VXDot& p1 = c.Dot(x1, y + 1);
                const VXDot& p2 = c.Dot(x2, y + 2);
                const double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = p2.x - p1.x, vy = p2.y - p1.y;
                bend += (vx - ux) * (vx - ux) + (vy - uy) * (vy - uy);
                step += std::sqrt(ux * ux + uy * uy) + std::sqrt(vx * vx + vy * vy);
                ++runs;
            }
        }
    }
    if (dots >= kMinDotsForPairs && pairs * kDotsPerPair < dots) return false;
    if (runs < kMinDotRuns) return true;
    const double rms = std::sqrt(bend / runs), meanStep = step / (2.0 * runs);
    return rms <= kMaxBendOfStep * meanStep || rms <= kMaxBendPixels;
}
}  // namespace

bool Dotcode::AreDeltasValid(VXPoint stepA, VXPoint stepB) {
    const VXPoint zero;
    const float a = VXDistanceBetweenTwoPoints(zero, stepA);
    const float b = VXDistanceBetweenTwoPoints(zero, stepB);
    return a >= 2.0f && b >= 2.0f && VXPositiveDeviation(b, a) <= 1.3f;
}

float Dotcode::DeltasAngleDifference(VXPoint u, VXPoint v) {
    return VXMinAnglesDifferencePi(std::atan2(u.y, u.x), std::atan2(v.y, v.x));
}

int Dotcode::GetClosestGoodDotDistance(VXPointInt cell, int n) const {
    int best = 9999;
    for (int dy = -n; dy <= n; ++dy)
        for (int dx = -n; dx <= n; ++dx)
            if (container->State(cell.x + dx, cell.y + dy) == kVXLatticeDot) {
                const int d = std::max(std::abs(dx), std::abs(dy));
                if (d < best) best = d;
            }
    return best;
}

std::vector<VXPoint> Dotcode::GetAverageDeltas(VXRect bounds) {
    DotcodeContainer& c = *container;
    const int x0 = static_cast<int>(bounds.origin.x), y0 = static_cast<int>(bounds.origin.y);
    const int x1 = x0 + static_cast<int>(bounds.width) - 1, y1 = y0 + static_cast<int>(bounds.height) - 1;
    // Cells outside the lattice are never visited and hold no dot: the walks cover the
    // bounds' part inside it, reading the states row by row.
    const int xa = std::max(x0, 0), xb = std::min(x1, kVXLatticeSize - 1);
    const int ya = std::max(y0, 0), yb = std::min(y1, kVXLatticeSize - 1);
    double ax = 0, ay = 0, bx = 0, by = 0;
    int nA = 0, nB = 0;
    for (int y = ya; y <= yb; ++y) {
        const uint8_t* row = c.latticeState[y];
        const uint8_t* below = y + 1 < kVXLatticeSize ? c.latticeState[y + 1] : nullptr;
        for (int x = xa; x <= xb; ++x) {
            if (row[x] != kVXLatticeDot || below == nullptr) continue;
            const bool right = x + 1 < kVXLatticeSize && below[x + 1] == kVXLatticeDot;
            const bool left = x >= 1 && below[x - 1] == kVXLatticeDot;
            if (!right && !left) continue;
            const VXDot& d = c.Dot(x, y);
            if (right) {
                const VXDot& e = c.Dot(x + 1, y + 1);
                ax += e.x - d.x;
                ay += e.y - d.y;
                ++nA;
            }
            if (left) {
                const VXDot& e = c.Dot(x - 1, y + 1);
                bx += e.x - d.x;
                by += e.y - d.y;
                ++nB;
            }
        }
    }
    if (nA < 2 || nB < 2) return {};
    const VXPoint meanA = Point(static_cast<float>(ax / nA), static_cast<float>(ay / nA));
    const VXPoint meanB = Point(static_cast<float>(bx / nB), static_cast<float>(by / nB));
    for (int y = ya; y <= yb; ++y) {
        const uint8_t* row = c.latticeState[y];
        for (int x = xa; x <= xb; ++x)
            if (row[x] != kVXLatticeUnvisited) {
                VXDot& d = c.MutableDot(x, y);
                d.stepA = meanA;
                d.stepB = meanB;
            }
    }
    return {meanA, meanB};
}

int Dotcode::SearchSegment(VXRectInt& bounds, DotsDetectorConfig& config, VXDot origin, VXPointInt cell,
                           VXPoint stepA, VXPoint stepB, int steps, int depth, int straight, int maxDepth) {
    if (!CanProbe(*container, cell, steps, straight != 0)) return 0;
    return WalkSegment(bounds, config, origin, cell, stepA, stepB, steps, depth, straight, maxDepth);
}

int Dotcode::WalkSegment(VXRectInt& bounds, DotsDetectorConfig& config, const VXDot& origin, VXPointInt cell,
                         VXPoint stepA, VXPoint stepB, int steps, int depth, int straight, int maxDepth) {
    DotcodeContainer& c = *container;
    if (!AreDeltasValid(stepA, stepB)) return 0;

    // The prediction may be a little off near the origin; further out the steps have
    // been refined and the measurement must be where the lattice says.
    const float r = std::sqrt(stepA.x * stepA.x + stepB.x * stepB.x);
    auto radiusAt = [r](int k) { return k == 1 ? 0.15f * r : (k == 2 ? 0.05f * r : 0.0f); };

    // The origin's threshold first, then the range's ends where t +- 12 would pass
    // them, then t +- 12 inside the range.
    const int t = origin.threshold;
    int thresholds[3];
    int count = 0;
    thresholds[count++] = t;
    if (t + 12 >= config.highThreshold) thresholds[count++] = config.highThreshold;
    if (t - 12 <= config.lowThreshold && count < 3) thresholds[count++] = config.lowThreshold;
    if (t + 12 < config.highThreshold && count < 3) thresholds[count++] = t + 12;
    if (t - 12 > config.lowThreshold && count < 3) thresholds[count++] = t - 12;

    // Filled as dots are found: most segments find none, and blank records for all of
    // the slots would cost more than their probes.
    PendingList pending;
    int pendingCount = 0;
    int marked = 0;

    auto mark = [&](int x, int y, uint8_t state, const VXDot& record) {
        c.SetState(x, y, state);
        c.SetDot(x, y, record);
        VXPointInt p{x, y};
        VXExpandRectInt(bounds, p);
        ++marked;
    };
    auto record = [&](float x, float y, VXPoint a, VXPoint b, float quality, int threshold) {
        VXDot d;
        d.x = x;
        d.y = y;
        d.stepA = a;
        d.stepB = b;
        d.kind = origin.kind;
        d.size = origin.size;
        d.quality = quality;
        d.threshold = threshold;
        return d;
    };
    auto push = [&](int x, int y, const VXDot& d, VXPoint a, VXPoint b) {
        if (pendingCount < kMaxPending) pending.Set(pendingCount++, Pending{{x, y}, d, a, b});
    };
    // A cell may be probed while it lies in the lattice and was never visited.
    auto open = [&](int x, int y) {
        return DotcodeContainer::InLattice(x, y) && c.State(x, y) == kVXLatticeUnvisited;
    };
    // The search's walks probe no more than walkProbeLimit dots: a cell past it is left
    // never visited, as a probe the gap rule skips.
    auto probesLeft = [&] { return work.walkProbes - searchWalkStart < walkProbeLimit; };
    auto measure = [&](VXPoint at, float radius, float& mx, float& my, int& threshold) {
        mx = at.x;
        my = at.y;
        threshold = t;
        float size = origin.size;
        ++work.walkProbes;
        return DotsDetector::GetDotQualityT(config, c.image, origin.kind, thresholds, count, threshold,
                                            config.qualityStep, mx, my, size, radius, &work.latticeTests);
    };

    const VXPoint start = Point(origin.x, origin.y);
    // One probe k steps from the start along step A (alongA) or step B; false ends the
    // segment.
    auto probeAlong = [&](int x, int y, VXPoint at, int k, int s, float radius, bool alongA, VXPoint& a,
                          VXPoint& b, int& last) {
        if (k - last > config.maxGap || !open(x, y) || !probesLeft()) return true;
        float mx, my;
        int threshold;
        const float q = measure(at, radius, mx, my, threshold);
        if (q > config.minQuality) {
            VXPoint& step = alongA ? a : b;
            const float perStep = static_cast<float>(s) / static_cast<float>(k);
            const VXPoint m = Point((mx - start.x) * perStep, (my - start.y) * perStep);
            if (DeltasAngleDifference(step, m) > kMaxStepTurn) return false;
            const VXPoint refined = Point((step.x + m.x) / 2, (step.y + m.y) / 2);
            const VXPoint newA = alongA ? refined : a, newB = alongA ? b : refined;
            if (!AreDeltasValid(newA, newB)) return false;
            const VXDot d = record(mx, my, newA, newB, q, threshold);
            mark(x, y, kVXLatticeDot, d);
            push(x, y, d, newA, newB);
            last = k;
            step = refined;
        } else if (k - last <= 0) {
            mark(x, y, kVXLatticeEmpty, record(at.x, at.y, a, b, 0.0f, t));
        }
        return true;
    };
    for (int s = 1; s >= -1 && steps > 0; s -= 2) {
        int lastA = 1, lastB = 1;
        VXPoint pA = start, pB = start, pC = start, pD = start;
        for (int k = 1; k <= steps; ++k) {
            const VXPoint aMinusB = Add(stepA, stepB, -1.0f), aPlusB = Add(stepA, stepB, 1.0f);
            pA = Add(pA, stepA, static_cast<float>(s));
            pB = Add(pB, stepB, static_cast<float>(s));
            pC = Add(pC, aMinusB, static_cast<float>(s));
            pD = Add(pD, aPlusB, static_cast<float>(s));
            const float radius = radiusAt(k);

            // Along step A, then along step B: a dot found there refines that step (the
            // mean of the old one and the measured one) as long as it neither turns too
            // far nor leaves the pair of steps invalid.
            if (!probeAlong(cell.x + k * s, cell.y + k * s, pA, k, s, radius, true, stepA, stepB, lastA) ||
                !probeAlong(cell.x - k * s, cell.y + k * s, pB, k, s, radius, false, stepA, stepB, lastB))
                return marked;
            if (straight != 0) {
                // Along the rows and columns of the checkerboard.
                const struct {
                    int x, y;
                    VXPoint at;
                } probes[2] = {{cell.x + 2 * k * s, cell.y, pC}, {cell.x, cell.y + 2 * k * s, pD}};
                for (const auto& p : probes) {
                    if (!open(p.x, p.y) || !probesLeft()) continue;
                    float mx, my;
                    int threshold;
                    const float q = measure(p.at, radius, mx, my, threshold);
                    if (q > config.minQuality) {
                        const VXDot d = record(mx, my, stepA, stepB, q, threshold);
                        mark(p.x, p.y, kVXLatticeDot, d);
                        push(p.x, p.y, d, stepA, stepB);
                    } else {
                        mark(p.x, p.y, kVXLatticeEmpty, record(p.at.x, p.at.y, stepA, stepB, 0.0f, t));
                    }
                }
            }
        }
    }
    if (depth < maxDepth)
        for (int i = 0; i < pendingCount; ++i)
            marked += SearchSegment(bounds, config, pending[i].record, pending[i].cell, pending[i].stepA,
                                    pending[i].stepB, config.stepCount, depth + 1, straight, maxDepth);
    return marked;
}

// What bounds the lattice work of a frame (Decode states it whole): each region and
// scale runs at most gridSearchBudget searches (2, 5 or 8 by speed, raised only by a
// read corrected to an empty message). A search's first two walks are bounded by their
// depth and reach (a few hundred measurements). Refinement and gap filling, which can
// measure every cell of the 200 x 200 lattice a few times over, run only on dots that
// could be a symbol's (SymbolLikeDots, asked after the second walk, whenever the
// lattice has doubled, and before gap filling), so a texture whose blobs chain into a
// lattice over the whole frame costs a search little more than its first walks. The
// refinement repeats its rounds while any cell is newly marked, and a round walks again
// from every dot with a cell left to probe: the walks stop at walkProbeLimit probes
// (kMaxWalkProbes, four a cell; a lattice over the whole frame takes 1.3).
bool Dotcode::SearchGrid(const std::vector<VXDot>& dots, const VXDotsInfo& info, bool frameEdge) {
    seedTooDense = false;
    if (dots.empty() || container->image == nullptr) return false;
    DotcodeContainer& c = *container;
    const VXDot& seed = dots[0];
    const VXPoint stepA = Point(-std::sin(info.angle1) * info.pitch1, std::cos(info.angle1) * info.pitch1);
    const VXPoint stepB = Point(-std::sin(info.angle2) * info.pitch2, std::cos(info.angle2) * info.pitch2);

    DotsDetectorConfig config = LatticeConfig(c, seed, frameEdge);
    ++work.searches;
    searchWalkStart = work.walkProbes;
    struct MostWalkProbes {
        DotcodeWork& work;
        long start;
        ~MostWalkProbes() { work.mostWalkProbes = std::max(work.mostWalkProbes, work.walkProbes - start); }
    } most{work, searchWalkStart};

    std::memset(c.latticeState, kVXLatticeUnvisited, sizeof(c.latticeState));
    VXDot origin = seed;
    origin.stepA = stepA;
    origin.stepB = stepB;
    c.SetState(kSeedCell, kSeedCell, kVXLatticeDot);
    c.SetDot(kSeedCell, kSeedCell, origin);
    VXRectInt bounds;
    StartBounds(bounds);
    const VXPointInt seedCell{kSeedCell, kSeedCell};

    // A short first walk around the seed: DotCode prints at most about half of its cells,
    // so a neighbourhood that is nearly all dots is some other pattern.
    SearchSegment(bounds, config, origin, seedCell, stepA, stepB, 1, 0, 0, 1);
    Density d = CountDensity(c, bounds);
    if (d.visited() >= 11 && static_cast<float>(d.ones) / static_cast<float>(d.visited()) > 0.75f) {
        seedTooDense = true;
        return false;
    }

    // The second walk starts again from the seed with the steps averaged over the first.
    GetAverageDeltas(VXRectWithRectInt(bounds));
    // The first walk marked cells of its bounds only, in a lattice cleared before it.
    ClearCells(c, bounds);
    StartBounds(bounds);
    const VXDot& seedRecord = c.Dot(kSeedCell, kSeedCell);
    SearchSegment(bounds, config, origin, seedCell, seedRecord.stepA, seedRecord.stepB, config.stepCount, 0, 0, 8);
    d = CountDensity(c, bounds);
    if (d.visited() < 10) return false;
    if (d.visited() >= 15 && static_cast<double>(d.ones) / d.visited() > 0.7) return false;

    // Refinement: walks of growing length from every dot, then along rows and columns,
    // then from empty cells next to a dot, until a round marks nothing new.
    //
    // A pass that marks nothing changes nothing but the cells' steps, which it sets to
    // the lattice's mean steps; run again before anything else is marked, it finds the
    // lattice as it left it and again marks nothing. Such repeats are left out: `marks`
    // counts the cells marked so far, and the mean steps are set again only when it has
    // grown since they were last set.
    long marks = 0, stepsSetAt = -1;
    // Dots that no symbol has are refused before the refinement and gap filling grow and
    // measure them further (SymbolLikeDots): first here, after the second walk, where
    // most textures are refused, then whenever the lattice has doubled since it was last
    // asked (a pass that grows it so is followed by the question, and a symbol's lattice
    // is asked only a few times), and once more before gap filling.
    const long walked = d.visited();
    long askedAt = walked;
    if (!SymbolLikeDots(c, bounds)) return false;
    for (int l = 1; l < config.stepCount; ++l) {
        long idleAt[3] = {-1, -1, -1};  // the marks when each pass last marked nothing
        int marked = 0;
        do {
            marked = 0;
            for (int pass = 0; pass < 3; ++pass) {
                if (idleAt[pass] == marks) continue;
                // The walks from empty cells come with the second length: before it the
                // pass marks nothing. (The mean steps it would set first are set again
                // by the next pass to run, before anything reads them: nothing is marked
                // in between.)
                if (pass == 2 && l < 2) {
                    idleAt[pass] = marks;
                    continue;
                }
                if (stepsSetAt != marks) {
                    if (walked + marks >= 2 * askedAt) {
                        askedAt = walked + marks;
                        if (!SymbolLikeDots(c, bounds)) return false;
                    }
                    GetAverageDeltas(VXRectWithRectInt(bounds));
                    stepsSetAt = marks;
                }
                int passMarked = 0;
                // The bounds hold only cells of the lattice (a probe marks none outside
                // it); the states are read row by row, as the walks change them.
                const VXRectInt scan = bounds;
                const uint8_t origins = pass < 2 ? kVXLatticeDot : kVXLatticeEmpty;
                const int xa = std::max(scan.minX, 0), xb = std::min(scan.maxX, kVXLatticeSize - 1);
                const int ya = std::max(scan.minY, 0), yb = std::min(scan.maxY, kVXLatticeSize - 1);
                for (int y = ya; y <= yb; ++y) {
                    const uint8_t* row = c.latticeState[y];
                    for (int x = xa; x <= xb; ++x) {
                        if (row[x] != origins) continue;
                        const VXPointInt here{x, y};
                        // (A segment that cannot probe is not started: its origin's
                        // record is not even read.)
                        if (pass < 2) {
                            if (!CanProbe(c, here, l, pass != 0)) continue;
                            const VXDot rec = c.Dot(x, y);
                            passMarked += WalkSegment(bounds, config, rec, here, rec.stepA, rec.stepB, l, 0, pass,
                                                      pass == 0 ? 8 : 0);
                        } else if (CanProbe(c, here, 1, true) && NextToDot(c, x, y)) {
                            // (The nearest dot one cell away: the cell itself holds none.
                            // Whether it can probe is asked first: inside a lattice already
                            // searched most cells cannot, while most lie next to a dot.)
                            const VXDot rec = c.Dot(x, y);
                            passMarked += WalkSegment(bounds, config, rec, here, rec.stepA, rec.stepB, 1, 0, 1, 0);
                        }
                    }
                }
                if (passMarked == 0) idleAt[pass] = marks;
                marks += passMarked;
                marked += passMarked;
            }
        } while (marked > 0);
    }

    latticeBounds = bounds;
    d = CountDensity(c, bounds);
    if (d.visited() < 55) return false;
    if (walked + marks > askedAt && !SymbolLikeDots(c, bounds)) return false;

    const VXRectInt grid = GetDataGridBoundary(1, nullptr);
    if (grid.spanX < 6) return true;

    // Gap filling: an empty cell of the data grid is measured again where its best
    // diagonal neighbour (one, then two cells away) predicts it, at a lower quality.
    for (int e = 1; e <= 2; ++e) {
        config.minQuality = 0.6f;
        for (;;) {
            int found = 0;
            for (int y = grid.minY; y <= grid.maxY; ++y)
                for (int x = grid.minX; x <= grid.maxX; ++x) {
                    if (c.State(x, y) != kVXLatticeEmpty) continue;
                    const Prediction p = Predict(c, x, y, e);
                    if (!p.valid) continue;
                    VXDot rec;
                    ++work.fillProbes;
                    if (Remeasure(c, config, p, rec, work.latticeTests)) {
                        c.SetState(x, y, kVXLatticeDot);
                        c.SetDot(x, y, rec);
                        ++found;
                    }
                }
            config.minQuality = static_cast<float>(static_cast<double>(config.minQuality) - 0.1);
            if (config.minQuality < 0.5f || found == 0) break;
        }
    }
    return true;
}

bool Dotcode::ExtendToFrameEdge(const VXDot& seed) {
    DotcodeContainer& c = *container;
    if (c.image == nullptr) return false;
    DotsDetectorConfig config = LatticeConfig(c, seed, true);
    const int width = VXFrameWidth(*c.image);
    const int height = VXFrameHeight(*c.image);
    // Measured as far as the image allows, a dot is refused where a walk of its test (at
    // most twice the seed's size long, and a step) could leave the image, and one that
    // runs into the padding beyond the frame, which repeats the frame's edge, measures
    // too long.
    const float reach = std::min(config.maxDotSize, 2.0f * seed.size) + 2.0f;
    // The cells of the lattice's bounds and the line around them, each measured once
    // where its best diagonal neighbour puts it, when that lies near the frame's edge:
    // first those next to the lattice's dots, then those next to each dot found so.
    // (A cell found empty stays so, as the search marks a probed cell next to a dot.)
    const int x0 = std::max(latticeBounds.minX - 1, 0), x1 = std::min(latticeBounds.maxX + 1, kVXLatticeSize - 1);
    const int y0 = std::max(latticeBounds.minY - 1, 0), y1 = std::min(latticeBounds.maxY + 1, kVXLatticeSize - 1);
    const int span = x1 - x0 + 1;
    std::vector<uint8_t> measured(static_cast<size_t>(span) * (y1 - y0 + 1), 0);
    std::vector<VXPointInt> next;
    auto neighbours = [&](int x, int y) {
        for (const int dy : {-1, 1})
            for (const int dx : {-1, 1})
                if (x + dx >= x0 && x + dx <= x1 && y + dy >= y0 && y + dy <= y1 &&
                    c.State(x + dx, y + dy) != kVXLatticeDot)
                    next.push_back(VXPointInt{x + dx, y + dy});
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (c.State(x, y) == kVXLatticeDot && NearFrameEdge(c.Dot(x, y).x, c.Dot(x, y).y, width, height,
                                                                reach + 2.0f * std::hypot(c.Dot(x, y).stepA.x,
                                                                                          c.Dot(x, y).stepA.y)))
                neighbours(x, y);
    int found = 0;
    while (!next.empty()) {
        const VXPointInt cell = next.back();
        next.pop_back();
        uint8_t& done = measured[static_cast<size_t>(cell.y - y0) * span + (cell.x - x0)];
        if (done != 0 || c.State(cell.x, cell.y) == kVXLatticeDot) continue;
        done = 1;
        const Prediction p = Predict(c, cell.x, cell.y, 1);
        if (!p.valid || !NearFrameEdge(p.at.x, p.at.y, width, height, reach)) continue;
        VXDot rec = *p.neighbour;
        rec.x = p.at.x;
        rec.y = p.at.y;
        rec.quality = 0.0f;
        ++work.edgeProbes;
        const bool dot = Remeasure(c, config, p, rec, work.latticeTests);
        c.SetState(cell.x, cell.y, dot ? kVXLatticeDot : kVXLatticeEmpty);
        c.SetDot(cell.x, cell.y, rec);
        VXPointInt at = cell;
        VXExpandRectInt(latticeBounds, at);
        if (!dot) continue;
        ++found;
        neighbours(cell.x, cell.y);
    }
    return found > 0;
}
