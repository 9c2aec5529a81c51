// QR and Micro QR from a located outline: the grid analysis counts the modules and
// proposes finders with module-to-image transforms; each candidate is sampled and
// decoded here until one reads.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "records/Config.h"
#include "twod/VXCommon2D.h"
#include "twod/VXOutlineEdges.h"
#include "twod/VXOutlineSides.h"
#include "twod/qr/QRDecoder.h"
#include "twod/qr/QRDetector.h"
#include "twod/qr/QRMatrixReader.h"

namespace {

// A boundary grown under one polarity decides every candidate's colour; an undecided
// one leaves it to the finder the analysis scored.
int InvertedFor(const Boundary2DResult& boundary, const VXFinder& finder) {
    if (boundary.polarity == 0 || boundary.polarity == 1) return boundary.polarity;
    return finder.centreColour != 1 ? 1 : 0;
}

// The outline and the grid analysis place pixel (c, r) at the integer position (c, r);
// the samplers and the result's corners at its centre (c + 0.5, r + 0.5).
VXPoint ToPixelCentre(VXPoint p) { return VXMakePoint(p.x + 0.5f, p.y + 0.5f); }

void ToPixelCentre(VXFinder& f) {
    f.x += 0.5f;
    f.y += 0.5f;
    f.point = ToPixelCentre(f.point);
}

// The same module-to-image transform of an n x n symbol, into pixel-centre positions;
// false when it maps the symbol nowhere (an outline folded onto a line).
bool ToPixelCentre(const TransformationMatrix& t, int n, TransformationMatrix* out) {
    const float d = static_cast<float>(n);
    const VXPoint p[4] = {ToPixelCentre(QRMapModule(t, 0.0f, 0.0f)), ToPixelCentre(QRMapModule(t, d, 0.0f)),
                          ToPixelCentre(QRMapModule(t, d, d)), ToPixelCentre(QRMapModule(t, 0.0f, d))};
    for (const VXPoint& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    *out = quadrilateralToQuadrilateral(0.0f, 0.0f, d, 0.0f, d, d, 0.0f, d, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x,
                                        p[2].y, p[3].x, p[3].y);
    return true;
}

bool Enabled(const NSVexilon::Config* config, bool micro) {
    if (config == nullptr) return false;
    return micro ? config->qrMicroConfig.enabled : config->qrConfig.enabled;
}

}  // namespace

int QRDetector::DetectByBoundary(Boundary2DResult& boundary) {
    const int kind = DetectOnOutline(boundary);
    if (kind != 0 || container->image == nullptr || container->image->rows == nullptr) return kind;
    // The outline was grown and fitted on whole pixels at one threshold, which leaves
    // it inside a blurred symbol's edges, enough to miscount its modules: once more
    // with the outline on the edges' half-contrast crossings.
    Boundary2DResult onEdges = boundary;
    if (!VXPlaceOutlineOnEdges(container->image, boundary.polarity == 1, &onEdges.quad)) return 0;
    return DetectOnOutline(onEdges);
}

int QRDetector::DetectOnOutline(Boundary2DResult& boundary) {
    QRContainer& c = *container;
    if (c.image == nullptr || c.image->rows == nullptr) return 0;
    // Both families are asked whatever is enabled: the count alone says which applies.
    const Boundary2DResult grid =
        VXCommon2D::AnalyzeGrid(boundary, c.image, {NSVexilon::QR, NSVexilon::QRMicro}, -1);
    if (grid.found == 0) return 0;

    const int n = grid.columns;
    c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(n);
    c.dimension = n;
    if (c.version.number <= 0) return 0;
    std::vector<TransformationMatrix> transforms(grid.qrTransforms.size());
    for (size_t i = 0; i < transforms.size(); ++i)
        if (!ToPixelCentre(grid.qrTransforms[i], n, &transforms[i])) return 0;
    QRDecoder decoder(container);

    if (Enabled(c.config, false) && !grid.qrFinders.empty()) {
        // No corner showed a finder, so every orientation would be sampled and decoded
        // (four grids each, at several thresholds, mirrored): not on an outline whose
        // sides show a Data Matrix finder, the solid L and the clock tracks, which no
        // QR symbol shows. Each side of a QR holds the outer edge of a finder, seven
        // modules that stay one run of one colour whether the finder is printed,
        // inked over or rubbed out; a clock track's runs are at most 1.8 times its
        // mean run, so a side of n modules holding one has at most 1.8 n / 7 runs:
        // never the 8 a clock needs up to version 3, and from version 4 only with no
        // run shorter than 1.36 modules between its ends (no module alone between
        // two of the other colour anywhere along it), on both facing sides. The L
        // needs two neighbouring sides 95 % of the symbol's colour, where a QR's sides
        // hold the ground-coloured separator beside each finder (two on the top row
        // and the left column, one on the others) and their data modules.
        if (grid.qrFinders.size() > 1 && VXOutlineShowsDatamatrixFinder(c.image, boundary.quad, boundary.polarity))
            return 0;
        // A QR outline holds no Micro QR symbol: when none of its candidates reads,
        // nothing does.
        for (size_t i = 0; i < grid.qrFinders.size() && i < transforms.size(); ++i) {
            c.finders = grid.qrFinders[i];
            for (VXFinder& f : c.finders.finders) ToPixelCentre(f);
            c.inverted = InvertedFor(boundary, c.finders.finders[0]);
            CalculateTripletAngles();
            c.moduleSize = c.finders.finders[0].moduleSize;
            c.isMicro = QRTypeStandard;
            c.alignment.found = -1;
            c.transposeOnly = 0;
            if (c.version.alignmentPatternCount > 0) {
                FindAlignPatterns(c.version.alignmentPatternCount, &transforms[i]);
                // A found bottom-right pattern places the far corner better than the
                // outline does.
                SampleGrid(c.alignment.found == 1 ? nullptr : &transforms[i]);
            } else {
                SampleGrid(&transforms[i]);
            }
            if (DecodeSampled(decoder) != 0) return 1;
        }
        return 0;
    }

    if (Enabled(c.config, true) && !grid.microFinders.empty()) {
        c.isMicro = QRTypeMicro;
        for (size_t i = 0; i < grid.microFinders.size(); ++i) {
            c.finder = grid.microFinders[i];
            ToPixelCentre(c.finder);
            c.threshold = c.finder.threshold;
            c.inverted = InvertedFor(boundary, c.finder);
            const bool given = i < transforms.size();
            const TransformationMatrix t = given ? transforms[i] : MicroFinderTransform(c.finder.corners);
            const QRMicroFormat format = SampleAndSelectFormatMicroQR(t);
            if (format.symbolNumber < 0 || format.symbolNumber > 7 || MICRO_QR_DIMENSIONS[format.symbolNumber] != n)
                continue;
            RotateMicroFinderCorners();
            if (given)
                QRsampleGridMicro(t, c.version, 1);
            else
                QRsampleGridMicro(MicroFinderTransform(c.finder.corners), c.version, 0);
            if (decoder.Decode() != 0) return 2;
        }
    }
    return 0;
}
