/*
 * Renders a fixture into a padded frame, runs the image processing on it, and keeps the region
 * that best covers the drawn symbol. MakePreLocationScene does this in one pass, and ToModules
 * then maps image points back to module positions through the renderer's own transform.
 */
#include "support/PreLocationScene.h"

#include "core/VXGeometry.h"
#include "imaging/VXImageProcessing.h"

namespace {

// Share of a grid of points over the symbol that lie inside the region.
float Coverage(const VXRegion& region, const GreyImage& rendered) {
    int inside = 0, total = 0;
    for (int i = 1; i < 10; ++i) {
        for (int j = 1; j < 10; ++j) {
            // Steps along two sides from corner 0, at tenths from 1 to 9, giving 81 points that
            // stay off the symbol's border.
            const VXPoint c0 = rendered.corners[0], c1 = rendered.corners[1], c3 = rendered.corners[3];
            VXPoint p = VXMakePoint(c0.x + (c1.x - c0.x) * i / 10.0f + (c3.x - c0.x) * j / 10.0f,
                                    c0.y + (c1.y - c0.y) * i / 10.0f + (c3.y - c0.y) * j / 10.0f);
            ++total;
            if (VXPointInQuad(p, region.corners[0], region.corners[1], region.corners[2], region.corners[3])) ++inside;
        }
    }
    return static_cast<float>(inside) / static_cast<float>(total);
}

}  // namespace

VXPoint PreLocationScene::ToModules(VXPoint p) const {
    // Inverse of the renderer's homography, by the adjugate.
    const double* m = rendered.toImage;
    const double a = m[4] * m[8] - m[5] * m[7], b = m[2] * m[7] - m[1] * m[8], c = m[1] * m[5] - m[2] * m[4];
    const double d = m[5] * m[6] - m[3] * m[8], e = m[0] * m[8] - m[2] * m[6], f = m[2] * m[3] - m[0] * m[5];
    const double g = m[3] * m[7] - m[4] * m[6], h = m[1] * m[6] - m[0] * m[7], k = m[0] * m[4] - m[1] * m[3];
    // The adjugate is the inverse times the determinant; that factor cancels in the division by w,
    // so it is never computed.
    const double w = g * p.x + h * p.y + k;
    return VXMakePoint(static_cast<float>((a * p.x + b * p.y + c) / w), static_cast<float>((d * p.x + e * p.y + f) / w));
}

std::unique_ptr<PreLocationScene> MakePreLocationScene(const std::string& fixture, RenderOptions options) {
    auto scene = std::make_unique<PreLocationScene>();
    options.rowHeight = 3.0f;  // PDF417 rows are three modules high
    scene->rendered = Render(LoadDumpFixture(fixture), options);
    const GreyImage& r = scene->rendered;
    // The roads round the frame up to multiples of 128 and add three spare rows.
    const int width = (r.width + 127) / 128 * 128;
    // For example, 300 rows become 427 / 128 * 128 = 384.
    const int height = (r.height + 127) / 128 * 128;
    const uint8_t background = options.invert ? static_cast<uint8_t>(options.dark) : static_cast<uint8_t>(options.light);
    // The padding takes the symbol's background shade, dark for an inverted one, so the symbol's
    // surroundings show no false edge. The three spare rows are allocated but not counted in the
    // frame's height.
    scene->pixels.assign(static_cast<size_t>(width) * (height + 3), background);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) scene->pixels[static_cast<size_t>(y) * width + x] = r.At(x, y);

    VXImage* frame = VXNewImageView(scene->pixels.data(), width, height);
    scene->processed.reset(VXImageProcessing::ProcessImage(frame, 0, VXPreprocessingOptions()));
    VXReleaseImage(frame);

    float best = 0.0f;
    for (const VXRegion& region : scene->processed->regions) {
        const float coverage = Coverage(region, r);
        // Strictly greater: the first of equal regions wins, and a region covering no point is
        // never taken.
        if (coverage > best) {
            best = coverage;
            scene->region = region;
        }
    }
    // More than half of the points must be covered, so at least 41 of 81. A poorer best region is
    // still stored, so check `found` before using it.
    scene->found = best > 0.5f;
    return scene;
}
