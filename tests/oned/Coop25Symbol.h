// COOP 2 of 5, which no generator here draws, from its elements: a digit is five
// elements (bar first, two of them wide) and a narrow gap, between a start of wide,
// narrow, wide and a stop of narrow, wide, wide.
#pragma once

#include <string>

#include "support/Rasterizer.h"

inline ModuleMatrix Coop25Symbol(const std::string& digits) {
    static const char* const kDigits[] = {"WWnnn", "nnnWW", "nnWnW", "nnWWn", "nWnnW",
                                          "nWnWn", "nWWnn", "WnnnW", "WnnWn", "WnWnn"};
    std::string elements = "WnWn";
    for (char c : digits) elements += std::string(kDigits[c - '0']) + "n";
    elements += "nWW";
    ModuleMatrix m;
    m.height = 1;
    for (size_t k = 0; k < elements.size(); ++k)
        m.modules.insert(m.modules.end(), elements[k] == 'W' ? 3 : 1, k % 2 == 0 ? 1 : 0);
    m.width = static_cast<int>(m.modules.size());
    return m;
}
