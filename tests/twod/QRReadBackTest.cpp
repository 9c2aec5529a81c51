// What the QR reader works out once and reads back: each version's data modules in
// codeword order (shared by every matrix of the version), and the sampler's last edge
// fit and timing tracks (given back when a grid is sampled again from the same start).
// Each must give exactly what the work done afresh gives.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/ImageForTests.h"
#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "support/Rasterizer.h"
#include "twod/qr/QRDetector.h"
#include "twod/qr/QRMatrixReader.h"

namespace {
namespace qr_read_back {

// The codewords as first read: the matrix unmasked, then every module outside the
// function patterns taken in placement order.
std::vector<uint8_t> CodewordsUnmasked(QRBitMatrix matrix, const Version& version, int mask, bool micro) {
    const int n = QRMatrixReader::Version_getDimensionForVersion(&version);
    QRMatrixReader::UnmaskBitMatrix(mask, &matrix, n);
    const QRBitMatrix function = QRMatrixReader::Version_buildFunctionPattern(version);
    const int half = version.number == 41 || version.number == 43 ? version.ecBlocks[0].dataCodewords1 - 1 : -1;
    std::vector<uint8_t> codewords;
    int current = 0, bits = 0;
    bool upward = true;
    for (int x = n - 1; x > 0; x -= 2) {
        if (!micro && x == 6) --x;
        for (int k = 0; k < n; ++k) {
            const int y = upward ? n - 1 - k : k;
            for (int c = x; c >= x - 1; --c) {
                if (QRMatrixReader::BitMatrix_get(&function, c, y)) continue;
                current = (current << 1) | QRMatrixReader::BitMatrix_get(&matrix, c, y);
                const int size = static_cast<int>(codewords.size()) == half ? 4 : 8;
                if (++bits == size) {
                    codewords.push_back(static_cast<uint8_t>(current << (8 - size)));
                    current = bits = 0;
                }
            }
        }
        upward = !upward;
    }
    return codewords;
}

// Every version and mask, on random modules: the shared order read through the mask
// gives the codewords of the unmasked matrix. Versions are read one after another, so
// an order kept for the wrong version (or the wrong kind of symbol) shows.
TEST(QRReadBack, SharedDataOrderReadsAsTheUnmaskedMatrix) {
    std::mt19937 random(7);
    for (int number = 1; number <= kQRVersionCount; ++number) {
        const Version version = QRMatrixReader::Version_getVersionForNumber(number);
        const bool micro = number > 40;
        const int n = QRMatrixReader::Version_getDimensionForVersion(&version);
        for (int mask = 0; mask < 8; ++mask) {
            QRBitMatrix matrix;
            QRMatrixReader::BitMatrix_init(&matrix, n, n);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    if (random() & 1) QRMatrixReader::BitMatrix_set(&matrix, x, y);
            if (number >= 7 && !micro) {
                // The top-right version block, as the reader takes its bits.
                const int code = QR_VERSION_INFO_TABLE[number - 7];
                int bit = 17;
                for (int y = 5; y >= 0; --y)
                    for (int x = n - 9; x >= n - 11; --x, --bit) {
                        if ((code >> bit) & 1)
                            QRMatrixReader::BitMatrix_set(&matrix, x, y);
                        else if (QRMatrixReader::BitMatrix_get(&matrix, x, y))
                            QRMatrixReader::BitMatrix_flip(&matrix, x, y);
                    }
            }
            QRBitMatrixParser parser;
            ASSERT_EQ(QRMatrixReader::BitMatrixParser_init(&parser, &matrix, micro ? QRTypeMicro : QRTypeStandard,
                                                           version),
                      0);
            // The format as the matrix would give it: the level with blocks, this mask.
            parser.parsedFormatInfo.valid = 1;
            parser.parsedFormatInfo.ecLevel = QRMatrixReader::ErrorCorrectionLevel_forBits(1);  // L
            parser.parsedFormatInfo.dataMask = static_cast<uint8_t>(mask);
            parser.parsedFormatInfo.microVersion = micro ? number : 0;
            const std::vector<uint8_t> read = QRMatrixReader::BitMatrixParser_readCodewords(&parser);
            ASSERT_EQ(read.size(), static_cast<size_t>(version.totalCodewords)) << number << " mask " << mask;
            EXPECT_EQ(read, CodewordsUnmasked(matrix, version, mask, micro)) << number << " mask " << mask;
        }
    }
}

// A rendered symbol and the container the boundary road sets up before it samples:
// dimension, version, the three finder centres through `t`, colour and module size.
struct Frame {
    ModuleMatrix matrix;
    GreyImage rendered;
    std::unique_ptr<TestImage> image;
};

Frame RenderFrame(const char* fixture, float blur, bool invert = false) {
    Frame f;
    f.matrix = LoadDumpFixture(fixture);
    RenderOptions o;
    o.moduleSize = 6.0f;
    o.quietZone = 4.0f;
    o.rotationDeg = 7.0f;
    o.blurSigma = blur;
    o.invert = invert;
    f.rendered = Render(f.matrix, o);
    f.image = std::make_unique<TestImage>(f.rendered);
    return f;
}

TransformationMatrix SymbolTransform(const Frame& f, float shiftModules) {
    const float d = static_cast<float>(f.matrix.width);
    const VXPoint* q = f.rendered.corners;
    const float dx = shiftModules * (q[1].x - q[0].x) / d, dy = shiftModules * (q[1].y - q[0].y) / d;
    return quadrilateralToQuadrilateral(0.0f, 0.0f, d, 0.0f, d, d, 0.0f, d, q[0].x + dx, q[0].y + dy, q[1].x + dx,
                                        q[1].y + dy, q[2].x + dx, q[2].y + dy, q[3].x + dx, q[3].y + dy);
}

void SetUpContainer(QRContainer& c, const Frame& f, const TransformationMatrix& t, int inverted) {
    const int n = f.matrix.width;
    c.image = f.image->get();
    c.dimension = n;
    c.version = QRMatrixReader::Version_getProvisionalVersionForDimension(n);
    c.isMicro = QRTypeStandard;
    c.inverted = inverted;
    c.transposeOnly = 0;
    c.alignment.found = -1;
    const float centres[3][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {3.5f, n - 3.5f}};
    for (int k = 0; k < 3; ++k) {
        VXFinder& finder = c.finders.finders[k];
        finder.point = QRMapModule(t, centres[k][0], centres[k][1]);
        finder.x = finder.point.x;
        finder.y = finder.point.y;
        finder.moduleSize = VXDistanceBetweenTwoPoints(f.rendered.MapModule(0.0f, 0.0f), f.rendered.MapModule(1.0f, 0.0f));
        finder.threshold = 128;
    }
    c.moduleSize = c.finders.finders[0].moduleSize;
}

struct Grid {
    std::vector<uint8_t> greys;
    std::vector<float> corners;
    bool operator==(const Grid& o) const { return greys == o.greys && corners == o.corners; }
};

Grid Sample(QRDetector& detector, TransformationMatrix t) {
    detector.SampleGrid(&t);
    const QRContainer& c = *detector.container;
    Grid g;
    for (int a = 0; a < c.dimension; ++a) g.greys.insert(g.greys.end(), c.moduleGrid[a], c.moduleGrid[a] + c.dimension);
    for (const VXPoint& p : c.corners) g.corners.insert(g.corners.end(), {p.x, p.y});
    return g;
}

// One detector samples a run of grids, each after changing one thing the edge fit or
// the timing tracks depend on (the transform, the finders, the colour, the image), and
// a grid again unchanged; every grid must be the one a fresh detector samples.
TEST(QRReadBack, SampledGridsAsAFreshDetectorSamplesThem) {
    // The same symbol in the same place, blurred differently, and light on dark.
    const Frame a = RenderFrame("qr-v2-Q-m2-byte", 0.6f);
    const Frame b = RenderFrame("qr-v2-Q-m2-byte", 1.6f);
    const Frame light = RenderFrame("qr-v2-Q-m2-byte", 0.6f, true);
    struct Step {
        const Frame* frame;
        float shift;        // modules the transform is moved along the top edge
        float finderShift;  // modules the finder centres are moved along the top edge
        int inverted;
        bool differs;  // from the grid before (so that a read-back of that one would show)
    };
    // Shifted finders make the tracker fall back on the walk between the track's ends.
    const Step steps[] = {
        {&a, 0.0f, 0.0f, 0, false},     {&a, 0.0f, 0.0f, 0, false},     {&b, 0.0f, 0.0f, 0, true},
        {&b, 1.5f, 1.5f, 0, true},      {&b, 0.0f, 1.5f, 0, true},      {&b, 0.0f, 0.0f, 0, true},
        {&a, 1.5f, 0.0f, 0, true},      {&b, 1.5f, 0.0f, 0, true},
        {&a, 0.0f, 3.5f, 0, true},      {&a, 2.0f, 3.5f, 0, true},
        {&light, 0.0f, 3.5f, 1, true},  {&light, 0.0f, 3.5f, 0, true},  {&light, 0.0f, 3.5f, 0, false},
    };
    // Containers hold a full-size module grid: on the heap.
    auto kept = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    QRDetector keeping(kept.get());
    Grid last;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step& s = steps[i];
        const TransformationMatrix t = SymbolTransform(*s.frame, s.shift);
        SetUpContainer(*kept, *s.frame, SymbolTransform(*s.frame, s.finderShift), s.inverted);
        const Grid grid = Sample(keeping, t);

        auto fresh = std::make_unique<QRContainer>(nullptr, VXFindersQR());
        SetUpContainer(*fresh, *s.frame, SymbolTransform(*s.frame, s.finderShift), s.inverted);
        QRDetector afresh(fresh.get());
        EXPECT_TRUE(grid == Sample(afresh, t)) << "step " << i;
        if (i > 0) {
            EXPECT_EQ(!(grid == last), s.differs) << "step " << i;
        }
        last = grid;
    }
}

}  // namespace qr_read_back
}  // namespace
