// The linear cross-symbology sweep (support/LinearSweep.h): every symbol of the list
// drawn at zint's scales 1 to 4, with and without a margin, straight and in two other
// turns, read with every symbology enabled; one benchmark a speed (0 Fast, 1 Normal, 2
// Slow), one iteration each. The committed list (tests/data/sweep/linear.txt) is read
// unless VEXILON_SWEEP_LIST names another (scripts/make-linear-sweep --per N writes a
// larger one); VEXILON_SWEEP_THREADS decodes on that many threads (default 1), and
// VEXILON_SWEEP_STRAIGHT=1 draws only the straight drawings (a quick search of many
// payloads). Counters: symbols and drawings, drawings read as their own symbology, and
// readings of another symbology; every such reading is printed to standard error with
// its drawing, then a table of them by drawn and read symbology.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "records/Symbologies.h"
#include "support/LinearSweep.h"

namespace {

const std::vector<SweepSymbol>& Symbols() {
    static const std::vector<SweepSymbol> symbols = [] {
        const char* list = std::getenv("VEXILON_SWEEP_LIST");
        return list != nullptr ? LoadSweepSymbols(list) : LoadSweepSymbols();
    }();
    return symbols;
}

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

void LinearSweep(benchmark::State& state) {
    const std::vector<SweepSymbol>& symbols = Symbols();
    if (symbols.empty()) {
        state.SkipWithError("no sweep symbols: the list cannot be read");
        return;
    }
    const int speed = static_cast<int>(state.range(0));
    const int threads = EnvNumber("VEXILON_SWEEP_THREADS", 1);
    const bool straightOnly = EnvNumber("VEXILON_SWEEP_STRAIGHT", 0) != 0;
    static const char* const kSpeeds[] = {"Fast", "Normal", "Slow"};
    state.SetLabel(kSpeeds[speed]);

    std::atomic<size_t> drawings{0}, own{0}, cross{0};
    std::map<std::pair<std::string, std::string>, int> pairs;  // (drawn label, read type) -> readings
    std::mutex lock;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next++; i < symbols.size(); i = next++) {
                const SweepSymbol& s = symbols[i];
                for (const SweepDrawing& d : SweepDrawings(i)) {
                    if (straightOnly && d.turn != SweepTurn::None) continue;
                    const std::vector<BaseResult> results = SweepDecode(d.Draw(s.matrix), speed);
                    ++drawings;
                    bool read = false;
                    for (const BaseResult& r : results) read = read || r.barcodeType == s.drawn;
                    if (read) ++own;
                    const std::vector<BaseResult> others = CrossReadings(s, results);
                    if (others.empty()) continue;
                    std::lock_guard<std::mutex> hold(lock);
                    for (const BaseResult& r : others) {
                        ++cross;
                        ++pairs[{s.label, SweepTypeName(r.barcodeType)}];
                        std::fprintf(stderr, "%s: %s [%s] drawn %s (%s): read as %s \"%s\"\n", kSpeeds[speed],
                                     s.label.c_str(), s.args.c_str(), s.payload.c_str(), d.Describe().c_str(),
                                     SweepTypeName(r.barcodeType).c_str(), r.textualData.c_str());
                    }
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
    for (const auto& p : pairs)
        std::fprintf(stderr, "%s: %s read as %s: %d\n", kSpeeds[speed], p.first.first.c_str(), p.first.second.c_str(),
                     p.second);
    state.counters["symbols"] = static_cast<double>(symbols.size());
    state.counters["drawings"] = static_cast<double>(drawings.load());
    state.counters["own"] = static_cast<double>(own.load());
    state.counters["cross"] = static_cast<double>(cross.load());
}
BENCHMARK(LinearSweep)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
