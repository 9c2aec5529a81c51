// The 34 MicroPDF417 symbol sizes.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPDFMicroVersionCount = 34;

// Columns of VXPDFMICRO_VERSION_TABLE.
enum VXPDFMicroVersionColumn : int {
    kMicroColumns = 0,     // data columns
    kMicroRows = 1,
    kMicroCodewords = 2,   // data and error-correction codewords
    kMicroECCodewords = 3,
    kMicroLeftRAP = 4,     // left row address pattern (1..52) of row 0; row r carries it + r
    kMicroRAPOffset = 5,   // right RAP = left RAP + offset (1 or 2 columns) or + 2 * offset
};

// MicroPDF417 sizes (ISO/IEC 24728), one row per size in the symbology's order;
// RAP numbers count cyclically in 1..52.
inline constexpr std::array<std::array<int32_t, 6>, kPDFMicroVersionCount> VXPDFMICRO_VERSION_TABLE = {{
    {{1, 11, 11, 7, 1, 8}},   // 0
    {{1, 14, 14, 7, 8, 0}},
    {{1, 17, 17, 7, 36, 0}},
    {{1, 20, 20, 8, 19, 0}},
    {{1, 24, 24, 8, 9, 8}},
    {{1, 28, 28, 8, 25, 8}},  // 5
    {{2, 8, 16, 8, 1, 0}},
    {{2, 11, 22, 9, 1, 8}},
    {{2, 14, 28, 9, 8, 0}},
    {{2, 17, 34, 10, 36, 0}},
    {{2, 20, 40, 11, 19, 0}},  // 10
    {{2, 23, 46, 13, 9, 8}},
    {{2, 26, 52, 15, 27, 8}},
    {{3, 6, 18, 12, 1, 0}},
    {{3, 8, 24, 14, 7, 0}},
    {{3, 10, 30, 16, 15, 0}},  // 15
    {{3, 12, 36, 18, 25, 0}},
    {{3, 15, 45, 21, 37, 0}},
    {{3, 20, 60, 26, 1, 16}},
    {{3, 26, 78, 32, 1, 8}},
    {{3, 32, 96, 38, 21, 8}},  // 20
    {{3, 38, 114, 44, 15, 16}},
    {{3, 44, 132, 50, 1, 24}},
    {{4, 4, 16, 8, 47, 24}},
    {{4, 6, 24, 12, 1, 0}},
    {{4, 8, 32, 14, 7, 0}},  // 25
    {{4, 10, 40, 16, 15, 0}},
    {{4, 12, 48, 18, 25, 0}},
    {{4, 15, 60, 21, 37, 0}},
    {{4, 20, 80, 26, 1, 16}},
    {{4, 26, 104, 32, 1, 8}},  // 30
    {{4, 32, 128, 38, 21, 8}},
    {{4, 38, 152, 44, 15, 16}},
    {{4, 44, 176, 50, 1, 24}},
}};
