// The finder search of one region: rows binarised at each threshold, run windows
// matching a QR finder or a bullseye confirmed on the column, centred, verified in
// two dimensions and recorded with the range of thresholds over which they hold.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXRowRuns.h"
#include "twod/VXBullseye.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinderRays.h"
#include "twod/VXFinderWindows.h"

namespace {

constexpr int kThresholdStep = 20;
constexpr int kHighestSweptThreshold = 254;
constexpr int kSearchWindowRuns = 11;
constexpr int kBullseyeRays = 48;
// A second full-range bullseye or a compact one closer than this to a known
// full-range bullseye is the same symbol.
constexpr int kFullRangeSpacing = 99;
constexpr int kCompactSpacing = 77;

// Threshold range over which a check keeps passing, in steps of 20 from t.
struct ThresholdRange {
    int working = 0;
    int minimum = 0;
    int maximum = 0;
};

template <typename Passes>
ThresholdRange SweepThresholds(int t, Passes passes) {
    int lo = t - kThresholdStep;
    while (lo > 0 && passes(lo)) lo -= kThresholdStep;
    int hi = t + kThresholdStep;
    while (hi <= kHighestSweptThreshold && passes(hi)) hi += kThresholdStep;
    return ThresholdRange{(lo + hi) / 2, lo + kThresholdStep, hi - kThresholdStep};
}

// What the QR checks of one search keep between candidates. Rows next to each other
// and the later thresholds bring the same fixed centre back again and again: a radial
// check that refused a centre at one reach and threshold refuses it again, and the
// rays of a centre checked before read at any threshold as fresh ones do. Each
// threshold's rows meet the same few centres in turn, so that the rays of the last
// few centres are kept, not only the last one's, through the bullseye checks between
// them too (a few centres' rays are small beside what the request holds at its peak).
class QRChecks {
public:
    bool Refused(float x, float y, int reach, int threshold) const {
        return refused_.count(Key{x, y, reach, threshold}) != 0;
    }
    void Refuse(float x, float y, int reach, int threshold) { refused_.insert(Key{x, y, reach, threshold}); }

    VXFinderRays& RaysAt(const VXImage* image, float x, float y) {
        for (auto it = rays_.begin(); it != rays_.end(); ++it) {
            if ((*it)->Image() != image || (*it)->X() != x || (*it)->Y() != y) continue;
            // The most recently used centre last: the one unused longest goes first.
            std::rotate(it, it + 1, rays_.end());
            return *rays_.back();
        }
        // The oldest centre's samples go before the new are taken.
        if (rays_.size() >= kKeptCentres) rays_.erase(rays_.begin());
        rays_.push_back(std::make_unique<VXFinderRays>(image, x, y));
        return *rays_.back();
    }

private:
    static constexpr size_t kKeptCentres = 4;
    using Key = std::tuple<float, float, int, int>;
    std::set<Key> refused_;
    std::vector<std::unique_ptr<VXFinderRays>> rays_;
};

// The bullseye verdicts of one search. Rows next to each other bring the same fixed
// centre back with the same module and threshold, and the same check on the same frame
// (nothing is painted out while a search runs) gives the same verdict; only the last
// few checks are kept, as the rows meet one centre after the other.
class BullseyeVerdicts {
public:
    template <typename Check>
    int Shape(float x, float y, float radius, int rings, float threshold, Check check) {
        for (const Verdict& v : kept_)
            if (v.rings == rings && v.x == x && v.y == y && v.radius == radius && v.threshold == threshold)
                return v.shape;
        const int shape = check();
        kept_[next_] = Verdict{x, y, radius, threshold, rings, shape};
        next_ = (next_ + 1) % kept_.size();
        return shape;
    }

private:
    struct Verdict {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
        float threshold = 0.0f;
        int rings = 0;  // none kept yet
        int shape = 0;
    };
    std::array<Verdict, 8> kept_{};
    size_t next_ = 0;
};

struct Candidate {
    VXImage* image;
    std::vector<VXFinder>* finders;
    float x;       // centre after the column confirmation
    float y;
    float module;  // run module width
    int threshold;
    VXBullseyeGreysSet* greys;  // of the bullseye checks' centres
    QRChecks* qr;
    BullseyeVerdicts* verdicts;
};

// Returns true when the candidate is finished: a QR finder was added, or the final
// de-duplication found it already known.
bool QRBranch(const Candidate& c) {
    float x = c.x, y = c.y;
    const int reach = static_cast<int>(7.0f * c.module);
    if (VXCommon2D::FixFinderCenter(c.image->rows, VXFrameColumns(c.image), VXFrameRows(c.image), &x, &y, reach,
                                    static_cast<uint8_t>(c.threshold), 2) == 0)
        return false;
    if (VXCommon2D::FinderExists(x, y, FINDER_QR, reach, c.finders) != 0) return false;

    if (c.qr->Refused(x, y, reach, c.threshold)) return false;

    float diameter = 0.0f;
    VXQuad corners;
    // Every check below walks the same rays from (x, y).
    VXFinderRays& rays = c.qr->RaysAt(c.image, x, y);
    int colour = VXCommon2D::QRCrossCheck(rays, reach, 32, &diameter, &corners, static_cast<float>(c.threshold));
    if (colour < 0) {
        c.qr->Refuse(x, y, reach, c.threshold);
        return false;
    }

    const ThresholdRange range = SweepThresholds(c.threshold, [&](int t) {
        float d = 0.0f;
        VXQuad q;
        if (VXCommon2D::QRCrossCheck(rays, reach, 32, &d, &q, static_cast<float>(t)) < 0) return false;
        diameter = d;
        corners = q;
        return true;
    });
    int working = range.working;
    float d = 0.0f;
    VXQuad q;
    const int final = VXCommon2D::QRCrossCheck(rays, reach, 64, &d, &q, static_cast<float>(working));
    if (final >= 0) {
        colour = final;
        diameter = d;
        corners = q;
    } else {
        working = c.threshold;
        colour = 1;
    }

    VXFinder f;
    f.x = x;
    f.y = y;
    f.radius = diameter / 2.0f;
    f.centreColour = colour;
    f.shape = 1;
    f.corners = corners;
    f.moduleSize = diameter / 7.0f;
    // Added, or known already: either way the candidate is done.
    VXCommon2D::AddNewFinder(f, FINDER_QR, working, range.minimum, range.maximum, c.finders);
    return true;
}

// The bullseye check at threshold t, its threshold sweep for the wanted shape, and
// the record of the final check (at the working threshold, or at t when the shape
// does not hold there).
struct BullseyeRecord {
    VXFinder finder;
    ThresholdRange range;
};

BullseyeRecord SweepBullseye(const Candidate& c, float x, float y, float radius, int rings, int shape,
                             VXBullseyeGreys& greys) {
    const ThresholdRange swept = SweepThresholds(c.threshold, [&](int t) {
        return VXBullseyeShape(x, y, kBullseyeRays, radius, rings, c.image, static_cast<float>(t), &greys) == shape;
    });
    BullseyeRecord r{
        VXCheckBullseye(x, y, kBullseyeRays, radius, rings, c.image, static_cast<float>(swept.working), &greys),
        swept};
    if (r.finder.shape != shape) {
        r.finder =
            VXCheckBullseye(x, y, kBullseyeRays, radius, rings, c.image, static_cast<float>(c.threshold), &greys);
        r.range.working = c.threshold;
    }
    return r;
}

void BullseyeBranch(const Candidate& c, int kinds) {
    float x = c.x, y = c.y;
    const float m = c.module;
    const int reach = static_cast<int>(9.0f * m);
    if (VXCommon2D::FixFinderCenter(c.image->rows, VXFrameColumns(c.image), VXFrameRows(c.image), &x, &y, reach,
                                    static_cast<uint8_t>(c.threshold), 2) == 0)
        return;

    // Every check of this centre, at any threshold, walks the same lines.
    VXBullseyeGreys& greys = c.greys->For(c.image, x, y, kBullseyeRays, 9.0f * m);
    const float t = static_cast<float>(c.threshold);
    int shape = -1;  // of the last eleven-ring check at t, -1 before one ran
    bool roundChecked = false;
    const auto shapeAt = [&](float radius, int rings) {
        return c.verdicts->Shape(x, y, radius, rings, t, [&] {
            return VXBullseyeShape(x, y, kBullseyeRays, radius, rings, c.image, t, &greys);
        });
    };

    if ((kinds & FINDER_AZTEC) != 0 && VXCommon2D::FinderExists(x, y, FINDER_MAXICODE, reach, c.finders) == 0) {
        shape = shapeAt(9.0f * m, 11);
        roundChecked = true;
        if (shape == 1) {
            const BullseyeRecord r = SweepBullseye(c, x, y, 9.0f * m, 11, 1, greys);
            VXCommon2D::AddNewFinder(r.finder, FINDER_MAXICODE, r.range.working, r.range.minimum, r.range.maximum,
                                     c.finders);
        }
    }

    bool fullRangeAdded = false;
    if ((kinds & FINDER_AZTEC) != 0 &&
        VXCommon2D::FinderExists(x, y, FINDER_AZTEC, kFullRangeSpacing, c.finders) == 0) {
        if (shape < 0) shape = shapeAt(9.0f * m, 11);
        if (shape == 4) {
            const BullseyeRecord r = SweepBullseye(c, x, y, 9.0f * m, 11, 4, greys);
            shape = r.finder.shape;
            fullRangeAdded = VXCommon2D::AddNewFinder(r.finder, FINDER_AZTEC, r.range.working, r.range.minimum,
                                                      r.range.maximum, c.finders) != 0;
        }
    }

    if ((kinds & FINDER_AZTEC_COMPACT) == 0 || fullRangeAdded) return;
    if (VXCommon2D::FinderExists(x, y, FINDER_AZTEC_COMPACT, kCompactSpacing, c.finders) != 0 ||
        VXCommon2D::FinderExists(x, y, FINDER_AZTEC, kFullRangeSpacing, c.finders) != 0)
        return;
    const int compactShape = roundChecked ? shape : shapeAt(7.0f * m, 7);
    if (compactShape != 4) return;
    const BullseyeRecord r = SweepBullseye(c, x, y, 7.0f * m, 7, 4, greys);
    VXCommon2D::AddNewFinder(r.finder, FINDER_AZTEC_COMPACT, r.range.working, r.range.minimum, r.range.maximum,
                             c.finders);
}


}  // namespace

std::vector<VXFinder> VXCommon2D::SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                  std::vector<int> thresholds, int kinds,
                                                                  int rowStep) {
    std::vector<VXFinder> finders;
    if (image == nullptr || image->rows == nullptr || image->width < 1 || image->height < 1 || thresholds.empty())
        return finders;
    if (rowStep < 1) rowStep = 1;

    float minXf = region.corners[0].x, maxXf = minXf, minYf = region.corners[0].y, maxYf = minYf;
    for (const VXPoint& p : region.corners) {
        minXf = std::min(minXf, p.x);
        maxXf = std::max(maxXf, p.x);
        minYf = std::min(minYf, p.y);
        maxYf = std::max(maxYf, p.y);
    }
    // Corners far outside the frame (or not numbers) clamp to its edges; the working
    // image's padding beyond the frame is never searched.
    const int columns = VXFrameColumns(image), rows = VXFrameRows(image);
    const auto clampTo = [](float v, int hi) {
        if (!(v > 0.0f)) return 0;
        return v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
    };
    const int left = clampTo(minXf, columns - 1), right = clampTo(maxXf, columns - 1);
    const int top = clampTo(minYf, rows - 1), bottom = clampTo(maxYf, rows - 1);
    if (right - left < 5) return finders;
    // A box reaching the frame's last column codes it too, and the frame's edge ends
    // the row's last run as the symbol's margin would: a finder flush with the edge
    // takes part in run windows like any other. Elsewhere the box's right edge cuts an
    // unknown run, which never does.
    const bool toFrameEdge = right == columns - 1;
    const int end = toFrameEdge ? columns : right;

    std::vector<int> runs(static_cast<size_t>(end - left) + 1), starts(runs.size());
    std::vector<uint8_t> bits;
    VXBullseyeGreysSet greys;
    QRChecks qr;
    BullseyeVerdicts verdicts;
    for (int t : thresholds) {
        if (t < 0 || t > 255) continue;
        for (int y = top; y <= bottom; ++y) {
            if (y % rowStep != 0) continue;
            int count = VXRowRuns(image->rows[y], left, end, t, runs.data(), starts.data(), bits);
            if (toFrameEdge) {
                runs[static_cast<size_t>(count)] = 0;
                starts[static_cast<size_t>(count)] = columns;
                ++count;
            }
            if (count < 6) continue;
            const int last = count - 1;
            for (int i = 0; i < count; ++i) {
                float module = 0.0f;
                // Runs lie end to end: their sums are differences of first positions.
                const int found =
                    VXFinderWindows(runs.data(), i, &module, kSearchWindowRuns, last, kinds, starts.data());
                if (found == 0) continue;
                const int x = starts[i] + runs[i] / 2;
                float offset = 0.0f;
                const int confirmed = found & ConfirmFinderVertically(image->rows, x, y, found, module, rows - 1,
                                                                      static_cast<uint8_t>(t), &offset, 0);
                if (confirmed == 0) continue;
                const Candidate c{image, &finders, static_cast<float>(x), static_cast<float>(y) - offset, module,
                                  t,     &greys,   &qr, &verdicts};
                if ((confirmed & FINDER_QR) != 0 && QRBranch(c)) continue;
                if ((confirmed & (FINDER_AZTEC | FINDER_AZTEC_COMPACT)) != 0) BullseyeBranch(c, confirmed);
            }
        }
    }
    return finders;
}
