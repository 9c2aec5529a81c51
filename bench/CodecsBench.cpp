// Error-correction decoders on the largest blocks their symbologies produce, clean and
// with damage near their limits. Codewords are message polynomials times the code's
// generator (non-systematic, which costs the decoders the same).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/ErrorCorrectionConfig.h"
#include "core/ErrorsCorrectionVXM.h"
#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"

namespace {

// m(x) * g(x) with g(x) = product of (x - root_j), over a field given by its product,
// sum and negation; m(x) has n - roots pseudo-random coefficients below `size`.
template <typename Mul, typename Add, typename Neg>
std::vector<int> Codeword(int n, const std::vector<int>& roots, int size, Mul mul, Add add, Neg neg) {
    std::vector<int> g{1};
    for (int root : roots) {
        std::vector<int> next(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            next[i] = add(next[i], g[i]);
            next[i + 1] = add(next[i + 1], mul(g[i], neg(root)));
        }
        g = next;
    }
    std::vector<int> codeword(static_cast<size_t>(n), 0);
    for (size_t i = 0; i + roots.size() < codeword.size(); ++i) {
        const int m = 1 + static_cast<int>((i * 7919 + 13) % static_cast<size_t>(size - 1));
        for (size_t j = 0; j < g.size(); ++j) codeword[i + j] = add(codeword[i + j], mul(m, g[j]));
    }
    return codeword;
}

// Every `stride`-th codeword from the start gets a non-zero error.
std::vector<int> Damage(std::vector<int> block, int errors, int stride, int size) {
    const int n = static_cast<int>(block.size());
    for (int i = 0; i < errors; ++i) {
        int& v = block[static_cast<size_t>(i * stride % n)];
        v = (v + 1 + (i * 37) % (size - 1)) % size;
    }
    return block;
}

void RunReedSolomon(benchmark::State& state, GaloisField* field, int n, int twoS) {
    const int errors = static_cast<int>(state.range(0));
    std::vector<int> roots;
    for (int j = 0; j < twoS; ++j) roots.push_back(field->Exp(j + field->GeneratorBase()));
    const std::vector<int> codeword = Codeword(
        n, roots, field->Size(), [field](int a, int b) { return field->Multiply(a, b); },
        [](int a, int b) { return a ^ b; }, [](int a) { return a; });
    const std::vector<int> damaged = Damage(codeword, errors, 7, field->Size());
    auto block = std::make_shared<std::vector<int>>();
    for (auto _ : state) {
        *block = damaged;
        ReedSolomonDecoder decoder(field);
        if (decoder.Decode(block, twoS) != 1) state.SkipWithError("not corrected");
    }
}

// Largest QR block: 153 codewords with 30 check words.
void BM_ReedSolomonQR(benchmark::State& state) { RunReedSolomon(state, GaloisField::QR_CODE_FIELD_256, 153, 30); }
BENCHMARK(BM_ReedSolomonQR)->Arg(0)->Arg(15);

// Largest Aztec symbol: 1437 twelve-bit codewords; 400 check words.
void BM_ReedSolomonAztec12(benchmark::State& state) {
    RunReedSolomon(state, GaloisField::AZTEC_DATA_12, 1437, 400);
}
BENCHMARK(BM_ReedSolomonAztec12)->Arg(0)->Arg(200);

void RunPrimeField(benchmark::State& state, const ErrorCorrectionConfig& config, int n, int checkWords) {
    const int errors = static_cast<int>(state.range(0));
    const int erasures = static_cast<int>(state.range(1));
    const int p = config.prime;
    std::vector<int> roots;
    for (int j = 1; j <= checkWords; ++j) roots.push_back(config.antilog[static_cast<size_t>(j % (p - 1))]);
    const std::vector<int> codeword = Codeword(
        n, roots, p, [p](int a, int b) { return a * b % p; }, [p](int a, int b) { return (a + b) % p; },
        [p](int a) { return (p - a) % p; });
    std::vector<int> damaged = Damage(codeword, errors, 5, p);
    for (int i = 0; i < erasures; ++i) damaged[static_cast<size_t>(n - 1 - 3 * i)] = -1;
    auto decoder = std::make_unique<ErrorsCorrectionVXM>(config);
    std::vector<int> block;
    for (auto _ : state) {
        block = damaged;
        if (decoder->Correct(block, checkWords) != 1) state.SkipWithError("not corrected");
    }
}

// Largest PDF417 symbol: 928 codewords, level 8 (512 check words).
void BM_PrimeFieldPDF417(benchmark::State& state) { RunPrimeField(state, pdfErrorCorrectionConfig, 928, 512); }
BENCHMARK(BM_PrimeFieldPDF417)->Args({0, 0})->Args({100, 50});

// One full DotCode block: 112 codewords, 38 check words decoded.
void BM_PrimeFieldDotCode(benchmark::State& state) { RunPrimeField(state, dotcodeErrorCorrectionConfig, 112, 38); }
BENCHMARK(BM_PrimeFieldDotCode)->Args({0, 0})->Args({8, 10});

}  // namespace
