// The QR and Micro QR road of the grid analysis: once the module count is known, the
// finder pattern is looked for in each corner of the grid, and the corners that hold
// one say how the symbol lies.
#include <cmath>
#include <cstdlib>

#include "core/VXGeometry.h"
#include "twod/VXGridAnalysis.h"

namespace {

constexpr int kTemplateSide = 9;  // the 7 x 7 finder and its one-module separator
constexpr int kTemplateModules = kTemplateSide * kTemplateSide;
constexpr float kColourVote = 0.2f;      // a corner this far from 0 tells the symbol's colour
constexpr float kFinderAccepted = 0.75f;  // a corner this far from 0 holds a finder
constexpr int kUnmeasuredThreshold = 128;

// 1 = light module, 0 = dark, rows from the top.
constexpr unsigned char kFinderTemplate[kTemplateSide][kTemplateSide] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 1, 1, 0, 1},
    {1, 0, 1, 0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 0, 1, 0, 1},
    {1, 0, 1, 1, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
};


VXPoint Mapped(float x, float y, const TransformationMatrix& t) {
    VXPoint p = VXMakePoint(x, y);
    transformPointsVX(&p, 1, t);
    return p;
}

struct CornerFinder {
    VXFinder finder;
    float score = 0.0f;  // +1 a perfect dark finder, -1 a perfect light one
};

// Compares the 9 x 9 modules around the finder whose top-left module is (x0, y0) with
// the template, under a threshold halfway between their extremes.
CornerFinder TestCorner(int x0, int y0, const TransformationMatrix& t, VXImage* image, int margin) {
    VXPoint points[kTemplateModules];
    for (int j = 0; j < kTemplateSide; ++j)
        for (int i = 0; i < kTemplateSide; ++i)
            points[j * kTemplateSide + i] = VXMakePoint(static_cast<float>(x0 - 1 + i), static_cast<float>(y0 - 1 + j));
    transformPointsVX(points, kTemplateModules, t);
    int values[kTemplateModules];
    int lowest = 255, highest = 0;
    for (int m = 0; m < kTemplateModules; ++m) {
        values[m] = VXGridPixel(image, points[m].x, points[m].y, margin);
        if (values[m] < lowest) lowest = values[m];
        if (values[m] > highest) highest = values[m];
    }
    const int local = (lowest + highest) / 2;
    int agreement = 0;
    for (int m = 0; m < kTemplateModules; ++m) {
        const bool light = values[m] > local;
        agreement += light == (kFinderTemplate[m / kTemplateSide][m % kTemplateSide] != 0) ? 1 : -1;
    }

    CornerFinder c;
    c.score = static_cast<float>(agreement) / kTemplateModules;
    VXFinder& f = c.finder;
    const VXPoint centre = Mapped(static_cast<float>(x0 + 3), static_cast<float>(y0 + 3), t);
    f.x = centre.x;
    f.y = centre.y;
    f.point.x = centre.x;
    f.point.y = centre.y;
    f.moduleSize = VXDistanceBetweenTwoPoints(Mapped(static_cast<float>(x0), static_cast<float>(y0 + 3), t),
                                              Mapped(static_cast<float>(x0 + 7), static_cast<float>(y0 + 3), t)) /
                   7.0f;
    f.threshold = kUnmeasuredThreshold;
    f.shape = 0;
    if (std::fabs(c.score) > kFinderAccepted) {
        f.shape = 1;
        f.threshold = local;
    }
    return c;
}

}  // namespace

void VXGridProposeQR(const VXPoint* corners, int n, bool micro, VXImage* image, Boundary2DResult* result,
                     int polarity) {
    const float edge = static_cast<float>(n) - 0.5f;
    const TransformationMatrix t = VXGridTransform(corners, 0, -0.5f, -0.5f, edge, edge);

    // Top-left module of the finder each corner would hold.
    const int origins[4][2] = {{0, 0}, {n - 7, 0}, {n - 7, n - 7}, {0, n - 7}};
    CornerFinder found[4];
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        found[k] = TestCorner(origins[k][0], origins[k][1], t, image, VXGridMarginGrey(polarity));
        if (std::fabs(found[k].score) > kColourVote &&
            (best < 0 || std::fabs(found[k].score) > std::fabs(found[best].score)))
            best = k;
    }
    // Corners too unlike a finder to tell the colour take that of the most alike.
    const int fallbackColour = best < 0 ? 1 : (found[best].score > 0.0f ? 1 : 0);
    for (CornerFinder& c : found)
        c.finder.centreColour =
            std::fabs(c.score) > kColourVote ? (c.score > 0.0f ? 1 : 0) : fallbackColour;

    const float side = static_cast<float>(n);
    auto push = [&](int k) {
        if (micro) {
            result->microFinders.push_back(found[k].finder);
        } else {
            VXFindersQR triplet;
            triplet.finders[0] = found[k].finder;
            triplet.finders[1] = found[(k + 1) & 3].finder;
            triplet.finders[2] = found[(k + 3) & 3].finder;
            result->qrFinders.push_back(triplet);
        }
        // Module edges at integer coordinates, module (0, 0) at the right-angle corner.
        result->qrTransforms.push_back(VXGridTransform(corners, k, 0.0f, 0.0f, side, side));
    };
    auto holds = [&](int k) { return found[k & 3].finder.shape == 1; };
    for (int k = 0; k < 4; ++k) {
        if (micro ? holds(k) : holds(k) && holds(k + 1) && holds(k + 3)) {
            push(k);
            return;
        }
    }
    // No corner decides: every orientation is proposed, in corner order.
    for (int k = 0; k < 4; ++k) push(k);
}
