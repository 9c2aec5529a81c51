// The linear symbologies a 1D scan can be asked for; the numbers are those of
// NSVexilon::DecoderType so that lists and results compare directly.
#pragma once

enum VXSymbology {
    VXSymbologyCode128 = 4,
    VXSymbologyCode93 = 5,
    VXSymbologyCode39 = 6,
    VXSymbologyCodabar = 7,
    VXSymbologyCode11 = 8,
    VXSymbologyMsi = 9,
    VXSymbologyUpcA = 10,
    VXSymbologyUpcE = 11,
    VXSymbologyUpcE1 = 12,
    VXSymbologyEan13 = 13,
    VXSymbologyEan8 = 14,
    VXSymbologyCode25 = 18,
    VXSymbologyInterleaved25 = 19,
    VXSymbologyITF14 = 20,
    VXSymbologyIATA25 = 21,
    VXSymbologyMatrix25 = 22,
    VXSymbologyDatalogic25 = 23,
    VXSymbologyCOOP25 = 24,
    VXSymbologyCode32 = 25,
    VXSymbologyTelepen = 26,
};
