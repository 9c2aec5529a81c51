// Reed-Solomon decoding of blocks that are no codeword within reach, as the Data
// Matrix road meets them on every grid of a frame that holds another symbology: the
// decoder must refuse them, and most of its work on a frame goes there.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"

namespace {

// Arg 0: block length, arg 1: check words. A fixed set of random words, decoded in turn.
void BM_ReedSolomonRefusesRandomDataMatrixBlocks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int twoS = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::vector<std::vector<int>> words(64, std::vector<int>(static_cast<size_t>(n)));
    for (auto& w : words)
        for (int& v : w) v = static_cast<int>(rng() & 0xFF);
    auto block = std::make_shared<std::vector<int>>();
    size_t next = 0;
    for (auto _ : state) {
        *block = words[next];
        next = (next + 1) % words.size();
        ReedSolomonDecoder decoder(GaloisField::DATA_MATRIX_FIELD_256);
        benchmark::DoNotOptimize(decoder.Decode(block, twoS));
    }
}
// The 26 x 26 block (the size a miscounted QR grid lands on), 16 x 16 and 10 x 10.
BENCHMARK(BM_ReedSolomonRefusesRandomDataMatrixBlocks)->Args({72, 28})->Args({24, 12})->Args({8, 5});

}  // namespace
