// The vector targets the library compiles: included before any Highway header, so that
// the vector routines and the list of compiled targets agree. SSSE3 adds nothing the
// SSE4 form lacks on processors still in use, and the AVX-512 form covers the newer
// AVX-512 extensions.
#pragma once

#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
// Debug checks of the vector library call its run-time part, which the static library
// must not need.
#ifndef HWY_IS_DEBUG_BUILD
#define HWY_IS_DEBUG_BUILD 0
#endif
