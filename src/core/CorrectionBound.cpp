/*
 * Judges a correction by the odds that random codewords would pass as a symbol. The sum is kept in
 * log2 throughout, since its terms can outgrow a double. CorrectionStandsPerFrame adds the
 * decodings per frame to that logarithm and compares the total with the limit.
 */
#include "core/CorrectionBound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

double Log2FalsePass(int n, int errors, int data, int bits) {
    // log2 of the sum, term by term: log2 C(n,i) + i log2(q-1), added as powers of two.
    const double log2Alphabet = std::log2(std::ldexp(1.0, bits) - 1.0);
    double log2Binomial = 0.0, log2Sum = 0.0;  // the i = 0 term is 1
    for (int i = 1; i <= errors; ++i) {
        // C(n,i) is C(n,i-1) times (n-i+1)/i.
        log2Binomial += std::log2(static_cast<double>(n - i + 1) / static_cast<double>(i));
        const double term = log2Binomial + i * log2Alphabet;
        const double high = std::max(log2Sum, term), low = std::min(log2Sum, term);
        log2Sum = high + std::log2(1.0 + std::exp2(low - high));
    }
    return log2Sum - static_cast<double>(n - data) * bits;
}

int CorrectedCodewords(const std::vector<int>& received, const std::vector<int>& corrected) {
    int errors = 0;
    const std::size_t n = std::min(received.size(), corrected.size());
    for (std::size_t i = 0; i < n; ++i) errors += received[i] != corrected[i] ? 1 : 0;
    return errors;
}

bool CorrectionStandsPerFrame(int n, int errors, int data, int bits, double log2DecodingsPerFrame) {
    if (errors == 0) return true;
    if (2 * errors > n - data) return false;
    // With n 26, data 16, 8 bits and 5 errors the chance is about 2^-24.02, so 16 decodings stand
    // and 32 do not.
    return log2DecodingsPerFrame + Log2FalsePass(n, errors, data, bits) <= kLog2FrameFalsePassLimit;
}
