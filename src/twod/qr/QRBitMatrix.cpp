// Bit-matrix access and data-mask removal.
#include <cstring>

#include "twod/qr/QRMatrixReader.h"

void QRMatrixReader::BitMatrix_init(QRBitMatrix* matrix, int width, int height) {
    // Rows are padded to whole 32-bit words, so a width of 33 gives a rowSize of 2.
    const int rowSize = width > 0 ? (width + 31) / 32 : 0;
    // A rejected size leaves every dimension zero, so BitMatrix_flip then refuses all coordinates.
    if (width <= 0 || height <= 0 || rowSize * height > QRBitMatrix::kCapacity) {
        matrix->width = matrix->height = matrix->rowSize = matrix->size = 0;
        return;
    }
    matrix->width = width;
    matrix->height = height;
    matrix->rowSize = rowSize;
    matrix->size = rowSize * height;
    // Nothing reads past the rows of the matrix: only their words are cleared.
    std::memset(matrix->bits, 0, sizeof matrix->bits[0] * static_cast<size_t>(matrix->size));
}

void QRMatrixReader::BitMatrix_flip(QRBitMatrix* matrix, int x, int y) {
    if (x < 0 || y < 0 || x >= matrix->width || y >= matrix->height) return;
    // The lowest bit of a word is its leftmost column: with rowSize 2, module (37, 2) is bit 5 of
    // word 5.
    matrix->bits[y * matrix->rowSize + x / 32] ^= 1u << (x % 32);
}

void QRMatrixReader::BitMatrix_setRegion(QRBitMatrix* matrix, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) BitMatrix_set(matrix, x, y);
}

// Here i is the row and j the column, the reverse of the (x, y) order the matrix calls take; an
// unknown mask flips nothing.
bool QRMatrixReader::DataMaskFlips(int mask, int i, int j) {
    switch (mask) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        // Both remainders must be zero, so i * j has to be a multiple of 6; mask 6 needs only an
        // even sum, so (1, 1) flips there but not here.
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        default: return false;
    }
}

// Flipping is an exclusive or, so a second call with the same mask restores the matrix.
void QRMatrixReader::UnmaskBitMatrix(int maskIndex, QRBitMatrix* matrix, int dimension) {
    for (int i = 0; i < dimension; ++i)
        for (int j = 0; j < dimension; ++j)
            if (DataMaskFlips(maskIndex, i, j)) BitMatrix_flip(matrix, j, i);
}
