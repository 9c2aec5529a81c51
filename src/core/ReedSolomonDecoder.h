// Errors-only Reed-Solomon decoding over GF(2^m): syndromes, Euclid's algorithm for
// the error locator and evaluator, Chien search and Forney's formula.
#pragma once

#include <memory>
#include <vector>

#include "core/GaloisField.h"

struct GaloisFieldPolynomialPTRPair {
    GaloisFieldPolynomialPtr locator;    // sigma, with sigma(0) = 1
    GaloisFieldPolynomialPtr evaluator;  // omega
};

class ReedSolomonDecoder {
public:
    explicit ReedSolomonDecoder(GaloisField* field) : field(field) {}

    // received: data codewords then twoS check words, highest power first.
    // 1 when the block was a codeword or has been corrected into one (all syndromes
    // zero afterwards); -1 when it cannot be corrected, with the block left unchanged.
    // Blocks longer than size - 1, codewords outside the field and twoS outside
    // 0 .. n are refused with -1.
    int Decode(const std::shared_ptr<std::vector<int>>& received, int twoS);

    // Extended Euclid on a = x^R and b = S(x), stopped below degree R / 2.
    int RunEuclidean(GaloisFieldPolynomialPtr a, GaloisFieldPolynomialPtr b, int R,
                     GaloisFieldPolynomialPTRPair& out);
    // The field elements X whose inverses are roots of the locator; empty pointer when
    // fewer roots than its degree exist.
    std::shared_ptr<std::vector<int>> FindErrorLocations(GaloisFieldPolynomial& locator);
    std::shared_ptr<std::vector<int>> FindErrorMagnitudes(GaloisFieldPolynomial& evaluator,
                                                          const std::shared_ptr<std::vector<int>>& locations);

private:
    GaloisField* field;
};
