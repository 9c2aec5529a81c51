// The ECC 200 symbol-character placement and the fixed modules of each size.
#include <array>
#include <utility>
#include <vector>

#include "twod/DMVersion.h"
#include "twod/datamatrix/GridMatrix.h"

namespace {

// The ECC 200 placement over one mapping matrix.
class Placement {
public:
    // Keeps only a reference to the visitor, so the visitor has to outlive this object;
    // VisitMatrix builds and runs it within one expression.
    Placement(int rows, int columns, const GridMatrix::Visitor& visitor)
        : rows_(rows), columns_(columns), visitor_(visitor),
          visited_(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0) {}

    // Sweeps diagonally from anchor (4, 0), placing a codeword at each anchor that is inside and
    // still free. A 10 x 10 matrix gives 3 + 4 + 3 + 2 = 12 codewords, so four of its 100 modules
    // stay 0 in the returned map.
    std::vector<uint8_t> Run() {
        int row = 4;
        int col = 0;
        do {
            // The corner shapes are tested before the sweep so that their modules are marked first
            // and the sweep skips them. In a 12 x 12 matrix the second pass starts at (12, 0),
            // which selects this one.
            if (row == rows_ && col == 0) Corner({{{rows_ - 1, 0}, {rows_ - 1, 1}, {rows_ - 1, 2}, {0, columns_ - 2},
                                                   {0, columns_ - 1}, {1, columns_ - 1}, {2, columns_ - 1},
                                                   {3, columns_ - 1}}});
            if (row == rows_ - 2 && col == 0 && columns_ % 4 != 0)
                Corner({{{rows_ - 3, 0}, {rows_ - 2, 0}, {rows_ - 1, 0}, {0, columns_ - 4}, {0, columns_ - 3},
                         {0, columns_ - 2}, {0, columns_ - 1}, {1, columns_ - 1}}});
            if (row == rows_ - 2 && col == 0 && columns_ % 8 == 4)
                Corner({{{rows_ - 3, 0}, {rows_ - 2, 0}, {rows_ - 1, 0}, {0, columns_ - 2}, {0, columns_ - 1},
                         {1, columns_ - 1}, {2, columns_ - 1}, {3, columns_ - 1}}});
            if (row == rows_ + 4 && col == 2 && columns_ % 8 == 0)
                Corner({{{rows_ - 1, 0}, {rows_ - 1, columns_ - 1}, {0, columns_ - 3}, {0, columns_ - 2},
                         {0, columns_ - 1}, {1, columns_ - 3}, {1, columns_ - 2}, {1, columns_ - 1}}});
            // Up and to the right, then down and to the left.
            do {
                if (row < rows_ && col >= 0 && !Visited(row, col)) Utah(row, col);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < columns_);
            // Steps to the first anchor of the downward sweep: with 8 x 8 modules the first upward
            // sweep stops at (-2, 6), and the next one begins at (-1, 9).
            row += 1;
            col += 3;
            do {
                if (row >= 0 && col < columns_ && !Visited(row, col)) Utah(row, col);
                row += 2;
                col -= 2;
            } while (row < rows_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < rows_ || col < columns_);
        // Moving empties the member, so an instance can run only once.
        return std::move(visited_);
    }

private:
    bool Visited(int row, int col) const {
        // Outside counts as visited, so an anchor beyond the edge draws no codeword.
        if (row < 0 || col < 0 || row >= rows_ || col >= columns_) return true;
        return visited_[static_cast<size_t>(row) * columns_ + col] != 0;
    }

    // Positions left of or above the matrix wrap to the other side, shifted as the
    // placement prescribes; what is still outside folds back into range.
    BitPos Wrap(int row, int col) {
        // The row goes first because its column shift can make the column negative, which the next
        // test then handles. With 10 rows, (-2, 2) becomes row 8 and column 2 + 4 - 6 = 0.
        if (row < 0) {
            row += rows_;
            col += 4 - ((rows_ + 4) % 8);
        }
        if (col < 0) {
            col += columns_;
            row += 4 - ((columns_ + 4) % 8);
        }
        // The second addition is needed because % keeps the sign of a negative operand: -1 of 8
        // gives -1, then 7. This keeps the index below in range.
        row = ((row % rows_) + rows_) % rows_;
        col = ((col % columns_) + columns_) % columns_;
        visited_[static_cast<size_t>(row) * columns_ + col] = 1;
        BitPos p;
        p.row = row;
        p.column = col;
        return p;
    }

    void Emit(const std::array<BitPos, 8>& bits) { visitor_(bits, index_++); }

    // The anchor is the lower right module and the least significant bit; the other seven lie
    // above it or to its left.
    void Utah(int row, int col) {
        static constexpr int kShape[8][2] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}};
        std::array<BitPos, 8> bits;
        for (int k = 0; k < 8; ++k) bits[static_cast<size_t>(k)] = Wrap(row + kShape[k][0], col + kShape[k][1]);
        Emit(bits);
    }

    void Corner(const std::array<std::array<int, 2>, 8>& cells) {
        std::array<BitPos, 8> bits;
        for (size_t k = 0; k < 8; ++k) bits[k] = Wrap(cells[k][0], cells[k][1]);
        Emit(bits);
    }

    int rows_;
    int columns_;
    const GridMatrix::Visitor& visitor_;
    std::vector<uint8_t> visited_;
    int index_ = 0;
};

}  // namespace

// A refused size returns an empty map without calling the visitor.
std::vector<uint8_t> GridMatrix::VisitMatrix(int numRows, int numColumns, const Visitor& visitor) {
    if (!SaneSize(numRows, numColumns)) return {};
    return Placement(numRows, numColumns, visitor).Run();
}

int GridMatrix::GetKnownColorForPosition(int x, int y, int columns, int rows) {
    const DMVersion* size = VersionForDimensions(columns, rows, 0, nullptr);
    // So -1 also stands for a position outside the symbol or a size that is not in the table.
    if (size == nullptr || size->symbolColumns != columns || x < 0 || y < 0 || x >= columns || y >= rows) return -1;
    // A data region plus its one-module border on both sides; the modulo tests below repeat the
    // border for every region.
    const int blockColumns = size->regionColumns + 2;
    const int blockRows = size->regionRows + 2;
    constexpr int light = 255;  // the light colour of a sampled module
    if (x % blockColumns == 0) return 0;
    if (x % blockColumns == blockColumns - 1) return y % 2 == 1 ? 0 : light;
    if (y % blockRows == blockRows - 1) return 0;
    if (y % blockRows == 0) return x % 2 == 0 ? 0 : light;
    return -1;
}
