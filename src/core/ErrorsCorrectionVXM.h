// Errors-and-erasures Reed-Solomon decoding over a prime field (PDF417, DotCode):
// Berlekamp-Massey started from the erasure locator, a search of the locator's roots
// over the whole field, and Forney's formula. Everything lives in the object, which
// the caller keeps on its stack (about 48 KB); nothing is allocated on the heap.
#pragma once

#include <vector>

#include "core/ErrorCorrectionConfig.h"

class ErrorsCorrectionVXM {
public:
    static constexpr int kMaxDegree = kErrorCorrectionMaxDegree;
    static constexpr int kMaxLocations = 5000;
    // Largest block the copy in Correct holds: p - 1 for the largest prime the tables hold.
    static constexpr int kMaxCodewords = kErrorCorrectionTableSize - 1;

    ErrorsCorrectionVXM() = default;
    // Points the decoder at a table block; one object may then correct many blocks.
    explicit ErrorsCorrectionVXM(const ErrorCorrectionConfig& config);

    // codewords: data then check words, highest power first; -1 marks an erasure.
    // 1 when the block is a codeword afterwards: the corrected values, all reduced
    // modulo p, are written back. 0 on failure, with the block left exactly as given.
    // Blocks of more than p - 1 codewords, negative check counts, check counts beyond
    // the work arrays and as many erasures as check words are refused at once.
    int Correct(std::vector<int>& codewords, int checkWords);

    // Set by the caller (or the constructor) before Correct.
    const int* logTable = nullptr;
    const int* antilogTable = nullptr;
    const int* inverseTable = nullptr;

    int lambda[kMaxDegree];  // locator, coefficient of z^i at index i
    int lambdaDegree = 0;
    int omega[kMaxDegree];      // modified evaluator, coefficients 0 .. checkWordCount
    int syndromes[kMaxDegree];  // [0] = 1, [j] = S_j for j = 1 .. checkWordCount
    int errorLocations[kMaxLocations];  // positions counted from the end of the block
    int errorCount = 0;
    int erasureLocations[kMaxLocations];
    int erasureCount = 0;
    int checkWordCount = 0;
    int maxDegree = 0;
    int prime = 0;

private:
    bool ConfigIsUsable() const;
    // Fills syndromes from values; true when S_1 .. S_checkWordCount are all 0.
    bool ComputeSyndromes(const int* values, int count);
    int correct_errors_erasures(int* values, int count);
    void Modified_Berlekamp_Massey();
    void init_gamma(int* gamma);
    void compute_modified_omega();
    void mult_polys(int* product, const int* a, const int* b);
};
