#include "core/VXRowRuns.h"

#include <algorithm>

#include "core/VXLineKernels.h"

int VXRowRuns(const uint8_t* row, int left, int right, int t, int* runs, int* starts, std::vector<uint8_t>& bits) {
    int count = 0;
    int start = left;
    const int n = right - left;
    // Where there is a vector form, the colour changes come from colour bits (dark:
    // below t + 1) made in it, 64 pixels at a time.
    const VXLineKernels* vector = t >= 0 && t <= 254 && n >= 16 ? VXActiveLineKernels() : nullptr;
    if (vector == nullptr) {
        bool light = row[left] > t;
        for (int x = left + 1; x <= right; ++x) {
            const bool l = x < right && row[x] > t;
            if (x == right || l != light) {
                runs[count] = x - start;
                starts[count] = start;
                ++count;
                start = x;
                light = l;
            }
        }
        return count;
    }
    // Whole sixteens in vector form (it reads exactly those pixels), then the rest from
    // the row's last sixteen (n is at least sixteen), shifted down to the first pixel
    // not yet coded.
    const int whole = n / 16 * 16;
    const size_t words = (static_cast<size_t>(n) + 63) / 64;
    bits.assign(words * 8, 0);
    vector->colourBits(row + left, whole, static_cast<uint8_t>(t + 1), bits.data());
    if (whole < n) {
        uint8_t last[2];
        vector->colourBits(row + right - 16, 16, static_cast<uint8_t>(t + 1), last);
        const unsigned rest = (last[0] | static_cast<unsigned>(last[1]) << 8) >> (16 - (n - whole));
        bits[static_cast<size_t>(whole) / 8] = static_cast<uint8_t>(rest & 0xFF);
        bits[static_cast<size_t>(whole) / 8 + 1] = static_cast<uint8_t>(rest >> 8);
    }
    uint64_t previous = bits[0] & 1u;
    for (int base = 0; base < n; base += 64) {
        const uint64_t word = VXColourBitsWord(bits.data() + base / 8);
        uint64_t changes = word ^ ((word << 1) | previous);
        const int valid = std::min(64, n - base);
        if (valid < 64) changes &= (uint64_t{1} << valid) - 1;
        previous = word >> 63;
        for (; changes != 0; changes &= changes - 1) {
            const int x = left + base + __builtin_ctzll(changes);
            runs[count] = x - start;
            starts[count] = start;
            ++count;
            start = x;
        }
    }
    runs[count] = right - start;
    starts[count] = start;
    return count + 1;
}
