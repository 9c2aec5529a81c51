// The Data Matrix module sampler: a grey value per module of a located symbol, the
// removal of the alignment patterns and the ECC 200 placement that turns the module
// grid into the symbol's codeword stream.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXOutlineGrey.h"

struct DMVersion;

// One module of the placement: a row and a column of the mapping matrix.
struct BitPos {
    int row = 0;
    int column = 0;
};

class GridMatrix {
public:
    // Each module (c, r) sampled where `transform` maps the point (c, r).
    GridMatrix(int width, int height, VXImage* image, TransformationMatrix* transform);
    // The module centres of one grid size, ready to be read under one transform after
    // another: the second looks sample a symbol under several sets of corners, and
    // successive symbols are often of one size. Holds the reader of the size last asked
    // for and makes a new one when the size changes.
    class Centres {
    public:
        // The reader of the centres (c, r) of every module of a width x height grid, row
        // by row.
        VXOutlineGrey& For(int width, int height);
        // Frees the reader.
        void Release();

    private:
        int width_ = 0;
        int height_ = 0;
        std::unique_ptr<VXOutlineGrey> reader_;
    };
    // The same values as the sampler above, read through centres.For(width, height):
    // the points are mapped and read a vector at a time, bit for bit as above.
    GridMatrix(int width, int height, VXImage* image, const TransformationMatrix& transform, Centres& centres);
    // Sampled column by column and row by row where the measured clock tracks put the
    // modules, then data region by data region against the region's own solid
    // borders; every value is then 0 or 255. `topEdge` holds `width` crossings of
    // the top clock track from left to right, `rightEdge` `height` crossings of the
    // right one from top to bottom.
    GridMatrix(int width, int height, VXImage* image, TransformationMatrix* transform, std::vector<VXPoint>& topEdge,
               std::vector<VXPoint>& rightEdge, Boundary2DResult boundary, float topOffset, float rightOffset,
               int threshold);
    // A grid already sampled: `values` row-major, `width` per row.
    GridMatrix(int width, int height, std::vector<float> values);

    // The codeword stream as stored in the symbol (data and check words interleaved);
    // empty when the grid's size is no table size. A module is 1 when
    // (threshold > value) XOR (polarity != 0). With `mirrored` 1 the grid is read as
    // the symbol transposed and turned half a turn. A `blockWidth` above 0 reads a
    // counted block of blockWidth x blockHeight values into a grid of the set
    // `width` x `height`, turned by `rotation` quarter turns and placed at the
    // offsets. Sets `width` and `height` to the matched size.
    std::vector<uint8_t> GetCodewords(float threshold, int polarity, int mirrored, int blockWidth, int blockHeight,
                                      int rotation, int xOffset, int yOffset);
    // The same into `codewords`, whose storage is reused: a counted block is read at
    // every rotation and offset, so the many readings of one grid allocate nothing
    // after the first. `values` must not change between the readings of one grid.
    void GetCodewords(float threshold, int polarity, int mirrored, int blockWidth, int blockHeight, int rotation,
                      int xOffset, int yOffset, std::vector<uint8_t>& codewords);

    using Visitor = std::function<void(const std::array<BitPos, 8>&, int)>;
    // Walks the ECC 200 placement over a numRows x numColumns mapping matrix and calls
    // the visitor with the eight modules of each codeword (most significant first)
    // and its index; returns the map of visited modules (1 visited).
    static std::vector<uint8_t> VisitMatrix(int numRows, int numColumns, const Visitor& visitor);

    // The fixed colour of module (x, y) of a symbol of that size: 0 dark, 255 light,
    // -1 for a data module.
    static int GetKnownColorForPosition(int x, int y, int columns, int rows);

    std::vector<float> values;  // one grey value per module, row-major
    int width = 0;
    int height = 0;

    // Larger than any symbol side with room for a miscount; a grid beyond it is
    // refused rather than allocated.
    static constexpr int kMaxModules = 256;
    static bool SaneSize(int width, int height) {
        return width > 0 && height > 0 && width <= kMaxModules && height <= kMaxModules;
    }

private:
    // Where each codeword's eight modules (most significant first) lie in the grid of
    // the matched size, for one size and one reading direction: worked out once per
    // table size and shared by every grid and reading after (thresholds, placements of
    // a counted block, the mirrored reading). `x` and `y` are the module's column and row as the
    // reading addresses them, never 0 for a placed module: a codeword the placement
    // does not reach keeps 0.
    struct ReadingTable {
        int columns = 0;
        int rows = 0;
        bool filled = false;
        std::vector<uint16_t> x;
        std::vector<uint16_t> y;
        // Each module's position in the canvas of a counted block (below) read with no
        // offset; `canvasReady` is false when some module lies outside the grid of the
        // size, and the block is then laid into the grid for each reading.
        std::vector<uint32_t> canvasIndex;
        bool canvasReady = false;
        // Each module's index in a grid of the size's columns x rows read whole (no
        // counted block), the positions beyond that grid at columns x rows, where the
        // bits of a grid of the size keep the value of a module outside it.
        std::vector<uint32_t> gridIndex;
    };
    ReadingTable tables_[2];  // plain, mirrored: for a size not in the table alone
    const ReadingTable& TableFor(const DMVersion& size, bool mirrored);
    static void BuildTable(const DMVersion& size, bool mirrored, ReadingTable& table);

    // Every value's module bit under one threshold and polarity, worked out once for
    // all the readings that use them, and after them the bit of a module outside the
    // values.
    struct BitCache {
        bool valid = false;
        float threshold = 0.0f;
        int polarity = 0;
        std::vector<uint8_t> bits;
    };
    BitCache bits_;
    const std::vector<uint8_t>& BitsOf(float threshold, int polarity);
    // What a counted block was laid from: the plain and the mirrored reading of one
    // placement lay it the same way.
    struct LayoutKey {
        bool valid = false;
        float threshold = 0.0f;
        int polarity = 0;
        int columns = 0, rows = 0;
        int blockWidth = 0, blockHeight = 0;
        int rotation = 0, xOffset = 0, yOffset = 0;
        // Both valid and every field equal: a NaN threshold matches nothing.
        bool Matches(const LayoutKey& other) const {
            return valid && other.valid && threshold == other.threshold && polarity == other.polarity &&
                   columns == other.columns && rows == other.rows && blockWidth == other.blockWidth &&
                   blockHeight == other.blockHeight && rotation == other.rotation && xOffset == other.xOffset &&
                   yOffset == other.yOffset;
        }
    };
    // The block laid into the matched size.
    LayoutKey placedKey_;
    std::vector<uint8_t> placed_;
    // A counted block turned by one rotation, laid once into a canvas of
    // (2 columns - 1) x (2 rows - 1) modules that holds it at every offset from
    // (0, 0) to (columns - 1, rows - 1): a reading at an offset reads the canvas
    // shifted by it, so the block is not laid again for each offset. Zero where no
    // module of the block lies, as in the grid it is laid into. Its key has no offset.
    LayoutKey canvasKey_;
    std::vector<uint8_t> canvas_;

    void SampleRegions(VXImage* image, const std::vector<VXPoint>& centres, const std::vector<float>& dx,
                       const std::vector<float>& dy, int polarity, int threshold);

    int sampledWidth = 0;
    int sampledHeight = 0;
};
