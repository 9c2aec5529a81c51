#include "twod/datamatrix/Datamatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/TransformationMatrix.h"
#include "core/VXArrayUtils.h"
#include "core/VXBilinear.h"
#include "core/VXCrossings.h"
#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "twod/DMVersion.h"
#include "twod/VXOutlineGrey.h"

namespace {

constexpr int kBlockMinSide = 16;
constexpr int kBlockPercent = 30;
constexpr int kSpeedOffset = 25;
constexpr int kDpmOffsets[] = {50, -50, 10, -10};
constexpr int kSweepLines = 11;  // -0.5 to 0.5 in steps of 0.1
constexpr int kDatamatrixNumber = 17;
// Whole-symbol counted grids kept for the last look, per attempt.
constexpr size_t kMaxCountedUnread = 4;
const char* const kDatamatrixName = "Data Matrix";

VXPoint Map(const TransformationMatrix& m, float x, float y) {
    VXPoint p = VXMakePoint(x, y);
    transformPointsVX(&p, 1, m);
    return p;
}

TransformationMatrix ModulesToCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                      const VXQuad& quad) {
    const VXPoint* c = quad.corners;
    return quadrilateralToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3, c[0].x, c[0].y, c[1].x, c[1].y, c[2].x,
                                        c[2].y, c[3].x, c[3].y);
}

// The crossings of one line across a clock track, without an unfound first one or a
// found last one (the ground or quiet zone beyond the ends), and kept only near the
// track's module centres.
std::vector<VXPoint> TrackCrossings(VXPoint from, VXPoint to, VXPoint keepFrom, VXPoint keepTo, int threshold,
                                    int polarity, VXImage* image, VXCrossingScratch& scratch) {
    std::vector<VXPoint> crossings;
    GetModulesFromEdge(from, to, VXPoint(), threshold, polarity, image, &crossings, scratch);
    if (!crossings.empty() && crossings.front().valid == 0) crossings.erase(crossings.begin());
    if (!crossings.empty() && crossings.back().valid == 1) crossings.pop_back();
    std::vector<VXPoint> kept;
    for (const VXPoint& p : crossings)
        if (VXPointBetweenPoints(p, keepFrom, keepTo)) kept.push_back(p);
    return kept;
}

// The measured clock tracks of one boundary and the transform refitted to them.
struct ClockTracks {
    std::vector<VXPoint> top;
    std::vector<VXPoint> right;
    float topOffset = 0.0f;
    float rightOffset = 0.0f;
};

void MeasureClockTracks(TransformationMatrix& m, const Boundary2DResult& boundary, int w, int h, int threshold,
                        VXImage* image, ClockTracks& tracks) {
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    const int polarity = boundary.polarity;
    VXCrossingScratch scratch;
    // The second run changes no transform: where the first run's right sweep accepted
    // nothing, the second would sweep the very same lines and accept nothing again.
    bool rightRepeats = false;
    // Each sweep keeps the last of its lines that it accepts: the lines are swept from
    // the last one back, and the first accepted ends the sweep.
    for (int run = 0; run < 2; ++run) {
        bool topAccepted = false;
        bool topRefitted = false;
        for (int i = kSweepLines - 1; i >= 0 && !topAccepted; --i) {
            const float y = -0.5f + 0.1f * static_cast<float>(i);
            std::vector<VXPoint> kept =
                TrackCrossings(Map(m, -0.5f, y), Map(m, W, y), Map(m, -0.3f, y), Map(m, W - 1.0f + 0.3f, y),
                               threshold, polarity, image, scratch);
            if (static_cast<int>(kept.size()) != w) continue;
            if (!VXPointBetweenPoints(kept.front(), Map(m, -0.3f, y), Map(m, 0.9f, y))) continue;
            if (!VXPointBetweenPoints(kept.back(), Map(m, W - 1.0f + 0.3f, y), Map(m, W - 1.0f - 0.9f, y)))
                continue;
            tracks.top = std::move(kept);
            tracks.topOffset = y;
            topAccepted = true;
        }
        if (run == 0 && topAccepted) {
            const float yt = -tracks.topOffset;
            m = ModulesToCorners(-0.5f, yt, W - 0.5f, yt, W - 0.5f, H - 0.5f, -0.5f, H - 0.5f, boundary.quad);
            topRefitted = true;
        }

        bool rightAccepted = false;
        for (int i = kSweepLines - 1; i >= 0 && !rightRepeats && !rightAccepted; --i) {
            const float x = 0.5f - 0.1f * static_cast<float>(i);
            const float cx = W - 1.0f + x;
            std::vector<VXPoint> kept =
                TrackCrossings(Map(m, cx, H - 0.5f), Map(m, cx, -0.5f), Map(m, cx, H - 1.0f + 0.3f),
                               Map(m, cx, -0.3f), threshold, polarity, image, scratch);
            int measured = 0;
            for (const VXPoint& p : kept)
                if (p.weight == 1.0f) ++measured;
            if (2 * measured < static_cast<int>(kept.size())) continue;
            if (static_cast<int>(kept.size()) != h) continue;
            if (!VXPointBetweenPoints(kept.front(), Map(m, cx, H - 1.0f + 0.3f), Map(m, cx, H - 1.0f - 0.7f)))
                continue;
            if (!VXPointBetweenPoints(kept.back(), Map(m, cx, -0.3f), Map(m, cx, 0.7f))) continue;
            tracks.right = std::move(kept);
            tracks.rightOffset = x;
            rightAccepted = true;
        }
        if (run == 0 && rightAccepted) {
            const float y0 = topRefitted ? -tracks.topOffset : -0.5f;
            const float xr = W - 1.0f - tracks.rightOffset;
            m = ModulesToCorners(-0.5f, y0, xr, y0, xr, H - 0.5f, -0.5f, H - 0.5f, boundary.quad);
        }
        // Nothing accepted leaves the transform as it was: a second run would sweep the
        // same lines and accept nothing again.
        if (!topAccepted && !rightAccepted) break;
        rightRepeats = !rightAccepted;
    }
}

// Second look at a boundary whose grid did not decode. The clock-track sweeps and the
// per-region search of the edge-corrected sampler move modules by a fraction of a
// pitch, and the attempt's threshold comes from a block around the region: at two
// pixels a module, blurred, either is enough to lose a symbol whose boundary is right
// (or within a pixel of it). The grid is then sampled through the boundary's corners
// and binarised at the mean of its own modules; failing that, once more through the
// corners moved to where the symbol's outline agrees best with the image.

// The outline of a w x h symbol in module space: its solid column and row and the dark
// modules of its clock tracks (`dark`), the light modules of the tracks and the ring
// of quiet zone one module outside (`light`). A mirrored reading keeps these in place.
struct OutlineModules {
    std::vector<VXPoint> dark;
    std::vector<VXPoint> light;
};

OutlineModules SymbolOutlineModules(int w, int h) {
    OutlineModules o;
    auto at = [](int c, int r) { return VXMakePoint(static_cast<float>(c), static_cast<float>(r)); };
    for (int r = 0; r < h; ++r) o.dark.push_back(at(0, r));
    for (int c = 1; c < w; ++c) o.dark.push_back(at(c, h - 1));
    for (int c = 1; c < w - 1; ++c) (c % 2 == 0 ? o.dark : o.light).push_back(at(c, 0));
    for (int r = 0; r < h - 1; ++r) (r % 2 == 1 ? o.dark : o.light).push_back(at(w - 1, r));
    for (int c = -1; c <= w; ++c) {
        o.light.push_back(at(c, -1));
        o.light.push_back(at(c, h));
    }
    for (int r = 0; r < h; ++r) {
        o.light.push_back(at(-1, r));
        o.light.push_back(at(w, r));
    }
    return o;
}

// The outline of one w x h symbol, read under every set of corners tried for it.
struct Outline {
    Outline(int w, int h, const OutlineModules& outline)
        : w(w),
          h(h),
          gridToSquare(quadrilateralToSquare(-0.5f, -0.5f, w - 0.5f, -0.5f, w - 0.5f, h - 0.5f, -0.5f, h - 0.5f)),
          modules(outline.dark, outline.light) {}
    Outline(int w, int h) : Outline(w, h, SymbolOutlineModules(w, h)) {}
    int w;
    int h;
    // The first half of GridToCorners, the same for every set of corners.
    TransformationMatrix gridToSquare;
    // The dark modules, then the light ones.
    VXOutlineGrey modules;
};

// Module (c, r) of a w x h grid at its centre (c, r), the grid's outer corners at the
// symbol's corners.
TransformationMatrix GridToCorners(int w, int h, const VXPoint* c) {
    return quadrilateralToQuadrilateral(-0.5f, -0.5f, w - 0.5f, -0.5f, w - 0.5f, h - 0.5f, -0.5f, h - 0.5f, c[0].x,
                                        c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
}

// How much lighter the outline's light modules read than its dark ones (the other way
// round for light modules on a dark ground) with the symbol's corners at `corners`.
float OutlineContrast(Outline& o, const VXPoint* corners, int polarity, VXImage* image) {
    // GridToCorners, its grid half worked out once.
    const VXPoint* c = corners;
    const TransformationMatrix m = matrixMulyiply(
        squareToQuadrilateral(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y), o.gridToSquare);
    float dark = 0.0f;
    float light = 0.0f;
    o.modules.Means(m, image, dark, light);
    const float contrast = light - dark;
    return polarity == 0 ? contrast : -contrast;
}

// Steps of the corner search, in pixels, and how far a corner may move, in modules.
constexpr float kCornerSteps[] = {1.0f, 0.5f, 0.25f};
constexpr float kCornerReach = 1.0f;
constexpr int kCornerPasses = 8;  // per step: each pass tries the eight neighbours of every corner

// The corners of one outline read during the search, as their exact bits.
struct CornerKey {
    uint32_t bits[8];
    bool operator==(const CornerKey& other) const { return std::memcmp(bits, other.bits, sizeof(bits)) == 0; }
};

uint64_t HashOf(const CornerKey& k) { return VXHashWords(k.bits, 8); }

// The contrasts read at one step size of the corner search, in an open-addressed table
// on the stack: a step reads at most 1 + kCornerPasses * 4 * 8 sets of corners, under
// half its slots. Should it fill, further corners are read without being kept.
class ReadCorners {
public:
    // Forgets every entry (a new generation: no slot is touched).
    void Clear() {
        used_ = 0;
        if (++generation_ != 0) return;
        std::fill(std::begin(generations_), std::end(generations_), 0u);
        generation_ = 1;
    }
    const float* Find(const CornerKey& key) const {
        for (size_t i = Start(key);; i = (i + 1) % kSlots) {
            if (generations_[i] != generation_) return nullptr;
            if (keys_[i] == key) return &contrasts_[i];
        }
    }
    void Add(const CornerKey& key, float contrast) {
        if (used_ >= kSlots / 2) return;
        size_t i = Start(key);
        while (generations_[i] == generation_) i = (i + 1) % kSlots;
        generations_[i] = generation_;
        keys_[i] = key;
        contrasts_[i] = contrast;
        ++used_;
    }

private:
    static constexpr int kSlotBits = 9;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    // The hash's top bits: its multiplications carry every word's bits upwards, and the
    // low bits of corners on a coarse step are mostly zero.
    static size_t Start(const CornerKey& key) { return static_cast<size_t>(HashOf(key) >> (64 - kSlotBits)); }
    CornerKey keys_[kSlots];
    float contrasts_[kSlots];
    uint32_t generations_[kSlots] = {};
    uint32_t generation_ = 1;
    size_t used_ = 0;
};

CornerKey KeyOf(const VXPoint* corners) {
    CornerKey k;
    for (int c = 0; c < 4; ++c) {
        k.bits[2 * c] = VXFloatBits(corners[c].x);
        k.bits[2 * c + 1] = VXFloatBits(corners[c].y);
    }
    return k;
}

// The corners moved, one at a time and by shrinking steps, to where the outline's
// contrast is highest, each within one module of where it was.
void FitCornersToOutline(VXPoint* corners, Outline& o, int polarity, VXImage* image) {
    const int w = o.w;
    const int h = o.h;
    // The search comes back to corners it has read already (a corner moved back to
    // where it stood, the others unchanged): each set of corners is read once.
    ReadCorners read;
    auto contrastAt = [&](const VXPoint* at) {
        const CornerKey key = KeyOf(at);
        if (const float* known = read.Find(key)) return *known;
        const float c = OutlineContrast(o, at, polarity, image);
        read.Add(key, c);
        return c;
    };
    const VXPoint start[4] = {corners[0], corners[1], corners[2], corners[3]};
    const float pitch = (VXDistanceBetweenTwoPoints(corners[0], corners[1]) / static_cast<float>(w) +
                         VXDistanceBetweenTwoPoints(corners[1], corners[2]) / static_cast<float>(h)) /
                        2.0f;
    const float reach = kCornerReach * pitch;
    float best = contrastAt(corners);
    for (float step : kCornerSteps) {
        // Corners come back to where they stood within one step size.
        read.Clear();
        for (int pass = 0; pass < kCornerPasses; ++pass) {
            bool moved = false;
            for (int k = 0; k < 4; ++k) {
                const VXPoint from = corners[k];
                VXPoint chosen = from;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const VXPoint p = VXMakePoint(from.x + step * dx, from.y + step * dy);
                        if (std::fabs(p.x - start[k].x) > reach || std::fabs(p.y - start[k].y) > reach) continue;
                        corners[k] = p;
                        const float c = contrastAt(corners);
                        if (c > best) {
                            best = c;
                            chosen = p;
                        }
                    }
                }
                corners[k] = chosen;
                moved = moved || chosen.x != from.x || chosen.y != from.y;
            }
            if (!moved) break;
        }
    }
}

}  // namespace

Datamatrix::Datamatrix(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config,
                       int scale)
    : container(new DatamatrixContainer()), detector(container), decoder(container), region(region) {
    container->image = image;
    container->imagesSet = imagesSet;
    container->region = region;
    container->config = config;
    container->scale = scale;
}

Datamatrix::~Datamatrix() { delete container; }

std::vector<int> Datamatrix::Thresholds() const {
    VXQuad quad;
    for (int k = 0; k < 4; ++k) quad.corners[k] = region->corners[k];
    const VXQuad block = VXLargestBlockInQuad(quad, kBlockMinSide, kBlockPercent);
    VXImage* image = container->image;
    const int base = VXBlockOtsuThreshold(image->data, image->width, image->height, block)[1];
    // Retries keep to grey values: a threshold beyond them would wrap through a byte.
    auto grey = [base](int offset) { return std::min(255, std::max(0, base + offset)); };
    std::vector<int> list{base};
    const NSVexilon::Config* config = container->config;
    if (config->decodingSpeed == NSVexilon::Normal || config->decodingSpeed == NSVexilon::Slow) {
        list.push_back(grey(kSpeedOffset));
        list.push_back(grey(-kSpeedOffset));
    }
    if (config->datamatrixConfig.dpmMode != 0)
        for (int offset : kDpmOffsets) list.push_back(grey(offset));
    return list;
}

int Datamatrix::Decode(int attempt) { return DecodeOwn(attempt) != 0 || SecondLooks() != 0 ? 1 : 0; }

int Datamatrix::DecodeReworked(int attempt) {
    reworked_ = true;
    return Decode(attempt);
}

int Datamatrix::DecodeOwn(int attempt) {
    keepRefused_ = true;
    const int read = DecodeAtThresholds(attempt);
    keepRefused_ = false;
    // The memos serve the thresholds of the attempt; the second looks read other
    // grids, and the object may be held while other decoders read the region.
    refused_.Clear();
    detector.ReleaseMemos();
    if (read != 0) detector.ForgetUnlocated();
    return read;
}

int Datamatrix::DecodeAtThresholds(int attempt) {
    resultCount = 0;
    unread_.clear();
    countedUnread_.clear();
    firstThreshold_.reset();
    detector.ForgetGrown();
    if (container->image == nullptr || container->image->data == nullptr || region == nullptr ||
        container->config == nullptr)
        return 0;
    const std::vector<int> thresholds = Thresholds();
    firstThreshold_ = thresholds.front();
    bool grownAcross = false;
    for (int t : thresholds) {
        bool differs = false;
        int read = ReadDetected(t, attempt, false, &differs);
        // Where the symbol's data decided the growth (a side stopped on a row of
        // modules light but for the bars at its ends, a side of the start square on
        // light modules, a bar on the frame's edge thick where the data next to it is
        // of its colour), the symbol is grown once more across its data: once, at the
        // first threshold where that grows it otherwise, before any other threshold
        // (or look) reads a grid the data has misled.
        if (read == 0 && differs && !grownAcross) {
            grownAcross = true;
            read = ReadDetected(t, attempt, true, &differs);
        }
        if (read > 0) return 1;
        if (read < 0) break;
    }
    return 0;
}

int Datamatrix::ReadDetected(int t, int attempt, bool acrossData, bool* differs) {
    Boundary2DResult passedOver;
    const Boundary2DResult boundary =
        detector.DetectBoundaries(t, container->boundaryMode, attempt, acrossData, &passedOver);
    *differs = *differs || detector.AcrossDataDiffers();
    int read = ReadBoundary(boundary, t, unread_);
    // A dark symbol flush with the frame whose data regions ring the light modules of
    // its middle (4 x 4 regions and more) closes a light square there too, which the
    // growth prefers: when that reads nothing, the whole symbol, closed by the frame's
    // edge, is read.
    if (read == 0 && passedOver.found == 1) read = ReadBoundary(detector.LocatePassedOver(passedOver, t), t, unread_);
    // The frame's edge stands for the margin of either colour: a light symbol on
    // dark drawn flush with the frame closes a square of dark modules there as well
    // as one of light modules, and the dark one is tried first.
    if (read == 0 && boundary.polarity == 0 && container->boundaryMode == -1 &&
        DatamatrixDetector::ClosedByFrameEdge(boundary.quad, container->image)) {
        read = ReadBoundary(detector.DetectBoundaries(t, 1, attempt, acrossData), t, unread_);
        *differs = *differs || detector.AcrossDataDiffers();
    }
    return read;
}

int Datamatrix::SecondLooks() {
    resultCount = 0;
    // Nothing to look at again when the attempt did not run.
    if (!firstThreshold_) return 0;
    // The looks read a boundary under up to four sets of corners and thresholds, and a
    // boundary found at several thresholds is looked at under corners that differ by
    // less than a module: about half of their readings repeat one refused already. The
    // memo, and the reader of the grids' module centres, serve the looks and are
    // released when they end.
    struct LooksScope {
        Datamatrix& self;
        explicit LooksScope(Datamatrix& self) : self(self) { self.keepRefused_ = true; }
        ~LooksScope() {
            self.detector.ForgetUnlocated();
            std::vector<Unread>().swap(self.countedUnread_);
            self.keepRefused_ = false;
            self.refused_.Clear();
            self.centres_.Release();
        }
    } scope(*this);
    std::vector<Unread> unread;
    unread.swap(unread_);
    // Every threshold has failed: the boundaries found are read once more on their own
    // corners and modules; then the symbol is looked for away from the region's middle.
    if (ReadOwnGrids(unread)) return 1;
    unread.clear();
    const int t = *firstThreshold_;
    firstThreshold_.reset();
    const Boundary2DResult away = detector.DetectAwayFromMiddle(t, container->boundaryMode);
    if (ReadBoundary(away, t, unread) > 0 || ReadOwnGrids(unread)) return 1;
    unread.clear();
    // Last, what the attempt could not locate or read: the region turned off a
    // diagonal, the outlines grown whose sides were fitted a module inside or were too
    // short to count, and the grids counted over a whole square symbol.
    if (!reworked_ && ReadOnTurnedRegion(t)) return 1;
    unread.swap(unread_);
    unread_.clear();
    // Only the outlines too short to count are looked at again on their own grids: a
    // symbol that small, flush with the frame, reads there. The outlines pushed out are
    // not (on a frame without a symbol, those looks would cost most of the last look).
    std::vector<Unread> notLookedAt;
    for (const DatamatrixDetector::AtThreshold& located : detector.LocateUnlocated())
        if (ReadBoundary(located.boundary, located.threshold, located.shortSides ? unread : notLookedAt) > 0)
            return 1;
    if (ReadOwnGrids(unread)) return 1;
    if (reworked_) return 0;
    std::vector<Unread> counted;
    counted.swap(countedUnread_);
    if (ReadOwnGrids(counted)) return 1;
    // Last, the symbol grown at its own grid's orientation: a region whose angle is
    // not the symbol's (the whole frame, where the localiser found no region of small
    // modules) grows the square around a tilted symbol instead. A region the localiser
    // found has the angle of the gradients in it, the symbol's own (or its diagonal,
    // which the turned region takes): there the look would grow what the attempt grew.
    if (!DatamatrixDetector::SpansRegionOfInterest(*region, container->image)) return 0;
    unread.clear();
    const Boundary2DResult turned = detector.DetectAtGridOrientation(t, container->boundaryMode);
    if (ReadBoundary(turned, t, unread) > 0) return 1;
    return ReadOwnGrids(unread) ? 1 : 0;
}

bool Datamatrix::ReadOnTurnedRegion(int t) {
    VXRegion turned;
    if (!DatamatrixDetector::TurnedRegion(*region, &turned)) return false;
    VXRegion* own = container->region;
    container->region = &turned;
    // As at the attempt's first threshold: grown once more across the symbol's data
    // where that would grow it otherwise.
    bool differs = false;
    int read = ReadDetected(t, 0, false, &differs);
    if (read == 0 && differs) read = ReadDetected(t, 0, true, &differs);
    container->region = own;
    return read > 0;
}

int Datamatrix::ReadBoundary(const Boundary2DResult& boundary, int t, std::vector<Unread>& unread) {
    if (boundary.found == 0) return 0;
    if (passOver && passOver(boundary.quad.corners)) return 0;
    VXImage* image = container->image;
    container->polarity = boundary.polarity;
    const int w = boundary.columns;
    const int h = boundary.rows;
    if (!GridMatrix::SaneSize(w, h)) return 0;
    TransformationMatrix m = GridToCorners(w, h, boundary.quad.corners);

    const bool counted = boundary.dmVersion != nullptr && boundary.countedGrid != 0;
    if (counted) {
        container->columns = w;
        container->rows = h;
    } else {
        const DMVersion* size = VersionForDimensions(w, h, 1, nullptr);
        if (size == nullptr) return 0;
        container->columns = size->symbolColumns;
        container->rows = size->symbolRows;
    }
    container->grid.reset();

    ClockTracks tracks;
    bool edgesUsable = false;
    if (boundary.dmVersion == nullptr) {
        MeasureClockTracks(m, boundary, w, h, t, image, tracks);
        edgesUsable = true;
    } else if (boundary.dmTransforms.empty()) {
        return 0;
    } else if (counted) {
        m = boundary.dmTransforms.front();
    } else {
        const int n = boundary.dmVersion->symbolColumns;
        const TransformationMatrix& fitted = boundary.dmTransforms.front();
        for (int i = 0; i < n; ++i) tracks.top.push_back(Map(fitted, static_cast<float>(i), 0.0f));
        for (int j = n - 1; j >= 0; --j)
            tracks.right.push_back(Map(fitted, static_cast<float>(n - 1), static_cast<float>(j)));
        edgesUsable = true;
    }

    if (edgesUsable && static_cast<int>(tracks.top.size()) == w && static_cast<int>(tracks.right.size()) == h) {
        // The right track was measured from the bottom up; the sampler takes it top down.
        std::vector<VXPoint> right(tracks.right.rbegin(), tracks.right.rend());
        container->grid.reset(new GridMatrix(w, h, image, &m, tracks.top, right, boundary, tracks.topOffset,
                                             tracks.rightOffset, t));
    } else {
        container->grid.reset(new GridMatrix(w, h, image, &m));
    }

    const int read = ReadGrid(boundary, t);
    container->grid.reset();
    if (read <= 0 && !counted) unread.push_back({boundary, container->mirrored});
    // A counted grid of the very sides of a square size may be the whole symbol, its
    // corners the symbol's outline, whatever size the analysis matched it to: its own
    // grid is looked at last as a measured boundary's is.
    const DMVersion* own = counted ? VersionForDimensions(w, h, 0, nullptr) : nullptr;
    if (read <= 0 && own != nullptr && own->IsSquare() && own->symbolColumns == w &&
        countedUnread_.size() < kMaxCountedUnread) {
        Boundary2DResult whole = boundary;
        whole.dmVersion = nullptr;
        whole.dmTransforms.clear();
        whole.countedGrid = 0;
        countedUnread_.push_back({whole, container->mirrored});
    }
    return read;
}

bool Datamatrix::SameLook(const Boundary2DResult& a, int aMirrored, const Boundary2DResult& b, int bMirrored) {
    const VXPoint* p = a.quad.corners;
    const VXPoint* q = b.quad.corners;
    for (int k = 0; k < 4; ++k)
        if (p[k].x != q[k].x || p[k].y != q[k].y) return false;
    return a.columns == b.columns && a.rows == b.rows && a.polarity == b.polarity && aMirrored == bMirrored;
}

bool Datamatrix::ReadOwnGrids(const std::vector<Unread>& unread) {
    for (const Unread& u : unread) {
        // Two thresholds (or the search away from the middle) can end on the very same
        // boundary; its look reads the same image the same way and fails again.
        auto same = [&](const Unread& l) { return SameLook(l.boundary, l.mirrored, u.boundary, u.mirrored); };
        if (std::any_of(looked_.begin(), looked_.end(), same)) continue;
        if (passOver && passOver(u.boundary.quad.corners)) continue;
        container->polarity = u.boundary.polarity;
        container->mirrored = u.mirrored;
        const int read = ReadOwnGrid(u.boundary);
        container->grid.reset();
        if (read > 0) return true;
        if (read < 0) return false;
        looked_.push_back(u);
    }
    return false;
}

bool Datamatrix::LookCanSample(const Boundary2DResult& boundary) {
    if (boundary.columns <= 0 || boundary.rows <= 0) return false;
    const VXPoint* c = boundary.quad.corners;
    const float across = VXDistanceBetweenTwoPoints(c[0], c[1]) / static_cast<float>(boundary.columns);
    const float down = VXDistanceBetweenTwoPoints(c[0], c[3]) / static_cast<float>(boundary.rows);
    return across >= 1.0f || down >= 1.0f;
}

int Datamatrix::ReadOwnGrid(const Boundary2DResult& boundary) {
    const int w = boundary.columns;
    const int h = boundary.rows;
    VXImage* image = container->image;
    if (!LookCanSample(boundary)) return 0;
    Outline outline(w, h);
    auto turned = [&](int turn, VXPoint* corners) {
        for (int j = 0; j < 4; ++j) corners[j] = boundary.quad.corners[(j + turn) % 4];
    };
    // The side counts can name the wrong corner of a square symbol as the one where the
    // clock tracks meet: the turn under which the outline reads clearest is tried too.
    int clearest = 0;
    float best = 0.0f;
    for (int turn = 0; turn < 4; turn += w == h ? 1 : 2) {
        VXPoint corners[4];
        turned(turn, corners);
        const float c = OutlineContrast(outline, corners, container->polarity, image);
        if (turn == 0 || c > best) {
            best = c;
            clearest = turn;
        }
    }
    for (int turn : {0, clearest}) {
        VXPoint corners[4];
        turned(turn, corners);
        for (int look = 0; look < 2; ++look) {
            if (look == 1) FitCornersToOutline(corners, outline, container->polarity, image);
            const TransformationMatrix m = GridToCorners(w, h, corners);
            container->grid.reset(new GridMatrix(w, h, image, m, centres_));
            const std::vector<float>& values = container->grid->values;
            if (values.empty()) return 0;
            double sum = 0.0;
            for (float v : values) sum += v;
            const int mean = static_cast<int>(sum / static_cast<double>(values.size()));
            // A symbol read here is located where it was sampled, in the boundary's order.
            Boundary2DResult sampled = boundary;
            for (int j = 0; j < 4; ++j) sampled.quad.corners[(j + turn) % 4] = corners[j];
            const int read = ReadGrid(sampled, mean);
            if (read != 0) return read;
        }
        if (clearest == 0) break;
    }
    return 0;
}

int Datamatrix::ReadGrid(const Boundary2DResult& boundary, int threshold) {
    GridMatrix* grid = container->grid.get();
    const bool counted = boundary.dmVersion != nullptr && boundary.countedGrid != 0;
    const int w = boundary.columns;
    const int h = boundary.rows;
    const int sizeColumns = counted ? boundary.dmVersion->symbolColumns : w;
    const int sizeRows = counted ? boundary.dmVersion->symbolRows : h;
    const DMVersion* size = VersionForDimensions(sizeColumns, sizeRows, 1, nullptr);
    if (size == nullptr) return -1;

    // Kept across the readings: a counted grid is read at every rotation and offset.
    std::vector<uint8_t> codewords;
    std::vector<uint8_t> otherCodewords;
    std::vector<DMDataBlock> blocks;
    for (int rotation = 0; rotation < (counted ? 4 : 1); ++rotation) {
        const int blockWidth = rotation % 2 == 0 ? w : h;
        const int blockHeight = rotation % 2 == 0 ? h : w;
        const int xEnd = counted ? sizeColumns - blockWidth : 0;
        const int yEnd = counted ? sizeRows - blockHeight : 0;
        for (int x = 0; x <= xEnd; ++x) {
            for (int y = 0; y <= yEnd; ++y) {
                auto readAt = [&](int mirrored, std::vector<uint8_t>& out) {
                    if (counted) {
                        grid->width = sizeColumns;
                        grid->height = sizeRows;
                        grid->GetCodewords(static_cast<float>(threshold), container->polarity, mirrored, blockWidth,
                                           blockHeight, rotation, x, y, out);
                    } else {
                        grid->GetCodewords(static_cast<float>(threshold), container->polarity, mirrored, 0, 0, 0, 0,
                                           0, out);
                    }
                };
                readAt(container->mirrored, codewords);
                if (codewords.empty()) return -1;
                CorrectReading(*size, codewords, blocks);
                if (container->data.empty()) {
                    // The detector decides the mirroring of rectangles alone; a square
                    // symbol found after a rectangle would keep that rectangle's, so its
                    // failed reading is tried the other way round too, as an undecided
                    // one is.
                    if (container->mirrored != -1 && !size->IsSquare()) continue;
                    readAt(container->mirrored == 1 ? 0 : 1, otherCodewords);
                    if (otherCodewords.empty()) return -1;
                    // The same codewords fail the same way.
                    if (otherCodewords == codewords) continue;
                    CorrectReading(*size, otherCodewords, blocks);
                    if (container->data.empty()) continue;
                }
                const int n = decoder.Decode(*container);
                resultCount = n;
                if (n > 0) {
                    FillResult(boundary);
                    return 1;
                }
                resultCount = 0;
                if (!counted) return 0;
                break;  // the rest of this column of offsets
            }
        }
    }
    return 0;
}

void Datamatrix::CorrectReading(const DMVersion& size, std::vector<uint8_t>& codewords,
                                std::vector<DMDataBlock>& blocks) {
    if (keepRefused_ && refused_.Contains(size.versionNumber, codewords)) {
        container->data.clear();
        return;
    }
    DatamatrixContainer::GetDataBlocks(codewords, size, blocks);
    container->data = decoder.CorrectDataBlocks(blocks, codewords);
    if (keepRefused_ && container->data.empty()) refused_.Add(size.versionNumber, codewords);
}

uint64_t Datamatrix::RefusedReadings::Hash(int size, const std::vector<uint8_t>& codewords) {
    // FNV-1a over the size and the codewords.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    mix(static_cast<uint8_t>(size));
    for (uint8_t c : codewords) mix(c);
    return h;
}

bool Datamatrix::RefusedReadings::Contains(int size, const std::vector<uint8_t>& codewords) const {
    const uint64_t h = Hash(size, codewords);
    for (const Entry& e : entries_) {
        if (e.hash != h || e.size != size || e.length != codewords.size()) continue;
        if (std::equal(codewords.begin(), codewords.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(e.offset)))
            return true;
    }
    return false;
}

void Datamatrix::RefusedReadings::Add(int size, const std::vector<uint8_t>& codewords) {
    // Enough for the readings of one attempt on a small grid; past it the lookups
    // would cost more than they save (and the memory more than a request should
    // hold), and the rest are simply corrected again.
    constexpr size_t kMaxEntries = 1024;
    constexpr size_t kMaxBytes = 32768;
    if (entries_.size() >= kMaxEntries || bytes_.size() + codewords.size() > kMaxBytes) return;
    entries_.push_back({Hash(size, codewords), size, bytes_.size(), codewords.size()});
    bytes_.insert(bytes_.end(), codewords.begin(), codewords.end());
}

void Datamatrix::RefusedReadings::Clear() {
    // Released, not only emptied: the attempt's object may be held while other
    // decoders read the region.
    std::vector<Entry>().swap(entries_);
    std::vector<uint8_t>().swap(bytes_);
}

void Datamatrix::FillResult(const Boundary2DResult& boundary) {
    BaseResult& r = container->result;
    for (int k = 0; k < 4; ++k) r.location[k] = VXMakePoint(std::floor(boundary.quad.corners[k].x),
                                                            std::floor(boundary.quad.corners[k].y));
    r.barcodeType = kDatamatrixNumber;
    r.decoderType = kDatamatrixNumber;
    r.isGS1 = container->isGS1;
    if (container->isGS1 != 0 && r.extra.find("gs1") == r.extra.end()) r.extra["gs1"] = "1";
    r.barcodeTypeName = kDatamatrixName;
}
