// libFuzzer harness: the DotCode readers behind the grid search. The GF(113) correction
// of a symbol's codewords, the message decoding of data codewords, and a lattice of dots
// through the data-grid boundary, the codeword reading, the correction and the message.
// Layout in FuzzInputs.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzInputs.h"
#include "dotcode/DotLattice.h"
#include "dotcode/Dotcode.h"
#include "dotcode/DotcodeErrorCorrection.h"
#include "records/Config.h"

using namespace fuzz_inputs;

namespace {

// One front object for the process: its lattice is large and every lattice input
// rewrites it whole.
Dotcode& Front() {
    static NSVexilon::Config* config = new NSVexilon::Config();
    static Dotcode* dotcode = new Dotcode(nullptr, nullptr, nullptr, config, 1, nullptr);
    return *dotcode;
}

void Correct(const uint8_t* data, size_t size) {
    std::vector<int> codewords;
    for (size_t i = 0; i < size; ++i) codewords.push_back(data[i] >= kDotcodeUnreadable ? -1 : data[i] % 113);
    const std::vector<int> read = codewords;
    DotcodeErrorCorrection correction;
    const bool ok = correction.Correct(codewords);
    if (codewords.size() != read.size()) std::abort();
    for (int v : codewords)
        if (v < -1 || v > 112 || (ok && v < 0)) std::abort();
}

void DecodeMessage(const uint8_t* data, size_t size) {
    std::vector<int> codewords;
    for (size_t i = 0; i < size; ++i) codewords.push_back(data[i] % 113);
    Front().container->gs1Flag = 0;
    Front().decoder.DecodeCodewords(codewords);
}

void ReadLattice(const uint8_t* data, size_t size) {
    if (size < 2) return;
    ModuleMatrix m;
    m.width = 1 + data[0] % 160;
    m.height = 1 + data[1] % 160;
    const std::vector<int> bits = UnpackBits(data + 2, size - 2, static_cast<size_t>(m.width) * m.height);
    m.modules.assign(static_cast<size_t>(m.width) * m.height, 0);
    for (size_t i = 0; i < bits.size(); ++i) m.modules[i] = static_cast<uint8_t>(bits[i]);
    Dotcode& dotcode = Front();
    dotcode.container->gs1Flag = 0;
    PlaceInLattice(*dotcode.container, m, 20, 20);
    VXQuad quad;
    const VXRectInt bounds = dotcode.GetDataGridBoundary(1, &quad);
    if (bounds.spanX <= 0) return;
    const std::vector<int> codewords = dotcode.decoder.GetCodewordsFromBoundary(bounds);
    if (!codewords.empty()) dotcode.decoder.DecodeCodewords(codewords);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case kDotcodeCorrection: Correct(data + 1, size - 1); break;
        case kDotcodeMessage: DecodeMessage(data + 1, size - 1); break;
        case kDotcodeLattice: ReadLattice(data + 1, size - 1); break;
    }
    return 0;
}
