/*
 * Turns hex dump text into a module matrix and draws such a matrix as a grey image that remembers
 * where its modules went. Render chains 3x3 homographies into one matrix-to-image transform, then
 * walks the pixels and sends sub-samples back through its inverse to look up modules. Blur, noise
 * and rounding to bytes follow in that order, on float greys. The forward transform stays in the
 * image's toImage, where MapModule reads it; cropped and bordered copies hold the identity there
 * instead.
 */
#include "support/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "support/TestData.h"

namespace {

using Mat3 = std::array<double, 9>;

// Points are column vectors, so the right-hand factor acts first: Multiply(a, b) maps a point
// through b and then a.
Mat3 Multiply(const Mat3& a, const Mat3& b) {
    Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return m;
}

// Adjugate over determinant: A, B and C are the first row's cofactors and serve both the
// determinant and the first column of the result. The determinant must not be zero, so the corners
// given to Render must not collapse onto a line.
Mat3 Inverse(const Mat3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    return {A / det, -(b * i - c * h) / det, (b * f - c * e) / det,
            B / det, (a * i - c * g) / det,  -(a * f - c * d) / det,
            C / det, -(a * h - b * g) / det, (a * e - b * d) / det};
}

// Divides by the third homogeneous coordinate. It is 1 throughout for the affine transforms and
// changes from point to point under perspective.
void Apply(const Mat3& m, double x, double y, double& ox, double& oy) {
    const double w = m[6] * x + m[7] * y + m[8];
    ox = (m[0] * x + m[1] * y + m[2]) / w;
    oy = (m[3] * x + m[4] * y + m[5]) / w;
}

// Unit square (0,0) (1,0) (1,1) (0,1) onto the quadrilateral p0..p3.
Mat3 SquareToQuad(const VXPoint p[4]) {
    const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
    const double x2 = p[2].x, y2 = p[2].y, x3 = p[3].x, y3 = p[3].y;
    // How far the quadrilateral is from a parallelogram. When both are zero the map is affine, and
    // the perspective terms g and h stay 0.
    const double dx3 = x0 - x1 + x2 - x3, dy3 = y0 - y1 + y2 - y3;
    if (dx3 == 0.0 && dy3 == 0.0) return {x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0, 0, 0, 1};
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    // Cross product of the two sides meeting at p2; it is zero when p1, p2 and p3 lie on one line.
    // For the corners (30,20) (120,35) (110,100) (40,130) it is 10 * 30 - (-70) * (-65) = -4250,
    // giving g = 0.882 and h = 0.412.
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / den;
    const double h = (dx1 * dy3 - dx3 * dy1) / den;
    return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Separable Gaussian blur with edge clamping.
void Blur(std::vector<float>& img, int w, int h, float sigma) {
    // Three sigmas on either side, rounded up: sigma 0.8 gives radius 3 and a kernel of 7 weights.
    // Sigma must be positive, as it divides below.
    const int radius = static_cast<int>(std::ceil(3.0f * sigma));
    std::vector<float> k(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += k[i + radius] = std::exp(-0.5f * i * i / (sigma * sigma));
    // With weights summing to 1, flat areas keep their grey.
    for (float& v : k) v /= sum;
    // The vertical pass needs the rows' finished result, and writing in place would feed blurred
    // pixels back into their neighbours' sums.
    std::vector<float> tmp(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) acc += k[i + radius] * img[y * w + std::clamp(x + i, 0, w - 1)];
            tmp[y * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) acc += k[i + radius] * tmp[std::clamp(y + i, 0, h - 1) * w + x];
            img[y * w + x] = acc;
        }
}

// Box-Muller on the exactly specified mt19937, so the noise is the same everywhere.
void AddNoise(std::vector<float>& img, float sigma, uint32_t seed) {
    std::mt19937 rng(seed);
    // The half step keeps the value strictly between 0 and 1, so the logarithm below does not see
    // 0.
    auto uniform = [&rng] { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; };
    for (float& v : img) {
        const double n = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
        v += static_cast<float>(n * sigma);
    }
}

}  // namespace

// The width is settled after the last line is read, so a "# width" comment may stand anywhere in
// the text. A positive argument wins over it, and the first positive comment wins over later ones.
ModuleMatrix ParseZintDump(const std::string& text, int width) {
    std::vector<std::vector<uint8_t>> rows;
    std::istringstream in(text);
    std::string line;
    int lastDark = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') {
            std::istringstream header(line.substr(1));
            std::string key;
            int value = 0;
            if (header >> key >> value && key == "width" && width <= 0) width = value;
            continue;
        }
        std::vector<uint8_t> row;
        for (char c : line) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            const int v = HexValue(c);
            if (v < 0) return {};
            // The highest bit is the leftmost module: 'A' gives 1, 0, 1, 0.
            for (int bit = 3; bit >= 0; --bit) row.push_back(static_cast<uint8_t>((v >> bit) & 1));
        }
        if (row.empty()) continue;
        // Scans from the right and stops at the rightmost dark column found so far, since columns
        // left of it cannot widen the result.
        for (int i = static_cast<int>(row.size()) - 1; i > lastDark; --i)
            if (row[i]) {
                lastDark = i;
                break;
            }
        rows.push_back(std::move(row));
    }
    // With no dark module lastDark is still -1, which makes the width 0 and the matrix empty.
    if (width <= 0) width = lastDark + 1;
    ModuleMatrix m;
    if (rows.empty() || width <= 0) return m;
    m.width = width;
    m.height = static_cast<int>(rows.size());
    m.modules.assign(static_cast<size_t>(m.width) * m.height, 0);
    for (int r = 0; r < m.height; ++r) {
        // Longer rows are fine, as digits pad to multiples of four: at width 6, "A4" holds 8
        // modules and loses the last two. A shorter row rejects the whole dump.
        if (static_cast<int>(rows[r].size()) < width) return {};
        std::copy(rows[r].begin(), rows[r].begin() + width, m.modules.begin() + static_cast<size_t>(r) * width);
    }
    return m;
}

// A missing file and malformed text look the same to the caller, an empty matrix, so tests check
// Empty() before relying on a fixture.
ModuleMatrix LoadDumpFixture(const std::string& name) {
    std::ifstream file(TestDataPath("dumps/" + name + ".txt"));
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    return ParseZintDump(text.str());
}

GreyImage GreyImage::Cropped(int x0, int y0, int w, int h) const {
    GreyImage out;
    out.width = w;
    out.height = h;
    out.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.pixels.push_back(At(x, y));
    return out;
}

// Dropping leading columns or rows shifts the remaining pixels towards the origin; dropping
// trailing ones leaves their coordinates alone. Values of side other than 0, 1 and 2 cut the
// bottom.
GreyImage GreyImage::CutAway(int side, int pixels) const {
    switch (side) {
        case 0: return Cropped(pixels, 0, width - pixels, height);
        case 1: return Cropped(0, 0, width - pixels, height);
        case 2: return Cropped(0, pixels, width, height - pixels);
        default: return Cropped(0, 0, width, height - pixels);
    }
}

GreyImage GreyImage::WithWhiteBorder(int border) const {
    GreyImage f;
    f.width = width + 2 * border;
    f.height = height + 2 * border;
    f.pixels.assign(static_cast<size_t>(f.width) * f.height, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f.pixels[static_cast<size_t>(y + border) * f.width + x + border] = At(x, y);
    return f;
}

// The result is in continuous image coordinates, so the pixel holding the point is found by
// rounding down. Warp is not included, as Render applies it outside toImage.
VXPoint GreyImage::MapModule(float column, float row) const {
    Mat3 m;
    std::copy(toImage, toImage + 9, m.begin());
    double x, y;
    Apply(m, column, row, x, y);
    VXPoint p;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    return p;
}

GreyImage Render(const ModuleMatrix& matrix, const RenderOptions& o) {
    GreyImage out;
    // Returning here also protects the divisions by W, rows and symbolHeight below.
    if (matrix.Empty()) return out;
    const double W = matrix.width;
    const double rows = matrix.height;
    const double symbolHeight = matrix.height == 1 ? o.barHeight : rows * o.rowHeight;  // in modules
    const double q = o.quietZone;

    // Displayed symbol, in modules: (s, t) in [0, W] x [0, symbolHeight] -> image.
    Mat3 display;
    int canvasW = o.canvasWidth, canvasH = o.canvasHeight;
    if (o.useCorners) {
        const Mat3 unit = SquareToQuad(o.corners);
        // Shrinks the symbol to the unit square first, because SquareToQuad starts from there.
        display = Multiply(unit, Mat3{1.0 / W, 0, 0, 0, 1.0 / symbolHeight, 0, 0, 0, 1});
    } else {
        // With y pointing down, this rotation matrix turns clockwise as seen: at 90 degrees (x, y)
        // goes to (-y, x), taking the top-left corner to the top right.
        const double a = o.rotationDeg * 3.14159265358979323846 / 180.0;
        const double m = o.moduleSize, c = std::cos(a) * m, s = std::sin(a) * m;
        // Centred on the origin for now; moved onto the canvas below.
        display = Multiply(Mat3{c, -s, 0, s, c, 0, 0, 0, 1}, Mat3{1, 0, -W / 2, 0, 1, -symbolHeight / 2, 0, 0, 1});
    }
    // Bounds of the quiet zone's outline decide the fitted canvas.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double qs[4][2] = {{-q, -q}, {W + q, -q}, {W + q, symbolHeight + q}, {-q, symbolHeight + q}};
    for (const auto& p : qs) {
        double x, y;
        Apply(display, p[0], p[1], x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!o.useCorners) {
        double tx, ty;
        // One missing dimension is enough for both to be fitted. Rounding up can leave part of a
        // pixel over, which is split between the two sides.
        if (canvasW <= 0 || canvasH <= 0) {
            canvasW = static_cast<int>(std::ceil(maxX - minX));
            canvasH = static_cast<int>(std::ceil(maxY - minY));
            tx = -minX + (canvasW - (maxX - minX)) / 2;
            ty = -minY + (canvasH - (maxY - minY)) / 2;
        } else {
            tx = canvasW / 2.0;
            ty = canvasH / 2.0;
        }
        // Multiplied on the left so that the shift comes last, after scaling and rotation.
        display = Multiply(Mat3{1, 0, tx, 0, 1, ty, 0, 0, 1}, display);
    } else if (canvasW <= 0 || canvasH <= 0) {
        // The corners are fixed image points, so the canvas can grow right and down but nothing is
        // moved; whatever falls at negative coordinates is cut off.
        canvasW = static_cast<int>(std::ceil(std::max(1.0, maxX)));
        canvasH = static_cast<int>(std::ceil(std::max(1.0, maxY)));
    }

    // Matrix coordinates (column, row) -> displayed symbol: mirror and row scale.
    const double rowScale = symbolHeight / rows;
    // Mirroring takes column u to W - u before the display transform, so rotation acts on the
    // mirrored symbol, and with given corners the matrix's top-left lands on the second one.
    const Mat3 fromMatrix = o.mirror ? Mat3{-1, 0, W, 0, rowScale, 0, 0, 0, 1} : Mat3{1, 0, 0, 0, rowScale, 0, 0, 0, 1};
    const Mat3 toImage = Multiply(display, fromMatrix);
    const Mat3 toMatrix = Inverse(toImage);
    // Must come before the corners are computed, since MapModule reads toImage.
    std::copy(toImage.begin(), toImage.end(), out.toImage);
    const float corner[4][2] = {{0, 0}, {static_cast<float>(W), 0}, {static_cast<float>(W), static_cast<float>(rows)},
                                {0, static_cast<float>(rows)}};
    for (int i = 0; i < 4; ++i) out.corners[i] = out.MapModule(corner[i][0], corner[i][1]);

    const float darkLevel = o.invert ? o.light : o.dark;
    const float lightLevel = o.invert ? o.dark : o.light;
    const int ss = std::max(1, o.supersample);
    const double dotRadius = std::min(1.0, static_cast<double>(o.dotDiameter)) / 2.0;
    std::vector<float> img(static_cast<size_t>(canvasW) * canvasH);
    for (int y = 0; y < canvasH; ++y)
        for (int x = 0; x < canvasW; ++x) {
            int darkCount = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // Samples sit at the centres of equal sub-cells: 4 per side gives offsets
                    // 0.125, 0.375, 0.625 and 0.875.
                    const double px = x + (sx + 0.5) / ss;
                    double py = y + (sy + 0.5) / ss;
                    // Looking up a higher point moves the picture down, by the full warp at
                    // mid-width and by nothing at the canvas edges.
                    if (o.warp != 0.0f) py -= o.warp * std::sin(3.14159265358979323846 * px / canvasW);
                    double u, v;
                    Apply(toMatrix, px, py, u, v);
                    // Tested before the casts, which would truncate -0.5 to column 0. The negated
                    // form also skips NaN.
                    if (!(u >= 0 && v >= 0 && u < W && v < rows)) continue;
                    if (!matrix.At(static_cast<int>(u), static_cast<int>(v))) continue;
                    if (dotRadius > 0) {
                        const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
                        if (du * du + dv * dv > dotRadius * dotRadius) continue;
                    }
                    ++darkCount;
                }
            // The grey is a linear mix by dark share: 8 of 16 samples between 255 and 0 give
            // 127.5, stored as 128.
            const float f = static_cast<float>(darkCount) / (ss * ss);
            img[static_cast<size_t>(y) * canvasW + x] = lightLevel + (darkLevel - lightLevel) * f;
        }
    // Blur goes first, as blurring afterwards would smooth the noise and weaken it below the
    // requested sigma.
    if (o.blurSigma > 0) Blur(img, canvasW, canvasH, o.blurSigma);
    if (o.noiseSigma > 0) AddNoise(img, o.noiseSigma, o.seed);

    out.width = canvasW;
    out.height = canvasH;
    out.pixels.resize(img.size());
    // Noise can push values outside 0 to 255, and converting those to a byte unclamped would be
    // undefined.
    for (size_t i = 0; i < img.size(); ++i)
        out.pixels[i] = static_cast<uint8_t>(std::clamp(std::floor(img[i] + 0.5f), 0.0f, 255.0f));
    return out;
}
