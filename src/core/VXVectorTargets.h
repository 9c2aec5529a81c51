// Instruction sets the pixel routines have vector forms for, which of them this
// processor runs, and which one the routines use. Every vector form gives the same
// bytes as the portable scalar form; the choice only changes speed.
#pragma once

#include <vector>

enum class VXVectorTarget : int {
    Scalar = 0,  // the portable reference, always available
    SSE4,
    AVX2,
    AVX512,
    NEON,
};

// Name for messages and test names ("scalar", "sse4", "avx2", "avx512", "neon").
const char* VXVectorTargetName(VXVectorTarget target);
// Whether this processor and its operating system can run the target's instructions
// (always true for Scalar). Says nothing about whether a vector form was compiled.
bool VXProcessorRuns(VXVectorTarget target);

// The target the pixel routines use: the best one compiled in and run by this
// processor, or Scalar when the library was built with VEXILON_SCALAR_PIXELS.
VXVectorTarget VXActiveVectorTarget();
// Switches every later pixel routine of the process to target (tests and speed
// measurements compare forms this way). A target the processor cannot run is refused:
// returns false and nothing changes.
bool VXSelectVectorTarget(VXVectorTarget target);
// Back to the default choice above.
void VXResetVectorTarget();

// Targets a vector form is compiled for in this build, best first, ending with Scalar
// (only Scalar under VEXILON_SCALAR_PIXELS).
const std::vector<VXVectorTarget>& VXCompiledVectorTargets();
