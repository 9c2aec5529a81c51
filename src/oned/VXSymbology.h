// The linear symbologies a 1D scan can be asked for: the table's rows of the 1D
// family, with the numbers of NSVexilon::DecoderType so that lists and results compare
// directly.
#pragma once

#include "records/Symbologies.h"

#define VX_ONED_Oned(number, Name) VXSymbology##Name = number,
#define VX_ONED_Aztec(number, Name)
#define VX_ONED_QR(number, Name)
#define VX_ONED_Datamatrix(number, Name)
#define VX_ONED_PDF417(number, Name)
#define VX_ONED_Dotcode(number, Name)
#define VX_ONED_SYMBOLOGY(number, Name, member, display, family, scan, traits, minLength, fields) \
    VX_ONED_##family(number, Name)
enum VXSymbology { VX_SYMBOLOGIES(VX_ONED_SYMBOLOGY) };
#undef VX_ONED_SYMBOLOGY
#undef VX_ONED_Oned
#undef VX_ONED_Aztec
#undef VX_ONED_QR
#undef VX_ONED_Datamatrix
#undef VX_ONED_PDF417
#undef VX_ONED_Dotcode
