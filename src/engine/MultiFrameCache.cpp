// Multi-frame result cache: results of earlier frames are carried into a frame that
// did not read them, moved by the motion that the symbols read in both frames show.
#include "engine/MultiFrameCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXQuadOverlap.h"
#include "engine/VXClock.h"
#include "engine/VexilonResult.h"
#include "records/ConfigRegistry.h"

namespace {

constexpr float kPairDistance = 200.0f;       // centres closer than this are one symbol
constexpr float kMaxMove = 200.0f;            // a cached symbol moved further is dropped
constexpr float kSameCornerDistance = 10.0f;
constexpr float kMinRectangleArea = 100.0f;
constexpr float kMaxCornerDeviation = 70.0f;  // degrees off a right angle
// Limit for the sum of the four corner deviations: four corners 50 degrees off give 200 and still
// pass, four at 60 give 240 and fail although each is within the corner limit.
constexpr float kMaxRectangleScore = 200.0f;
constexpr float kRejectedScore = 100000.0f;
// The rectangle search visits every choice of four corners; only the first pairs
// steer the transform so that a crowded frame cannot make it explode.
constexpr size_t kMaxPairsForTransform = 8;

struct Cache {
    std::mutex mutex;  // leaf lock held for the whole cache step
    // The result list of an earlier frame, holding both symbols read there and copies carried into
    // it.
    std::vector<BaseResult> results;
};

// Never destroyed: a detached worker may still run the cache step at process exit.
Cache& TheCache() {
    static Cache* cache = new Cache();
    return *cache;
}

bool IsFinite(const VXPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Bounds are inclusive, so x equal to w is inside. With an unknown frame size any finite point
// passes.
bool InFrame(const VXPoint& p, int w, int h) {
    if (!IsFinite(p)) return false;
    if (w <= 0 || h <= 0) return true;
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(w) && p.y <= static_cast<float>(h);
}

bool MovedResultFits(BaseResult& c, int w, int h) {
    for (const VXPoint& p : c.location)
        if (!InFrame(p, w, h)) return false;
    return InFrame(c.locationCenter, w, h);
}

// Converts the distance from a right angle to degrees: an angle of pi/3 gives 30.
float CornerDeviation(const VXPoint& a, const VXPoint& b, const VXPoint& c) {
    return static_cast<float>(std::fabs(kVXPi / 2.0 - VXCalculateAngle(a, b, c)) / (2.0 * kVXPi) * 360.0);
}

// Sums the corner deviations, 0 for a true rectangle. One corner beyond its limit returns a score
// far above kMaxRectangleScore, so the caller's single comparison rejects it too.
float RectangleScore(const VXPoint& a, const VXPoint& b, const VXPoint& c, const VXPoint& d) {
    const float dev[4] = {CornerDeviation(a, b, c), CornerDeviation(b, c, d), CornerDeviation(c, d, a),
                          CornerDeviation(d, a, b)};
    float sum = 0.0f;
    for (float v : dev) {
        if (v > kMaxCornerDeviation) return kRejectedScore;
        sum += v;
    }
    return sum;
}

bool NoIntersection(const VXPoint& p) { return p.x == -1.0f && p.y == -1.0f; }

// Tries each corner against all four of the other result, so a different corner order does not
// hide a match. Empty payloads are skipped, because two of them would compare equal without being
// the same symbol.
bool SharesPayloadCorner(const BaseResult& c, const std::vector<BaseResult>& current) {
    for (const BaseResult& r : current) {
        if (r.binaryData.empty() || r.binaryData != c.binaryData) continue;
        for (const VXPoint& p : r.location)
            for (const VXPoint& q : c.location)
                if (VXDistanceBetweenTwoPoints(p, q) < kSameCornerDistance) return true;
    }
    return false;
}

// The list also holds copies carried over earlier in the same merge, so two carried symbols cannot
// cover each other either.
bool OverlapsAny(BaseResult& c, std::vector<BaseResult>& current) {
    for (BaseResult& r : current)
        if (VXQuadsOverlap(c.location, r.location)) return true;
    return false;
}

// The cache keeps only results whose location can be moved and compared.
std::vector<BaseResult> CacheableCopy(const std::vector<BaseResult>& current) {
    std::vector<BaseResult> out;
    out.reserve(current.size());
    for (const BaseResult& r : current)
        if (VXLocationIsFinite(r)) out.push_back(r);
    return out;
}

}  // namespace

// Same text, same winding and centres strictly closer than maxDist. Centres are computed from the
// corners: (100,100) and (220,260) lie exactly 200 apart, which is not close for a limit of 200.
bool VXResultsAreClose(const BaseResult& a, const BaseResult& b, float maxDist) {
    if (a.textualData != b.textualData) return false;
    VXPoint ca[4], cb[4];
    for (int i = 0; i < 4; ++i) {
        ca[i] = a.location[i];
        cb[i] = b.location[i];
    }
    const float d = VXDistanceBetweenTwoPoints(VXGetLocationCenter(ca), VXGetLocationCenter(cb));
    return d < maxDist && VXIsClockwise(ca) == VXIsClockwise(cb);
}

bool VXResultInResults(const BaseResult& result, const std::vector<BaseResult>& list) {
    for (const BaseResult& e : list)
        if (VXResultsAreClose(result, e, kPairDistance)) return true;
    return false;
}

std::vector<int> VXFindBestRectangleIndexes(const std::vector<VXPoint>& pts) {
    std::vector<int> best = {0, 0, 0, 0};
    float bestArea = 0.0f;
    const int n = static_cast<int>(pts.size());
    if (n < 4) return best;
    // Indexes rise from i to l, so corners are joined only in list order. With 8 pairs there are
    // 32 points and 35960 choices.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                for (int l = k + 1; l < n; ++l) {
                    const VXPoint &a = pts[i], &b = pts[j], &c = pts[k], &d = pts[l];
                    const float area = VXAreaQuad(a, b, c, d);
                    const float score = RectangleScore(a, b, c, d);
                    // A crossing of opposite sides means the four points form a bow tie, not a
                    // simple outline.
                    if (!NoIntersection(VXLineSegmentIntersection(a, b, c, d)) ||
                        !NoIntersection(VXLineSegmentIntersection(b, c, d, a)))
                        continue;
                    if (VXIsPolygonConcave(a, b, c, d) || score > kMaxRectangleScore) continue;
                    if (area > bestArea) {
                        bestArea = area;
                        best = {i, j, k, l};
                    }
                }
    // A found choice has i < j, so making the first two indexes equal is enough to signal failure.
    if (bestArea < kMinRectangleArea) {
        best[0] = 0;
        best[1] = 0;
    }
    return best;
}

// Entry k of both lists must be the same symbol, with its corners in the same order, since points
// are matched by position alone.
TransformationMatrix VXGetTransformMatrixFromResults(const std::vector<BaseResult>& current,
                                                     const std::vector<BaseResult>& old) {
    std::vector<VXPoint> cur, prev;
    const size_t pairs = std::min({current.size(), old.size(), kMaxPairsForTransform});
    for (size_t k = 0; k < pairs; ++k)
        for (int c = 0; c < 4; ++c) {
            cur.push_back(current[k].location[c]);
            prev.push_back(old[k].location[c]);
        }
    // The rectangle is chosen among the current corners only; the old corners follow through the
    // same indexes. Its four points may come from different symbols, and a wider spread wins by
    // area.
    const std::vector<int> idx = VXFindBestRectangleIndexes(cur);
    TransformationMatrix none;
    none.a11 = std::numeric_limits<double>::quiet_NaN();
    if (idx[0] == idx[1]) return none;
    const VXPoint &o0 = prev[idx[0]], &o1 = prev[idx[1]], &o2 = prev[idx[2]], &o3 = prev[idx[3]];
    const VXPoint &n0 = cur[idx[0]], &n1 = cur[idx[1]], &n2 = cur[idx[2]], &n3 = cur[idx[3]];
    return quadrilateralToQuadrilateral(o0.x, o0.y, o1.x, o1.y, o2.x, o2.y, o3.x, o3.y, n0.x, n0.y, n1.x, n1.y,
                                        n2.x, n2.y, n3.x, n3.y);
}

void VexilonResult::mergeOlderResults(std::vector<BaseResult>& cache, std::vector<BaseResult>& current,
                                      int frameWidth, int frameHeight) {
    // A frame without results leaves the cache as it is, so one missed frame does not lose the
    // symbols.
    if (current.empty()) return;

    // Ageing; both sides compared as unsigned 64-bit values.
    const int64_t now = VXNowMs();
    // With now at 5000 and a window of 1000 ms, an entry stamped 4000 stays and one stamped 3999
    // goes.
    const uint64_t oldest = static_cast<uint64_t>(now - static_cast<int64_t>(multicodeCachingTimeMs.load()));
    std::vector<BaseResult> aged;
    for (BaseResult& e : cache)
        if (static_cast<uint64_t>(e.timestampMs) >= oldest) aged.push_back(std::move(e));
    cache = std::move(aged);

    // Pairing: each fresh result with the first fresh read of the same symbol in the cache.
    std::vector<BaseResult> pairedCurrent, pairedCached;
    for (const BaseResult& r : current) {
        for (const BaseResult& e : cache) {
            // Carried copies are skipped because their corners were computed by an earlier
            // transform; motion is measured only from real reads.
            if (e.cachedCopy != 0 || !VXResultsAreClose(r, e, kPairDistance)) continue;
            pairedCurrent.push_back(r);
            pairedCached.push_back(e);
            break;
        }
    }
    // No common symbol means no known motion, so older entries cannot be placed and the cache
    // restarts from this frame.
    if (pairedCurrent.empty()) {
        cache = CacheableCopy(current);
        return;
    }

    const TransformationMatrix t = VXGetTransformMatrixFromResults(pairedCurrent, pairedCached);
    // Symbols matched but gave no usable rectangle: nothing is carried over, and the aged cache
    // stays without this frame's results.
    if (std::isnan(t.a11)) return;

    for (const BaseResult& e : cache) {
        if (VXResultInResults(e, pairedCurrent)) continue;  // read again in this frame
        BaseResult c = e;
        // Winding and centre are taken now because the transform overwrites the points in place.
        const bool clockwise = VXIsClockwise(c.location);
        const VXPoint before = c.locationCenter;
        transformPointsVX(c.location, 4, t);
        if (!c.locationPoints.empty())
            transformPointsVX(c.locationPoints.data(), static_cast<int>(c.locationPoints.size()), t);
        transformPointsVX(&c.locationCenter, 1, t);
        if (!MovedResultFits(c, frameWidth, frameHeight)) continue;
        if (VXDistanceBetweenTwoPoints(before, c.locationCenter) > kMaxMove) continue;
        // A reversed winding means the transform has turned the outline over, so the position
        // cannot be used.
        if (VXIsClockwise(c.location) != clockwise) continue;
        if (SharesPayloadCorner(c, current)) continue;
        if (OverlapsAny(c, current)) continue;
        // The copy keeps the timestamp of its real read, so being carried from frame to frame does
        // not extend its life beyond the caching window.
        c.cachedCopy = 1;
        current.push_back(std::move(c));
    }
    // The cache becomes this frame's list: fresh reads replace their old entries, carried copies
    // remain, and entries rejected above are forgotten.
    cache = CacheableCopy(current);
}

void VXApplyMultiFrameCache(std::vector<BaseResult>& current, int frameWidth, int frameHeight) {
    Cache& cache = TheCache();
    // Ageing, pairing and replacing the list form one read-and-write step, so the lock spans the
    // whole merge; mergeOlderResults takes no lock itself.
    std::lock_guard<std::mutex> lock(cache.mutex);
    VexilonResult::mergeOlderResults(cache.results, current, frameWidth, frameHeight);
}

void VXClearMultiFrameCacheForTesting() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.results.clear();
}
