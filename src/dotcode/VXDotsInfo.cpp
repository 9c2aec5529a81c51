// Lattice directions and periods from the two strongest peaks of a block's spectrum.
#include "dotcode/VXDotsInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "dotcode/VXFFT.h"

namespace {

struct Peak {
    int row = -1;
    int column = -1;
    float value = 0.0f;
};

struct Measured {
    float angle = 0.0f;
    float strength = 0.0f;
    float pitch = 0.0f;
};

}  // namespace

VXDotsInfo VXFFTGetDotsInfo(const uint8_t* data, int width, int height, int cx, int cy, int n, float* amplitudes,
                            float centreWeight) {
    VXDotsInfo info;
    if (n < 8) return info;
    n = std::min(n, kVXFFTMaxSize);
    const int m = std::max(n / 32, 2);
    const int h = n / 2;
    const int q = n / 4;
    const long long x0 = static_cast<long long>(cx) - h;
    const long long y0 = static_cast<long long>(cy) - h;
    if (x0 < 0 || y0 < 0 || x0 + n > width || y0 + n > height) return info;

    std::vector<float> local;
    float* a = amplitudes;
    if (a == nullptr) {
        if (data == nullptr) return info;
        local.resize(static_cast<size_t>(n) * n);
        a = local.data();
        // Only the columns read below (kx = 0 to h - q) are transformed.
        VXFFTGetAmplitudes(data, width, height, static_cast<int>(x0), static_cast<int>(y0), n, a, h - q);
    }
    auto at = [a, n](int r, int c) -> float& { return a[static_cast<size_t>(r) * n + c]; };
    // The block's mean and its slow shading sit in the centre; they are no lattice.
    for (int r = h - m; r <= h + m; ++r)
        for (int c = h - m; c <= h + m; ++c) at(r, c) = 0.0f;
    const float area = static_cast<float>(n * n);
    auto weight = [h, centreWeight](int r, int c) { return r == h || c == h ? centreWeight : 1.0f; };
    for (int r = q; r <= n - q; ++r)
        for (int c = q; c <= h; ++c) at(r, c) = std::sqrt(at(r, c)) / area * weight(r, c);

    // Peak 1 has ky >= 0, peak 2 ky <= 0; both kx >= 0, so together they cover every
    // direction once. The centre row and column count with centreWeight squared.
    Peak p1;
    for (int r = q; r <= h; ++r)
        for (int c = q; c <= h; ++c) {
            const float v = at(r, c) * weight(r, c);
            if (v > p1.value) p1 = Peak{r, c, v};
        }
    if (p1.row < 0) return info;
    Peak p2;
    const bool firstOffCentreColumn = std::abs(p1.column - h) > 1;
    for (int r = h; r <= n - q; ++r)
        for (int c = q; c <= h; ++c) {
            if (std::abs(c - h) <= 1 && !firstOffCentreColumn) continue;
            const float v = at(r, c) * weight(r, c);
            if (v > p2.value) p2 = Peak{r, c, v};
        }

    const float hf = static_cast<float>(h);
    const float nf = static_cast<float>(n);
    auto measure = [&](const Peak& p) {
        Measured m;
        m.angle = std::atan2(hf - static_cast<float>(p.row), hf - static_cast<float>(p.column));
        m.strength = p.value / area * 100.0f;
        m.pitch = nf / VXDistanceBetweenTwoPoints(hf, hf, static_cast<float>(p.column), static_cast<float>(p.row));
        return m;
    };
    const Measured m1 = measure(p1), m2 = measure(p2);
    // On equal strengths the peak with ky <= 0 comes first.
    const Measured& first = m1.strength > m2.strength ? m1 : m2;
    const Measured& second = m1.strength > m2.strength ? m2 : m1;
    info.angle1 = first.angle;
    info.angle2 = second.angle;
    info.strength1 = first.strength;
    info.strength2 = second.strength;
    info.pitch1 = first.pitch;
    info.pitch2 = second.pitch;
    info.angleDifference = VXMinAnglesDifferencePi(m1.angle, m2.angle);
    info.valid = 1;
    return info;
}

VXDotsInfo VXGetRegionDotsInfo(VXRegion& region, VXImage& image) {
    VXDotsInfo info;
    const VXQuad box = VXGetRegionRectangle(region);
    const float minX = box.corners[0].x, minY = box.corners[0].y;
    const float maxX = box.corners[2].x, maxY = box.corners[2].y;
    const double third = std::min(maxX - minX, maxY - minY) / 3.0;
    // Also refuses corners that are not numbers or lie beyond any image.
    if (!(third >= 8.0) || !(third < 1e6)) return info;
    const double centreX = (minX + maxX) * 0.5, centreY = (minY + maxY) * 0.5;
    if (!(std::fabs(centreX) < 1e9) || !(std::fabs(centreY) < 1e9)) return info;
    const int n = static_cast<int>(VXNextPowerOf2(static_cast<unsigned long long>(third)));
    info = VXFFTGetDotsInfo(image.data, image.width, image.height, static_cast<int>(centreX), static_cast<int>(centreY),
                            n, nullptr, 1.0f);
    region.angle = -info.angle1;
    return info;
}
