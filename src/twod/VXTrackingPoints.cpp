// Tracking points: module centres measured along one row of a symbol, so that a bent
// or perspective-distorted symbol can still be sampled module by module.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr int kMaxLines = 8;          // scan lines across the width of a timing row
constexpr int kExtraChanges = 10;     // colour changes a line may have beyond `count`
constexpr int kMaxRuns = 177;         // runs after splitting long ones
constexpr int kMaxSplits = 3;         // long runs split per line
constexpr float kMaxSpan = 10000.0f;  // longest segment taken for a symbol side
constexpr int kFinderModules = 7;

VXPoint Unmeasured() { return VXMakePoint(-1.0f, -1.0f); }

class Binary {
public:
    Binary(const VXImage* image, int threshold) : image_(image), threshold_(static_cast<float>(threshold)) {}

    bool Inside(VXPoint p) const { return VXInsideInset(image_, p.x, p.y); }
    int Colour(VXPoint p) const { return image_->GetPixelBilinearBinary_noCheck(p.x, p.y, threshold_, 0); }

    // Steps p by d while it has `colour`; false as soon as p leaves the inner area.
    // |d| is at least a quarter pixel, so every walk leaves the image in the end.
    bool WalkWhile(VXPoint& p, float dx, float dy, int colour) const {
        for (;;) {
            if (!Inside(p)) return false;
            if (Colour(p) != colour) return true;
            p.x += dx;
            p.y += dy;
        }
    }

private:
    const VXImage* image_;
    float threshold_;
};

enum class Profile { LeftImage, Rejected, Passed };

// The seven module centres of a finder pattern across its rings along `step`: dark
// ring, light ring, the three-module centre split by the ring widths, light, dark.
Profile FinderProfile(const Binary& bin, VXPoint centre, VXPoint step, int c0, VXPoint* centres) {
    VXPoint p[8];
    VXPoint w = centre;
    if (!bin.WalkWhile(w, -step.x, -step.y, c0)) return Profile::LeftImage;
    p[2] = w;
    if (!bin.WalkWhile(w, -step.x, -step.y, 1 - c0)) return Profile::LeftImage;
    p[1] = w;
    if (!bin.WalkWhile(w, -step.x, -step.y, c0)) return Profile::LeftImage;
    p[0] = w;
    w = centre;
    if (!bin.WalkWhile(w, step.x, step.y, c0)) return Profile::LeftImage;
    p[5] = w;
    if (!bin.WalkWhile(w, step.x, step.y, 1 - c0)) return Profile::LeftImage;
    p[6] = w;
    if (!bin.WalkWhile(w, step.x, step.y, c0)) return Profile::LeftImage;
    p[7] = w;
    p[3] = VXMakePoint(p[2].x + p[1].x - p[0].x, p[2].y + p[1].y - p[0].y);
    p[4] = VXMakePoint(p[5].x - (p[7].x - p[6].x), p[5].y - (p[7].y - p[6].y));

    float widths[kFinderModules];
    float sum = 0.0f;
    for (int i = 0; i < kFinderModules; ++i) {
        widths[i] = VXDistanceBetweenTwoPoints(p[i], p[i + 1]);
        sum += widths[i];
    }
    const float module = sum / kFinderModules;
    for (float width : widths) {
        if (!(width > 0.0f)) return Profile::Rejected;
        const float ratio = module / width;
        if (ratio < 0.5f || ratio > 2.0f) return Profile::Rejected;
    }
    // A colour change is seen one step after the edge: take half a step back.
    for (int i = 0; i < kFinderModules; ++i)
        centres[i] = VXMakePoint((p[i].x + p[i + 1].x - step.x) / 2.0f, (p[i].y + p[i + 1].y - step.y) / 2.0f);
    return Profile::Passed;
}

// Boundaries b[0..k] of one scan line and the runs between them: run i spans b[i]
// to b[i + 1].
struct LineRuns {
    std::vector<VXPoint> bounds;

    int Runs() const { return static_cast<int>(bounds.size()) - 1; }
    float Run(int i) const { return VXDistanceBetweenTwoPoints(bounds[i], bounds[i + 1]); }
};

// Folds pairs of thin runs (a spurious line) into the shorter neighbour, then splits
// runs of about three modules (two missed transitions) back into three.
void RepairRuns(LineRuns& line, VXPoint dir) {
    const int runs = line.Runs();
    if (runs < 1) return;
    std::vector<float> r(static_cast<size_t>(runs));
    float sum = 0.0f;
    for (int i = 0; i < runs; ++i) sum += r[i] = line.Run(i);
    const float mean = sum / static_cast<float>(runs);
    float typicalSum = 0.0f;
    int typicalCount = 0;
    for (float run : r)
        if (run > mean / 2.0f) {
            typicalSum += run;
            ++typicalCount;
        }
    if (typicalCount == 0) return;
    const float typical = typicalSum / static_cast<float>(typicalCount);

    if (runs >= 3) {
        // The boundaries between a thin pair and the neighbour that takes it go, so
        // that the neighbour spans the pair in the image as well as in length.
        std::vector<char> drop(line.bounds.size(), 0);
        for (int i = 1; i <= runs - 2;) {
            if (!(r[i] < typical / 2.0f && r[i + 1] < typical / 2.0f)) {
                ++i;
                continue;
            }
            const bool nextTakes = i + 2 < runs && !(r[i + 2] > r[i - 1]);
            if (nextTakes) {
                r[i + 2] += r[i] + r[i + 1];
                drop[i + 1] = drop[i + 2] = 1;
            } else {
                r[i - 1] += r[i] + r[i + 1];
                drop[i] = drop[i + 1] = 1;
            }
            r[i] = r[i + 1] = 0.0f;
            i += nextTakes ? 3 : 2;
        }
        std::vector<VXPoint> kept;
        for (size_t k = 0; k < line.bounds.size(); ++k)
            if (!drop[k]) kept.push_back(line.bounds[k]);
        line.bounds.swap(kept);
    }

    if (line.Runs() < 3) return;
    int splits = 0;
    for (int i = 1; i <= line.Runs() - 2 && splits < kMaxSplits && line.Runs() <= kMaxRuns;) {
        const float before = line.Run(i - 1);
        const float run = line.Run(i);
        const float after = line.Run(i + 1);
        if (!(run > 2.0f * typical) || !(before + after < run)) {
            ++i;
            continue;
        }
        const VXPoint start = line.bounds[i];
        const VXPoint end = line.bounds[i + 1];
        const VXPoint first = VXMakePoint(start.x + before * dir.x, start.y + before * dir.y);
        const VXPoint second = VXMakePoint(end.x - after * dir.x, end.y - after * dir.y);
        line.bounds.insert(line.bounds.begin() + i + 1, {first, second});
        ++splits;
        i += 3;
    }
}

// One scan line along the timing row from a to b; true with the module centres in
// out[7 .. count + 6] when it measured exactly `count` runs of steady spacing.
bool ScanTimingLine(const Binary& bin, VXPoint a, VXPoint b, int c0, int count, VXPoint* out) {
    const float length = VXDistanceBetweenTwoPoints(a, b);
    if (!(length >= 1.0f) || length > kMaxSpan) return false;
    const float module = length / static_cast<float>(count);
    const float t = std::clamp(module / 10.0f, 0.25f, 2.0f);
    const VXPoint w = VXMakePoint(t * (b.x - a.x) / length, t * (b.y - a.y) / length);
    const VXPoint dir = VXMakePoint((b.x - a.x) / length, (b.y - a.y) / length);

    // Cross the finder's own part of the row.
    VXPoint p = a;
    float walked = 0.0f;
    if (bin.Colour(p) == c0) {
        const int limit = static_cast<int>(5.0f * module / t);
        for (int i = 0; i < limit && bin.Colour(p) == c0; ++i) {
            p.x += w.x;
            p.y += w.y;
            walked += t;
        }
    }

    LineRuns line;
    line.bounds.push_back(p);
    int colour = bin.Colour(p);
    int changes = 0;
    while (walked + t <= length) {
        p.x += w.x;
        p.y += w.y;
        walked += t;
        const int c = bin.Colour(p);
        if (c == colour) continue;
        if (changes == count + kExtraChanges) return false;
        line.bounds.push_back(p);
        colour = c;
        ++changes;
    }

    RepairRuns(line, dir);
    // Refused before anything is written: out has room for `count` timing modules.
    if (line.Runs() != count) return false;
    for (int k = 0; k < count; ++k) {
        const VXPoint& s = line.bounds[k];
        const VXPoint& e = line.bounds[k + 1];
        out[kFinderModules + k] = VXMakePoint((s.x + e.x - w.x) / 2.0f, (s.y + e.y - w.y) / 2.0f);
    }
    float previous = 0.0f;
    for (int k = 0; k + 1 < count; ++k) {
        const float d = VXDistanceBetweenTwoPoints(out[kFinderModules + k], out[kFinderModules + k + 1]);
        if (k > 0) {
            if (!(previous > 0.0f)) return false;
            const float ratio = d / previous;
            if (ratio < 0.5f || ratio > 2.0f) return false;
        }
        previous = d;
    }
    return true;
}

// From `from` along d: through the finder's centre colour, its light ring, and the
// dark ring beyond. Returns false when it leaves the image.
bool RingEdges(const Binary& bin, VXPoint from, VXPoint d, int c0, VXPoint* inner, VXPoint* outer) {
    VXPoint p = from;
    if (!bin.WalkWhile(p, d.x, d.y, c0)) return false;
    if (!bin.WalkWhile(p, d.x, d.y, 1 - c0)) return false;
    *inner = p;
    if (!bin.WalkWhile(p, d.x, d.y, c0)) return false;
    *outer = p;
    return true;
}

}  // namespace

int VXCommon2D::GetTrackingPoints(VXImage* image, VXPoint first, VXPoint second, VXPoint side, int threshold, int count,
                                  int lines, VXPoint* out) {
    if (image == nullptr || image->rows == nullptr || out == nullptr || count < 1) return 0;
    if (lines <= 0 || lines > kMaxLines) return 0;
    const Binary bin(image, threshold);
    if (!bin.Inside(first) || !bin.Inside(second)) return 0;
    const float distance = VXDistanceBetweenTwoPoints(first, second);
    if (!(distance > 1.0f) || distance > kMaxSpan) return 0;
    const int c0 = bin.Colour(first);
    if (bin.Colour(second) != c0) return 0;

    const float s = std::clamp(distance / static_cast<float>(count) / 10.0f, 0.25f, 2.0f);
    const VXPoint step = VXMakePoint(s * (second.x - first.x) / distance, s * (second.y - first.y) / distance);

    VXPoint firstModules[kFinderModules];
    VXPoint secondModules[kFinderModules];
    const Profile firstProfile = FinderProfile(bin, first, step, c0, firstModules);
    if (firstProfile == Profile::LeftImage) return 0;
    const Profile secondProfile = FinderProfile(bin, second, step, c0, secondModules);
    if (secondProfile == Profile::LeftImage) return 0;

    // Towards the symbol: the perpendicular that brings `first` nearer to `side`.
    VXPoint v = VXMakePoint(-step.y, step.x);
    if (VXDistanceBetweenTwoPoints(VXMakePoint(first.x - v.x, first.y - v.y), side) <
        VXDistanceBetweenTwoPoints(VXMakePoint(first.x + v.x, first.y + v.y), side))
        v = VXMakePoint(-v.x, -v.y);
    // The finders' outer rings on the symbol side continue as the timing row.
    VXPoint q, m, r, k;
    if (!RingEdges(bin, first, v, c0, &q, &m) || !RingEdges(bin, second, v, c0, &r, &k)) return 0;

    const size_t blockSize = static_cast<size_t>(count) + 15;
    std::vector<std::vector<VXPoint>> blocks(static_cast<size_t>(lines));
    int lowest = -1;
    int highest = -1;
    for (int j = 0; j < lines; ++j) {
        const float f = static_cast<float>(j) / static_cast<float>(lines);
        const VXPoint a = VXMakePoint(q.x + f * (m.x - q.x), q.y + f * (m.y - q.y));
        const VXPoint b = VXMakePoint(r.x + f * (k.x - r.x), r.y + f * (k.y - r.y));
        std::vector<VXPoint> block(blockSize, Unmeasured());
        if (!ScanTimingLine(bin, a, b, c0, count, block.data())) continue;
        blocks[j].swap(block);
        if (lowest < 0) lowest = j;
        highest = j;
    }
    if (lowest < 0) return 0;
    int chosen = (lowest + highest) / 2;
    while (blocks[chosen].empty()) ++chosen;
    std::copy(blocks[chosen].begin(), blocks[chosen].end(), out);

    for (int i = 0; i < kFinderModules; ++i) {
        out[i] = firstProfile == Profile::Passed ? firstModules[i] : Unmeasured();
        out[count + kFinderModules + i] = secondProfile == Profile::Passed ? secondModules[i] : Unmeasured();
    }
    return count;
}

int VXCommon2D::GetTrackingPointsUniversal(VXPoint from, VXPoint to, float step, int count, float* ok, VXPoint* out,
                                           VXImage* image, int threshold, int marginColour) {
    float unused = 0.0f;
    if (ok == nullptr) ok = &unused;
    *ok = 0.0f;
    if (image == nullptr || image->rows == nullptr || out == nullptr) return 0;
    const float length = VXDistanceBetweenTwoPoints(from, to);
    if (length <= 0.0f) {
        *ok = 1.0f;
        return 0;
    }
    // A segment longer than the image is no symbol row, and would make the walk long.
    if (!(step > 0.0f) || !std::isfinite(length) ||
        length > static_cast<float>(image->width) + static_cast<float>(image->height))
        return 0;

    const float th = static_cast<float>(threshold);
    // The frame's pixels are read to its edge; beyond it lies the symbol's margin.
    auto colour = [&](VXPoint p) {
        return VXInsideFrame(image, p.x, p.y) ? (th > VXFrameBilinear(image, p.x, p.y) ? 1 : 0) : marginColour;
    };
    const float ux = (to.x - from.x) / length;
    const float uy = (to.y - from.y) / length;
    const int expected = count < 0 ? -count : count;

    int current = colour(from);
    float run = 0.0f;
    int changes = 0;
    int written = 0;
    VXPoint lastChange = from;
    for (int k = 1; static_cast<float>(k - 1) * step < length; ++k) {
        const VXPoint p =
            VXMakePoint(from.x + static_cast<float>(k) * step * ux, from.y + static_cast<float>(k) * step * uy);
        const int c = colour(p);
        if (c == current) {
            run += step;
            continue;
        }
        const int j = changes++;
        if (j >= 2 && expected > j) {
            const float module = length / static_cast<float>(expected);
            if (module / run > 2.0f || run / module > 2.0f) return 0;
        }
        if (j >= 1) {
            if (written >= count + 3) return 0;
            out[written++] = VXMiddlePoint(lastChange, p);
        }
        if (count > 0 && j >= count) break;
        current = c;
        run = step;
        lastChange = p;
    }
    *ok = 1.0f;
    return written;
}
