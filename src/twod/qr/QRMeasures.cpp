// What the QR detector measures in the image: its colour tests, the outer edges of a
// finder along a line, the balance of three runs, and the finder transform from module
// space to the image that the version check, the alignment search and the sampler
// start from.
#include <algorithm>
#include <cmath>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/VXFinderSampling.h"
#include "twod/qr/QRDetector.h"

namespace {

constexpr float kEdgeStep = 0.5f;  // edge walks in half pixels

}  // namespace

// Beyond the frame lies the symbol's margin: never dark, whatever the polarity.
bool QRDetector::IsDark(float x, float y, int threshold) const {
    const VXImage* image = container->image;
    if (!VXInsideFrameCentred(image, x, y)) return false;
    const bool dark = VXFrameBilinearCentred(image, x, y) < static_cast<float>(threshold);
    return dark != (container->inverted == 1);
}

float QRDetector::ModuleGrey(VXPoint p) const {
    const VXImage* image = container->image;
    if (!VXInsideFrameCentred(image, p.x, p.y)) return container->inverted == 1 ? 0.0f : 255.0f;
    return VXFrameBilinearCentred(image, p.x, p.y);
}

TransformationMatrix QRDetector::CreateTransformMatrix(VXFinder* f0, VXFinder* f1, VXFinder* f2, VXPoint* alignment,
                                                       int n) {
    QRContainer& c = *container;
    const float d = static_cast<float>(n);
    const VXPoint p0 = f0->point;
    const VXPoint p1 = f1->point;
    const VXPoint p2 = f2->point;
    if (alignment != nullptr)
        return quadrilateralToQuadrilateral(3.5f, 3.5f, d - 3.5f, 3.5f, d - 6.5f, d - 6.5f, 3.5f, d - 3.5f, p0.x, p0.y,
                                            p1.x, p1.y, alignment->x, alignment->y, p2.x, p2.y);
    if (n < 22) {
        // Version 1: the outer left and top edges of the top-left finder.
        c.threshold = f0->threshold;
        const int reach = QRStepsFor(f0->moduleSize, 10.0f);
        VXPoint left = p0, top = p0, unused = p0;
        GetFinderEdgePoints(p0.x, p0.y, reach, std::atan2(p0.y - p1.y, p0.x - p1.x), &left, &unused);
        GetFinderEdgePoints(p0.x, p0.y, reach, std::atan2(p0.y - p2.y, p0.x - p2.x), &top, &unused);
        return quadrilateralToQuadrilateral(0.0f, 3.5f, 3.5f, 0.0f, d - 3.5f, 3.5f, 3.5f, d - 3.5f, left.x, left.y,
                                            top.x, top.y, p1.x, p1.y, p2.x, p2.y);
    }
    // The inner corner of the top-right finder (on its diagonal towards the
    // bottom-left one) and its inner edge on the top side.
    c.threshold = f1->threshold;
    const int reach = QRStepsFor(f1->moduleSize, 10.0f);
    VXPoint a = p1, b = p1;
    GetFinderEdgePoints(p1.x, p1.y, reach, std::atan2(p2.y - p1.y, p2.x - p1.x), &a, &b);
    const VXPoint corner = VXDistanceBetweenTwoPoints(a, p2) < VXDistanceBetweenTwoPoints(b, p2) ? a : b;
    a = p1;
    b = p1;
    GetFinderEdgePoints(p1.x, p1.y, reach, std::atan2(p0.y - p1.y, p0.x - p1.x), &a, &b);
    const VXPoint edge = VXDistanceBetweenTwoPoints(a, p0) < VXDistanceBetweenTwoPoints(b, p0) ? a : b;
    return quadrilateralToQuadrilateral(3.5f, 3.5f, d - 7.0f, 3.5f, d - 7.0f, 7.0f, 3.5f, d - 3.5f, p0.x, p0.y, edge.x,
                                        edge.y, corner.x, corner.y, p2.x, p2.y);
}

float QRDetector::GetFinderEdgePoints(float x, float y, int reach, float angle, VXPoint* forward, VXPoint* backward) {
    QRContainer& c = *container;
    c.lastModuleSize = 0.0f;
    const int limit = 6 * reach;
    const float sx = kEdgeStep * std::cos(angle);
    const float sy = kEdgeStep * std::sin(angle);
    // IsDark at the container's threshold, the frame's bounds taken once.
    const VXFrameGrey frame(c.image);
    const float threshold = static_cast<float>(c.threshold);
    const bool inverted = c.inverted == 1;
    auto colour = [&](VXPoint p) { return frame.Inside(p.x, p.y) && (frame.At(p.x, p.y) < threshold) != inverted; };
    const bool c0 = colour(VXMakePoint(x, y));

    // Centre and outer ring share one count; every walk stops at the limit.
    int ring = 0;
    VXPoint p = VXMakePoint(x, y);
    for (; colour(p) == c0; p.x += sx, p.y += sy)
        if (++ring >= limit) return -1.0f;
    int light1 = 0;
    for (; colour(p) != c0; p.x += sx, p.y += sy)
        if (++light1 >= limit) return -1.0f;
    VXPoint forwardEdge = p;
    for (; colour(p) == c0; p.x += sx, p.y += sy) {
        if (++ring >= limit) return -1.0f;
        forwardEdge = p;
    }
    p = VXMakePoint(x - sx, y - sy);
    for (; colour(p) == c0; p.x -= sx, p.y -= sy)
        if (++ring >= limit) return -1.0f;
    int light2 = 0;
    for (; colour(p) != c0; p.x -= sx, p.y -= sy)
        if (++light2 >= limit) return -1.0f;
    VXPoint backwardEdge = p;
    for (; colour(p) == c0; p.x -= sx, p.y -= sy) {
        if (++ring >= limit) return -1.0f;
        backwardEdge = p;
    }

    forward->x = forwardEdge.x;
    forward->y = forwardEdge.y;
    backward->x = backwardEdge.x;
    backward->y = backwardEdge.y;
    const float score =
        GetEqualRunsScore(static_cast<float>(light1), static_cast<float>(ring), static_cast<float>(light2));
    if (score > 2.0f) return 0.5f;
    if (score < 0.1f) return 11.0f;
    return 1.0f / score + 1.0f;
}

float QRDetector::GetEqualRunsScore(float a, float b, float c) {
    const float sum = a + b + c;
    if (!(sum > 0.0f)) return 100000.0f;
    const float mean = sum / 3.0f;
    float score = 0.0f;
    for (float run : {a, b, c}) {
        const float e = std::fabs(run - mean) / mean + 1.0f;
        score += e * e - 1.0f;
    }
    return score;
}
