/*
 * Keeps format and try-harder hints as bits of one int, ignoring formats out of range.
 */
#include "core/Hints.h"

void Hints::AddFormat(Format f) {
    if (IsFormat(f)) mask |= 1 << f;
}

bool Hints::ContainsFormat(Format f) const { return IsFormat(f) && (mask & (1 << f)) != 0; }

void Hints::SetTryHarder(bool tryHarder) {
    // Bit 31 is the int's sign bit, hence the unsigned arithmetic.
    const unsigned bits = static_cast<unsigned>(mask);
    mask = static_cast<int>(tryHarder ? bits | kTryHarderBit : bits & ~kTryHarderBit);
}

bool Hints::GetTryHarder() const { return (static_cast<unsigned>(mask) & kTryHarderBit) != 0; }
