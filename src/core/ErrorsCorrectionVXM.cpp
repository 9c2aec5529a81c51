/*
 * Corrects errors and erasures in a block of codewords, working on a reduced copy. Correct records
 * the erasures and computes the syndromes; only non-zero syndromes lead into the locator and
 * evaluator steps, which hand their results on through the object's arrays. The roots of lambda
 * give the positions, omega the amounts to subtract, and a second syndrome pass must come out zero
 * before the copy is written back. As each step reads what the previous one left in the members,
 * an object can work on one block at a time.
 */
#include "core/ErrorsCorrectionVXM.h"

#include <algorithm>
#include <array>

// Keeps pointers into config, which must therefore outlive the decoder.
ErrorsCorrectionVXM::ErrorsCorrectionVXM(const ErrorCorrectionConfig& config)
    : logTable(config.log.data()),
      antilogTable(config.antilog.data()),
      inverseTable(config.inverse.data()),
      maxDegree(config.maxDegree),
      prime(config.prime) {}

bool ErrorsCorrectionVXM::ConfigIsUsable() const {
    return logTable && antilogTable && inverseTable && prime >= 2 && prime <= kErrorCorrectionTableSize &&
           maxDegree >= 1 && maxDegree <= kMaxDegree;
}

int ErrorsCorrectionVXM::Correct(std::vector<int>& codewords, int checkWords) {
    if (!ConfigIsUsable()) return 0;
    const int n = static_cast<int>(codewords.size());
    // The counts come from symbol data. Positions must map to distinct powers of 3, and
    // syndromes[checkWords] must lie inside the work arrays.
    if (n > prime - 1 || n > kMaxCodewords || checkWords < 0 || checkWords > maxDegree - 1) return 0;

    checkWordCount = checkWords;
    errorCount = 0;
    erasureCount = 0;

    // Work on a copy so that a failed block reaches the caller untouched.
    std::array<int, kMaxCodewords> values;
    for (int i = 0; i < n; ++i) {
        const int v = codewords[static_cast<size_t>(i)];
        if (v == -1) {
            // The location is the codeword's power: in a block of 10, index 2 has location 7 and
            // weighs 3^(7j) in S_j.
            erasureLocations[erasureCount++] = n - 1 - i;
            values[static_cast<size_t>(i)] = 0;
        } else {
            // Brings negative values into range as well: with p = 929, -5 becomes 924 and 930
            // becomes 1.
            values[static_cast<size_t>(i)] = (v % prime + prime) % prime;
        }
    }
    // At least one check word must remain beyond the erasures. With checkWords 0 the test reads 0
    // >= 0, so such a block is refused too.
    if (erasureCount >= checkWordCount) return 0;

    if (!ComputeSyndromes(values.data(), n)) {
        if (correct_errors_erasures(values.data(), n) < 0) return 0;
        if (!ComputeSyndromes(values.data(), n)) return 0;
    }
    std::copy(values.begin(), values.begin() + n, codewords.begin());
    return 1;
}

bool ErrorsCorrectionVXM::ComputeSyndromes(const int* values, int count) {
    std::fill(syndromes + 1, syndromes + maxDegree, 0);
    syndromes[0] = 1;
    bool allZero = true;
    for (int j = 1; j <= checkWordCount; ++j) {
        // checkWordCount may exceed p - 1, where the table holds only zeros. Powers of 3 repeat
        // after p - 1 steps, so for p = 113, j = 113 reads antilog[1] = 3.
        const int x = antilogTable[j % (prime - 1)];  // 3^j
        int s = 0;
        for (int i = 0; i < count; ++i) s = (s * x + values[i]) % prime;
        syndromes[j] = s;
        if (s != 0) allZero = false;
    }
    return allZero;
}

void ErrorsCorrectionVXM::init_gamma(int* gamma) {
    std::fill(gamma, gamma + kMaxDegree, 0);
    gamma[0] = 1;
    for (int e = 0; e < erasureCount; ++e) {
        const int location = erasureLocations[e];
        const int x = (location >= 0 && location < prime) ? antilogTable[location] : 0;
        const int minusX = (prime - x) % prime;
        // gamma *= (1 - x z); the degree stays below erasureCount < checkWordCount.
        for (int i = std::min(e + 1, maxDegree - 1); i >= 1; --i) {
            // Running i downwards keeps gamma[i - 1] at its value from before this factor.
            gamma[i] = (gamma[i] + minusX * gamma[i - 1]) % prime;
        }
    }
}

// Extends the erasure locator to one that covers the errors too. psi is the current locator, L its
// assumed length and D the correction term, multiplied by z each round; d measures how far psi
// fails to predict syndrome r + 1.
void ErrorsCorrectionVXM::Modified_Berlekamp_Massey() {
    std::array<int, kMaxDegree> gamma{};
    std::array<int, kMaxDegree> psi{};
    std::array<int, kMaxDegree> psi2{};
    std::array<int, kMaxDegree> D{};

    init_gamma(gamma.data());
    psi = gamma;
    D[0] = 0;
    for (int i = 1; i < maxDegree; ++i) D[i] = gamma[i - 1];

    int L = erasureCount;
    int k = -1;
    for (int r = erasureCount; r < checkWordCount; ++r) {
        // L never exceeds r + 1, so every syndrome index below is in 0 .. r + 1.
        int d = 0;
        const int top = std::min({L, r + 1, maxDegree - 1});
        for (int i = 0; i <= top; ++i) d = (d + psi[i] * syndromes[r + 1 - i]) % prime;

        if (d != 0) {
            for (int i = 0; i < maxDegree; ++i) psi2[i] = (psi[i] + (prime - d) * D[i]) % prime;
            if (L < r - k) {
                const int L2 = r - k;
                const int inverseD = inverseTable[d];
                // Must read psi before psi2 replaces it, since D needs the locator from before the
                // length change.
                for (int i = 0; i < maxDegree; ++i) D[i] = psi[i] * inverseD % prime;
                k = r - L;
                L = L2;
            }
            psi = psi2;
        }
        for (int i = maxDegree - 1; i >= 1; --i) D[i] = D[i - 1];
        D[0] = 0;
    }

    lambdaDegree = 0;
    for (int i = 0; i < maxDegree; ++i) {
        lambda[i] = psi[i];
        if (psi[i] > 0) lambdaDegree = i;
    }
    compute_modified_omega();
}

void ErrorsCorrectionVXM::mult_polys(int* product, const int* a, const int* b) {
    std::fill(product, product + 2 * maxDegree, 0);
    for (int i = 0; i < maxDegree; ++i) {
        if (a[i] == 0) continue;
        for (int j = 0; j < maxDegree; ++j) product[i + j] = (product[i + j] + b[j] * a[i]) % prime;
    }
}

void ErrorsCorrectionVXM::compute_modified_omega() {
    std::array<int, 2 * kMaxDegree> product;
    mult_polys(product.data(), lambda, syndromes);
    std::fill(omega, omega + maxDegree, 0);
    // Terms above z^checkWordCount depend on syndromes that were not computed, so they are
    // dropped.
    for (int i = 0; i <= checkWordCount; ++i) omega[i] = product[static_cast<size_t>(i)];
}

int ErrorsCorrectionVXM::correct_errors_erasures(int* values, int count) {
    Modified_Berlekamp_Massey();

    // Roots of the locator over every non-zero element; they cover the erasures too.
    errorCount = 0;
    for (int z = 1; z < prime; ++z) {
        int sum = 0;
        for (int c = checkWordCount; c >= 0; --c) sum = (sum * z + lambda[c]) % prime;
        // A root is the inverse of 3^location. With p = 929, z = 1 has log 928 and gives location
        // 0; z = 3 has log 1 and gives location 927.
        if (sum == 0 && errorCount < kMaxLocations) errorLocations[errorCount++] = prime - 1 - logTable[z];
    }
    // Fewer distinct roots than the degree means the locator matches no set of positions.
    if (errorCount != lambdaDegree) return -1;
    if (checkWordCount < 4) return -1;

    // Keep two check words in reserve against miscorrection when there are few errors.
    const int errors = errorCount - erasureCount;
    const int erasures = erasureCount;
    // With 8 check words, 4 errors cost 8 and pass, while 3 errors and 1 erasure cost 7 against a
    // limit of 6 and fail.
    const int limit = errors > 3 ? checkWordCount : checkWordCount - 2;
    if (2 * errors + erasures > limit) return -1;
    if (errorCount == 0) return 0;
    for (int i = 0; i < errorCount; ++i) {
        // Such a location lies before the start of the block and would give a negative index
        // below.
        if (errorLocations[i] >= count) return -1;
    }

    for (int i = 0; i < errorCount; ++i) {
        const int location = errorLocations[i];
        const int x = antilogTable[location];  // 3^location; location is below p - 1
        const int xInverse = inverseTable[x];

        int omegaValue = 0;
        for (int j = checkWordCount; j >= 0; --j) omegaValue = (omegaValue * xInverse + omega[j]) % prime;
        const int numerator = (prime - x) * omegaValue % prime;

        int denominator = 0;
        for (int j = errorCount - 1; j >= 0; --j) {
            const int derivative = (j + 1) * lambda[j + 1] % prime;
            denominator = (denominator * xInverse + derivative) % prime;
        }
        // Simple roots always have a non-zero derivative; anything else is no valid decode.
        if (denominator == 0) return -1;

        // The value is 0 for an erased codeword that really was 0, as Correct had filled it in.
        const int value = numerator == 0 ? 0 : numerator * inverseTable[denominator] % prime;
        int& target = values[count - 1 - location];
        target = (target + prime - value) % prime;
    }
    return 0;
}
