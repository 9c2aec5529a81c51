// A plain systematic Reed-Solomon encoder and syndrome check over GaloisField, written
// from the code's definition only so that decoder tests do not grade their own work.
#pragma once

#include <vector>

#include "core/GaloisField.h"

namespace testcodec {

// g(x) = product over j < twoS of (x - alpha^(j + generatorBase)), highest power first.
inline std::vector<int> Generator(const GaloisField& field, int twoS) {
    std::vector<int> g{1};
    for (int j = 0; j < twoS; ++j) {
        const int root = field.Exp(j + field.GeneratorBase());
        std::vector<int> next(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            next[i] ^= g[i];
            next[i + 1] ^= field.Multiply(g[i], root);
        }
        g = next;
    }
    return g;
}

// data followed by the remainder of data * x^twoS divided by g(x).
inline std::vector<int> Encode(const GaloisField& field, const std::vector<int>& data, int twoS) {
    const std::vector<int> g = Generator(field, twoS);
    std::vector<int> work(data);
    work.resize(data.size() + static_cast<size_t>(twoS), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int lead = work[i];
        if (lead == 0) continue;
        for (size_t j = 1; j < g.size(); ++j) work[i + j] ^= field.Multiply(g[j], lead);
    }
    std::vector<int> codeword(data);
    codeword.insert(codeword.end(), work.begin() + static_cast<long>(data.size()), work.end());
    return codeword;
}

inline int EvaluateBlock(const GaloisField& field, const std::vector<int>& block, int x) {
    int value = 0;
    for (int c : block) value = field.Multiply(value, x) ^ c;
    return value;
}

inline bool AllSyndromesZero(const GaloisField& field, const std::vector<int>& block, int twoS) {
    for (int j = 0; j < twoS; ++j) {
        if (EvaluateBlock(field, block, field.Exp(j + field.GeneratorBase())) != 0) return false;
    }
    return true;
}

}  // namespace testcodec
