// How much effort a request spends: every stage from the scan-line spacing up to the
// decoders' budgets reads it.
#pragma once

namespace NSVexilon {

// Values outside 0..2 arrive from callers as plain ints; each stage gives them its own
// fallback.
enum DecodingSpeed : int { Fast = 0, Normal = 1, Slow = 2 };

}  // namespace NSVexilon
