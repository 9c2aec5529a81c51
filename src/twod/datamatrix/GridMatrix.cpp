#include "twod/datamatrix/GridMatrix.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <tuple>
#include <utility>

#include "core/VXGeometry.h"
#include "twod/DMVersion.h"

namespace {

constexpr float kLight = 255.0f;
constexpr float kDark = 0.0f;

// Offsets tried for a region's solid column and row, in modules: -1.2 to 1.1.
constexpr int kOffsetSteps = 24;
constexpr float kOffsetFirst = -1.2f;
constexpr float kOffsetStep = 0.1f;
// A solid border counts as found when more than this share of its modules is dark.
constexpr float kSolidShare = 0.5f;
// Counted blocks are small symbols; larger sizes lay the block for each reading
// rather than hold a canvas four times the grid.
constexpr int kMaxCanvasSide = 64;

// Grey value at (x, y) interpolated from its four pixels; 0 outside the image less
// its one-pixel border. Read for every module of every grid sampled: inlined into
// the sampling loops rather than called once a module.
__attribute__((always_inline)) inline float Bilinear(const VXImage* image, float x, float y) {
    if (!(x >= 1.0f && y >= 1.0f && x <= image->width - 2.0f && y <= image->height - 2.0f)) return 0.0f;
    const int c0 = static_cast<int>(x);
    const int r0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(c0);
    const float fy = y - static_cast<float>(r0);
    const uint8_t* row = image->data + static_cast<size_t>(r0) * static_cast<size_t>(image->width);
    const uint8_t* next = row + image->width;
    const float top = row[c0] + (row[c0 + 1] - row[c0]) * fx;
    const float bottom = next[c0] + (next[c0 + 1] - next[c0]) * fx;
    return top + (bottom - top) * fy;
}

// Dark in the symbol's colours: below the threshold for dark modules on a light
// ground, not below it for light modules on a dark ground.
bool IsModuleDark(float value, int threshold, int polarity) {
    const bool below = static_cast<float>(threshold) > value;
    return polarity == 0 ? below : !below;
}

VXPoint At(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

TransformationMatrix QuadToImage(const VXPoint (&from)[4], const VXPoint (&to)[4]) {
    return quadrilateralToQuadrilateral(from[0].x, from[0].y, from[1].x, from[1].y, from[2].x, from[2].y, from[3].x,
                                        from[3].y, to[0].x, to[0].y, to[1].x, to[1].y, to[2].x, to[2].y, to[3].x,
                                        to[3].y);
}

// Corrections of one clock track: how far, in module pitches, each measured crossing
// lies from where the transform puts the module; `towards` decides the sign.
std::vector<float> TrackCorrections(const std::vector<VXPoint>& measured, const std::vector<VXPoint>& reference,
                                    VXPoint corner, bool negativeWhenMeasuredNearer) {
    const size_t n = reference.size();
    std::vector<float> d(n, 0.0f);
    if (measured.size() != n || n < 2) return d;
    for (size_t i = 0; i < n; ++i) {
        const VXPoint& ref = reference[i];
        const float pitch = VXDistanceBetweenTwoPoints(ref, reference[i == 0 ? 1 : i - 1]);
        if (!(pitch > 0.0f)) continue;
        float value = VXDistanceBetweenTwoPoints(measured[i], ref) / pitch;
        const float measuredToCorner = VXDistanceBetweenTwoPoints(measured[i], corner);
        const float referenceToCorner = VXDistanceBetweenTwoPoints(ref, corner);
        const bool negative =
            negativeWhenMeasuredNearer ? measuredToCorner < referenceToCorner : referenceToCorner < measuredToCorner;
        d[i] = negative ? -value : value;
    }
    return d;
}

struct RegionOffset {
    float ox = 0.0f;
    float oy = 0.0f;
};

}  // namespace

GridMatrix::GridMatrix(int width, int height, std::vector<float> values)
    : values(std::move(values)), width(width), height(height), sampledWidth(width), sampledHeight(height) {
    if (!SaneSize(width, height) || this->values.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        this->values.clear();
        this->width = this->height = sampledWidth = sampledHeight = 0;
    }
}

GridMatrix::GridMatrix(int width, int height, VXImage* image, TransformationMatrix* transform) {
    if (!SaneSize(width, height) || image == nullptr || transform == nullptr) return;
    this->width = sampledWidth = width;
    this->height = sampledHeight = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<VXPoint> centres(n);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            centres[static_cast<size_t>(r) * width + c] = At(static_cast<float>(c), static_cast<float>(r));
    transformPointsVX(centres.data(), static_cast<int>(n), *transform);
    values.resize(n);
    for (size_t i = 0; i < n; ++i) values[i] = Bilinear(image, centres[i].x, centres[i].y);
}

VXOutlineGrey& GridMatrix::Centres::For(int width, int height) {
    if (!reader_ || width_ != width || height_ != height) {
        reader_.reset();  // the old reader's room is freed before the new one takes its own
        std::vector<VXPoint> centres;
        if (SaneSize(width, height)) {
            centres.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c) centres.push_back(At(static_cast<float>(c), static_cast<float>(r)));
        }
        reader_.reset(new VXOutlineGrey(centres));
        width_ = width;
        height_ = height;
    }
    return *reader_;
}

void GridMatrix::Centres::Release() {
    reader_.reset();
    width_ = height_ = 0;
}

GridMatrix::GridMatrix(int width, int height, VXImage* image, const TransformationMatrix& transform,
                       Centres& centres) {
    if (!SaneSize(width, height) || image == nullptr) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The reader addresses rows through the row table, the sampler above from the
    // pixels' start: they agree on an image whose rows lie back to back there, as
    // every image's do; one that does not is sampled as above.
    if (image->data == nullptr || image->rows == nullptr || image->rows[0] != image->data ||
        (image->height > 1 && image->rows[1] != image->data + image->width)) {
        TransformationMatrix m = transform;
        *this = GridMatrix(width, height, image, &m);
        return;
    }
    VXOutlineGrey& reader = centres.For(width, height);
    this->width = sampledWidth = width;
    this->height = sampledHeight = height;
    const float* greys = reader.Greys(transform, image);
    values.assign(greys, greys + n);
}

GridMatrix::GridMatrix(int width, int height, VXImage* image, TransformationMatrix* transform,
                       std::vector<VXPoint>& topEdge, std::vector<VXPoint>& rightEdge, Boundary2DResult boundary,
                       float topOffset, float rightOffset, int threshold) {
    if (!SaneSize(width, height) || image == nullptr || transform == nullptr) return;
    this->width = sampledWidth = width;
    this->height = sampledHeight = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    values.assign(n, kDark);

    // Where the transform puts the clock tracks' modules, against where they were seen.
    std::vector<VXPoint> top(static_cast<size_t>(width));
    std::vector<VXPoint> right(static_cast<size_t>(height));
    for (int c = 0; c < width; ++c) top[static_cast<size_t>(c)] = At(static_cast<float>(c), topOffset);
    for (int r = 0; r < height; ++r)
        right[static_cast<size_t>(r)] = At(static_cast<float>(width - 1) + rightOffset, static_cast<float>(r));
    transformPointsVX(top.data(), width, *transform);
    transformPointsVX(right.data(), height, *transform);
    const std::vector<float> dx = TrackCorrections(topEdge, top, boundary.quad.corners[0], true);
    const std::vector<float> dy = TrackCorrections(rightEdge, right, boundary.quad.corners[2], false);

    std::vector<VXPoint> centres(n);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            centres[static_cast<size_t>(r) * width + c] =
                At(static_cast<float>(c) + dx[static_cast<size_t>(c)], static_cast<float>(r) + dy[static_cast<size_t>(r)]);
    transformPointsVX(centres.data(), static_cast<int>(n), *transform);

    int polarity = boundary.polarity;
    if (polarity == -1) {
        // The solid L and the right clock track, read as dark modules on light.
        int dark = 0;
        int looked = 0;
        auto below = [&](int c, int r) {
            const VXPoint& p = centres[static_cast<size_t>(r) * width + c];
            return static_cast<float>(threshold) > Bilinear(image, p.x, p.y);
        };
        for (int r = 0; r < height; ++r, ++looked) dark += below(0, r) ? 1 : 0;
        for (int c = 1; c < width; ++c, ++looked) dark += below(c, height - 1) ? 1 : 0;
        for (int r = 1; r < height; ++r, ++looked) dark += below(width - 1, r) == (r % 2 == 1) ? 1 : 0;
        polarity = static_cast<float>(dark) / static_cast<float>(looked) < 0.5f ? 1 : 0;
    }
    SampleRegions(image, centres, dx, dy, polarity, threshold);
}

void GridMatrix::SampleRegions(VXImage* image, const std::vector<VXPoint>& centres, const std::vector<float>& dx,
                               const std::vector<float>& dy, int polarity, int threshold) {
    DMVersionExtras layout;
    const DMVersion* size = VersionForDimensions(width, height, 1, &layout);
    if (size == nullptr) return;
    int R = size->regionRows;
    int C = size->regionColumns;
    if (layout.swapped != 0) std::swap(R, C);
    const size_t across = layout.regionStarts.size();
    const size_t down = layout.regionEnds.size();
    std::vector<RegionOffset> offsets(across * down);
    auto offsetAt = [&](size_t row, size_t col) {
        return row < down && col < across ? offsets[row * across + col] : RegionOffset();
    };
    auto centre = [&](int c, int r) { return centres[static_cast<size_t>(r) * width + c]; };

    std::vector<VXPoint> points;
    for (size_t j = 0; j < down; ++j) {
        for (size_t i = across; i-- > 0;) {
            const int x0 = layout.regionStarts[i];
            const int y0 = layout.regionEnds[j];
            const int x1 = x0 + C + 1;
            const int y1 = y0 - R - 1;
            if (x0 < 0 || y1 < 0 || x1 >= width || y0 >= height) continue;
            // Region above, above right and right, measured before this one.
            const RegionOffset A = j > 0 ? offsetAt(j - 1, i) : RegionOffset();
            const RegionOffset D = j > 0 ? offsetAt(j - 1, i + 1) : RegionOffset();
            const RegionOffset B = offsetAt(j, i + 1);
            const VXPoint image4[4] = {centre(x0, y1), centre(x1, y1), centre(x1, y0), centre(x0, y0)};
            const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
            const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);

            // Slides the fourth corner along one solid border and returns the offset
            // that puts the most of that border on dark modules (0 when no offset
            // finds it).
            auto search = [&](bool column, float ox) {
                float best = -1.0f;
                float firstBest = 0.0f;
                float lastBest = 0.0f;
                const int count = column ? R + 2 : C + 2;
                for (int k = 0; k < kOffsetSteps; ++k) {
                    const float s = kOffsetFirst + kOffsetStep * static_cast<float>(k);
                    const VXPoint module4[4] = {At(fx0 + A.ox, fy1 + A.oy), At(fx1 + D.ox, fy1 + D.oy),
                                                At(fx1 + B.ox, fy0 + B.oy),
                                                column ? At(fx0 + s, fy0) : At(fx0 + ox, fy0 + s)};
                    const TransformationMatrix local = QuadToImage(module4, image4);
                    points.resize(static_cast<size_t>(count));
                    for (int m = 0; m < count; ++m)
                        points[static_cast<size_t>(m)] = column ? At(fx0, static_cast<float>(y1 + m))
                                                                : At(static_cast<float>(x0 + m), fy0);
                    transformPointsVX(points.data(), count, local);
                    int dark = 0;
                    for (const VXPoint& p : points) dark += IsModuleDark(Bilinear(image, p.x, p.y), threshold, polarity);
                    const float score = static_cast<float>(dark) / static_cast<float>(count);
                    if (score > best) {
                        best = score;
                        firstBest = lastBest = s;
                    } else if (score == best) {
                        lastBest = s;
                    }
                }
                return best > kSolidShare ? (firstBest + lastBest) / 2.0f : 0.0f;
            };
            RegionOffset own;
            own.ox = search(true, 0.0f);
            own.oy = search(false, own.ox);
            offsets[j * across + i] = own;

            const float dx0 = dx[static_cast<size_t>(x0)], dx1 = dx[static_cast<size_t>(x1)];
            const float dy0 = dy[static_cast<size_t>(y0)], dy1 = dy[static_cast<size_t>(y1)];
            const VXPoint module4[4] = {At(fx0 + dx0 + A.ox, fy1 + dy1 + A.oy), At(fx1 + dx1 + D.ox, fy1 + dy1 + D.oy),
                                        At(fx1 + dx1 + B.ox, fy0 + dy0 + B.oy), At(fx0 + dx0 + own.ox, fy0 + dy0 + own.oy)};
            const TransformationMatrix final = QuadToImage(module4, image4);
            const int w = x1 - x0 + 1;
            const int h = y0 - y1 + 1;
            points.resize(static_cast<size_t>(w) * h);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    points[static_cast<size_t>(r) * w + c] =
                        At(static_cast<float>(x0 + c) + dx[static_cast<size_t>(x0 + c)],
                           static_cast<float>(y1 + r) + dy[static_cast<size_t>(y1 + r)]);
            transformPointsVX(points.data(), w * h, final);
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    const VXPoint& p = points[static_cast<size_t>(r) * w + c];
                    values[static_cast<size_t>(y1 + r) * width + (x0 + c)] =
                        Bilinear(image, p.x, p.y) > static_cast<float>(threshold) ? kLight : kDark;
                }
            }
        }
    }
}

const std::vector<uint8_t>& GridMatrix::BitsOf(float threshold, int polarity) {
    // A NaN threshold never matches and is worked out again each time, as it should.
    if (!bits_.valid || bits_.threshold != threshold || bits_.polarity != polarity ||
        bits_.bits.size() != values.size() + 1) {
        bits_.bits.resize(values.size() + 1);
        for (size_t i = 0; i < values.size(); ++i)
            bits_.bits[i] = ((threshold > values[i]) != (polarity != 0)) ? 1 : 0;
        // Outside the values a module reads as a dark value would.
        bits_.bits[values.size()] = ((threshold > kDark) != (polarity != 0)) ? 1 : 0;
        bits_.valid = true;
        bits_.threshold = threshold;
        bits_.polarity = polarity;
    }
    return bits_.bits;
}

std::vector<uint8_t> GridMatrix::GetCodewords(float threshold, int polarity, int mirrored, int blockWidth,
                                              int blockHeight, int rotation, int xOffset, int yOffset) {
    std::vector<uint8_t> codewords;
    GetCodewords(threshold, polarity, mirrored, blockWidth, blockHeight, rotation, xOffset, yOffset, codewords);
    return codewords;
}

void GridMatrix::GetCodewords(float threshold, int polarity, int mirrored, int blockWidth, int blockHeight,
                              int rotation, int xOffset, int yOffset, std::vector<uint8_t>& codewords) {
    codewords.clear();
    const DMVersion* size = VersionForDimensions(width, height, 1, nullptr);
    if (size == nullptr) return;
    const int columns = size->symbolColumns;
    const int rows = size->symbolRows;
    const bool block = blockWidth > 0;
    if (block && !SaneSize(blockWidth, blockHeight)) return;
    const std::vector<uint8_t>& bits = BitsOf(threshold, polarity);
    const size_t valueCount = values.size();
    // Outside the values a module reads as a dark value would.
    const uint8_t outside = bits[valueCount];

    const ReadingTable& table = TableFor(*size, mirrored == 1);
    const size_t count = table.x.size() / 8;
    // Value (i, j) of the block lands on (xOffset + P, yOffset + Q) with
    // P = px + i * xi + j * xj and Q = py + i * yi + j * yj.
    int px = 0, xi = 1, xj = 0, py = 0, yi = 0, yj = 1;
    if (block) {
        switch (rotation) {
            case 1: xi = 0; xj = 1; py = blockWidth - 1; yi = -1; yj = 0; break;
            case 2: px = blockWidth - 1; xi = -1; py = blockHeight - 1; yj = -1; break;
            case 3: px = blockHeight - 1; xi = 0; xj = -1; yi = 1; yj = 0; break;
            default: break;
        }
    }
    // Calls put(P, Q, bit) with every value of the block and its place.
    auto layBlock = [&](auto put) {
        for (int j = 0; j < blockHeight; ++j) {
            for (int i = 0; i < blockWidth; ++i) {
                const size_t from = static_cast<size_t>(j) * blockWidth + i;
                put(px + i * xi + j * xj, py + i * yi + j * yj, from < valueCount ? bits[from] : outside);
            }
        }
    };
    if (block && table.canvasReady && columns <= kMaxCanvasSide && rows <= kMaxCanvasSide && xOffset >= 0 &&
        yOffset >= 0 && xOffset < columns && yOffset < rows) {
        const int canvasColumns = 2 * columns - 1;
        const int canvasRows = 2 * rows - 1;
        const LayoutKey key{true, threshold, polarity, columns, rows, blockWidth, blockHeight, rotation, 0, 0};
        if (!key.Matches(canvasKey_)) {
            canvasKey_ = key;
            canvas_.assign(static_cast<size_t>(canvasColumns) * static_cast<size_t>(canvasRows), 0);
            // Module (P, Q) of the block at offset (0, 0) sits at (P + columns - 1,
            // Q + rows - 1) of the canvas. A module with P or Q beyond the grid lies
            // outside it at every offset from 0 up and is never read.
            layBlock([&](int P, int Q, uint8_t bit) {
                if (P < 0 || Q < 0 || P >= columns || Q >= rows) return;
                canvas_[static_cast<size_t>(Q + rows - 1) * static_cast<size_t>(canvasColumns) +
                        static_cast<size_t>(P + columns - 1)] = bit;
            });
        }
        width = columns;
        height = rows;
        codewords.assign(count, 0);
        // Grid module (x, y) reads the canvas at (x - xOffset + columns - 1,
        // y - yOffset + rows - 1): the table's index of (x, y) less the offset's.
        const size_t shift =
            static_cast<size_t>(yOffset) * static_cast<size_t>(canvasColumns) + static_cast<size_t>(xOffset);
        const uint8_t* canvas = canvas_.data();
        for (size_t index = 0; index < count; ++index) {
            if (table.x[index * 8] == 0) continue;
            const uint32_t* at = &table.canvasIndex[index * 8];
            int v = 0;
            for (size_t k = 0; k < 8; ++k) v = (v << 1) | canvas[at[k] - shift];
            codewords[index] = static_cast<uint8_t>(v);
        }
        return;
    }

    // A counted block is laid into a grid of the matched size; the rest stays 0.
    const LayoutKey placedKey{true,        threshold, polarity, columns, rows, blockWidth,
                              blockHeight, rotation,  xOffset,  yOffset};
    if (block && !placedKey.Matches(placedKey_)) {
        placedKey_ = placedKey;
        placed_.assign(static_cast<size_t>(columns) * rows, 0);
        layBlock([&](int P, int Q, uint8_t bit) {
            const int x = xOffset + P;
            const int y = yOffset + Q;
            if (x < 0 || y < 0 || x >= columns || y >= rows) return;
            placed_[static_cast<size_t>(y) * columns + x] = bit;
        });
    }
    width = columns;
    height = rows;
    codewords.assign(count, 0);
    if (block) {
        // A mirrored reading runs along the grid's columns: its row stride is the size's
        // row count. Outside the laid grid a module reads 0.
        const size_t stride = static_cast<size_t>(mirrored == 1 ? rows : columns);
        const size_t laid = placed_.size();
        for (size_t index = 0; index < count; ++index) {
            const uint16_t* xs = &table.x[index * 8];
            const uint16_t* ys = &table.y[index * 8];
            if (xs[0] == 0) continue;
            int v = 0;
            for (size_t k = 0; k < 8; ++k) {
                const size_t at = static_cast<size_t>(ys[k]) * stride + xs[k];
                v = (v << 1) | (at < laid ? placed_[at] : 0);
            }
            codewords[index] = static_cast<uint8_t>(v);
        }
        return;
    }
    if (sampledWidth == columns && sampledHeight == rows &&
        valueCount == static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        // A grid sampled at the size itself (every grid but a counted block): each
        // module's bit is at its index in the table, the outside one's past the values.
        const uint8_t* from = bits.data();
        for (size_t index = 0; index < count; ++index) {
            if (table.x[index * 8] == 0) continue;
            const uint32_t* at = &table.gridIndex[index * 8];
            int v = 0;
            for (size_t k = 0; k < 8; ++k) v = (v << 1) | from[at[k]];
            codewords[index] = static_cast<uint8_t>(v);
        }
        return;
    }
    for (size_t index = 0; index < count; ++index) {
        if (table.x[index * 8] == 0) continue;
        int v = 0;
        for (size_t k = 0; k < 8; ++k) {
            const int x = table.x[index * 8 + k];
            const int y = table.y[index * 8 + k];
            uint8_t bit = outside;
            if (x < sampledWidth && y < sampledHeight) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(sampledWidth) + static_cast<size_t>(x);
                if (i < valueCount) bit = bits[i];
            }
            v = (v << 1) | bit;
        }
        codewords[index] = static_cast<uint8_t>(v);
    }
}

const GridMatrix::ReadingTable& GridMatrix::TableFor(const DMVersion& size, bool mirrored) {
    // A table depends on nothing but the size and the reading direction, while a grid
    // lives for one reading of one boundary: a size of the table is worked out once,
    // on first use, and shared read-only by every grid after it. Sizes from elsewhere
    // keep their table in the grid. The tables are never destroyed: a request still
    // decoding while the process exits keeps reading them.
    struct Shared {
        std::once_flag once;
        ReadingTable table;
    };
    using Tables = std::array<std::array<Shared, 2>, std::tuple_size<decltype(DM_VERSION_TABLE)>::value>;
    static Tables& shared = *new Tables();
    const DMVersion* first = DM_VERSION_TABLE.data();
    if (&size >= first && &size < first + DM_VERSION_TABLE.size()) {
        Shared& slot = shared[static_cast<size_t>(&size - first)][mirrored ? 1 : 0];
        std::call_once(slot.once, [&] { BuildTable(size, mirrored, slot.table); });
        return slot.table;
    }
    ReadingTable& table = tables_[mirrored ? 1 : 0];
    if (!table.filled || table.columns != size.symbolColumns || table.rows != size.symbolRows)
        BuildTable(size, mirrored, table);
    return table;
}

void GridMatrix::BuildTable(const DMVersion& size, bool mirrored, ReadingTable& table) {
    const int columns = size.symbolColumns;
    const int rows = size.symbolRows;
    const int rr = size.regionRows;
    const int rc = size.regionColumns;
    const int mapRows = rows - rows % rr;
    const int mapColumns = columns - columns % rc;
    const int count = size.TotalCodewords();
    table.x.assign(static_cast<size_t>(count) * 8, 0);
    table.y.assign(static_cast<size_t>(count) * 8, 0);
    // Mapping-matrix row r and column c sit in the grid past the alignment patterns of
    // the data regions before them.
    std::vector<uint16_t> rowAt(static_cast<size_t>(mapRows));
    std::vector<uint16_t> columnAt(static_cast<size_t>(mapColumns));
    for (int r = 0; r < mapRows; ++r) rowAt[static_cast<size_t>(r)] = static_cast<uint16_t>(r + 1 + 2 * (r / rr));
    for (int c = 0; c < mapColumns; ++c)
        columnAt[static_cast<size_t>(c)] = static_cast<uint16_t>(c + 1 + 2 * (c / rc));
    // A mirrored reading takes the mapping matrix turned half a turn and transposed.
    VisitMatrix(mapRows, mapColumns, [&](const std::array<BitPos, 8>& modules, int index) {
        if (index < 0 || index >= count) return;
        for (size_t k = 0; k < 8; ++k) {
            const int r = modules[k].row;
            const int c = modules[k].column;
            const uint16_t x = mirrored ? rowAt[static_cast<size_t>(mapRows - 1 - r)] : columnAt[static_cast<size_t>(c)];
            const uint16_t y =
                mirrored ? columnAt[static_cast<size_t>(mapColumns - 1 - c)] : rowAt[static_cast<size_t>(r)];
            const size_t at = static_cast<size_t>(index) * 8 + k;
            table.x[at] = x;
            table.y[at] = y;
        }
    });
    // The canvas index of every placed module: its place in the grid of the size
    // (as a counted block's reading addresses it, a mirrored one along the columns)
    // moved into the canvas of a block at offset (0, 0).
    const size_t stride = static_cast<size_t>(mirrored ? rows : columns);
    const size_t laid = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const size_t canvasColumns = 2 * static_cast<size_t>(columns) - 1;
    table.canvasIndex.assign(table.x.size(), 0);
    table.canvasReady = true;
    for (size_t at = 0; at < table.x.size(); ++at) {
        const size_t grid = static_cast<size_t>(table.y[at]) * stride + table.x[at];
        if (grid >= laid) table.canvasReady = false;
        const size_t gx = grid % static_cast<size_t>(columns);
        const size_t gy = grid / static_cast<size_t>(columns);
        table.canvasIndex[at] = static_cast<uint32_t>((gy + static_cast<size_t>(rows) - 1) * canvasColumns + gx +
                                                      static_cast<size_t>(columns) - 1);
    }
    table.gridIndex.assign(table.x.size(), 0);
    for (size_t at = 0; at < table.x.size(); ++at) {
        const bool inside = table.x[at] < columns && table.y[at] < rows;
        table.gridIndex[at] = static_cast<uint32_t>(inside ? static_cast<size_t>(table.y[at]) * columns + table.x[at]
                                                           : laid);
    }
    table.columns = columns;
    table.rows = rows;
    table.filled = true;
}
