// Shared terms of grouping, merging and expansion: a block's two sides (0-1 on one
// outer scan line, 2-3 on the other), their midpoints, its outline and its span, and
// the "same kind" test of candidates and blocks.
#pragma once

#include <algorithm>

#include "core/VXGeometry.h"
#include "oned/VXCharacterBlock.h"
#include "oned/VXCharacterType.h"
#include "oned/VXOnedCharResult.h"

inline VXPoint VXBlockM01(const VXCharacterBlock& b) { return VXMiddlePoint(b.corners[0], b.corners[1]); }
inline VXPoint VXBlockM23(const VXCharacterBlock& b) { return VXMiddlePoint(b.corners[2], b.corners[3]); }

inline float VXBlockSide01(const VXCharacterBlock& b) { return VXDistanceBetweenTwoPoints(b.corners[0], b.corners[1]); }
inline float VXBlockSide23(const VXCharacterBlock& b) { return VXDistanceBetweenTwoPoints(b.corners[2], b.corners[3]); }

// Distance M01-M23: how far apart the block's outer lines are.
inline float VXBlockSpan(const VXCharacterBlock& b) { return VXDistanceBetweenTwoPoints(VXBlockM01(b), VXBlockM23(b)); }

// The smaller of the two edge lengths 0-2 and 1-3; below 5 the block was seen on one
// line only.
inline float VXBlockEdgeSpan(const VXCharacterBlock& b) {
    return std::min(VXDistanceBetweenTwoPoints(b.corners[0], b.corners[2]),
                    VXDistanceBetweenTwoPoints(b.corners[1], b.corners[3]));
}

// The outline runs 0, 1, 3, 2.
inline bool VXInsideBlock(const VXCharacterBlock& b, VXPoint p) {
    return VXPointInQuad(p, b.corners[0], b.corners[1], b.corners[3], b.corners[2]);
}

inline VXPoint VXCandidateMidpoint(const VXOnedCharResult& r) { return VXMiddlePoint(r.startEdge, r.endEdge); }

// Equal value, direction and type; a start read with characters after it must also
// have read the same first character.
template <class A, class B>
bool VXSameKind(const A& a, const B& b, int charactersAfterStart) {
    if (a.value != b.value || a.direction != b.direction || a.type != b.type) return false;
    return charactersAfterStart == 0 || a.type != VXCharStart || a.valueAfterStart == b.valueAfterStart;
}

// True when p lies on the positive side of the directed side 0 -> 1.
inline bool VXOnPositiveSideOf01(const VXCharacterBlock& b, VXPoint p) {
    const VXPoint& c0 = b.corners[0];
    const VXPoint& c1 = b.corners[1];
    return (c1.y - c0.y) * (p.x - c0.x) - (c1.x - c0.x) * (p.y - c0.y) > 0.0f;
}

// Moves one side of the block onto a member's edges (whole points are copied).
inline void VXSetBlockSide(VXCharacterBlock& b, bool side01, const VXOnedCharResult& r) {
    const int first = side01 ? 0 : 2;
    b.corners[first] = r.startEdge;
    b.corners[first + 1] = r.endEdge;
}
