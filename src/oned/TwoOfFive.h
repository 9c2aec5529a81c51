// The digit patterns the 2 of 5 symbologies share: five elements, two of them wide.
#pragma once

#include <array>
#include <cstdint>

// Digits 0 to 9, 1 = wide.
constexpr std::array<std::array<uint8_t, 5>, 10> kTwoOfFiveDigits = {{
    {{0, 0, 1, 1, 0}},
    {{1, 0, 0, 0, 1}},
    {{0, 1, 0, 0, 1}},
    {{1, 1, 0, 0, 0}},
    {{0, 0, 1, 0, 1}},
    {{1, 0, 1, 0, 0}},
    {{0, 1, 1, 0, 0}},
    {{0, 0, 0, 1, 1}},
    {{1, 0, 0, 1, 0}},
    {{0, 1, 0, 1, 0}},
}};

// A row of ten entries with the digit's five elements at the even entries and narrow
// elements between them: one colour of a character that spreads over both.
inline std::array<uint8_t, 10> VXTwoOfFiveSpread(int digit) {
    std::array<uint8_t, 10> row{};
    for (int k = 0; k < 5; ++k) row[static_cast<size_t>(2 * k)] = kTwoOfFiveDigits[static_cast<size_t>(digit)][static_cast<size_t>(k)];
    return row;
}
