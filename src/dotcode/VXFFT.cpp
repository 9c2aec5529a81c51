#include "dotcode/VXFFT.h"

#include <mutex>

namespace {
void BuildFFTTables() {
    // The plans are filled in by the DotCode lattice analysis.
}
}  // namespace

void VXFFTInitTables() {
    static std::once_flag once;
    std::call_once(once, BuildFFTTables);
}
