#include "dotcode/DotcodeDecoder.h"

#include <algorithm>
#include <cstddef>

#include "dotcode/DotcodeContainer.h"
#include "dotcode/DotcodeErrorCorrection.h"

namespace {

// What masking added to data codeword i is i times the mask's weight; unmasking adds
// i times these steps. Mask 0 (and a mask value the correction turned into something
// else) leaves the codewords alone.
constexpr int DOTCODE_MASK_STEPS[4] = {0, -3, -7, -17};

int MaskStep(int mask) { return mask >= 1 && mask <= 3 ? DOTCODE_MASK_STEPS[mask] : 0; }

size_t Erasures(const std::vector<int>& elements) {
    return static_cast<size_t>(std::count(elements.begin(), elements.end(), -1));
}

enum CodeSet { kCodeSetA = 1, kCodeSetB = 2, kCodeSetC = 3 };

}  // namespace

int DotcodeDecoder::GetCodewordIndex(int pattern) {
    for (int v = 0; v < kDotcodeCodewordCount; ++v)
        if (DOTCODE_CODEWORD_PATTERNS[v] == pattern) return v;
    return -1;
}

std::vector<int> DotcodeDecoder::ReadCodewords(const VXRectInt& bounds, bool mirrored) const {
    const DotcodeContainer& c = *container;
    const int width = bounds.maxX - bounds.minX + 1;
    // Lines run across the symbol's odd dimension: rows when the width is even, columns
    // when it is odd; either way there is an odd number of lines (lastLine is even) and an
    // even number of positions on each (lastPosition is odd).
    int lastLine = 0, lastPosition = 0;
    VXPointInt origin, along, across;
    if (width % 2 == 0) {
        lastLine = bounds.maxY - bounds.minY;
        lastPosition = bounds.maxX - bounds.minX;
        // The first position of the first line lies on the dots' checkerboard; the
        // corner column that holds neither of its corner cells is the symbol's far side.
        if (c.State(bounds.minX, bounds.minY) == kVXLatticeUnvisited &&
            c.State(bounds.minX, bounds.maxY) == kVXLatticeUnvisited) {
            origin = {bounds.maxX, bounds.minY};
            along = {-1, 0};
            across = {0, 1};
        } else {
            origin = {bounds.minX, bounds.maxY};
            along = {1, 0};
            across = {0, -1};
        }
    } else {
        lastLine = bounds.maxX - bounds.minX;
        lastPosition = bounds.maxY - bounds.minY;
        if (c.State(bounds.minX, bounds.minY) == kVXLatticeUnvisited &&
            c.State(bounds.maxX, bounds.minY) == kVXLatticeUnvisited) {
            origin = {bounds.maxX, bounds.maxY};
            along = {0, -1};
            across = {-1, 0};
        } else {
            origin = {bounds.minX, bounds.minY};
            along = {0, 1};
            across = {1, 0};
        }
    }
    if (mirrored) {
        origin = {origin.x + lastLine * across.x, origin.y + lastLine * across.y};
        across = {-across.x, -across.y};
    }

    std::vector<uint8_t> bits;
    auto read = [&](int line, int position) {
        const int x = origin.x + position * along.x + line * across.x;
        const int y = origin.y + position * along.y + line * across.y;
        bits.push_back(c.State(x, y) == kVXLatticeDot ? 1 : 0);
    };
    // Each line reads the positions of its checkerboard parity; the four corners and the
    // last positions next to them come at the end, in a fixed order.
    auto lastOf = [&](int line) { return line % 2 == 0 ? lastPosition - 1 : lastPosition; };
    for (int u = 0; u <= lastLine; ++u) {
        int first = u % 2;
        int last = lastOf(u);
        if (u == 0 || u == lastLine) {
            first += 2;
            last -= 2;
        } else if (u == 1 || u == lastLine - 1) {
            last -= 2;
        }
        for (int j = first; j <= last; j += 2) read(u, j);
    }
    read(lastLine, lastOf(lastLine));
    read(0, lastOf(0));
    read(lastLine - 1, lastOf(lastLine - 1));
    read(1, lastOf(1));
    read(lastLine, lastLine % 2);
    read(0, 0);

    std::vector<int> elements;
    if (bits.size() < 2) return elements;
    elements.push_back(bits[0] * 2 + bits[1]);
    for (size_t i = 2; i + 9 <= bits.size(); i += 9) {
        int pattern = 0;
        for (size_t b = 0; b < 9; ++b) pattern = pattern * 2 + bits[i + b];
        elements.push_back(pattern);
    }
    // A symbol never holds a multiple of 3 codewords: a pattern that would make one is
    // padding dots.
    if (elements.size() % 3 == 0) elements.pop_back();
    for (size_t i = 1; i < elements.size(); ++i) elements[i] = GetCodewordIndex(elements[i]);
    return elements;
}

std::vector<int> DotcodeDecoder::GetCodewordsFromBoundary(VXRectInt bounds) {
    const int width = bounds.spanX, height = bounds.spanY;
    if (width != bounds.maxX - bounds.minX + 1 || height != bounds.maxY - bounds.minY + 1) return {};
    if (width < 5 || height < 5 || (width + height) % 2 == 0) return {};

    std::vector<int> elements = ReadCodewords(bounds, false);
    std::vector<int> mirrored = ReadCodewords(bounds, true);
    if (!mirrored.empty() && Erasures(mirrored) < Erasures(elements)) elements.swap(mirrored);

    DotcodeErrorCorrection correction;
    if (!correction.Correct(elements)) return {};

    const int n = static_cast<int>(elements.size());
    const int dataCount = n - 3 - n / 3;
    if (dataCount < 1) return {};
    const int step = MaskStep(elements[0]);
    std::vector<int> data(static_cast<size_t>(dataCount));
    for (int i = 0; i < dataCount; ++i) {
        const int v = (elements[static_cast<size_t>(i) + 1] + step * i) % kDotcodeCodewordCount;
        data[static_cast<size_t>(i)] = v < 0 ? v + kDotcodeCodewordCount : v;
    }
    return data;
}

std::vector<uint8_t> DotcodeDecoder::DecodeCodewords(std::vector<int> codewords) {
    container->gs1Flag = 0;
    std::vector<uint8_t> out;
    int set = kCodeSetC, returnSet = kCodeSetC;
    int shiftCount = -1;
    int pendingTen = -1;  // codewords still to pass before the "10" after a "17"
    bool fnc1First = false, fnc1Second = false;
    auto digits = [&](int v) {
        out.push_back(static_cast<uint8_t>('0' + v / 10));
        out.push_back(static_cast<uint8_t>('0' + v % 10));
    };
    auto shift = [&](int to, int count) {
        returnSet = set;
        shiftCount = count;
        set = to;
    };
    for (const int w : codewords) {
        // 108 and 110 to 112 open byte, extended-channel and structured-append data,
        // which this decoder does not read: a message holding them would come out
        // garbled. 109 (FNC3) only marks a reader-initialisation symbol and adds nothing.
        if (w >= 108 && w != 109) {
            container->gs1Flag = 0;
            return {};
        }
        if (shiftCount == 0) {
            set = returnSet;
            shiftCount = -1;
        }
        if (pendingTen == 0) {
            digits(10);
            pendingTen = -1;
        } else if (pendingTen > 0) {
            --pendingTen;
        }
        if (w == 107) {
            // FNC1 before the first or the second character marks the message as not GS1
            // data; anywhere else it separates GS1 fields.
            if (out.empty())
                fnc1First = true;
            else if (out.size() == 1)
                fnc1Second = true;
            else
                out.push_back(29);
        }
        if (shiftCount > 0) --shiftCount;
        switch (set) {
            case kCodeSetC:
                if (w >= 0 && w <= 99) {
                    digits(w);
                } else if (w == 100) {
                    digits(17);
                    pendingTen = 3;
                } else if (w == 101) {
                    set = kCodeSetA;
                } else if (w >= 102 && w <= 105) {
                    shift(kCodeSetB, w - 101);
                } else if (w == 106) {
                    set = kCodeSetB;
                }
                break;
            case kCodeSetA:
                if (w >= 0 && w <= 63) {
                    out.push_back(static_cast<uint8_t>(w + 32));
                } else if (w >= 64 && w <= 95) {
                    out.push_back(static_cast<uint8_t>(w - 64));
                } else if (w >= 96 && w <= 101) {
                    shift(kCodeSetB, w - 95);
                } else if (w == 102) {
                    set = kCodeSetB;
                } else if (w >= 103 && w <= 105) {
                    shift(kCodeSetC, w - 101);
                } else if (w == 106) {
                    set = kCodeSetC;
                }
                break;
            default:  // Code Set B
                if (w >= 0 && w <= 95) {
                    out.push_back(static_cast<uint8_t>(w + 32));
                } else if (w == 96) {
                    out.push_back(13);
                    out.push_back(10);
                } else if (w >= 97 && w <= 100) {
                    // HT, FS, GS, RS.
                    static constexpr uint8_t kControls[4] = {9, 28, 29, 30};
                    out.push_back(kControls[w - 97]);
                } else if (w == 101) {
                    shift(kCodeSetA, 1);
                } else if (w == 102) {
                    set = kCodeSetA;
                } else if (w >= 103 && w <= 105) {
                    shift(kCodeSetC, w - 101);
                } else if (w == 106) {
                    set = kCodeSetC;
                }
                break;
        }
    }
    // A date field "17" that ends the message still closes with its "10".
    if (pendingTen == 0) digits(10);
    // A message that opens with two digits is GS1 data unless an FNC1 says otherwise. Every
    // GS1 element string opens so; a digit before any other character ("0U", "1A") is
    // plain data, which writers mark with no FNC1.
    auto digit = [](uint8_t b) { return b >= '0' && b <= '9'; };
    if (out.size() >= 2 && !fnc1First && !fnc1Second && digit(out[0]) && digit(out[1])) container->gs1Flag = 1;
    return out;
}
