// QR detection by finder triplet: module size, dimension and version from the three
// finders, and the finder transform from module space to the image.
#include "twod/qr/QRDetector.h"

#include <algorithm>
#include <cmath>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/qr/QRMatrixReader.h"

namespace {

constexpr float kRayStep = 0.25f;        // module-size rays walk in quarter pixels
constexpr float kEdgeStep = 0.5f;        // edge walks in half pixels
constexpr float kMaxModulePixels = 1000.0f;
constexpr int kFirstConfirmedDimension = 43;  // version 7 on carries version information

// A module-size or radius as a step count: none for a non-finite or silly value.
int StepsFor(float value, float factor) {
    const float v = value * factor;
    if (!(v > 0.0f)) return 0;
    return static_cast<int>(std::min(v, factor * kMaxModulePixels));
}

VXPoint Map(const TransformationMatrix& t, float x, float y) {
    float xy[2] = {x, y};
    transformPoints(xy, 2, t);
    return VXMakePoint(xy[0], xy[1]);
}

}  // namespace

bool QRDetector::IsDark(float x, float y, int threshold) const {
    const VXImage* image = container->image;
    if (!VXInsideInset(image, x, y)) return false;
    const bool dark = VXBilinearCentred(image, x, y) < static_cast<float>(threshold);
    return dark != (container->inverted == 1);
}

bool QRDetector::IsDarkPixel(int x, int y) const {
    const VXImage* image = container->image;
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return false;
    const int v = image->rows[y][x];
    return container->inverted == 1 ? v > container->threshold : v < container->threshold;
}

int QRDetector::DetectByTriplet() {
    QRContainer& c = *container;
    if (c.image == nullptr || c.image->rows == nullptr) return 0;
    c.inverted = c.finders.finders[0].centreColour != 1 ? 1 : 0;
    CalculateTripletAngles();
    c.moduleSize = TripletModuleSize();
    c.isMicro = QRTypeStandard;
    if (!(c.moduleSize >= 1.0f)) return 0;

    const int n = GetDimension(c.moduleSize);
    if (n <= 20) return 0;
    c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(n);
    c.dimension = n;
    if (c.version.number <= 0) return 0;

    c.alignment.found = -1;
    if (c.version.alignmentPatternCount > 0) FindAlignPatterns(c.version.alignmentPatternCount, nullptr);
    c.transposeOnly = 0;
    SampleGrid(nullptr);
    // Degenerate finder geometry maps the symbol nowhere: nothing was sampled.
    for (const VXPoint& p : c.corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    return 1;
}

// The Micro QR and boundary roads are not built yet.
int QRDetector::DetectMicroFromFinder() { return 0; }

int QRDetector::DetectByBoundary(Boundary2DResult&) { return 0; }

void QRDetector::CalculateTripletAngles() {
    QRContainer& c = *container;
    const VXPoint& f0 = c.finders.finders[0].point;
    const VXPoint& f1 = c.finders.finders[1].point;
    const VXPoint& f2 = c.finders.finders[2].point;
    c.angleToTopRight = std::atan2(f0.y - f1.y, f0.x - f1.x);
    c.angleToBottomLeft = std::atan2(f0.y - f2.y, f0.x - f2.x);
}

float QRDetector::TripletModuleSize() {
    QRContainer& c = *container;
    float sum = 0.0f;
    bool failed = false;
    for (VXFinder& f : c.finders.finders) {
        const int maxSteps = StepsFor(f.radius, 3.0f);
        f.tripletModuleSizes[0] = GetFinderModuleSize(f.point, maxSteps, c.angleToTopRight, f.threshold);
        f.tripletModuleSizes[1] = GetFinderModuleSize(f.point, maxSteps, c.angleToBottomLeft, f.threshold);
        for (float m : f.tripletModuleSizes) {
            failed = failed || !(m > 0.0f);
            sum += m;
        }
    }
    return failed ? 0.0f : sum / 6.0f;
}

float QRDetector::GetFinderModuleSize(VXPoint start, int maxSteps, float angle, int threshold) {
    const float sx = kRayStep * std::cos(angle);
    const float sy = kRayStep * std::sin(angle);
    auto dark = [&](VXPoint p) { return IsDark(p.x, p.y, threshold); };
    auto advance = [](VXPoint& p, float dx, float dy) {
        p.x += dx;
        p.y += dy;
    };

    // Forward: centre, light ring, outer ring. A dark walk stays inside the image.
    VXPoint p = start;
    int centre = 0;
    if (start.x >= 1.0f && start.y >= 1.0f)
        for (; dark(p); advance(p, sx, sy)) ++centre;
    int light1 = 0;
    for (; !dark(p); advance(p, sx, sy))
        if (++light1 > maxSteps) return 0.0f;
    int dark1 = 0;
    for (; dark1 < maxSteps && dark(p); advance(p, sx, sy)) ++dark1;
    // Backward from the step before the start.
    p = VXMakePoint(start.x - sx, start.y - sy);
    for (; dark(p); advance(p, -sx, -sy)) ++centre;
    int light2 = 0;
    for (; !dark(p); advance(p, -sx, -sy))
        if (++light2 > maxSteps) return 0.0f;
    int dark2 = 0;
    for (; dark2 < maxSteps && dark(p); advance(p, -sx, -sy)) ++dark2;

    const float m = static_cast<float>(centre + dark1 + light1 + dark2 + light2) / 7.0f;
    const float e = m / 2.5f;
    auto within = [](float run, float lo, float hi) { return lo <= run && run <= hi; };
    if (!within(static_cast<float>(dark1), e, 2.0f * m) || !within(static_cast<float>(light1), e, 2.0f * m) ||
        !within(static_cast<float>(centre), 3.0f * e, 6.0f * m) || !within(static_cast<float>(light2), e, 2.0f * m) ||
        !within(static_cast<float>(dark2), e, 2.0f * m))
        return 0.0f;
    return m * kRayStep;
}

int QRDetector::GetDimension(float) {
    QRContainer& c = *container;
    VXFinder& f0 = c.finders.finders[0];
    VXFinder& f1 = c.finders.finders[1];
    VXFinder& f2 = c.finders.finders[2];
    const float d01 = VXDistanceBetweenTwoPoints(f0.point, f1.point);
    const float d02 = VXDistanceBetweenTwoPoints(f0.point, f2.point);
    const float top0 = f0.tripletModuleSizes[0];
    const float top1 = f1.tripletModuleSizes[0];
    const float left0 = f0.tripletModuleSizes[1];
    const float left2 = f2.tripletModuleSizes[1];

    // The side whose two module measurements agree better; perspective lengthens a
    // side by about (q^2 - 1) / 45 for a ratio q between its ends.
    float q, modules;
    if (std::fabs(left0 - left2) > std::fabs(top0 - top1)) {
        q = std::max(top0, top1) / std::min(top0, top1);
        modules = d01 / ((top0 + top1) / 2.0f);
    } else {
        q = std::max(left0, left2) / std::min(left0, left2);
        modules = d02 / ((left0 + left2) / 2.0f);
    }
    const float version = (modules * (1.0f + (q * q - 1.0f) / 45.0f) - 10.0f) * 0.25f;
    if (!std::isfinite(version) || version < -10.0f || version > 100.0f) return 0;
    int n = 4 * static_cast<int>(std::floor(version + 0.5f)) + 17;

    if (n >= kFirstConfirmedDimension) {
        const int v = (n - 17) / 4;
        int read = ConfirmVersion(v, &f0, &f1, &f2);
        if (read < 0) read = ConfirmVersion(v - 1, &f0, &f1, &f2);
        if (read < 0 && n <= 176) read = ConfirmVersion(v + 1, &f0, &f1, &f2);
        n = read >= 0 ? 4 * read + 17 : 13;
    }
    return n >= 21 && n <= kQRMaxDimension ? n : 0;
}

int QRDetector::ConfirmVersion(int version, VXFinder* f0, VXFinder* f1, VXFinder* f2) {
    const int n = 4 * version + 17;
    const TransformationMatrix t = CreateTransformMatrix(f0, f1, f2, nullptr, n);
    const int threshold = container->threshold;
    auto bit = [&](int column, int row) {
        const VXPoint p = Map(t, static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
        return IsDark(p.x, p.y, threshold) ? 1 : 0;
    };
    auto accept = [&](int bits) {
        const Version v = QRMatrixReader::Version_decodeVersionInformation(bits);
        return v.number >= 1 && std::abs(v.number - version) <= 1 ? v.number : -1;
    };

    int bits = 0;
    for (int row = 5; row >= 0; --row)
        for (int column = n - 9; column >= n - 11; --column) bits = (bits << 1) | bit(column, row);
    const int topRight = accept(bits);
    if (topRight >= 0) return topRight;
    bits = 0;
    for (int column = 5; column >= 0; --column)
        for (int row = n - 9; row >= n - 11; --row) bits = (bits << 1) | bit(column, row);
    return accept(bits);
}

TransformationMatrix QRDetector::CreateTransformMatrix(VXFinder* f0, VXFinder* f1, VXFinder* f2,
                                                       VXPoint* alignment, int n) {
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
        const int reach = StepsFor(f0->moduleSize, 10.0f);
        VXPoint left = p0, top = p0, unused = p0;
        GetFinderEdgePoints(p0.x, p0.y, reach, std::atan2(p0.y - p1.y, p0.x - p1.x), &left, &unused);
        GetFinderEdgePoints(p0.x, p0.y, reach, std::atan2(p0.y - p2.y, p0.x - p2.x), &top, &unused);
        return quadrilateralToQuadrilateral(0.0f, 3.5f, 3.5f, 0.0f, d - 3.5f, 3.5f, 3.5f, d - 3.5f, left.x, left.y,
                                            top.x, top.y, p1.x, p1.y, p2.x, p2.y);
    }
    // The inner corner of the top-right finder (on its diagonal towards the
    // bottom-left one) and its inner edge on the top side.
    c.threshold = f1->threshold;
    const int reach = StepsFor(f1->moduleSize, 10.0f);
    VXPoint a = p1, b = p1;
    GetFinderEdgePoints(p1.x, p1.y, reach, std::atan2(p2.y - p1.y, p2.x - p1.x), &a, &b);
    const VXPoint corner =
        VXDistanceBetweenTwoPoints(a, p2) < VXDistanceBetweenTwoPoints(b, p2) ? a : b;
    a = p1;
    b = p1;
    GetFinderEdgePoints(p1.x, p1.y, reach, std::atan2(p0.y - p1.y, p0.x - p1.x), &a, &b);
    const VXPoint edge = VXDistanceBetweenTwoPoints(a, p0) < VXDistanceBetweenTwoPoints(b, p0) ? a : b;
    return quadrilateralToQuadrilateral(3.5f, 3.5f, d - 7.0f, 3.5f, d - 7.0f, 7.0f, 3.5f, d - 3.5f, p0.x, p0.y,
                                        edge.x, edge.y, corner.x, corner.y, p2.x, p2.y);
}

float QRDetector::GetFinderEdgePoints(float x, float y, int reach, float angle, VXPoint* forward,
                                      VXPoint* backward) {
    QRContainer& c = *container;
    c.lastModuleSize = 0.0f;
    const int limit = 6 * reach;
    const float sx = kEdgeStep * std::cos(angle);
    const float sy = kEdgeStep * std::sin(angle);
    const int threshold = c.threshold;
    auto colour = [&](VXPoint p) { return IsDark(p.x, p.y, threshold); };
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
    const float score = GetEqualRunsScore(static_cast<float>(light1), static_cast<float>(ring),
                                          static_cast<float>(light2));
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
