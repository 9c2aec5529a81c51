// The PDF417 codeword pattern table: 3 clusters x 929 codewords, searched by key.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPDF417SymbolCount = 2787;  // 3 * 929

// Two parallel arrays sorted by key. key: the distances t1..t7 of a pattern in modules,
// one nibble each with t1 highest (tk = wk + wk+1 over its eight element widths);
// value: cluster index (0, 1, 2 for the clusters 0, 3, 6) * 929 + codeword.
struct PDF417SymbolTable {
    std::array<int32_t, kPDF417SymbolCount> keys;
    std::array<int32_t, kPDF417SymbolCount> values;
};

extern const PDF417SymbolTable PDF417_SYMBOL_TABLE;
