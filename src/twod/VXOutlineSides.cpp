#include "twod/VXOutlineSides.h"

#include <algorithm>
#include <cmath>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/VXGridAnalysis.h"

namespace {

constexpr float kSolidShare = 0.95f;
constexpr size_t kMinClockRuns = 8;  // the shortest Data Matrix side holds 8 modules
constexpr float kLongestRun = 1.8f;  // of the side's mean run
constexpr float kShortestRun = 0.35f;
constexpr float kInset = 1.0f;   // pixels inside the outline
constexpr int kMinSamples = 16;  // a side shorter than this many pixels is read this often
constexpr int kMinContrast = 64;  // of the samples' greys, darkest to lightest

bool Solid(const VXSideColours& side) {
    if (side.empty()) return false;
    size_t members = 0;
    for (uint8_t c : side) members += c != 0 ? 1 : 0;
    return static_cast<float>(members) >= kSolidShare * static_cast<float>(side.size());
}

bool Clock(const VXSideColours& side) {
    std::vector<size_t> runs;
    size_t length = 0;
    for (size_t i = 0; i < side.size(); ++i) {
        ++length;
        if (i + 1 == side.size() || (side[i + 1] != 0) != (side[i] != 0)) {
            runs.push_back(length);
            length = 0;
        }
    }
    if (runs.size() < kMinClockRuns) return false;
    const float mean = static_cast<float>(side.size()) / static_cast<float>(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        const float run = static_cast<float>(runs[r]);
        if (run > kLongestRun * mean) return false;
        // The runs at the ends may be cut short by where the outline lies.
        if (r > 0 && r + 1 < runs.size() && run < kShortestRun * mean) return false;
    }
    return true;
}

VXPoint Towards(VXPoint from, VXPoint to, float distance) {
    const float d = VXDistanceBetweenTwoPoints(from, to);
    if (!(d > 0.0f)) return from;
    return VXMakePoint(from.x + distance * (to.x - from.x) / d, from.y + distance * (to.y - from.y) / d);
}

}  // namespace

bool VXSidesShowDatamatrixFinder(const std::array<VXSideColours, 4>& sides) {
    for (int k = 0; k < 4; ++k)
        if (Solid(sides[k]) && Solid(sides[(k + 1) & 3]) && Clock(sides[(k + 2) & 3]) && Clock(sides[(k + 3) & 3]))
            return true;
    return false;
}

bool VXOutlineShowsDatamatrixFinder(VXImage* image, const VXQuad& quad, int polarity) {
    if (image == nullptr || image->rows == nullptr || (polarity != 0 && polarity != 1)) return false;
    const VXPoint* q = quad.corners;
    // Corners this far out would make sides longer than any the frame can show.
    const float limit = static_cast<float>(VXFrameColumns(image) + VXFrameRows(image));
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(q[k].x) <= limit && std::fabs(q[k].y) <= limit)) return false;
    const VXFrameGreys frame(image);
    // Beyond the frame lies the ground: light round dark modules, dark round light ones.
    const int ground = VXGridMarginGrey(polarity);
    std::array<std::vector<uint8_t>, 4> greys;
    int lowest = 255, highest = 0;
    for (int k = 0; k < 4; ++k) {
        // The side moved kInset pixels in along its neighbours.
        const VXPoint a = Towards(q[k], q[(k + 3) & 3], kInset);
        const VXPoint b = Towards(q[(k + 1) & 3], q[(k + 2) & 3], kInset);
        const int n = std::max(kMinSamples, static_cast<int>(VXDistanceBetweenTwoPoints(a, b)));
        greys[k].resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const float x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
            const int g = frame.Inside(x, y) ? static_cast<int>(frame.Bilinear(x, y) + 0.5f) : ground;
            greys[k][static_cast<size_t>(i)] = static_cast<uint8_t>(g);
            lowest = std::min(lowest, g);
            highest = std::max(highest, g);
        }
    }
    if (highest - lowest < kMinContrast) return false;
    const int middle = (lowest + highest) / 2;
    std::array<VXSideColours, 4> sides;
    for (int k = 0; k < 4; ++k) {
        sides[k].resize(greys[k].size());
        for (size_t i = 0; i < greys[k].size(); ++i)
            sides[k][i] = static_cast<uint8_t>(polarity == 0 ? greys[k][i] <= middle : greys[k][i] > middle);
    }
    return VXSidesShowDatamatrixFinder(sides);
}
