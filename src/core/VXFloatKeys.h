// Floats compared and kept by their bits: memos that give back what a computation gave
// hold only for inputs identical to the last bit (0.0f and -0.0f, or two NaNs, are not
// interchangeable there). The hash is for keys of in-memory tables; not cryptographic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint32_t VXFloatBits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline bool VXSameBits(float a, float b) { return VXFloatBits(a) == VXFloatBits(b); }

// Word by word (FNV-1a over 32-bit words), from VXHashWords' start or a hash of the
// words before; VXHashWordsKey folds the result to a table key.
constexpr uint64_t kVXHashWordsStart = 0xCBF29CE484222325ull;

inline uint64_t VXHashWords(const uint32_t* words, size_t count, uint64_t h = kVXHashWordsStart) {
    for (size_t i = 0; i < count; ++i) h = (h ^ words[i]) * 0x100000001B3ull;
    return h;
}

inline size_t VXHashWordsKey(uint64_t h) { return static_cast<size_t>(h ^ (h >> 32)); }
