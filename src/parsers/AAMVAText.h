// Character tests and bounded searches over the AAMVA payload text. The payload is held in a
// std::string, so a zero byte always follows its last character; a zero byte inside the
// payload is data like any other, so the searches run to their limit.
#pragma once

#include <cstddef>
#include <string>

namespace NSVexilon {
namespace aamva {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }

// The character at i, or 0 outside the text.
inline char At(const std::string& text, long i) {
    return i >= 0 && i < static_cast<long>(text.size()) ? text[static_cast<size_t>(i)] : '\0';
}

// Whether three capital letters, the first "Z", start at p (a jurisdiction element ID). p must
// point into a zero-terminated text; any byte that is not a capital (the terminator
// included) stops the test.
inline bool StartsJurisdictionId(const char* p) { return p[0] == 'Z' && IsUpper(p[1]) && IsUpper(p[2]); }

// The first occurrence of the n characters of pattern that lies wholly in [from, limit),
// null when there is none.
inline const char* Find(const char* from, const char* limit, const char* pattern, size_t n) {
    if (n == 0) return nullptr;
    for (const char* p = from; p < limit; ++p) {
        if (static_cast<size_t>(limit - p) < n) return nullptr;
        size_t k = 0;
        while (k < n && p[k] == pattern[k]) ++k;
        if (k == n) return p;
    }
    return nullptr;
}

}  // namespace aamva
}  // namespace NSVexilon
