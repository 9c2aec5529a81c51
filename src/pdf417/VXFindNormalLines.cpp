// Tracing the column edges of a PDF417 region. Seeds are strong gradient pixels on a
// few scan segments across the region whose edge direction is close to the region's;
// from each seed the edge is followed two pixels at a time in both directions,
// choosing among three candidates across the edge, and a straight line is fitted
// through every trace long enough to be a column edge.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXPi.h"
#include "pdf417/VXLineShortcuts.h"
#include "pdf417/VXLinesGreyPair.h"
#include "pdf417/VXPDFLines.h"

namespace {

constexpr int kBins = 36;             // 5-degree direction bins over half a turn
constexpr int kMinMagnitude = 7;      // weaker pixels are no edge
constexpr int kMaxBinDifference = 5;  // 25 degrees from the seed's direction
constexpr int kMaxBinWeight = 10;     // a candidate's weight: 10 less its bin difference
constexpr int kBorder = 3;            // seeds and traces keep this far from the image border
constexpr float kStepLength = 2.0f;   // pixels along the edge per tracing step
constexpr size_t kMaxTracePixels = 2000;
constexpr float kCentreBonus = 12.0f;   // the candidate straight ahead is preferred
constexpr double kSamePolarityContrast = 0.3;
constexpr int kMaxGreyStep = 255;  // the largest difference of two greys
constexpr float kSeedExtensionPercent = 10.0f;
// Grey levels between the darkest and the lightest pixel of a strip for the frame's
// edge to be taken as an edge where the strip's pixels there are dark.
constexpr int kMinFrameEdgeContrast = 48;
// Pairwise clean-up after tracing is quadratic in the number of lines: a frame of
// noise must not make it explode.
constexpr size_t kMaxLines = 1000;
// Scan segments longer than this cannot come from a real region.
constexpr float kMaxSegmentLength = 1.0e6f;

struct DirectionTable {
    VXPoint step[kBins];    // two pixels along the edge of direction k
    VXPoint across[kBins];  // one pixel across it
};

DirectionTable MakeDirectionTable() {
    DirectionTable t;
    for (int k = 0; k < kBins; ++k) {
        const double theta = 5.0 * k * kVXPi / 180.0;
        const float c = static_cast<float>(std::cos(theta));
        const float s = static_cast<float>(std::sin(theta));
        t.step[k] = VXMakePoint(kStepLength * c, kStepLength * s);
        t.across[k] = VXMakePoint(s, -c);
    }
    return t;
}

// The weight of a direction byte against an edge's bin: 10 less their circular bin
// difference, 0 where the byte carries no direction (kBins and above) or lies more
// than kMaxBinDifference bins off. A row of 256 per bin, made once: the tracer weighs
// three candidates at every step.
struct BinWeightTable {
    uint8_t row[kBins][256];
};

const BinWeightTable& BinWeights() {
    static const BinWeightTable table = [] {
        BinWeightTable t{};
        for (int bin = 0; bin < kBins; ++bin) {
            for (int value = 0; value < kBins; ++value) {
                const int d = VXCircularDifference(kBins - 1 - value, bin, kBins);
                if (d <= kMaxBinDifference) t.row[bin][value] = static_cast<uint8_t>(kMaxBinWeight - d);
            }
        }
        return t;
    }();
    return table;
}

int Sign(float v) { return (v > 0.0f) - (v < 0.0f); }

uint8_t Pixel(const VXImage* image, int x, int y) {
    return image->data[static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)];
}

// Grey values interpolated between the four neighbours; 0 off the inset image (a
// pixel in from every side). The bounds are worked out once per image: the tracer
// reads a few greys at every step.
class GreySampler {
public:
    explicit GreySampler(const VXImage* image)
        : data_(image->data),
          width_(static_cast<size_t>(image->width)),
          maxX_(image->width - 2.0f),
          maxY_(image->height - 2.0f) {}

    float At(float x, float y) const {
        if (!(x >= 1.0f && x <= maxX_ && y >= 1.0f && y <= maxY_)) return 0.0f;
        return VXLinesGreyAt(data_, width_, x, y);
    }

    const uint8_t* Data() const { return data_; }
    size_t Width() const { return width_; }

private:
    const uint8_t* data_;
    size_t width_;
    float maxX_;
    float maxY_;
};

// Where traces end along one axis of an image with `frame` of its `size` pixels: a
// few pixels before the image's border, whose gradients are not whole, and at the
// frame's last pixel. The padding beyond the frame repeats its last column and row,
// and with them every edge that reaches them: no trace goes on into it.
float TraceLimit(int size, int frame) {
    return std::min(static_cast<float>(size - kBorder), static_cast<float>(frame) - 0.5f);
}

class EdgeTracer {
public:
    // The three images have the same sides (the caller checks).
    EdgeTracer(VXImage* gray, VXImage* angles, VXImage* magnitudes, const std::vector<VXMagnitudeLine>& found)
        : gray_(gray),
          grey_(gray),
          angleData_(angles->data),
          magnitudeData_(magnitudes->data),
          width_(magnitudes->width),
          height_(magnitudes->height),
          found_(found),
          sidesExact_(width_ <= kMaxExactSide && height_ <= kMaxExactSide),
          sideMaxX_(static_cast<float>(width_ - kBorder - 1)),
          sideMaxY_(static_cast<float>(height_ - kBorder - 1)) {
        pixels_.reserve(kMaxTracePixels);
    }

    // Follows the edge through seed in both directions, its direction bin 0 ..
    // kBins - 1. False when the seed lies on a line already found with the same
    // polarity: the edge was traced before.
    bool Trace(VXPoint seed, int bin, VXPoint step, VXPoint across, float magnitude) {
        pixels_.clear();
        weights_ = BinWeights().row[bin];
        // A step's point (x, y) lies in [kBorder, width - kBorder) x [kBorder, height -
        // kBorder) (TraceOneWay ends the way before it leaves them). With across no longer
        // than a pixel on either axis, x - across.x and x + across.x are at least
        // kBorder - 1 and below width - kBorder + 1 before rounding, and rounding cannot
        // pass those bounds while they are whole floats, as they are for sides up to 2^24:
        // the pixel straight ahead and the greys on either side of it lie inside the
        // image, a pixel in from every side, where GreySampler reads without a test.
        // A side candidate lies a pixel further out, and so do its greys: for points up
        // to sideMaxX_ and sideMaxY_ (kBorder + 1 pixels in from the far sides) they stay
        // inside as well, and the lower bounds hold for every point.
        centreInside_ = sidesExact_ && std::fabs(across.x) <= 1.0f && std::fabs(across.y) <= 1.0f;
        // The bound on a side's score the candidate choice weighs the centre's against,
        // before and after the first polarity is known: the same for every step.
        const float largestSide = static_cast<float>(kMaxBinWeight) * magnitude;
        shortcutBound_[0] = largestSide;
        shortcutBound_[1] = static_cast<float>(largestSide * kMaxGreyStep * kSamePolarityContrast);
        if (!TraceOneWay(seed, step, across, magnitude)) return false;
        // Reversed, the pixels run from the far end of the first way through the seed.
        std::reverse(pixels_.begin(), pixels_.end());
        return TraceOneWay(seed, VXMakePoint(-step.x, -step.y), across, magnitude);
    }

    // The frame's edge through `crossing`, where a strip leaves the frame along the
    // frame's column 0 or last column (`vertical`) or its row 0 or last row. A symbol
    // drawn flush with the frame has its outermost bars there, and no gradient marks
    // their outer edge: beyond the frame counts as light, so the frame's edge is an
    // edge of `polarity` wherever the frame's outermost pixels are darker than
    // `threshold`. Followed two pixels at a time both ways, a step off the bars bridged
    // once, as a trace; its pixels lie on the frame's outer border. False when the
    // crossing lies on a line already found with that polarity.
    bool TraceFrameEdge(VXPoint crossing, bool vertical, int polarity, int threshold) {
        pixels_.clear();
        if (OnFoundLine(crossing, polarity)) return false;
        const int width = VXFrameWidth(*gray_);
        const int height = VXFrameHeight(*gray_);
        const int outer = vertical ? (crossing.x < 0.5f * static_cast<float>(width) ? 0 : width - 1)
                                   : (crossing.y < 0.5f * static_cast<float>(height) ? 0 : height - 1);
        const float border = static_cast<float>(outer) + (outer == 0 ? -0.5f : 0.5f);
        const float along = vertical ? crossing.y : crossing.x;
        const float limit = vertical ? TraceLimit(gray_->height, height) : TraceLimit(gray_->width, width);
        auto dark = [&](float t, float& at) {
            const int k = static_cast<int>(static_cast<double>(t) + 0.5);
            at = static_cast<float>(k);
            return (vertical ? Pixel(gray_, outer, k) : Pixel(gray_, k, outer)) < threshold;
        };
        auto add = [&](float at) {
            VXMagnitudeLinePixel px;
            px.point = vertical ? VXMakePoint(border, at) : VXMakePoint(at, border);
            px.score = 1.0f;
            px.polarity = polarity;
            pixels_.push_back(px);
        };
        for (const float step : {-kStepLength, kStepLength}) {
            // The first way ends at the far end; reversed, the pixels then run through
            // the crossing to the far end of the second way.
            if (step > 0.0f) std::reverse(pixels_.begin(), pixels_.end());
            int misses = 0;
            for (float t = step > 0.0f ? along + step : along; pixels_.size() < kMaxTracePixels; t += step) {
                if (t < kBorder || t >= limit) break;
                float at = 0.0f;
                if (dark(t, at)) {
                    add(at);
                    misses = 0;
                } else if (++misses == 2) {
                    break;
                }
            }
        }
        return true;
    }

    std::vector<VXMagnitudeLinePixel>& Pixels() { return pixels_; }

    // The seeds traced next lie on the scan segment from `origin` along the unit
    // `direction`, each farther along it than the one before.
    void BeginStrip(VXPoint origin, VXPoint direction) {
        stripOrigin_ = origin;
        stripDirection_ = direction;
        inStrip_ = true;
        reach_.clear();
        placed_ = 0;
    }
    void EndStrip() { inStrip_ = false; }

private:
    // Coordinates as plain floats: copied whole, a point written field by field would
    // be read back before its stores have left, once per step.
    struct Candidate {
        float x = 0.0f;
        float y = 0.0f;
        float score = 0.0f;
        int polarity = -1;
    };

    // The best of the three candidates across the edge at (x, y): the first of the
    // highest scores in the order k = -1, 0, 1; polarity -1 when none scores.
    Candidate Best(float x, float y, VXPoint across, float magnitude, int previousPolarity) const {
        // The tests that need no greys first: position, magnitude and direction, and
        // the score before the grey step weighs it.
        float pointX[3];
        float pointY[3];
        float base[3];
        bool usable[3];
        auto test = [&](int k) {
            const int i = k + 1;
            usable[i] = false;
            const VXPoint c = VXMakePoint(x + static_cast<float>(k) * across.x, y + static_cast<float>(k) * across.y);
            pointX[i] = c.x;
            pointY[i] = c.y;
            const int col = static_cast<int>(static_cast<double>(c.x) + 0.5);
            const int row = static_cast<int>(static_cast<double>(c.y) + 0.5);
            if (col < 0 || row < 0 || col >= width_ || row >= height_) return;
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col);
            if (magnitudeData_[at] < kMinMagnitude) return;
            // kMaxBinWeight less the bin difference, 0 for a direction too far off or none.
            const int weight = weights_[angleData_[at]];
            if (weight == 0) return;
            float score = static_cast<float>(weight) * magnitude;
            if (k == 0) score *= kCentreBonus;
            base[i] = score;
            usable[i] = true;
        };
        // The score and polarity of candidate i.
        auto weighGreys = [&](int i, int behind, int ahead, float& score, int& polarity) {
            score = base[i];
            polarity = behind > ahead ? 1 : 0;
            // Along one edge the grey step keeps its sign; a stronger step counts more.
            if (previousPolarity == polarity) {
                score = static_cast<float>(score * std::abs(behind - ahead) * kSamePolarityContrast);
            } else if (previousPolarity != -1) {
                score = 0.0f;
            }
        };
        auto weigh = [&](int i, float& score, int& polarity) {
            const VXPoint c = VXMakePoint(pointX[i], pointY[i]);
            if (centreInside_ && x <= sideMaxX_ && y <= sideMaxY_) {
                // A side candidate of a point this far in has its greys inside the
                // image as well (see Trace).
                float b = 0.0f, a = 0.0f;
                VXLinesGreyPair(grey_.Data(), grey_.Width(), c.x, c.y, across.x, across.y, b, a);
                weighGreys(i, static_cast<int>(b), static_cast<int>(a), score, polarity);
                return;
            }
            const int behind = static_cast<int>(grey_.At(c.x - across.x, c.y - across.y));
            const int ahead = static_cast<int>(grey_.At(c.x + across.x, c.y + across.y));
            weighGreys(i, behind, ahead, score, polarity);
        };
        float centreScore = 0.0f;
        int centrePolarity = -1;
        if (centreInside_) {
            // The candidate straight ahead is (x, y) itself, a zero across added to
            // positive coordinates, and it and its two greys lie inside the image (see
            // Trace): neither its pixel nor its greys need a bounds test.
            pointX[1] = x;
            pointY[1] = y;
            usable[1] = false;
            const size_t at = static_cast<size_t>(static_cast<int>(static_cast<double>(y) + 0.5)) * static_cast<size_t>(width_) +
                              static_cast<size_t>(static_cast<int>(static_cast<double>(x) + 0.5));
            const int weight = magnitudeData_[at] < kMinMagnitude ? 0 : weights_[angleData_[at]];
            if (weight != 0) {
                float score = static_cast<float>(weight) * magnitude;
                score *= kCentreBonus;
                base[1] = score;
                usable[1] = true;
                float behind = 0.0f, ahead = 0.0f;
                VXLinesGreyPair(grey_.Data(), grey_.Width(), x, y, across.x, across.y, behind, ahead);
                weighGreys(1, static_cast<int>(behind), static_cast<int>(ahead), centreScore, centrePolarity);
            }
        } else {
            test(0);
            if (usable[1]) weigh(1, centreScore, centrePolarity);
        }
        // A side candidate scores at most what the strongest grey step (greys lie in
        // 0 .. 255) would give it, rounded as its score is: one whose bound stays
        // below the centre's score cannot win, and its greys are not read.
        auto bound = [&](float sideBase) {
            return previousPolarity == -1 ? sideBase
                                          : static_cast<float>(sideBase * kMaxGreyStep * kSamePolarityContrast);
        };
        auto outscored = [&](int i) { return usable[1] && bound(base[i]) < centreScore; };
        Candidate best;
        // The bound of a side of the largest weight, which no side's exceeds (for a
        // magnitude above 0): below the centre's score, neither side can win, and
        // neither is looked at.
        if (usable[1] && magnitude > 0.0f && shortcutBound_[previousPolarity == -1 ? 0 : 1] < centreScore) {
            best.x = pointX[1];
            best.y = pointY[1];
            best.score = centreScore;
            best.polarity = centrePolarity;
            return best;
        }
        test(-1);
        test(1);
        for (int i = 0; i < 3; ++i) {
            if (!usable[i]) continue;
            float score = centreScore;
            int polarity = centrePolarity;
            if (i != 1) {
                if (outscored(i)) continue;
                weigh(i, score, polarity);
            }
            if (score > best.score) {
                best.x = pointX[i];
                best.y = pointY[i];
                best.score = score;
                best.polarity = polarity;
            }
        }
        return best;
    }

    // True when p lies within a pixel of a line already found with that polarity.
    bool OnFoundLine(VXPoint p, int polarity) const {
        for (const VXMagnitudeLine& line : found_)
            if (Holds(line, p, polarity)) return true;
        return false;
    }

    static bool Holds(const VXMagnitudeLine& line, VXPoint p, int polarity) {
        return line.polarity == polarity && !VXOutsideSegmentBox(p, line.start, line.end) &&
               VXPointDistanceFromLineSegment(p, line.start, line.end) <= 1.0f;
    }

    // OnFoundLine for a seed of the strip. A frame of bars finds hundreds of lines, and
    // every seed would be measured against each. A seed within a pixel of a segment
    // lies, along the strip, within a pixel of the segment's own stretch along it; each
    // line's stretch, widened to kStretchMargin pixels a side for the rounding of the
    // measures, is worked out once per strip, and a line whose stretch the seeds have
    // passed (by kStretchMargin again, as seed positions are summed in float) is no
    // longer looked at. Lines far out of the image or not numbers are measured for
    // every seed, as the measure leaves them to the distance.
    bool SeedOnFoundLine(VXPoint seed, int polarity) {
        if (!inStrip_) return OnFoundLine(seed, polarity);
        for (; placed_ < found_.size(); ++placed_) {
            const VXMagnitudeLine& line = found_[placed_];
            const double a = Along(line.start);
            const double b = Along(line.end);
            const bool small = std::fabs(line.start.x) < kSmallCoordinate && std::fabs(line.start.y) < kSmallCoordinate &&
                               std::fabs(line.end.x) < kSmallCoordinate && std::fabs(line.end.y) < kSmallCoordinate;
            if (small && std::isfinite(a) && std::isfinite(b))
                reach_.push_back({std::min(a, b) - kStretchMargin, std::max(a, b) + kStretchMargin, placed_});
            else
                reach_.push_back({-HUGE_VAL, HUGE_VAL, placed_});
        }
        const double t = Along(seed);
        bool on = false;
        size_t kept = 0;
        for (size_t k = 0; k < reach_.size(); ++k) {
            const Stretch r = reach_[k];
            if (r.last + kStretchMargin < t) continue;  // passed for good
            reach_[kept++] = r;
            if (!on && r.first <= t && t <= r.last && Holds(found_[r.line], seed, polarity)) on = true;
        }
        reach_.resize(kept);
        return on;
    }

    double Along(VXPoint p) const {
        return (static_cast<double>(p.x) - stripOrigin_.x) * stripDirection_.x +
               (static_cast<double>(p.y) - stripOrigin_.y) * stripDirection_.y;
    }

    // One way along the edge. A step without a candidate, or whose candidate changes
    // polarity, is bridged once; the second such step in a row ends the way.
    bool TraceOneWay(VXPoint seed, VXPoint step, VXPoint across, float magnitude) {
        const float maxX = TraceLimit(gray_->width, VXFrameWidth(*gray_));
        const float maxY = TraceLimit(gray_->height, VXFrameHeight(*gray_));
        float posX = seed.x;
        float posY = seed.y;
        int previousPolarity = -1;
        int misses = 0;
        for (;;) {
            // Written to end the way on a coordinate that is not a number as well.
            const float x = posX + step.x;
            if (!(x >= kBorder && x < maxX)) return true;
            const float y = posY + step.y;
            if (!(y >= kBorder && y < maxY)) return true;

            const Candidate winner = Best(x, y, across, magnitude, previousPolarity);
            if (winner.polarity < 0) {
                if (misses == 1) return true;
                misses = 1;
                posX = x;
                posY = y;
                continue;
            }
            if (pixels_.empty() && SeedOnFoundLine(seed, winner.polarity)) return false;
            if (!pixels_.empty() && winner.polarity != pixels_.back().polarity) {
                if (misses == 1) return true;
                misses = 1;
                posX = x;
                posY = y;
                previousPolarity = winner.polarity;
                continue;
            }
            if (pixels_.size() >= kMaxTracePixels) return true;
            // Written in place, field by field: the seed's weight and validity with the
            // winner's coordinates, score and polarity.
            VXMagnitudeLinePixel& px = pixels_.emplace_back();
            px.point = seed;
            px.point.x = winner.x;
            px.point.y = winner.y;
            px.score = winner.score;
            px.polarity = winner.polarity;
            misses = 0;
            previousPolarity = winner.polarity;
            posX = winner.x;
            posY = winner.y;
        }
    }

    VXImage* gray_;
    GreySampler grey_;
    const uint8_t* angleData_;
    const uint8_t* magnitudeData_;
    int width_;
    int height_;
    const uint8_t* weights_ = nullptr;  // the weights of the traced edge's bin
    const std::vector<VXMagnitudeLine>& found_;
    std::vector<VXMagnitudeLinePixel> pixels_;
    // Image sides up to which every whole number of pixels is a float.
    static constexpr int kMaxExactSide = 1 << 24;
    bool sidesExact_;
    bool centreInside_ = false;  // for the edge traced: see Trace
    float sideMaxX_;              // the last points whose side candidates' greys are inside
    float sideMaxY_;
    float shortcutBound_[2] = {};  // before and after the first polarity; see Trace

    struct Stretch {
        double first;
        double last;
        size_t line;
    };
    static constexpr double kStretchMargin = 3.0;
    static constexpr float kSmallCoordinate = 1.0e6f;  // as VXOutsideSegmentBox takes them
    VXPoint stripOrigin_{};
    VXPoint stripDirection_{};
    bool inStrip_ = false;
    std::vector<Stretch> reach_;  // of the lines found before, for the seeds of this strip
    size_t placed_ = 0;           // lines found before whose stretch is in reach_
};

bool Usable(const VXImage* image) { return image != nullptr && image->data != nullptr; }

// Where the segment from `from` to `to` enters the frame's pixels, columns 0 ..
// width - 1 and rows 0 .. height - 1, with `from` outside them: the point and whether
// it lies on a side column (else on the top or bottom row). False when `from` lies
// inside or the segment misses the frame.
bool FrameEntry(VXPoint from, VXPoint to, int width, int height, VXPoint& at, bool& vertical) {
    const float d[2] = {to.x - from.x, to.y - from.y};
    const float p[2] = {from.x, from.y};
    const float hi[2] = {static_cast<float>(width - 1), static_cast<float>(height - 1)};
    float enter = 0.0f;
    float leave = 1.0f;
    int side = -1;  // the axis whose side the segment enters through
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0f) {
            if (p[axis] < 0.0f || p[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (0.0f - p[axis]) / d[axis];
        float t1 = (hi[axis] - p[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            side = axis;
        }
        leave = std::min(leave, t1);
    }
    if (side < 0 || !(enter <= leave)) return false;
    at = VXMakePoint(from.x + enter * d[0], from.y + enter * d[1]);
    vertical = side == 0;
    return true;
}

}  // namespace

std::vector<VXMagnitudeLine> VXFindNormalLines(VXImage* gray, VXImage* angles, VXImage* magnitudes,
                                               VXRegion& region, float regionAngle, int strips, float minSpan) {
    std::vector<VXMagnitudeLine> lines;
    if (!Usable(gray) || !Usable(angles) || !Usable(magnitudes) || strips < 1) return lines;
    // The three images are read at the same coordinates.
    if (angles->width != gray->width || angles->height != gray->height || magnitudes->width != gray->width ||
        magnitudes->height != gray->height)
        return lines;
    const double binOfAngle = static_cast<double>(regionAngle * 180.0f) / kVXPi / 5.0;
    if (!(std::fabs(binOfAngle) < 1.0e6)) return lines;

    const DirectionTable table = MakeDirectionTable();
    const int t = static_cast<int>(binOfAngle);
    const int regionBin = kBins - 1 - t % kBins;
    const double reference = regionBin * 5.0 * kVXPi / 180.0;

    EdgeTracer tracer(gray, angles, magnitudes, lines);
    const int frameWidth = VXFrameWidth(*gray);
    const int frameHeight = VXFrameHeight(*gray);
    // Seeds keep off the image's border and lie on the frame's pixels.
    const int seedMaxX = std::min(gray->width - kBorder, frameWidth - 1);
    const int seedMaxY = std::min(gray->height - kBorder, frameHeight - 1);
    // A long enough trace becomes a line, oriented within 90 degrees of the region's
    // direction.
    auto keep = [&] {
        std::vector<VXMagnitudeLinePixel>& pixels = tracer.Pixels();
        if (pixels.empty()) return;
        if (!(VXDistanceBetweenTwoPoints(pixels.front().point, pixels.back().point) > minSpan)) return;
        VXMagnitudeLine line = VXLineFromPointsArray(&pixels);
        if (std::isnan(line.angle)) return;
        if (static_cast<double>(VXMinAnglesDifference2Pi(line.angle, static_cast<float>(reference))) > kVXPi / 2.0) {
            std::swap(line.start, line.end);
            line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
        }
        line.weight = line.length;
        lines.push_back(line);
    };
    const VXPoint* p = region.corners;
    const float stepX0 = (p[3].x - p[0].x) / static_cast<float>(strips);
    const float stepY0 = (p[3].y - p[0].y) / static_cast<float>(strips);
    const float stepX1 = (p[2].x - p[1].x) / static_cast<float>(strips);
    const float stepY1 = (p[2].y - p[1].y) / static_cast<float>(strips);
    for (int i = 0; i < strips && lines.size() < kMaxLines; ++i) {
        const double f = i + 0.5;
        VXPoint s0 = p[0];
        s0.x = static_cast<float>(p[0].x + f * stepX0);
        s0.y = static_cast<float>(p[0].y + f * stepY0);
        VXPoint s1 = p[1];
        s1.x = static_cast<float>(p[1].x + f * stepX1);
        s1.y = static_cast<float>(p[1].y + f * stepY1);
        VXExpandLine(s0, s1, kSeedExtensionPercent);
        const float length = VXDistanceBetweenTwoPoints(s0, s1);
        if (!(length < kMaxSegmentLength)) continue;
        const int n = static_cast<int>(length);
        if (n <= 0) continue;
        const VXPoint u = VXMakePoint((s1.x - s0.x) / length, (s1.y - s0.y) / length);
        const int sx = Sign(u.x), sy = Sign(u.y);

        VXPoint seed = s0;
        tracer.BeginStrip(s0, u);
        for (int j = 0; j < n && lines.size() < kMaxLines; ++j, seed.x += u.x, seed.y += u.y) {
            // Compared as floats first: a stray coordinate must not overflow the conversion.
            if (!(seed.x >= 0.0f && seed.x < gray->width && seed.y >= 0.0f && seed.y < gray->height)) continue;
            const int xi = static_cast<int>(seed.x), yi = static_cast<int>(seed.y);
            if (xi < kBorder || xi > seedMaxX || yi < kBorder || yi > seedMaxY) continue;
            const int m = Pixel(magnitudes, xi, yi);
            if (m < kMinMagnitude) continue;
            const int value = Pixel(angles, xi, yi);
            if (value >= kBins) continue;
            const int b = kBins - 1 - value;
            if (VXCircularDifference(regionBin, b, kBins) > kMaxBinDifference) continue;
            VXPoint step = table.step[b];
            VXPoint across = table.across[b];
            // Across vectors point the way the strip runs, so one polarity means one
            // kind of grey step for every seed of the strip.
            if (Sign(across.x) != sx && Sign(across.y) != sy) {
                step = VXMakePoint(-step.x, -step.y);
                across = VXMakePoint(-across.x, -across.y);
            }
            if (tracer.Trace(seed, b, step, across, static_cast<float>(m))) keep();
        }
        tracer.EndStrip();

        // Where the strip enters or leaves the frame along a side that runs with the
        // region's edges, the frame's edge may be a flush symbol's outer edge: light
        // beyond the frame against its dark outermost pixels, a grey step the strip's
        // edges at that end would share (entering: light to dark, polarity 1).
        if (lines.size() >= kMaxLines) continue;
        VXPoint entry;
        VXPoint exit;
        bool entryVertical = false;
        bool exitVertical = false;
        const bool enters = FrameEntry(s0, s1, frameWidth, frameHeight, entry, entryVertical);
        const bool leaves = FrameEntry(s1, s0, frameWidth, frameHeight, exit, exitVertical);
        auto alongRegion = [&](bool vertical) {
            return VXCircularDifference(regionBin, vertical ? kBins / 2 : 0, kBins) <= kMaxBinDifference;
        };
        const bool entryEdge = enters && alongRegion(entryVertical);
        const bool exitEdge = leaves && alongRegion(exitVertical);
        if (!entryEdge && !exitEdge) continue;
        ScanLine profile;
        profile.Construct(gray, s0, s1, 0.0f, 0);
        if (profile.invalid != 0) continue;
        const uint8_t* darkest = std::min_element(profile.samples, profile.samples + profile.count);
        const uint8_t* lightest = std::max_element(profile.samples, profile.samples + profile.count);
        if (*lightest - *darkest < kMinFrameEdgeContrast) continue;
        const int threshold = (*darkest + *lightest) / 2;
        if (entryEdge && tracer.TraceFrameEdge(entry, entryVertical, 1, threshold)) keep();
        if (exitEdge && lines.size() < kMaxLines && tracer.TraceFrameEdge(exit, exitVertical, 0, threshold)) keep();
    }
    return lines;
}
