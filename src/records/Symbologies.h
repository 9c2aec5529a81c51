// Every symbology the library reads, listed once. The decoder-type numbers, the
// sub-configuration classes and the configuration's members, its copy and look-up
// paths, the 1D decoder lists, result acceptance and the command-line names all come
// from this table: a new symbology is one row here plus its family's decoder.
#pragma once

namespace NSVexilon {

// The decoder families, each the folder of its decoder.
enum class SymbologyFamily { Oned, Aztec, QR, Datamatrix, PDF417, Dotcode };

// Traits of a symbology that steer the engine.
// Repeated reads of one symbol (other scan lines, other scales) merge into one result;
// left off where short payloads without a check digit too often repeat across symbols.
constexpr unsigned kMergeRepeats = 1u;
// One of the UPC/EAN group, which the template deblurring reads and reports together.
constexpr unsigned kUpcEan = 2u;

// Columns:
//   no          the DecoderType value; callers store it, it never changes
//   Name        the DecoderType enumerator; also the command-line name, and Name##Config
//               is the sub-configuration's class
//   member      the configuration's member holding the sub-configuration
//   display     the display name (SpecificConfig::name)
//   family      the SymbologyFamily
//   scan        position in the list of linear symbologies a 1D scan is given, -1 for
//               the others
//   traits      kMergeRepeats and kUpcEan
//   min         default minimumLength
//   fields      the settings beyond SpecificConfig's, with their defaults
#define VX_SYMBOLOGIES(X)                                                                                                                         \
/*    no  Name           member               display               family      scan traits                   min fields */                       \
    X(0,  Aztec,         aztecConfig,         "Aztec",              Aztec,      -1,  0,                       0,  ())                             \
    X(1,  AztecCompact,  aztecCompactConfig,  "Aztec Compact",      Aztec,      -1,  0,                       0,  ())                             \
    X(2,  QR,            qrConfig,            "QR",                 QR,         -1,  0,                       0,  (bool multiPartMerge = false;)) \
    X(3,  QRMicro,       qrMicroConfig,       "QR Micro",           QR,         -1,  0,                       0,  ())                             \
    X(4,  Code128,       code128Config,       "Code 128",           Oned,       0,   kMergeRepeats,           0,  ())                             \
    X(5,  Code93,        code93Config,        "Code 93",            Oned,       1,   kMergeRepeats,           0,  ())                             \
    X(6,  Code39,        code39Config,        "Code 39",            Oned,       2,   kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(7,  Codabar,       codabarConfig,       "Codabar",            Oned,       5,   0,                       4,  ())                             \
    X(8,  Code11,        code11Config,        "Code 11",            Oned,       6,   kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(9,  Msi,           msiConfig,           "MSI",                Oned,       7,   0,                       5,  (int checksumType = 1;))        \
    X(10, UpcA,          upcAConfig,          "Upc-A",              Oned,       8,   kMergeRepeats | kUpcEan, 0,  ())                             \
    X(11, UpcE,          upcEConfig,          "Upc-E",              Oned,       9,   kMergeRepeats | kUpcEan, 0,  (bool expandToUPCA = false;))   \
    X(12, UpcE1,         upcE1Config,         "Upc-E1",             Oned,       10,  kMergeRepeats | kUpcEan, 0,  (bool expandToUPCA = false;))   \
    X(13, Ean13,         ean13Config,         "Ean-13",             Oned,       11,  kMergeRepeats | kUpcEan, 0,  ())                             \
    X(14, Ean8,          ean8Config,          "Ean-8",              Oned,       12,  kMergeRepeats | kUpcEan, 0,  ())                             \
    X(15, PDF417,        pdf417Config,        "PDF 417",            PDF417,     -1,  0,                       0,  ())                             \
    X(16, PDF417Micro,   pdf417MicroConfig,   "PDF 417 Micro",      PDF417,     -1,  0,                       0,  ())                             \
    X(17, Datamatrix,    datamatrixConfig,    "Data Matrix",        Datamatrix, -1,  0,                       0,  (int dpmMode = 0;))             \
    X(18, Code25,        code25Config,        "Code 25",            Oned,       13,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(19, Interleaved25, interleaved25Config, "Interleaved 2 of 5", Oned,       18,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(20, ITF14,         itf14Config,         "ITF 14",             Oned,       19,  kMergeRepeats,           0,  ())                             \
    X(21, IATA25,        iata25Config,        "IATA 25",            Oned,       14,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(22, Matrix25,      matrix25Config,      "Matrix 25",          Oned,       15,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(23, Datalogic25,   datalogic25Config,   "Datalogic 25",       Oned,       16,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(24, COOP25,        coop25Config,        "COOP 25",            Oned,       17,  kMergeRepeats,           0,  (int checksumType = 0;))        \
    X(25, Code32,        code32Config,        "Code 32",            Oned,       4,   kMergeRepeats,           0,  ())                             \
    X(26, Telepen,       telepenConfig,       "Telepen",            Oned,       3,   kMergeRepeats,           0,  ())                             \
    X(27, Dotcode,       dotcodeConfig,       "Dotcode",            Dotcode,    -1,  0,                       0,  ())

// The numbers arrive as plain ints from callers (options, the bridge, out-of-range
// types); a fixed underlying type makes every int a valid value of the enumeration.
#define VX_DECODER_TYPE(number, Name, member, display, family, scan, traits, minLength, fields) Name = number,
enum DecoderType : int { VX_SYMBOLOGIES(VX_DECODER_TYPE) };
#undef VX_DECODER_TYPE
using BarcodeType = DecoderType;

// One row of the table as data.
struct SymbologyRow {
    DecoderType type;
    const char* name;         // command-line name
    const char* displayName;
    SymbologyFamily family;
    int scanPosition;
    unsigned traits;
};

#define VX_SYMBOLOGY_ROW(number, Name, member, display, family, scan, traits, minLength, fields) \
    {Name, #Name, display, SymbologyFamily::family, scan, traits},
inline constexpr SymbologyRow kSymbologies[] = {VX_SYMBOLOGIES(VX_SYMBOLOGY_ROW)};
#undef VX_SYMBOLOGY_ROW

constexpr int kDecoderTypeCount = static_cast<int>(sizeof kSymbologies / sizeof kSymbologies[0]);

// The row of a decoder type, or null for a number outside the table (rows are in
// number order, checked below).
constexpr const SymbologyRow* FindSymbology(int type) {
    return type >= 0 && type < kDecoderTypeCount ? &kSymbologies[type] : nullptr;
}

constexpr bool SymbologyHas(int type, unsigned trait) {
    const SymbologyRow* row = FindSymbology(type);
    return row != nullptr && (row->traits & trait) != 0;
}

constexpr bool SymbologyIn(int type, SymbologyFamily family) {
    const SymbologyRow* row = FindSymbology(type);
    return row != nullptr && row->family == family;
}

namespace detail {
constexpr bool RowsAreNumberedInOrder() {
    for (int i = 0; i < kDecoderTypeCount; ++i)
        if (kSymbologies[i].type != i) return false;
    return true;
}
// Linear rows hold the scan positions 0 .. n-1 once each; the others hold -1.
constexpr bool ScanPositionsAreAnOrder() {
    int linear = 0;
    for (const SymbologyRow& row : kSymbologies) {
        if ((row.family == SymbologyFamily::Oned) != (row.scanPosition >= 0)) return false;
        if (row.scanPosition >= 0) ++linear;
    }
    for (int position = 0; position < linear; ++position) {
        int holders = 0;
        for (const SymbologyRow& row : kSymbologies) holders += row.scanPosition == position ? 1 : 0;
        if (holders != 1) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::RowsAreNumberedInOrder(), "symbology rows are numbered 0, 1, 2, ... in table order");
static_assert(detail::ScanPositionsAreAnOrder(), "every linear symbology has its own scan position");

}  // namespace NSVexilon
