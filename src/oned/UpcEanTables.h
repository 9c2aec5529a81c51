// The UPC/EAN decoder's tables: symbol patterns with their pair sums, the five chain
// layouts and the parity tables, all built at compile time from the generated digit
// and parity sets. Internal to the decoder's sources.
#pragma once

#include <array>

#include "oned/UpcEan.h"
#include "oned/UpcEanPatterns.h"

namespace upc_ean {

constexpr int kMaxElements = 6;
constexpr int kDigitRows = 10;

// Element widths in modules and the sums of adjacent pairs, which the matcher compares
// separately: a pair sum stays right when the threshold moves an edge.
struct Pattern {
    int elements = 0;
    int modules = 0;
    int widths[kMaxElements] = {};
    int pairSums[kMaxElements - 1] = {};
};

constexpr Pattern MakePattern(const int* widths, int n) {
    Pattern p;
    p.elements = n;
    for (int k = 0; k < n; ++k) {
        p.widths[k] = widths[k];
        p.modules += widths[k];
        if (k > 0) p.pairSums[k - 1] = widths[k - 1] + widths[k];
    }
    return p;
}

constexpr Pattern MakeDigit(const std::array<uint8_t, 4>& set) {
    const int w[4] = {set[0], set[1], set[2], set[3]};
    return MakePattern(w, 4);
}

// Guards by UpcEanSymbolType 0 to 4.
constexpr std::array<Pattern, 5> MakeGuards() {
    constexpr int normal[] = {1, 1, 1}, centre[] = {1, 1, 1, 1, 1}, special[] = {1, 1, 1, 1, 1, 1};
    constexpr int addOn[] = {1, 1, 2}, delimiter[] = {1, 1};
    return {MakePattern(normal, 3), MakePattern(centre, 5), MakePattern(special, 6), MakePattern(addOn, 3),
            MakePattern(delimiter, 2)};
}
constexpr std::array<Pattern, 5> kGuards = MakeGuards();

// Digit rows: set A (odd parity) for parity 0, set B (even parity) for parity 1.
constexpr std::array<std::array<Pattern, kDigitRows>, 2> MakeDigits() {
    std::array<std::array<Pattern, kDigitRows>, 2> rows{};
    for (int d = 0; d < kDigitRows; ++d) {
        rows[0][d] = MakeDigit(kUpcEanSetA[d]);
        rows[1][d] = MakeDigit(kUpcEanSetB[d]);
    }
    return rows;
}
constexpr std::array<std::array<Pattern, kDigitRows>, 2> kDigits = MakeDigits();

constexpr int kDigitModules = 7;
constexpr int kDigitElements = 4;

// Chain layouts: symbol types by chain position.
struct Layout {
    int length;
    int types[15];
};
enum LayoutRow { kLayoutEan13 = 0, kLayoutEan8, kLayoutUpcE, kLayoutAddOn5, kLayoutAddOn2, kLayoutCount };
constexpr Layout kLayouts[kLayoutCount] = {
    {15, {0, 5, 5, 5, 5, 5, 5, 1, 5, 5, 5, 5, 5, 5, 0}},
    {11, {0, 5, 5, 5, 5, 1, 5, 5, 5, 5, 0}},
    {8, {0, 5, 5, 5, 5, 5, 5, 2}},
    {10, {3, 5, 4, 5, 4, 5, 4, 5, 4, 5}},
    {4, {3, 5, 4, 5}},
};

// Parities of chain positions 1 to 13 of EAN-13 by first digit 1 to 9: the six left
// digits, -1 for the centre guard, set A on the right. First digit 0 is all set A.
constexpr int kEan13Positions = 13;
constexpr std::array<std::array<int, kEan13Positions>, 9> MakeEan13Parities() {
    std::array<std::array<int, kEan13Positions>, 9> rows{};
    for (int r = 0; r < 9; ++r) {
        for (int k = 0; k < 6; ++k) rows[r][k] = kEan13FirstDigitSets[r][k];
        rows[r][6] = -1;
    }
    return rows;
}
constexpr std::array<std::array<int, kEan13Positions>, 9> Ean13FirstDigitParities = MakeEan13Parities();

// Parities of the six UPC-E digits by check digit: number system 0, and number system
// 1 (each row the complement).
constexpr std::array<std::array<int, 6>, 10> MakeUpcESets(bool complement) {
    std::array<std::array<int, 6>, 10> rows{};
    for (int c = 0; c < 10; ++c)
        for (int k = 0; k < 6; ++k) rows[c][k] = complement ? 1 - kUpcESets[c][k] : kUpcESets[c][k];
    return rows;
}
constexpr std::array<std::array<int, 6>, 10> UpcESets = MakeUpcESets(false);
constexpr std::array<std::array<int, 6>, 10> UpcESetsComplement = MakeUpcESets(true);

// Parities of the five add-on digits by the add-on's checksum.
constexpr std::array<std::array<int, 5>, 10> MakeAddOn5Parities() {
    std::array<std::array<int, 5>, 10> rows{};
    for (int c = 0; c < 10; ++c)
        for (int k = 0; k < 5; ++k) rows[c][k] = kAddOn5Sets[c][k];
    return rows;
}
constexpr std::array<std::array<int, 5>, 10> AddOn5Parities = MakeAddOn5Parities();

// A symbol code split back into digit, parity and type (5 for digits).
struct Split {
    int digit = -1;
    int parity = -1;
    int type = -1;
};

constexpr Split SplitCode(int code) {
    Split s;
    if (code < 0) return s;
    if (code < kUpcEanGuardBase) {
        s.digit = code % 10;
        s.parity = code / 10;
        s.type = Digit;
    } else {
        s.type = code - kUpcEanGuardBase;
    }
    return s;
}

}  // namespace upc_ean
