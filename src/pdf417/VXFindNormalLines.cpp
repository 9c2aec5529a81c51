// Tracing the column edges of a PDF417 region. Seeds are strong gradient pixels on a
// few scan segments across the region whose edge direction is close to the region's;
// from each seed the edge is followed two pixels at a time in both directions,
// choosing among three candidates across the edge, and a straight line is fitted
// through every trace long enough to be a column edge.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXPi.h"
#include "pdf417/VXPDFLines.h"

namespace {

constexpr int kBins = 36;             // 5-degree direction bins over half a turn
constexpr int kMinMagnitude = 7;      // weaker pixels are no edge
constexpr int kMaxBinDifference = 5;  // 25 degrees from the seed's direction
constexpr int kBorder = 3;            // seeds and traces keep this far from the image border
constexpr float kStepLength = 2.0f;   // pixels along the edge per tracing step
constexpr size_t kMaxTracePixels = 2000;
constexpr float kMinTraceSpan = 20.0f;  // shorter traces are pieces of bars, not column edges
constexpr float kCentreBonus = 12.0f;   // the candidate straight ahead is preferred
constexpr double kSamePolarityContrast = 0.3;
constexpr float kSeedExtensionPercent = 10.0f;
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

int Sign(float v) { return (v > 0.0f) - (v < 0.0f); }

uint8_t Pixel(const VXImage* image, int x, int y) {
    return image->data[static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)];
}

// Grey value interpolated between the four neighbours; 0 off the inset image.
float GreyAt(const VXImage* image, float x, float y) {
    if (!(x >= 1.0f && x <= image->width - 2.0f && y >= 1.0f && y <= image->height - 2.0f)) return 0.0f;
    const int c0 = static_cast<int>(x);
    const int r0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(c0);
    const float fy = y - static_cast<float>(r0);
    const float p00 = Pixel(image, c0, r0), p10 = Pixel(image, c0 + 1, r0);
    const float p01 = Pixel(image, c0, r0 + 1), p11 = Pixel(image, c0 + 1, r0 + 1);
    const float top = p00 + (p10 - p00) * fx;
    const float bottom = p01 + (p11 - p01) * fx;
    return top + (bottom - top) * fy;
}

class EdgeTracer {
public:
    EdgeTracer(VXImage* gray, VXImage* angles, VXImage* magnitudes, const std::vector<VXMagnitudeLine>& found)
        : gray_(gray), angles_(angles), magnitudes_(magnitudes), found_(found) {
        pixels_.reserve(kMaxTracePixels);
    }

    // Follows the edge through seed in both directions. False when the seed lies on
    // a line already found with the same polarity: the edge was traced before.
    bool Trace(VXPoint seed, int bin, VXPoint step, VXPoint across, float magnitude) {
        pixels_.clear();
        if (!TraceOneWay(seed, bin, step, across, magnitude)) return false;
        // Reversed, the pixels run from the far end of the first way through the seed.
        std::reverse(pixels_.begin(), pixels_.end());
        return TraceOneWay(seed, bin, VXMakePoint(-step.x, -step.y), across, magnitude);
    }

    std::vector<VXMagnitudeLinePixel>& Pixels() { return pixels_; }

private:
    struct Candidate {
        VXPoint point;
        float score = 0.0f;
        int polarity = -1;
    };

    Candidate Best(float x, float y, int bin, VXPoint across, float magnitude, int previousPolarity) const {
        Candidate best;
        for (int k = -1; k <= 1; ++k) {
            const VXPoint c = VXMakePoint(x + static_cast<float>(k) * across.x, y + static_cast<float>(k) * across.y);
            const int col = static_cast<int>(static_cast<double>(c.x) + 0.5);
            const int row = static_cast<int>(static_cast<double>(c.y) + 0.5);
            if (col < 0 || row < 0 || col >= magnitudes_->width || row >= magnitudes_->height) continue;
            if (Pixel(magnitudes_, col, row) < kMinMagnitude) continue;
            const int value = Pixel(angles_, col, row);
            // Bytes beyond the last bin carry no direction.
            if (value >= kBins) continue;
            const int d = VXCircularDifference(kBins - 1 - value, bin, kBins);
            if (d > kMaxBinDifference) continue;

            float score = static_cast<float>(10 - d) * magnitude;
            if (k == 0) score *= kCentreBonus;
            const int behind = static_cast<int>(GreyAt(gray_, c.x - across.x, c.y - across.y));
            const int ahead = static_cast<int>(GreyAt(gray_, c.x + across.x, c.y + across.y));
            const int polarity = behind > ahead ? 1 : 0;
            // Along one edge the grey step keeps its sign; a stronger step counts more.
            if (previousPolarity == polarity) {
                score = static_cast<float>(score * std::abs(behind - ahead) * kSamePolarityContrast);
            } else if (previousPolarity != -1) {
                score = 0.0f;
            }
            if (score > best.score) {
                best.point = c;
                best.score = score;
                best.polarity = polarity;
            }
        }
        return best;
    }

    bool SeedOnFoundLine(VXPoint seed, int polarity) const {
        for (const VXMagnitudeLine& line : found_) {
            if (line.polarity == polarity && VXPointDistanceFromLineSegment(seed, line.start, line.end) <= 1.0f)
                return true;
        }
        return false;
    }

    // One way along the edge. A step without a candidate, or whose candidate changes
    // polarity, is bridged once; the second such step in a row ends the way.
    bool TraceOneWay(VXPoint seed, int bin, VXPoint step, VXPoint across, float magnitude) {
        const float maxX = static_cast<float>(gray_->width - kBorder);
        const float maxY = static_cast<float>(gray_->height - kBorder);
        VXPoint pos = seed;
        int previousPolarity = -1;
        int misses = 0;
        for (;;) {
            const float x = pos.x + step.x;
            if (x < kBorder || x >= maxX) return true;
            const float y = pos.y + step.y;
            if (y < kBorder || y >= maxY) return true;

            const Candidate winner = Best(x, y, bin, across, magnitude, previousPolarity);
            if (winner.polarity < 0) {
                if (misses == 1) return true;
                misses = 1;
                pos = VXMakePoint(x, y);
                continue;
            }
            if (pixels_.empty() && SeedOnFoundLine(seed, winner.polarity)) return false;
            if (!pixels_.empty() && winner.polarity != pixels_.back().polarity) {
                if (misses == 1) return true;
                misses = 1;
                pos = VXMakePoint(x, y);
                previousPolarity = winner.polarity;
                continue;
            }
            if (pixels_.size() >= kMaxTracePixels) return true;
            VXMagnitudeLinePixel px;
            px.point = seed;
            px.point.x = winner.point.x;
            px.point.y = winner.point.y;
            px.score = winner.score;
            px.polarity = winner.polarity;
            pixels_.push_back(px);
            misses = 0;
            previousPolarity = winner.polarity;
            pos = winner.point;
        }
    }

    VXImage* gray_;
    VXImage* angles_;
    VXImage* magnitudes_;
    const std::vector<VXMagnitudeLine>& found_;
    std::vector<VXMagnitudeLinePixel> pixels_;
};

bool Usable(const VXImage* image) { return image != nullptr && image->data != nullptr; }

}  // namespace

std::vector<VXMagnitudeLine> VXFindNormalLines(VXImage* gray, VXImage* angles, VXImage* magnitudes,
                                               VXRegion& region, float regionAngle, int strips) {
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
        for (int j = 0; j < n && lines.size() < kMaxLines; ++j, seed.x += u.x, seed.y += u.y) {
            // Compared as floats first: a stray coordinate must not overflow the conversion.
            if (!(seed.x >= 0.0f && seed.x < gray->width && seed.y >= 0.0f && seed.y < gray->height)) continue;
            const int xi = static_cast<int>(seed.x), yi = static_cast<int>(seed.y);
            if (xi < kBorder || xi > gray->width - kBorder || yi < kBorder || yi > gray->height - kBorder) continue;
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
            if (!tracer.Trace(seed, b, step, across, static_cast<float>(m))) continue;

            std::vector<VXMagnitudeLinePixel>& pixels = tracer.Pixels();
            if (pixels.empty()) continue;
            if (!(VXDistanceBetweenTwoPoints(pixels.front().point, pixels.back().point) > kMinTraceSpan)) continue;
            VXMagnitudeLine line = VXLineFromPointsArray(&pixels);
            if (std::isnan(line.angle)) continue;
            if (static_cast<double>(VXMinAnglesDifference2Pi(line.angle, static_cast<float>(reference))) > kVXPi / 2.0) {
                std::swap(line.start, line.end);
                line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
            }
            line.weight = line.length;
            lines.push_back(line);
        }
    }
    return lines;
}
