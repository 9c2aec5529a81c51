// Alignment patterns of a QR symbol, found one by one across the alignment grid: each
// is predicted from the found ones before it in its row or column (or through the
// transform), then searched for in a window around the prediction.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "twod/qr/QRDetector.h"

namespace {

constexpr int kMaxGrid = 7;                  // alignment coordinates per side
constexpr float kNeighbourAllowance = 6.0f;  // search half-width in modules, predicted from neighbours
constexpr float kTransformAllowance = 10.0f;
constexpr int kAlignThresholds = 6;  // the first six of QR_thresholds
constexpr int kAngledDirections = 16;
constexpr size_t kKeptAngledChecks = 512;
constexpr size_t kAngledOutcomeSlots = 512;
// Angled checks one pattern's search may refuse before the pattern is taken as not
// found. Every cell of a texture (a checkerboard, a woven fabric) around the predicted
// place is a candidate centre, at each of the six thresholds, and each refusal walks
// its directions to their limit; in the test frames a pattern that is found is found
// after at most 34 refusals.
constexpr int kMaxAngledRefusals = 128;
constexpr int kMaxAlignRun = 200;  // quarter-pixel steps per run of the module-size ray
constexpr float kLargestCoordinate = 1.0e6f;

VXQRAlign NotFound() {
    VXQRAlign a;
    a.found = -1;
    return a;
}

bool Usable(float v) { return std::isfinite(v) && std::fabs(v) < kLargestCoordinate; }

// A search position from the two nearest found patterns before it on one line of
// the grid, a at the nearer's coordinate and b at the farther's; the spacing is
// scaled by their module-size ratio along that line, for perspective.
bool PredictFrom(const VXQRAlign* nearer, const VXQRAlign* farther, int a, int b, int target, bool alongRow,
                 VXPoint* out) {
    if (nearer == nullptr || farther == nullptr || a == b) return false;
    if (VXDistanceBetweenTwoPoints(VXMakePoint(nearer->x, nearer->y), VXMakePoint(farther->x, farther->y)) < 1.0f)
        return false;
    const float ms1 = alongRow ? nearer->moduleSizeTopRight : nearer->moduleSizeBottomLeft;
    const float ms2 = alongRow ? farther->moduleSizeTopRight : farther->moduleSizeBottomLeft;
    float ratio = 1.0f;
    if (ms1 != 0.0f && ms2 != 0.0f && ms1 != ms2) ratio = ms1 / ms2;
    const float f = static_cast<float>(target - a) / static_cast<float>(a - b) * ratio;
    *out = VXMakePoint(nearer->x + (nearer->x - farther->x) * f, nearer->y + (nearer->y - farther->y) * f);
    return Usable(out->x) && Usable(out->y);
}

}  // namespace

void QRDetector::FindAlignPatterns(int count, TransformationMatrix* transform) {
    QRContainer& c = *container;
    count = std::clamp(count, 0, kMaxGrid);
    c.alignment.found = -1;
    c.alignCandidates.clear();
    c.angledChecks.clear();
    for (VXQRAlign& a : c.alignments) a = NotFound();
    for (int col = 0; col < count; ++col)
        for (int row = 0; row < count; ++row) c.alignments[col * kMaxGrid + row] = VXQRAlign();
    if (count < 2) return;

    const int n = c.dimension;
    VXFinder* f = c.finders.finders;
    const TransformationMatrix t =
        transform != nullptr ? *transform : CreateTransformMatrix(&f[0], &f[1], &f[2], nullptr, n);
    const int* coord = c.version.alignmentPatternCenters;
    auto record = [&](int col, int row) -> VXQRAlign& { return c.alignments[col * kMaxGrid + row]; };

    // The three finder corners of the grid stand in for patterns.
    const float d = static_cast<float>(n);
    const struct {
        int col, row;
        float x, y;
        const VXFinder* finder;
    } corners[3] = {
        {0, 0, 6.5f, 6.5f, &f[0]}, {count - 1, 0, d - 6.5f, 6.5f, &f[1]}, {0, count - 1, 6.5f, d - 6.5f, &f[2]}};
    for (const auto& k : corners) {
        VXQRAlign& a = record(k.col, k.row);
        const VXPoint p = QRMapModule(t, k.x, k.y);
        a.x = a.originX = p.x;
        a.y = a.originY = p.y;
        a.found = 1;
        a.threshold = k.finder->threshold;
        a.moduleSizeTopRight = k.finder->tripletModuleSizes[0];
        a.moduleSizeBottomLeft = k.finder->tripletModuleSizes[1];
        a.moduleSize = k.finder->moduleSize;
    }
    auto isCorner = [&](int col, int row) {
        return (col == 0 && row == 0) || (col == count - 1 && row == 0) || (col == 0 && row == count - 1);
    };

    VXQRAlign last = NotFound();
    for (int row = 0; row < count; ++row) {
        for (int col = 0; col < count; ++col) {
            if (isCorner(col, row)) continue;
            // The two nearest found patterns to the left, then above.
            const VXQRAlign* nearest[2] = {nullptr, nullptr};
            int at[2] = {0, 0};
            for (int k = col - 1, found = 0; k >= 0 && found < 2; --k)
                if (record(k, row).found == 1) {
                    nearest[found] = &record(k, row);
                    at[found++] = coord[k];
                }
            VXPoint predicted;
            float allowance = kNeighbourAllowance;
            bool predictedOk = PredictFrom(nearest[0], nearest[1], at[0], at[1], coord[col], true, &predicted);
            if (!predictedOk) {
                nearest[0] = nearest[1] = nullptr;
                for (int k = row - 1, found = 0; k >= 0 && found < 2; --k)
                    if (record(col, k).found == 1) {
                        nearest[found] = &record(col, k);
                        at[found++] = coord[k];
                    }
                predictedOk = PredictFrom(nearest[0], nearest[1], at[0], at[1], coord[row], false, &predicted);
            }
            if (!predictedOk) {
                predicted =
                    QRMapModule(t, static_cast<float>(coord[col]) + 0.5f, static_cast<float>(coord[row]) + 0.5f);
                allowance = kTransformAllowance;
            }
            last = NotFound();
            if (!Usable(predicted.x) || !Usable(predicted.y)) continue;

            last = FindAlignmentInRegion(c.moduleSize, static_cast<int>(predicted.x), static_cast<int>(predicted.y),
                                         allowance);
            if (last.found != 1) continue;
            VXQRAlign& a = record(col, row);
            RecordAlignment(last, &a);
            last = a;
        }
    }
    c.alignment = last;
}

void QRDetector::RecordAlignment(const VXQRAlign& found, VXQRAlign* a) {
    const QRContainer& c = *container;
    a->x = a->originX = found.x;
    a->y = a->originY = found.y;
    a->found = 1;
    a->threshold = c.threshold;
    a->weight = found.weight;
    a->moduleSize = found.moduleSize;
    a->moduleSizeTopRight = GetAlignModuleSize(found.x, found.y, c.threshold, c.angleToTopRight);
    a->moduleSizeBottomLeft = GetAlignModuleSize(found.x, found.y, c.threshold, c.angleToBottomLeft);
}

VXQRAlign QRDetector::FindAlignmentInRegion(float moduleSize, int x, int y, float allowance) {
    QRContainer& c = *container;
    const VXImage* image = c.image;
    if (!(moduleSize > 0.0f) || !(moduleSize < kLargestCoordinate)) return NotFound();
    const float reach = allowance * moduleSize;
    const float left = std::max(0.0f, static_cast<float>(x) - reach);
    const float right = std::min(static_cast<float>(image->width - 1), static_cast<float>(x) + reach);
    const float top = std::max(0.0f, static_cast<float>(y) - reach);
    const float bottom = std::min(static_cast<float>(image->height - 1), static_cast<float>(y) + reach);
    if (!(right - left >= 3.0f * moduleSize) || !(bottom - top >= 3.0f * moduleSize)) return NotFound();

    const int startX = static_cast<int>(left);
    const int startY = static_cast<int>(top);
    const int width = static_cast<int>(right) - startX;
    const int height = static_cast<int>(bottom) - startY;
    VXQRAlign result = NotFound();
    c.angledRefusals = 0;
    for (int t = 0; t < kAlignThresholds && c.angledRefusals < kMaxAngledRefusals; ++t) {
        c.threshold = QR_thresholds[t];
        result = FindAlign(startX, startY, width, height, moduleSize);
        if (result.found == 1) return result;
    }
    return result;
}

VXQRAlign QRDetector::FindAlign(int startX, int startY, int width, int height, float moduleSize) {
    const int endX = startX + width;
    const int middle = startY + height / 2;
    const int every = std::max(1, static_cast<int>(moduleSize / 2.0f));
    for (int i = 0; i < height && container->angledRefusals < kMaxAngledRefusals; ++i) {
        // Middle row first, then alternately above and below it.
        const int offset = (i & 1) != 0 ? -((i + 1) / 2) : (i + 1) / 2;
        if (std::abs(offset) % every != 0) continue;
        const int row = middle + offset;
        if (row < startY || row >= startY + height) continue;

        int x = startX;
        while (x < endX && !IsDarkPixel(x, row)) ++x;
        // Runs light, dark, light; a window is tested each time its second light
        // run ends.
        int runs[3] = {0, 0, 0};
        int state = 0;
        VXQRAlign kept = NotFound();
        for (; x < endX; ++x) {
            if (IsDarkPixel(x, row)) {
                if (state == 2) {
                    if (FoundPatternCrossAlign(runs, moduleSize)) {
                        const VXQRAlign a = HandlePossibleCenterAlign(runs, row, x);
                        if (a.found == 1 && kept.found != 1) kept = a;
                    }
                    runs[0] = runs[2];
                    runs[1] = 1;
                    runs[2] = 0;
                    state = 1;
                } else {
                    state = 1;
                    ++runs[1];
                }
            } else {
                if (state == 1) state = 2;
                ++runs[state];
            }
        }
        if (state == 2 && FoundPatternCrossAlign(runs, moduleSize)) {
            const VXQRAlign a = HandlePossibleCenterAlign(runs, row, endX);
            if (a.found == 1 && kept.found != 1) kept = a;
        }
        if (kept.found == 1) return kept;
    }
    return NotFound();
}

VXQRAlign QRDetector::HandlePossibleCenterAlign(int* runs, int row, int endX) {
    QRContainer& c = *container;
    const int total = runs[0] + runs[1] + runs[2];
    // Pixel-centre coordinates: the dark run covers [endX - runs[2] - runs[1], endX - runs[2]).
    const float centreX = static_cast<float>(endX - runs[2]) - static_cast<float>(runs[1]) / 2.0f;
    const float centreY = CrossCheckVerticalAlign(row, static_cast<int>(centreX), 2 * runs[1], total, runs);
    if (centreY < 0.0f) return NotFound();
    // The same check of the same centre on the same image gives the same weight and
    // module: the rows through one centre (and the thresholds, on crisp frames) meet it
    // again, and a texture brings thousands of centres to one symbol's search.
    if (c.angledChecks.empty()) c.angledChecks.resize(kKeptAngledChecks);
    uint32_t h = static_cast<uint32_t>(2 * runs[1]) * 2654435761u ^ static_cast<uint32_t>(c.threshold) * 40503u;
    for (const float v : {centreX, centreY}) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 16777619u;
    }
    QRContainer::AngledCheck& kept = c.angledChecks[(h ^ (h >> 13)) % kKeptAngledChecks];
    if (!(kept.maxCount == 2 * runs[1] && kept.threshold == c.threshold && kept.x == centreX && kept.y == centreY)) {
        if (c.angledRefusals >= kMaxAngledRefusals) return NotFound();
        const float checked = AngledCheckOutcome(centreY, centreX, 2 * runs[1]);
        if (checked < 0.0f) ++c.angledRefusals;
        kept = QRContainer::AngledCheck{centreX,         centreY,    2 * runs[1], c.threshold,
                                        checked,         c.lastModuleSize, c.inverted, c.image};
    }
    c.lastModuleSize = kept.moduleSize;
    const float weight = kept.weight;
    if (weight < 0.0f) return NotFound();

    VXQRAlign a;
    a.x = a.originX = centreX;
    a.y = a.originY = centreY;
    a.found = 1;
    a.weight = weight;
    a.moduleSize = static_cast<float>(total) / 3.0f;
    for (const VXQRAlign& seen : c.alignCandidates)
        if (AboutEquals(seen, a.moduleSize, centreY, centreX)) return a;
    a.moduleSize = c.lastModuleSize;
    c.alignCandidates.push_back(a);
    return a;
}

float QRDetector::CrossCheckVerticalAlign(int row, int column, int maxCount, int originalTotal, int* runs) {
    const int height = container->image->height;
    if (column < 0 || column >= container->image->width || row < 0 || row >= height) return -1.0f;
    int r = row;
    int dark = 0;
    for (; r >= 0 && IsDarkPixel(column, r); --r)
        if (++dark > maxCount) return -1.0f;
    if (r < 0) return -1.0f;
    int light1 = 0;
    for (; r >= 0 && !IsDarkPixel(column, r); --r)
        if (++light1 > maxCount) return -1.0f;
    if (r < 0) return -1.0f;
    r = row + 1;
    for (; r < height && IsDarkPixel(column, r); ++r)
        if (++dark > maxCount) return -1.0f;
    if (r >= height) return -1.0f;
    int light2 = 0;
    for (; r < height && !IsDarkPixel(column, r); ++r)
        if (++light2 > maxCount) return -1.0f;
    if (r >= height) return -1.0f;

    const int total = light1 + dark + light2;
    if (GetEqualRunsScore(static_cast<float>(light1), static_cast<float>(dark), static_cast<float>(light2)) > 3.0f)
        return -1.0f;
    if (!(2 * std::abs(total - originalTotal) < 2 * originalTotal)) return -1.0f;
    const int across = runs[0] + runs[1] + runs[2];
    const int lo = std::min(total, across);
    const int hi = std::max(total, across);
    if (lo <= 0 || static_cast<float>(hi) / static_cast<float>(lo) > 2.5f) return -1.0f;
    // r is the first row after the lower light run.
    return static_cast<float>(r - light2) - static_cast<float>(dark) / 2.0f;
}

float QRDetector::AngledCheckOutcome(float centreY, float centreX, int maxCount) {
    QRContainer& c = *container;
    if (c.angledOutcomes.empty()) c.angledOutcomes.resize(kAngledOutcomeSlots);
    uint32_t h = static_cast<uint32_t>(maxCount) * 0x9E3779B1u ^ static_cast<uint32_t>(c.threshold) * 0x85EBCA77u ^
                 static_cast<uint32_t>(c.inverted);
    for (const float v : {centreX, centreY}) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // The coordinates are small half-integers: their bits lie high in the word and
        // must reach the low ones the slot is taken from.
        h = (h ^ bits) * 0xCC9E2D51u;
        h ^= h >> 15;
    }
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    size_t slot = h % kAngledOutcomeSlots;
    for (;; slot = (slot + 1) % kAngledOutcomeSlots) {
        const QRContainer::AngledCheck& o = c.angledOutcomes[slot];
        if (o.maxCount < 0) break;
        if (o.maxCount == maxCount && o.threshold == c.threshold && o.inverted == c.inverted && o.x == centreX &&
            o.y == centreY && o.image == c.image) {
            c.lastModuleSize = o.moduleSize;
            return o.weight;
        }
    }
    ++c.angledWalks;
    const float weight = CrossCheckAngledAlign(centreY, centreX, maxCount, kAngledDirections);
    if (4 * (c.angledOutcomeCount + 1) <= 3 * kAngledOutcomeSlots) {
        c.angledOutcomes[slot] = QRContainer::AngledCheck{centreX, centreY,          maxCount,   c.threshold,
                                                          weight,  c.lastModuleSize, c.inverted, c.image};
        ++c.angledOutcomeCount;
    }
    return weight;
}

float QRDetector::CrossCheckAngledAlign(float centreY, float centreX, int maxCount, int directions) {
    QRContainer& c = *container;
    c.lastModuleSize = 0.0f;
    if (directions <= 0) return 0.0f;
    const int limit = 6 * maxCount;
    // IsDark at the container's threshold, the frame's bounds taken once.
    const VXFrameGreys frame(c.image);
    const float columns = static_cast<float>(VXFrameColumns(c.image));
    const float rows = static_cast<float>(VXFrameRows(c.image));
    const float threshold = static_cast<float>(c.threshold);
    const bool inverted = c.inverted == 1;
    auto dark = [&](float x, float y) {
        if (!(x >= 0.0f && y >= 0.0f && x < columns && y < rows)) return false;
        return (frame.Bilinear(x - 0.5f, y - 0.5f) < threshold) != inverted;
    };

    // One direction: the dark centre through both sides, and the light ring on each
    // side; its equal-runs score and the three runs' total, or failed.
    struct Direction {
        bool failed = true;
        float score = 0.0f;
        float total = 0.0f;
    };
    auto measure = [&](int k) {
        const float angle = static_cast<float>(k) * kVXPiF / static_cast<float>(directions);
        const float sx = 0.5f * std::cos(angle);
        const float sy = 0.5f * std::sin(angle);
        auto walk = [&](bool backward, int* centre, int* light) {
            const float dx = backward ? -sx : sx;
            const float dy = backward ? -sy : sy;
            float x = backward ? centreX - sx : centreX;
            float y = backward ? centreY - sy : centreY;
            for (; dark(x, y); x += dx, y += dy)
                if (++*centre > limit) return false;
            for (; !dark(x, y); x += dx, y += dy)
                if (++*light > limit) return false;
            return true;
        };
        int centre = 0, light1 = 0, light2 = 0;
        Direction d;
        if (!(walk(false, &centre, &light1) && walk(true, &centre, &light2))) return d;
        d.score = GetEqualRunsScore(static_cast<float>(light1), static_cast<float>(centre), static_cast<float>(light2));
        d.failed = d.score > 2.0f;
        d.total = static_cast<float>(light1 + centre + light2);
        return d;
    };

    // The verdict does not depend on the order of the directions: a centre is refused
    // when more than a quarter of them fail, or when the totals of those that do not
    // spread beyond 2.5 to 1. Cheaper test first: on a texture the failing directions
    // lie together (across a checkerboard's cell corners), so the four quarter-turn
    // directions are measured first, then the neighbours of a failed one, then the rest.
    std::vector<Direction> measured(static_cast<size_t>(directions));
    std::vector<char> done(static_cast<size_t>(directions), 0);
    std::vector<int> neighbours;  // of failed directions, the last pushed first
    neighbours.reserve(static_cast<size_t>(2 * directions));
    int failed = 0;
    float largest = 0.0f;
    float smallest = 0.0f;
    bool anyGood = false;
    auto take = [&](int k) {
        const size_t i = static_cast<size_t>(k);
        done[i] = 1;
        measured[i] = measure(k);
        const Direction& d = measured[i];
        if (d.failed) return ++failed <= directions / 4;
        largest = anyGood ? std::max(largest, d.total) : d.total;
        smallest = anyGood ? std::min(smallest, d.total) : d.total;
        anyGood = true;
        return smallest > 0.0f && !(largest / smallest > 2.5f);
    };
    // The default order: the quarter turns, then every direction in turn.
    auto inOrder = [&](int i) { return i < 4 ? i * directions / 4 : i - 4; };
    for (int i = 0;;) {
        int k = -1;
        while (!neighbours.empty() && k < 0) {
            if (done[static_cast<size_t>(neighbours.back())] == 0) k = neighbours.back();
            neighbours.pop_back();
        }
        for (; k < 0 && i < directions + 4; ++i)
            if (done[static_cast<size_t>(inOrder(i))] == 0) k = inOrder(i);
        if (k < 0) break;
        if (!take(k)) return -1.0f;
        if (measured[static_cast<size_t>(k)].failed) {
            neighbours.push_back((k + 1) % directions);
            neighbours.push_back((k + directions - 1) % directions);
        }
    }

    // Not refused: the weight and module as the directions give them in turn.
    float weight = 0.0f;
    int good = 0;
    float totals = 0.0f;
    for (const Direction& d : measured) {
        if (d.failed) {
            weight *= 0.5f;
            continue;
        }
        weight += d.score < 0.1f ? 10.0f : 1.0f / d.score;
        totals += d.total;
        ++good;
    }
    // Half-pixel steps across three modules.
    if (good > 0) c.lastModuleSize = totals * 0.5f / 3.0f / static_cast<float>(good);
    return weight;
}

int QRDetector::FoundPatternCrossAlign(const int* runs, float moduleSize) {
    const float variance = 1.2f * moduleSize;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(moduleSize - static_cast<float>(runs[i])) < variance)) return 0;
    return 1;
}

int QRDetector::AboutEquals(const VXQRAlign& align, float moduleSize, float y, float x) {
    if (!(std::fabs(y - align.y) <= moduleSize && std::fabs(x - align.x) <= moduleSize)) return 0;
    const float difference = std::fabs(moduleSize - align.moduleSize);
    return difference <= 1.0f || difference / align.moduleSize <= 1.0f ? 1 : 0;
}

float QRDetector::GetAlignModuleSize(float x, float y, int threshold, float angle) {
    QRContainer& c = *container;
    c.lastModuleSize = 0.0f;
    const float sx = 0.25f * std::cos(angle);
    const float sy = 0.25f * std::sin(angle);
    auto dark = [&](float px, float py) { return IsDark(px, py, threshold); };
    // The centre module and the light ring on both sides.
    int centre = 0, light1 = 0, light2 = 0;
    float px = x, py = y;
    for (; dark(px, py); px += sx, py += sy)
        if (++centre > kMaxAlignRun) return 0.0f;
    for (; !dark(px, py); px += sx, py += sy)
        if (++light1 > kMaxAlignRun) return 0.0f;
    px = x - sx;
    py = y - sy;
    int back = 0;
    for (; dark(px, py); px -= sx, py -= sy)
        if (++back > kMaxAlignRun) return 0.0f;
    centre += back;
    for (; !dark(px, py); px -= sx, py -= sy)
        if (++light2 > kMaxAlignRun) return 0.0f;

    const float m = static_cast<float>(centre + light1 + light2) / 3.0f;
    const float e = m / 2.5f;
    for (const int run : {centre, light1, light2})
        if (static_cast<float>(run) < e || static_cast<float>(run) > 2.0f * m) return 0.0f;
    return m * 0.25f;
}
