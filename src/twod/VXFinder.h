// A located finder pattern of the matrix symbologies, and a QR finder triplet.
#pragma once

#include "core/VXTypes.h"

// A finder's kind is one of these values; the finder search takes a mask of them.
enum FinderKind {
    FINDER_AZTEC = 1,
    FINDER_AZTEC_COMPACT = 2,
    FINDER_QR = 4,
    FINDER_MAXICODE = 8,
};

// VXSameFinderValues compares every field: a field added here is added there.
struct VXFinder {
    float x = 0.0f;
    float y = 0.0f;
    VXPoint point;                      // working position read by the QR detectors
    float tripletModuleSizes[2] = {};
    float radius = 0.0f;
    int centreColour = 0;               // QR: 1 dark centre, 0 inverted symbol
    int shape = 0;                      // 0 none, 1 round, 4 square
    VXQuad corners;
    int kind = 0;                       // one FinderKind value; 0 once its QR triplet decoded
    float moduleSize = 0.0f;
    VXPoint rayEdges[96];
    float rayRadii[96] = {};
    int index = 0;                      // position in the list the search returned
    int threshold = 128;
    int minThreshold = 128;
    int maxThreshold = 128;
    float angle = 0.0f;
};

// Whether two finders hold the same values in every field but `index` (where a search's
// list happened to put them): what a decoder offered either reads is the same.
bool VXSameFinderValues(const VXFinder& a, const VXFinder& b);

// The pixels a finder search scans: the box around the region's corners, clamped to the
// frame; `empty` when it is narrower than a pattern.
struct VXFinderSearchBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty = true;
    bool operator==(const VXFinderSearchBox& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom && empty == o.empty;
    }
};

// Corner finder first, then its two neighbours.
struct VXFindersQR {
    VXFinder finders[3];
};
