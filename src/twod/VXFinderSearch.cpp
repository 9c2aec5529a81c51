// The finder search of one region: rows binarised at each threshold, run windows
// matching a QR finder or a bullseye confirmed on the column, centred, verified in
// two dimensions and recorded with the range of thresholds over which they hold.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXRowRuns.h"
#include "twod/VXBullseye.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinderColumn.h"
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

// The bullseye verdicts of one search. The rows crossing one centre bring it back with
// the same module and threshold, and the same check on the same frame (nothing is
// painted out while a search runs) gives the same verdict. A row meets many centres
// before the next row meets them again (every cell of a texture is one), so the
// verdicts are kept in a table by centre, a new one taking the place of the one of
// the same slot.
class BullseyeVerdicts {
public:
    template <typename Check>
    int Shape(float x, float y, float radius, int rings, float threshold, Check check) {
        // A search whose windows bring no bullseye candidate never makes the table.
        if (kept_.empty()) kept_.resize(kSlots);
        Verdict& v = kept_[Slot(x, y, radius, rings, threshold)];
        if (v.rings == rings && v.x == x && v.y == y && v.radius == radius && v.threshold == threshold)
            return v.shape;
        const int shape = check();
        v = Verdict{x, y, radius, threshold, static_cast<int16_t>(rings), static_cast<int16_t>(shape)};
        return shape;
    }

private:
    struct Verdict {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
        float threshold = 0.0f;
        int16_t rings = 0;  // none kept yet; 7 or 11
        int16_t shape = 0;  // 0, 1 or 4
    };
    static constexpr size_t kSlots = 512;

    static size_t Slot(float x, float y, float radius, int rings, float threshold) {
        uint32_t h = 2166136261u;
        for (float v : {x, y, radius, threshold}) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 16777619u;
        }
        h = (h ^ static_cast<uint32_t>(rings)) * 16777619u;
        return (h ^ (h >> 15)) % kSlots;
    }

    std::vector<Verdict> kept_;
};

// What the column confirmations and centre fixes of one threshold's rows found, column
// by column. The rows crossing one cell of a texture, or one finder's centre, confirm
// the same column run and fix the same centre again and again: a column's reading holds
// for every row of the stretch of the central run its walks saw, for other run modules
// too (VXColumnVerdict), and a fix from the same start gives the same centre.
//
// Only the columns where a row's window was confirmed are kept, each in an entry made
// when its column first needs one; the box's columns hold no more than the number of
// their entry. On a frame with a few symbols that is a few dozen entries however wide
// the box; on a texture, one per column its windows fall on, as a table of every
// column would hold.
class ColumnMemo {
public:
    // Forgets everything; columns from `left` on, `count` of them.
    void Reset(int left, int count) {
        left_ = left;
        entryOf_.assign(static_cast<size_t>(count), kNoEntry);
        entries_.clear();
    }

    int Confirm(uint8_t** rows, int x, int y, int kinds, float module, int maxY, uint8_t threshold, float* offset) {
        Confirmed& c = EntryOf(x).confirmed;
        const long long limit = VXColumnWindowLimit(module);
        const bool holds = c.kinds == kinds && y >= c.reading.first && y <= c.reading.last &&
                           (c.reading.complete || limit <= c.reading.limit);
        if (!holds) {
            c.kinds = kinds;
            c.reading = VXReadColumn(rows, x, y, kinds, limit, maxY, threshold, 0);
        }
        return VXColumnVerdict(c.reading, y, module, offset);
    }

    // FixFinderCenter from (x, *y), `branch` 0 or 1 keeping one start each.
    int Fix(const VXImage* image, int branch, float x, float* y, float* fixedX, int radius, uint8_t threshold) {
        Fixed& f = EntryOf(static_cast<int>(x)).fixed[branch];
        if (!(f.startY == *y && f.radius == radius)) {
            f.startY = *y;
            f.radius = radius;
            f.x = x;
            f.y = *y;
            f.ok = VXCommon2D::FixFinderCenter(image->rows, VXFrameColumns(image), VXFrameRows(image), &f.x, &f.y,
                                               radius, threshold, 2);
        }
        if (f.ok == 0) return 0;
        *fixedX = f.x;
        *y = f.y;
        return 1;
    }

private:
    struct Confirmed {
        int kinds = 0;  // none read yet
        VXColumnReading reading;
    };
    struct Fixed {
        float startY = -1.0f;  // no start yet
        int radius = -1;
        int ok = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Entry {
        Confirmed confirmed;
        Fixed fixed[2];
    };
    static constexpr uint32_t kNoEntry = UINT32_MAX;

    // Windows lie on the box's columns (the middle of a run inside it).
    Entry& EntryOf(int x) {
        uint32_t& e = entryOf_[static_cast<size_t>(x - left_)];
        if (e == kNoEntry) {
            e = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        return entries_[e];
    }

    int left_ = 0;
    std::vector<uint32_t> entryOf_;
    std::vector<Entry> entries_;
};

// The full checks of one search, tile by tile. On a frame of regular texture (a
// checkerboard, graph paper, tiles, a woven fabric, a keyboard, a field of random
// modules) nearly every crossing or cell matches the run windows of a bullseye or a QR
// finder on its row and column, and each such candidate would be examined in full:
// thousands per frame, where symbols need a few. Each tile of the search box grants the
// candidates found on its rows (by the middle of the window's central run) `perTile`
// units of full checks of each kind. A check costs what its walks may read: the
// module in units of kModuleUnit pixels, at least one (its walks run a fixed number of
// modules), times one for a radial QR check (32 directions) and one and a half for a
// bullseye outline (48 lines). A check starts while its tile has units left and spends
// its cost; the candidates of a tile that has spent them are taken as refused, and the
// runs of a tile are not tested for the kinds whose units it has spent: a window
// matching only those is passed over before its column is confirmed. So no tile makes
// more than `perTile` QR checks or two thirds as many bullseye checks, fewer of large
// modules. Symbols in the test frames spend up to 10.5 units of bullseye checks and
// 10.4 of QR checks (13.1 at Slow) in a tile before their finders are found (refused
// candidates in their own data area, mostly), and texture in one tile takes nothing
// from the next. A compact bullseye's own seven rings, looked at where the eleven-ring
// outline refused it, have a unit of their own (CompactRings): taken from the bullseye
// units, those looks could leave none to the bullseyes further down the tile. The unit
// decides no window's test, and the first look spends it, so a tile makes one such look
// besides its bullseye checks (a candidate the column confirmed as a bullseye is rarely
// anything else; on a texture every look would be refused).
class TileBudget {
public:
    enum Kind { Bullseye = 0, QR = 1, CompactRings = 2 };
    static constexpr size_t kKinds = 3;

    TileBudget(int left, int top, int right, int bottom, int perTile, VXFinderSearchCounts* counts)
        : left_(left), top_(top), perTile_(static_cast<float>(perTile)), counts_(counts) {
        if (perTile <= 0) return;
        columns_ = (right - left) / kTile + 1;
        rows_ = (bottom - top) / kTile + 1;
        spent_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) * kKinds, Tile{});
    }

    // The kinds of `kinds` a window at (x, y) could still be checked as: those whose
    // units its tile has not spent.
    int OpenKinds(int x, int y, int kinds) const {
        if (spent_.empty()) return kinds;
        const size_t tile = kKinds * TileOfPixel(x, y);
        int open = 0;
        if (spent_[tile + QR].units < perTile_) open |= kinds & FINDER_QR;
        if (spent_[tile + Bullseye].units < perTile_) open |= kinds & (FINDER_AZTEC | FINDER_AZTEC_COMPACT);
        return open;
    }

    // The first column right of x's tile (beyond any column when it is the last).
    int TileEnd(int x) const {
        if (spent_.empty() || x >= left_ + (columns_ - 1) * kTile) return std::numeric_limits<int>::max();
        return x < left_ ? left_ + kTile : left_ + ((x - left_) / kTile + 1) * kTile;
    }

    // True when a check of `kind` of a window at (x, y) with run module `module` may
    // run, whose cost the tile then spends.
    bool Take(float x, float y, float module, Kind kind) {
        if (!spent_.empty()) {
            Tile& tile = spent_[kKinds * TileOf(x, y) + kind];
            if (tile.units >= (kind == CompactRings ? kCompactRingsUnits : perTile_)) {
                if (counts_ != nullptr) ++counts_->skipped;
                return false;
            }
            tile.units += (kind == QR ? 1.0f : kOutlineCost) * std::max(1.0f, module / kModuleUnit);
            ++tile.checks;
            if (counts_ != nullptr) counts_->mostInATile = std::max(counts_->mostInATile, tile.checks);
        }
        if (counts_ != nullptr)
            ++(kind == QR ? counts_->qrChecks : kind == Bullseye ? counts_->bullseyeChecks : counts_->compactRingChecks);
        return true;
    }

private:
    static constexpr int kTile = VXCommon2D::kFinderBudgetTile;
    static constexpr float kModuleUnit = 4.0f;
    static constexpr float kOutlineCost = 1.5f;
    // One look: the first spends all of them whatever its module.
    static constexpr float kCompactRingsUnits = 1.0f;

    struct Tile {
        float units = 0.0f;
        int checks = 0;
    };

    // TileOf for whole pixel coordinates, in whole numbers: the float quotient of two
    // whole numbers below 2^24 by a power of two is exact, and truncated it is the
    // integer quotient. Every window of every row asks, so it is worth the lighter
    // arithmetic.
    size_t TileOfPixel(int x, int y) const {
        const auto index = [](int v, int origin, int count) {
            return v <= origin ? 0 : std::min((v - origin) / kTile, count - 1);
        };
        return static_cast<size_t>(index(y, top_, rows_)) * static_cast<size_t>(columns_) +
               static_cast<size_t>(index(x, left_, columns_));
    }

    // The tile of a centre, those beyond the box (or not numbers) in its edge tiles.
    size_t TileOf(float x, float y) const {
        const auto index = [](float v, int origin, int count) {
            const float i = (v - static_cast<float>(origin)) / static_cast<float>(kTile);
            if (!(i > 0.0f)) return 0;
            return i >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(i);
        };
        return static_cast<size_t>(index(y, top_, rows_)) * static_cast<size_t>(columns_) +
               static_cast<size_t>(index(x, left_, columns_));
    }

    int left_;
    int top_;
    float perTile_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Tile> spent_;
    VXFinderSearchCounts* counts_;
};

struct Candidate {
    VXImage* image;
    std::vector<VXFinder>* finders;
    int rowX;      // the window's place: the middle of its central run, and its row
    int rowY;
    float x;       // centre after the column confirmation
    float y;
    float module;  // run module width
    int threshold;
    VXBullseyeGreysSet* greys;  // of the bullseye checks' centres
    QRChecks* qr;
    BullseyeVerdicts* verdicts;
    BullseyeVerdicts* compactRings;  // the seven-ring looks the eleven-ring outline left to them
    TileBudget* budget;
    ColumnMemo* columns;
};

// Returns true when the candidate is finished: a QR finder was added, or the final
// de-duplication found it already known.
bool QRBranch(const Candidate& c) {
    float x = c.x, y = c.y;
    const int reach = static_cast<int>(7.0f * c.module);
    if (c.columns->Fix(c.image, 0, c.x, &y, &x, reach, static_cast<uint8_t>(c.threshold)) == 0) return false;
    if (VXCommon2D::FinderExists(x, y, FINDER_QR, reach, c.finders) != 0) return false;

    if (c.qr->Refused(x, y, reach, c.threshold)) return false;
    if (!c.budget->Take(static_cast<float>(c.rowX), static_cast<float>(c.rowY), c.module, TileBudget::QR))
        return false;

    float diameter = 0.0f;
    VXQuad corners;
    // Every check below walks the same rays from (x, y).
    VXFinderRays& rays = c.qr->RaysAt(c.image, x, y);
    rays.SampleAhead(false);
    int colour = VXCommon2D::QRCrossCheck(rays, reach, 32, &diameter, &corners, static_cast<float>(c.threshold));
    rays.SampleAhead(true);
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
    if (c.columns->Fix(c.image, 1, c.x, &y, &x, reach, static_cast<uint8_t>(c.threshold)) == 0) return;

    // Every check of this centre, at any threshold, walks the same lines: their greys
    // are kept from the first check at t on, read four at a time as a direct read is.
    VXBullseyeGreys* kept = nullptr;
    const auto greysOfCentre = [&]() -> VXBullseyeGreys& {
        if (kept == nullptr) kept = &c.greys->For(c.image, x, y, kBullseyeRays, 9.0f * m);
        return *kept;
    };
    const float t = static_cast<float>(c.threshold);
    int shape = -1;  // of the last eleven-ring check at t, -1 before one ran
    bool roundChecked = false;
    const auto shapeAt = [&](float radius, int rings) {
        return c.verdicts->Shape(x, y, radius, rings, t, [&] {
            if (!c.budget->Take(static_cast<float>(c.rowX), static_cast<float>(c.rowY), m, TileBudget::Bullseye))
                return 0;
            return VXBullseyeShape(x, y, kBullseyeRays, radius, rings, c.image, t, &greysOfCentre());
        });
    };

    if ((kinds & FINDER_AZTEC) != 0 && VXCommon2D::FinderExists(x, y, FINDER_MAXICODE, reach, c.finders) == 0) {
        shape = shapeAt(9.0f * m, 11);
        roundChecked = true;
        if (shape == 1) {
            const BullseyeRecord r = SweepBullseye(c, x, y, 9.0f * m, 11, 1, greysOfCentre());
            VXCommon2D::AddNewFinder(r.finder, FINDER_MAXICODE, r.range.working, r.range.minimum, r.range.maximum,
                                     c.finders);
        }
    }

    bool fullRangeAdded = false;
    if ((kinds & FINDER_AZTEC) != 0 &&
        VXCommon2D::FinderExists(x, y, FINDER_AZTEC, kFullRangeSpacing, c.finders) == 0) {
        if (shape < 0) shape = shapeAt(9.0f * m, 11);
        if (shape == 4) {
            const BullseyeRecord r = SweepBullseye(c, x, y, 9.0f * m, 11, 4, greysOfCentre());
            shape = r.finder.shape;
            fullRangeAdded = VXCommon2D::AddNewFinder(r.finder, FINDER_AZTEC, r.range.working, r.range.minimum,
                                                      r.range.maximum, c.finders) != 0;
        }
    }

    if ((kinds & FINDER_AZTEC_COMPACT) == 0 || fullRangeAdded) return;
    if (VXCommon2D::FinderExists(x, y, FINDER_AZTEC_COMPACT, kCompactSpacing, c.finders) != 0 ||
        VXCommon2D::FinderExists(x, y, FINDER_AZTEC, kFullRangeSpacing, c.finders) != 0)
        return;
    int compactShape = roundChecked ? shape : shapeAt(7.0f * m, 7);
    // Cast for a full-range bullseye, the eleven-ring outline runs past a compact one
    // into the symbol's data, whose modules decide its shape there: a compact bullseye
    // it refused is judged on its own seven rings, from units and verdicts of their own
    // (the checks above spend and keep exactly what they did without this look).
    if (compactShape != 4 && roundChecked)
        compactShape = c.compactRings->Shape(x, y, 7.0f * m, 7, t, [&] {
            if (!c.budget->Take(static_cast<float>(c.rowX), static_cast<float>(c.rowY), m, TileBudget::CompactRings))
                return 0;
            return VXBullseyeShape(x, y, kBullseyeRays, 7.0f * m, 7, c.image, t, &greysOfCentre());
        });
    if (compactShape != 4) return;
    const BullseyeRecord r = SweepBullseye(c, x, y, 7.0f * m, 7, 4, greysOfCentre());
    VXCommon2D::AddNewFinder(r.finder, FINDER_AZTEC_COMPACT, r.range.working, r.range.minimum, r.range.maximum,
                             c.finders);
}


}  // namespace

VXFinderSearchBox VXCommon2D::FinderSearchBox(const VXRegion& region, const VXImage* image) {
    VXFinderSearchBox box;
    if (image == nullptr || image->rows == nullptr || image->width < 1 || image->height < 1) return box;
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
    box.left = clampTo(minXf, columns - 1);
    box.right = clampTo(maxXf, columns - 1);
    box.top = clampTo(minYf, rows - 1);
    box.bottom = clampTo(maxYf, rows - 1);
    box.empty = box.right - box.left < 5;
    return box;
}

std::vector<VXFinder> VXCommon2D::SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                  std::vector<int> thresholds, int kinds,
                                                                  int rowStep) {
    return SearchForFinderPatternsInRegion(region, image, std::move(thresholds), kinds, rowStep, 0, nullptr);
}

std::vector<VXFinder> VXCommon2D::SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                  std::vector<int> thresholds, int kinds,
                                                                  int rowStep, int checksPerTile,
                                                                  VXFinderSearchCounts* counts) {
    std::vector<VXFinder> finders;
    if (image == nullptr || image->rows == nullptr || image->width < 1 || image->height < 1 || thresholds.empty())
        return finders;
    if (rowStep < 1) rowStep = 1;

    const VXFinderSearchBox box = FinderSearchBox(region, image);
    if (box.empty) return finders;
    const int columns = VXFrameColumns(image), rows = VXFrameRows(image);
    const int left = box.left, right = box.right, top = box.top, bottom = box.bottom;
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
    BullseyeVerdicts verdicts, compactRings;
    TileBudget budget(left, top, right, bottom, checksPerTile, counts);
    ColumnMemo memo;
    for (int t : thresholds) {
        if (t < 0 || t > 255) continue;
        memo.Reset(left, end - left + 1);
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
            // The kinds the tile of the window at hand may still check, read again when
            // the windows reach the next tile and after every candidate (whose checks
            // spend units). A window is tested for those kinds only: the tests of the
            // kinds are independent, so it matches one of them exactly when the full
            // test's kinds include one, and a window matching none of them would not
            // have been confirmed or checked. Once a texture's tile has spent its units,
            // its runs cost a comparison each.
            int open = kinds, tileEnd = std::numeric_limits<int>::min();
            for (int i = 0; i < count; ++i) {
                const int x = starts[i] + runs[i] / 2;
                if (x >= tileEnd) {
                    open = budget.OpenKinds(x, y, kinds);
                    tileEnd = budget.TileEnd(x);
                }
                // A run left untested for a kind its tile has spent.
                if (open != kinds && counts != nullptr) ++counts->skipped;
                if (open == 0) continue;
                float module = 0.0f;
                // Runs lie end to end: their sums are differences of first positions.
                int found = VXFinderWindows(runs.data(), i, &module, kSearchWindowRuns, last, open, starts.data());
                if (found == 0) continue;
                // The full test gives the kinds and module the window is confirmed with.
                if (open != kinds)
                    found = VXFinderWindows(runs.data(), i, &module, kSearchWindowRuns, last, kinds, starts.data());
                if (counts != nullptr) ++counts->windows;
                tileEnd = std::numeric_limits<int>::min();
                float offset = 0.0f;
                const int confirmed =
                    found & memo.Confirm(image->rows, x, y, found, module, rows - 1, static_cast<uint8_t>(t), &offset);
                if (confirmed == 0) continue;
                const float centreY = static_cast<float>(y) - offset;
                const Candidate c{image,  &finders, x,   y,         static_cast<float>(x), centreY, module,
                                  t,      &greys,   &qr, &verdicts, &compactRings, &budget, &memo};
                if ((confirmed & FINDER_QR) != 0 && QRBranch(c)) continue;
                if ((confirmed & (FINDER_AZTEC | FINDER_AZTEC_COMPACT)) != 0) BullseyeBranch(c, confirmed);
            }
        }
    }
    return finders;
}

bool VXSameFinderValues(const VXFinder& a, const VXFinder& b) {
    const auto same = [](const VXPoint& p, const VXPoint& q) {
        return p.x == q.x && p.y == q.y && p.weight == q.weight && p.valid == q.valid;
    };
    if (!(a.x == b.x && a.y == b.y && same(a.point, b.point) && a.moduleSize == b.moduleSize &&
          a.threshold == b.threshold && a.kind == b.kind && a.radius == b.radius &&
          a.centreColour == b.centreColour && a.shape == b.shape && a.minThreshold == b.minThreshold &&
          a.maxThreshold == b.maxThreshold && a.angle == b.angle && a.corners.valid == b.corners.valid &&
          a.tripletModuleSizes[0] == b.tripletModuleSizes[0] && a.tripletModuleSizes[1] == b.tripletModuleSizes[1]))
        return false;
    for (int k = 0; k < 4; ++k)
        if (!same(a.corners.corners[k], b.corners.corners[k])) return false;
    for (size_t k = 0; k < std::size(a.rayRadii); ++k)
        if (!same(a.rayEdges[k], b.rayEdges[k]) || a.rayRadii[k] != b.rayRadii[k]) return false;
    return true;
}
