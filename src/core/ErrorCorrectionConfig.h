// Read-only tables of a prime field GF(p) with primitive element 3, as read by the
// errors-and-erasures decoder ErrorsCorrectionVXM.
#pragma once

#include <array>

constexpr int kErrorCorrectionTableSize = 1024;  // primes up to 1024 fit
constexpr int kErrorCorrectionMaxDegree = 513;   // capacity of every work polynomial

struct ErrorCorrectionConfig {
    // log[3^k mod p] = k for k = 1 .. p - 1, so log[1] = p - 1 (a root at 1 is position 0);
    // log[0] = -1.
    std::array<int, kErrorCorrectionTableSize> log;
    // antilog[k] = 3^k mod p for k = 0 .. p - 1.
    std::array<int, kErrorCorrectionTableSize> antilog;
    // inverse[a] * a = 1 mod p for a = 1 .. p - 1; inverse[0] = -1.
    std::array<int, kErrorCorrectionTableSize> inverse;
    int maxDegree;
    int prime;
};
static_assert(sizeof(ErrorCorrectionConfig) == 3074 * sizeof(int), "the block is 3074 ints");

// The tables of GF(prime) for a prime up to 1024 of which 3 is a primitive root; the
// entries above prime - 1 stay 0.
constexpr ErrorCorrectionConfig BuildErrorCorrectionConfig(int prime) {
    ErrorCorrectionConfig config{};
    config.maxDegree = kErrorCorrectionMaxDegree;
    config.prime = prime;
    int x = 1;
    config.antilog[0] = 1;
    for (int k = 1; k < prime; ++k) {
        x = x * 3 % prime;
        config.antilog[k] = x;
        config.log[x] = k;
    }
    config.log[0] = -1;
    config.inverse[0] = -1;
    // 3^k * 3^(p - 1 - k) = 3^(p - 1) = 1.
    for (int a = 1; a < prime; ++a) config.inverse[a] = config.antilog[prime - 1 - config.log[a]];
    return config;
}

// PDF417 check words over GF(929) and DotCode check words over GF(113). Both are
// constant-initialised: ready before any static initialiser runs, never destroyed.
extern const ErrorCorrectionConfig pdfErrorCorrectionConfig;
extern const ErrorCorrectionConfig dotcodeErrorCorrectionConfig;
