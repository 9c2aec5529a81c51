// The cases of a switch over VXVectorTarget that pick what a vector routine file
// compiled for each target (its namespace ns::N_<target>), one case per target this
// build compiles and none under VEXILON_SCALAR_PIXELS. `prefix` goes before the name,
// `&` for the address of a table or nothing for a value:
//     switch (target) {
//         VX_VECTOR_TARGET_CASES(&, vexilon_lines, kKernels)
//         default: return nullptr;
//     }
#pragma once

#include "core/VXHighwayTargets.h"
#include <hwy/detect_targets.h>

#include "core/VXVectorTargets.h"

#if !defined(VEXILON_SCALAR_PIXELS) && (HWY_TARGETS & HWY_AVX3)
#define VX_VECTOR_TARGET_CASE_AVX3(prefix, ns, name) \
    case VXVectorTarget::AVX512: return prefix ns::N_AVX3::name;
#else
#define VX_VECTOR_TARGET_CASE_AVX3(prefix, ns, name)
#endif
#if !defined(VEXILON_SCALAR_PIXELS) && (HWY_TARGETS & HWY_AVX2)
#define VX_VECTOR_TARGET_CASE_AVX2(prefix, ns, name) \
    case VXVectorTarget::AVX2: return prefix ns::N_AVX2::name;
#else
#define VX_VECTOR_TARGET_CASE_AVX2(prefix, ns, name)
#endif
#if !defined(VEXILON_SCALAR_PIXELS) && (HWY_TARGETS & HWY_SSE4)
#define VX_VECTOR_TARGET_CASE_SSE4(prefix, ns, name) \
    case VXVectorTarget::SSE4: return prefix ns::N_SSE4::name;
#else
#define VX_VECTOR_TARGET_CASE_SSE4(prefix, ns, name)
#endif
#if !defined(VEXILON_SCALAR_PIXELS) && (HWY_TARGETS & HWY_NEON)
#define VX_VECTOR_TARGET_CASE_NEON(prefix, ns, name) \
    case VXVectorTarget::NEON: return prefix ns::N_NEON::name;
#else
#define VX_VECTOR_TARGET_CASE_NEON(prefix, ns, name)
#endif

#define VX_VECTOR_TARGET_CASES(prefix, ns, name)   \
    VX_VECTOR_TARGET_CASE_AVX3(prefix, ns, name)   \
    VX_VECTOR_TARGET_CASE_AVX2(prefix, ns, name)   \
    VX_VECTOR_TARGET_CASE_SSE4(prefix, ns, name)   \
    VX_VECTOR_TARGET_CASE_NEON(prefix, ns, name)
