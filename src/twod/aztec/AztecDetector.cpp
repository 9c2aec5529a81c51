// From a bullseye to a sampled module grid. Module coordinates have their origin at
// the bullseye's centre module, x to the right and y downwards, one unit per module;
// N is the distance of the mode-message ring from the centre.
#include "twod/aztec/AztecDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/VXBlurredGrid.h"
#include "twod/VXCommon2D.h"
#include "twod/VXOutlineEdges.h"
#include "twod/aztec/Aztec.h"

namespace {

constexpr int kCompactModeDistance = 5;
constexpr int kFullRangeModeDistance = 7;
// Reference grid lines run every 16 modules from the centre.
constexpr int kReferenceGridSpacing = 16;
// Longer walks along a segment are refused: no symbol needs them.
constexpr float kMaxWalkSteps = 1.0e6f;
// The outline search starts this many modules beyond the outline the bullseye predicts.
constexpr float kOutlineMargin = 1.5f;

// The products of a module column's x with the transform's x, y and w terms, the
// same for every module of the column.
struct ColumnTerms {
    double x, y, w;
};

ColumnTerms TermsOfColumn(const TransformationMatrix& m, float x) {
    const double px = x;
    return {m.a11 * px, m.a12 * px, m.a13 * px};
}

// The image position of module (x, y) from its column's terms: transformPoints'
// arithmetic, the same products and sums in the same order, without a call and a copy
// of the matrix per module.
VXPoint MapInColumn(const TransformationMatrix& m, const ColumnTerms& column, float y) {
    const double py = y;
    const double w = column.w + m.a23 * py + m.a33;
    return VXMakePoint(static_cast<float>((column.x + m.a21 * py + m.a31) / w),
                       static_cast<float>((column.y + m.a22 * py + m.a32) / w));
}

VXPoint Map(const TransformationMatrix& m, float x, float y) { return MapInColumn(m, TermsOfColumn(m, x), y); }

TransformationMatrix QuadToQuad(const VXPoint from[4], const VXPoint to[4]) {
    return quadrilateralToQuadrilateral(from[0].x, from[0].y, from[1].x, from[1].y, from[2].x, from[2].y, from[3].x,
                                        from[3].y, to[0].x, to[0].y, to[1].x, to[1].y, to[2].x, to[2].y, to[3].x,
                                        to[3].y);
}

// How far (in tenths of a module, at most 0.4) the colour at offset 0 continues in
// one direction along a row of nine samples at offsets -0.4 .. +0.4.
float ColourExtent(const int samples[9], int direction) {
    float extent = 0.0f;
    for (int j = 1; j <= 4; ++j) {
        if (samples[4 + direction * j] != samples[4]) break;
        extent = 0.1f * static_cast<float>(j);
    }
    return extent;
}

// The module-position correction along one axis: towards the side where the
// colour changed early, by a third of the shortfall.
float AxisNudge(const int samples[9]) {
    const float negative = 0.4f - ColourExtent(samples, -1);
    const float positive = 0.4f - ColourExtent(samples, +1);
    if ((negative > 0.01f || positive > 0.01f) && std::fabs(negative - positive) > 1e-6f)
        return negative > 0.01f ? negative / 3.0f : -positive / 3.0f;
    return 0.0f;
}

}  // namespace

int AztecSymbolSize(int layers, bool compact) {
    if (compact) return 11 + 4 * layers;
    // The data area plus the central reference lines and a pair of lines every 16
    // modules out from them; counting the pairs from the data area's half-width is
    // what gives 27 layers their 131 modules.
    const int base = 14 + 4 * layers;
    return base + 1 + 2 * ((base / 2 - 1) / 15);
}

int AztecCodewordBits(int layers) { return layers <= 2 ? 6 : layers <= 8 ? 8 : layers <= 22 ? 10 : 12; }

int AztecLayerBits(int layers, bool compact) { return ((compact ? 88 : 112) + 16 * layers) * layers; }

int AztecCodewordCount(int layers, bool compact) {
    return AztecLayerBits(layers, compact) / AztecCodewordBits(layers);
}

int AztecDetector::SymbolSize() const {
    return AztecSymbolSize(container->layers, container->modeRingDistance == kCompactModeDistance);
}

inline int AztecDetector::SamplePixel(float x, float y) const {
    const VXImage* image = container->image;
    if (!VXInsideInset(image, x, y)) return 0;
    const int dark = VXBilinearCentred(image, x, y) < static_cast<float>(container->threshold) ? 1 : 0;
    return dark ^ container->inverted;
}

int AztecDetector::SampleModule(const TransformationMatrix& m, float mx, float my) const {
    const VXPoint p = Map(m, mx, my);
    return SamplePixel(p.x, p.y);
}

void AztecDetector::MakeMatrixFromFinder(float s) {
    const float e = static_cast<float>(container->modeRingDistance) - s;
    const VXPoint square[4] = {VXMakePoint(-e, -e), VXMakePoint(e, -e), VXMakePoint(e, e), VXMakePoint(-e, e)};
    container->transform = QuadToQuad(square, container->finder->corners.corners);
    const float n = static_cast<float>(container->modeRingDistance - 1);
    const float mode[4][2] = {{-n, -n}, {n, -n}, {n, n}, {-n, n}};
    for (int c = 0; c < 4; ++c) container->modeCorners[c] = Map(container->transform, mode[c][0], mode[c][1]);
}

VXQuad AztecDetector::GetModeCorners(VXQuad, VXPoint) {
    VXQuad q;
    const float n = static_cast<float>(container->modeRingDistance);
    const float ring[4][2] = {{-n, -n}, {n, -n}, {n, n}, {-n, n}};
    for (int c = 0; c < 4; ++c) q.corners[c] = Map(container->transform, ring[c][0], ring[c][1]);
    return q;
}

std::vector<uint8_t> AztecDetector::SampleModeBits() {
    const int n = container->modeRingDistance;
    const int side = 2 * n + 1;
    std::vector<uint8_t> bits(static_cast<size_t>(4 * side));
    for (int i = 0; i < side; ++i) {
        const float a = static_cast<float>(-n + i), f = static_cast<float>(n);
        bits[i] = static_cast<uint8_t>(SampleModule(container->transform, a, -f));               // top
        bits[side + i] = static_cast<uint8_t>(SampleModule(container->transform, f, a));         // right
        bits[2 * side + i] = static_cast<uint8_t>(SampleModule(container->transform, -a, f));    // bottom
        bits[3 * side + i] = static_cast<uint8_t>(SampleModule(container->transform, -f, -a));   // left
    }
    return bits;
}

int AztecDetector::ExtractParameters(VXQuad, float s) {
    const int n = container->modeRingDistance;
    const int side = 2 * n + 1;
    std::vector<uint8_t> ring = SampleModeBits();

    // Dark modules of each corner pattern: the corner and its two ring neighbours.
    int pattern[4];
    for (int k = 0; k < 4; ++k)
        pattern[k] = ring[k * side] + ring[k * side + 1] + ring[((k + 3) % 4) * side + 2 * n - 1];

    // The top side is the first whose two corner modules are dark.
    int top = -1;
    for (int k = 0; k < 4 && top < 0; ++k)
        if (ring[k * side] == 1 && ring[k * side + 2 * n] == 1) top = k;
    if (top < 0) return -1;
    VXPoint* corners = container->finder->corners.corners;
    for (int r = 0; r < top; ++r) std::rotate(corners, corners + 1, corners + 4);

    // Read clockwise, the corner patterns fall 3, 2, 1, 0; a mirror image climbs
    // instead. The one step of 3 between the ends of the cycle is left out.
    int climb = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = pattern[k] - pattern[(k + 3) % 4];
        if (std::abs(d) != 3) climb += d;
    }
    if (climb > 0) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }

    MakeMatrixFromFinder(s);
    container->rotation = 0;
    ring = SampleModeBits();

    const bool compact = n == kCompactModeDistance;
    char bits[40];
    int count = 0;
    for (int k = 0; k < 4; ++k)
        for (int i = 2; i <= 2 * n - 2; ++i) {
            if (!compact && i == n) continue;  // the central reference line crosses the ring here
            bits[count++] = static_cast<char>(ring[k * side + i]);
        }
    if (CorrectParameterData(bits, compact ? 1 : 0) != 0) return -1;
    return GetParameters(reinterpret_cast<uint8_t*>(bits));
}

int AztecDetector::CorrectParameterData(char* bits, int compact) {
    const int words = compact != 0 ? 7 : 10;
    const int checkWords = compact != 0 ? 5 : 6;
    auto received = std::make_shared<std::vector<int>>(static_cast<size_t>(words));
    for (int w = 0; w < words; ++w) {
        int v = 0;
        for (int b = 0; b < 4; ++b) v = (v << 1) | (bits[4 * w + b] & 1);
        (*received)[w] = v;
    }
    ReedSolomonDecoder rs(GaloisField::AZTEC_PARAM);
    const std::vector<int> read = *received;
    if (rs.Decode(received, checkWords) != 1) return -1;
    // With five check words the decoder may answer with a word three errors away, as
    // far as another mode message may lie: a ring read that far off names no symbol.
    int corrections = 0;
    for (int w = 0; w < words; ++w) corrections += read[w] != (*received)[w] ? 1 : 0;
    if (2 * corrections > checkWords) return -1;
    for (int w = 0; w < words - checkWords; ++w)
        for (int b = 0; b < 4; ++b) bits[4 * w + b] = static_cast<char>(((*received)[w] >> (3 - b)) & 1);
    return 0;
}

int AztecDetector::GetParameters(uint8_t* bits) {
    const auto field = [bits](int from, int length) {
        int v = 0;
        for (int i = from; i < from + length; ++i) v = (v << 1) | (bits[i] & 1);
        return v;
    };
    const bool compact = container->modeRingDistance == kCompactModeDistance;
    const int layerBits = compact ? 2 : 5;
    const int countBits = compact ? 6 : 11;
    container->layers = field(0, layerBits) + 1;
    int count = field(layerBits, countBits);
    // A reader-initialisation symbol (ISO/IEC 24778) sets the top bit of the count
    // field. The standard allows it only where no count of the layers reaches that
    // bit (compact symbols of one layer, full-range ones up to 22 layers), so a count
    // the layers cannot hold names the flag, and the rest is the count.
    const int initialisation = 1 << (countBits - 1);
    if ((count & initialisation) != 0 && count + 1 > AztecCodewordCount(container->layers, compact))
        count &= ~initialisation;
    container->dataCodewords = count + 1;
    // Symbols of fewer than eight data codewords pass here too: a damaged or false
    // ring names them far more often than a long symbol, and the data decoder reads
    // them only when their check codewords leave a false pass negligible.
    return 0;
}

int AztecDetector::DetectByFinder() {
    if (!Locate()) return 0;
    SampleGrid(1);
    return aztec != nullptr ? aztec->DecodeCodewords() : 0;
}

int AztecDetector::DetectAndLookAgain() {
    if (aztec == nullptr || !Locate()) return 0;
    // A compact symbol's grid comes from the bullseye's corners alone, pushed out to
    // the symbol's edge: up to 27 modules from a square of 7, where a tenth of a module
    // at the corners grows to nearly half a module, and perspective is judged on a few
    // pixels. Its outline places the grid better.
    if (container->modeRingDistance == kCompactModeDistance && FitToOutline()) {
        SampleGrid(1);
        if (aztec->DecodeCodewords() == 1) return 1;
    }
    SampleAgainstNeighbours();
    return aztec->DecodeCodewords();
}

bool AztecDetector::Locate() {
    std::memset(container->grid, 255, sizeof container->grid);
    VXFinder* finder = container->finder;
    container->modeRingDistance = finder->kind == FINDER_AZTEC_COMPACT ? kCompactModeDistance : kFullRangeModeDistance;
    const VXImage* image = container->image;
    const float cx = finder->x, cy = finder->y;
    container->inverted =
        VXInsideInset(image, cx, cy) && VXBilinearCentred(image, cx, cy) < static_cast<float>(container->threshold) ? 0 : 1;

    // The counted rings end half a module or so inside the mode ring; try the scales
    // around 1.5 modules outwards, then inwards, and settle in the middle of those
    // that read a mode message.
    VXQuad unused;
    float hi = 1.5f, lo = 1.5f, last = -1.0f;
    for (int i = 0; i <= 5; ++i) {
        const float s = static_cast<float>(15 + i) / 10.0f;
        MakeMatrixFromFinder(s);
        if (ExtractParameters(unused, s) == 0) hi = last = s;
    }
    for (int i = 0; i <= 5; ++i) {
        const float s = static_cast<float>(15 - i) / 10.0f;
        MakeMatrixFromFinder(s);
        if (ExtractParameters(unused, s) == 0) lo = last = s;
    }
    if (last < 0.0f) return false;
    float working = (hi + lo) / 2.0f;
    MakeMatrixFromFinder(working);
    if (ExtractParameters(unused, working) != 0) {
        working = last;
        MakeMatrixFromFinder(working);
        if (ExtractParameters(unused, working) != 0) return false;
    }

    AlignToGrid();
    if (container->modeRingDistance == kCompactModeDistance) MakeMatrixFromFinder(working);
    return true;
}

bool AztecDetector::FitToOutline() {
    const float h = static_cast<float>(SymbolSize() / 2) + 0.5f;
    const float e = h + kOutlineMargin;
    const float beyond[4][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    // Whole pixels first, from the margin in to the symbol's first modules; then onto
    // the half-contrast crossings of its edges. Both work in pixel-index coordinates.
    VXPoint start[4];
    for (int c = 0; c < 4; ++c) {
        start[c] = Map(container->transform, beyond[c][0], beyond[c][1]);
        start[c].x -= 0.5f;
        start[c].y -= 0.5f;
        if (!std::isfinite(start[c].x) || !std::isfinite(start[c].y)) return false;
    }
    VXQuad outline =
        VXCommon2D::AlignBoundaryByProximity(start, container->image, container->threshold, container->inverted);
    if (outline.valid != 1 || !VXPlaceOutlineOnEdges(container->image, container->inverted == 1, &outline))
        return false;
    const VXPoint square[4] = {VXMakePoint(-h, -h), VXMakePoint(h, -h), VXMakePoint(h, h), VXMakePoint(-h, h)};
    VXPoint corners[4];
    for (int c = 0; c < 4; ++c) corners[c] = VXMakePoint(outline.corners[c].x + 0.5f, outline.corners[c].y + 0.5f);
    container->transform = QuadToQuad(square, corners);
    return true;
}

void AztecDetector::SampleAgainstNeighbours() {
    const int size = SymbolSize();
    const int half = size / 2;
    PlaceLocation();
    if (half >= kAztecGridSize / 2) return;
    const VXImage* image = container->image;
    // Grey of every module centre, dark low whatever the symbol's polarity; a position
    // outside the image is light, as for the plain sampling.
    std::vector<uint8_t> grey(static_cast<size_t>(size) * static_cast<size_t>(size), 255);
    for (int x = 0; x < size; ++x) {
        const ColumnTerms column = TermsOfColumn(container->transform, static_cast<float>(x - half));
        for (int y = 0; y < size; ++y) {
            const VXPoint p = MapInColumn(container->transform, column, static_cast<float>(y - half));
            if (!VXInsideInset(image, p.x, p.y)) continue;
            const int v = static_cast<int>(VXBilinearCentred(image, p.x, p.y) + 0.5f);
            grey[static_cast<size_t>(x) * size + y] = static_cast<uint8_t>(container->inverted == 1 ? 255 - v : v);
        }
    }
    const auto at = [&](int x, int y) { return grey[static_cast<size_t>(x) * size + y]; };
    VXMarkAgainstNeighbours(size, VXGridMean(size, at), at,
                            [&](int x, int y, bool dark) { container->grid[x][y] = dark ? 1 : 0; });
}

int AztecDetector::AlignToGrid() {
    if (container->modeRingDistance == kCompactModeDistance) return 0;
    const int half = SymbolSize() / 2;
    const int last = std::max(half, kFullRangeModeDistance);

    VXPoint storedImage[4], storedModule[4];  // refined ring corners, by quadrant
    bool stored = false;
    for (int k = kFullRangeModeDistance; k <= last; ++k) {
        const float fk = static_cast<float>(k);
        // Left, top, right, bottom points of the central reference cross.
        const VXPoint cross[4] = {VXMakePoint(-fk, 0), VXMakePoint(0, -fk), VXMakePoint(fk, 0), VXMakePoint(0, fk)};
        VXPoint image[4], module[4];
        const int expected = k % 2 == 0 ? 1 : 0;
        for (int i = 0; i < 4; ++i) {
            image[i] = Map(container->transform, cross[i].x, cross[i].y);
            module[i] = cross[i];
            if (SampleModule(container->transform, cross[i].x, cross[i].y) != expected) continue;
            int alongX[9], alongY[9];
            for (int j = 0; j < 9; ++j) {
                const float o = 0.1f * static_cast<float>(j - 4);
                alongX[j] = SampleModule(container->transform, cross[i].x + o, cross[i].y);
                alongY[j] = SampleModule(container->transform, cross[i].x, cross[i].y + o);
            }
            module[i].x -= AxisNudge(alongX);
            module[i].y -= AxisNudge(alongY);
        }
        container->transform = QuadToQuad(module, image);

        // Quadrants as (first cross point, second cross point, corner direction):
        // top-right, top-left, bottom-right, bottom-left.
        static const int kQuadrants[4][4] = {{2, 1, 1, -1}, {1, 0, -1, -1}, {2, 3, 1, 1}, {0, 3, -1, 1}};
        const bool ringOfGrid = k % kReferenceGridSpacing == 0;
        const bool outerRing = k == half && half > 15 && !ringOfGrid;
        if (!ringOfGrid && !(outerRing && stored)) continue;
        for (int q = 0; q < 4; ++q) {
            const int a = kQuadrants[q][0], b = kQuadrants[q][1];
            VXPoint cornerModule, cornerImage;
            if (ringOfGrid) {
                cornerModule = VXMakePoint(fk * static_cast<float>(kQuadrants[q][2]), fk * static_cast<float>(kQuadrants[q][3]));
                const VXPoint predicted = Map(container->transform, cornerModule.x, cornerModule.y);
                cornerImage = CorrectCorner(image[a], predicted, image[b], k);
                storedImage[q] = cornerImage;
                storedModule[q] = cornerModule;
            } else {
                cornerModule = storedModule[q];
                cornerImage = storedImage[q];
            }
            const VXPoint from[4] = {VXMakePoint(0, 0), module[a], cornerModule, module[b]};
            const VXPoint to[4] = {VXMakePoint(container->centreX, container->centreY), image[a], cornerImage, image[b]};
            container->partialTransform = QuadToQuad(from, to);
            const int sx = kQuadrants[q][2], sy = kQuadrants[q][3];
            SamplePartialGrid(std::min(0, sx * k), std::max(0, sx * k), std::min(0, sy * k), std::max(0, sy * k));
        }
        if (ringOfGrid) stored = true;
    }
    return 0;
}

void AztecDetector::PlaceLocation() {
    const float h = static_cast<float>(SymbolSize() / 2) + 0.5f;
    const float outer[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int c = 0; c < 4; ++c) container->location[c] = Map(container->transform, outer[c][0], outer[c][1]);
}

int AztecDetector::SampleGrid(int force) {
    const int size = SymbolSize();
    const int half = size / 2;
    PlaceLocation();
    if (force == 0 && size >= 32) return 0;
    if (half >= kAztecGridSize / 2) return 0;
    const TransformationMatrix& m = container->transform;
    for (int x = -half; x <= half; ++x) {
        const ColumnTerms column = TermsOfColumn(m, static_cast<float>(x));
        for (int y = -half; y <= half; ++y) {
            const VXPoint p = MapInColumn(m, column, static_cast<float>(y));
            container->grid[x + half][y + half] = static_cast<uint8_t>(SamplePixel(p.x, p.y));
        }
    }
    return 0;
}

void AztecDetector::SamplePartialGrid(int x0, int x1, int y0, int y1) {
    const int half = SymbolSize() / 2;
    x0 = std::max(x0, -half);
    y0 = std::max(y0, -half);
    x1 = std::min(x1, half);
    y1 = std::min(y1, half);
    if (half >= kAztecGridSize / 2) return;
    const TransformationMatrix& m = container->partialTransform;
    for (int x = x0; x <= x1; ++x) {
        const ColumnTerms column = TermsOfColumn(m, static_cast<float>(x));
        for (int y = y0; y <= y1; ++y) {
            uint8_t& cell = container->grid[x + half][y + half];
            if (cell != 255) continue;
            const VXPoint p = MapInColumn(m, column, static_cast<float>(y));
            cell = static_cast<uint8_t>(SamplePixel(p.x, p.y));
        }
    }
}

VXPoint AztecDetector::CorrectCorner(VXPoint a, VXPoint corner, VXPoint b, int k) {
    if (k <= 0) return corner;
    struct Best {
        VXPoint end;
        float quality = 0.0f;
        bool found = false;
    };
    // The most regular line of alternating modules from `from` towards the corner,
    // turned by up to 0.1 radian either way.
    const auto bestLine = [&](VXPoint from) {
        Best best;
        const float length = VXDistanceBetweenTwoPoints(from, corner);
        if (!(length > 0.0f)) return best;
        const float step = length / static_cast<float>(k) / 4.0f;
        const double base = std::atan2(corner.y - from.y, corner.x - from.x);
        for (int i = 0; i <= 20; ++i) {
            const double angle = base - 0.1 + 0.01 * i;
            const VXPoint end = VXMakePoint(from.x + length * static_cast<float>(std::cos(angle)),
                                            from.y + length * static_cast<float>(std::sin(angle)));
            float quality = 0.0f;
            const int changes = TransitionsCountBetweenPoints(from, end, step, -k, &quality);
            if (changes > k / 2 && quality > 0.0f && quality > best.quality) {
                best.end = end;
                best.quality = quality;
                best.found = true;
            }
        }
        return best;
    };
    const Best fromA = bestLine(a);
    const Best fromB = bestLine(b);
    if (!fromA.found || !fromB.found) return corner;
    const VXPoint crossing = VXLineIntersection(a, fromA.end, b, fromB.end);
    if (crossing.x == kVXNoIntersection && crossing.y == kVXNoIntersection) return corner;
    const float length = VXDistanceBetweenTwoPoints(a, fromA.end);
    const float dx = (fromA.end.x - a.x) / length * 0.125f, dy = (fromA.end.y - a.y) / length * 0.125f;
    const VXPoint centred = VXCommon2D::FindBetterCenter(container->image, crossing.x, crossing.y, dx, dy,
                                                         container->threshold);
    return VXDistanceBetweenTwoPoints(centred, crossing) > length / static_cast<float>(k) ? crossing : centred;
}

int AztecDetector::TransitionsCountBetweenPoints(VXPoint p1, VXPoint p2, float step, int expected, float* quality) {
    if (quality != nullptr) *quality = 0.0f;
    const float length = VXDistanceBetweenTwoPoints(p1, p2);
    if (!(length > 0.0f) || !(step > 0.0f) || expected == 0) return 0;
    const int wanted = std::abs(expected);
    const float module = length / static_cast<float>(wanted);
    const float ux = (p2.x - p1.x) / length, uy = (p2.y - p1.y) / length;
    if (!(length / step <= kMaxWalkSteps)) return 0;
    const int steps = static_cast<int>(length / step);

    std::vector<VXPoint>& changes = changes_;
    changes.clear();
    int colour = SamplePixel(p1.x, p1.y);
    float lastChange = 0.0f;
    for (int s = 1; s <= steps; ++s) {
        const float t = static_cast<float>(s) * step;
        const int c = SamplePixel(p1.x + ux * t, p1.y + uy * t);
        if (c == colour) continue;
        const float at = t - step / 2.0f;
        if (!changes.empty() && static_cast<int>(changes.size()) < wanted) {
            const float run = at - lastChange;
            if (run > 2.0f * module || run < module / 2.0f) return 0;
        }
        changes.push_back(VXMakePoint(p1.x + ux * at, p1.y + uy * at));
        lastChange = at;
        colour = c;
        if (expected > 0 && static_cast<int>(changes.size()) >= expected) break;
    }
    const int count = static_cast<int>(changes.size());
    if (quality != nullptr) *quality = EstimatePointsQuality(changes.data(), count, expected);
    return count;
}

float AztecDetector::EstimatePointsQuality(VXPoint* points, int count, int expected) {
    if (points == nullptr || count <= 0) return 0.0f;
    float q = 1.0f;
    for (int i = 2; i < count; ++i) {
        const float d1 = VXDistanceBetweenTwoPoints(points[i - 1], points[i]);
        const float d0 = VXDistanceBetweenTwoPoints(points[i - 2], points[i - 1]);
        const float lo = std::min(d0, d1), hi = std::max(d0, d1);
        if (lo > 0.0f) q += hi / lo;
    }
    if (count < expected) q *= static_cast<float>(std::abs(expected - count) + 1);
    return static_cast<float>(count) / q;
}
