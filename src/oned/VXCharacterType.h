// The kind of a 1D candidate or block. Records store it as a plain int, so the
// values are fixed: the chain rules and the UPC/EAN follower compare them directly.
#pragma once

enum VXCharacterType : int {
    VXCharUpcEanAny = 0,       // follower's request: whatever UPC/EAN part fits here
    VXCharStart = 1,
    VXCharStop = 2,
    VXCharStartStop = 3,       // a pattern that is both start and stop
    VXCharData = 4,            // data character (a digit in UPC/EAN)
    VXCharAnyType = 5,         // grouping request only: every kind
    VXCharCentreGuard = 6,     // UPC/EAN centre guard
    VXCharUpcEEnd = 7,         // UPC-E end guard, a stop kind
    VXCharAddOnDelimiter = 8,  // UPC/EAN add-on delimiter
    VXCharAddOnStart = 9,      // UPC/EAN add-on start
};
