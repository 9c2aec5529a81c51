// QR detection by finder triplet: module size, dimension and version from the three
// finders.
#include "twod/qr/QRDetector.h"

#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "twod/qr/QRMatrixReader.h"

namespace {

// Turns three finder centres into a sampled module grid. The directions between the finders come
// first, then a module size along each direction, then the dimension and version, and last the
// alignment search and the sampling. Every step leaves its result in the shared container for the
// next, so the order is fixed: the dimension is worked out from the module sizes stored on the
// finders, and those are measured along the stored angles. A step that fails ends the attempt with
// 0.
constexpr float kRayStep = 0.25f;             // module-size rays walk in quarter pixels
constexpr int kFirstConfirmedDimension = 43;  // version 7 on carries version information

}  // namespace

int QRDetector::DetectByTriplet() {
    QRContainer& c = *container;
    if (c.image == nullptr || c.image->rows == nullptr) return 0;
    // Set before any ray is walked, because the dark tests swap their meaning for an inverted
    // symbol.
    c.inverted = c.finders.finders[0].centreColour != 1 ? 1 : 0;
    CalculateTripletAngles();
    c.moduleSize = TripletModuleSize();
    c.isMicro = QRTypeStandard;
    // Written as a negated comparison so that a NaN is rejected along with sizes below one pixel.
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

void QRDetector::CalculateTripletAngles() {
    QRContainer& c = *container;
    const VXPoint& f0 = c.finders.finders[0].point;
    const VXPoint& f1 = c.finders.finders[1].point;
    const VXPoint& f2 = c.finders.finders[2].point;
    // Both angles point towards finder 0, but the sign does not matter: each ray is walked forward
    // and backward from its centre.
    c.angleToTopRight = std::atan2(f0.y - f1.y, f0.x - f1.x);
    c.angleToBottomLeft = std::atan2(f0.y - f2.y, f0.x - f2.x);
}

float QRDetector::TripletModuleSize() {
    QRContainer& c = *container;
    float sum = 0.0f;
    bool failed = false;
    for (VXFinder& f : c.finders.finders) {
        // The limit is in quarter-pixel steps: a radius of 10 gives 30 steps, or 7.5 pixels, for
        // one ring.
        const int maxSteps = QRStepsFor(f.radius, 3.0f);
        f.tripletModuleSizes[0] = GetFinderModuleSize(f.point, maxSteps, c.angleToTopRight, f.threshold);
        f.tripletModuleSizes[1] = GetFinderModuleSize(f.point, maxSteps, c.angleToBottomLeft, f.threshold);
        for (float m : f.tripletModuleSizes) {
            // The loop runs on after a failure, so all six sizes are freshly written.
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
    // Beyond the frame everything reads as light, so without the limit this walk might never end.
    for (; !dark(p); advance(p, sx, sy))
        if (++light1 > maxSteps) return 0.0f;
    int dark1 = 0;
    for (; dark1 < maxSteps && dark(p); advance(p, sx, sy)) ++dark1;
    // Backward from the step before the start.
    p = VXMakePoint(start.x - sx, start.y - sy);
    // The start sample was counted on the way forward; beginning one step back keeps it from
    // counting twice.
    for (; dark(p); advance(p, -sx, -sy)) ++centre;
    int light2 = 0;
    for (; !dark(p); advance(p, -sx, -sy))
        if (++light2 > maxSteps) return 0.0f;
    int dark2 = 0;
    for (; dark2 < maxSteps && dark(p); advance(p, -sx, -sy)) ++dark2;

    // With 4-pixel modules the runs are 16, 16, 48, 16 and 16 steps, so m is 16; each ring run may
    // then be 6.4 to 32 steps and the centre 19.2 to 96, and the result is 4 pixels.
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
    // Finder centres lie dimension - 7 = 4 * version + 10 modules apart. With q = 1, 38 modules
    // give version 7 and dimension 45.
    const float version = (modules * (1.0f + (q * q - 1.0f) / 45.0f) - 10.0f) * 0.25f;
    // Checked before the cast, since converting a NaN or an out-of-range float to int is
    // undefined.
    if (!std::isfinite(version) || version < -10.0f || version > 100.0f) return 0;
    int n = 4 * static_cast<int>(std::floor(version + 0.5f)) + 17;

    if (n >= kFirstConfirmedDimension) {
        const int v = (n - 17) / 4;
        // The assumed dimension decides where the version blocks are looked for, so a wrong
        // estimate can miss them; the neighbouring versions are tried in turn.
        int read = ConfirmVersion(v, &f0, &f1, &f2);
        if (read < 0) read = ConfirmVersion(v - 1, &f0, &f1, &f2);
        if (read < 0 && n <= 176) read = ConfirmVersion(v + 1, &f0, &f1, &f2);
        // 13 falls below the range tested next, so an unconfirmed large symbol is rejected.
        n = read >= 0 ? 4 * read + 17 : 13;
    }
    return n >= 21 && n <= kQRMaxDimension ? n : 0;
}

int QRDetector::ConfirmVersion(int version, VXFinder* f0, VXFinder* f1, VXFinder* f2) {
    const int n = 4 * version + 17;
    const TransformationMatrix t = CreateTransformMatrix(f0, f1, f2, nullptr, n);
    const int threshold = container->threshold;
    auto bit = [&](int column, int row) {
        const VXPoint p = QRMapModule(t, static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
        return IsDark(p.x, p.y, threshold) ? 1 : 0;
    };
    // A decoded version more than one away from the assumed one is taken as a misreading.
    auto accept = [&](int bits) {
        const Version v = QRMatrixReader::Version_decodeVersionInformation(bits);
        return v.number >= 1 && std::abs(v.number - version) <= 1 ? v.number : -1;
    };

    // Most significant bit first: for n = 45 from column 36, row 5 to column 34, row 0. The second
    // block swaps rows and columns, so its bits come in the same order.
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
