// The contents of the AAMVA element tables and of the map of jurisdiction names. The
// tables are built on first use and never destroyed: a decode still running on a worker
// thread may read them while the process exits.
#include "parsers/AAMVATables.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace NSVexilon {

namespace {

// One table row. Element descriptions are not printed by any output and stay empty.
struct Row {
    // The rows below are filled by position, so the order of these fields is the order in which
    // each row lists its values. The last three may be left out.
    const char* id;
    const char* name;
    char fixedOrVariable;
    int length;
    const char* type;
    // The minimum stands before the maximum, the reverse of DataElement. A row that ends in 2, 9
    // covers versions 2 to 9; one that gives neither covers version 1 alone.
    int minVersion = 1;
    int maxVersion = 1;
    int label = -1;  // -1: 97 plus the row's index
};

// Compares the whole text, so "A" does not match "AN" or "ANS". Whatever is none of the first
// three counts as N.
int TypeCode(const char* type) {
    if (std::strcmp(type, "A") == 0) return 0;
    if (std::strcmp(type, "AN") == 0) return 1;
    if (std::strcmp(type, "ANS") == 0) return 2;
    return 3;  // "N"
}

// The fields that belong to matching, such as found, value and the warnings, keep their defaults,
// so a new table starts with nothing matched.
DataElement MakeElement(const Row& r, int index) {
    DataElement e;
    // The row at index 5 gets 97 + 5 = 102. The longest table labelled by index, VH with 29 rows,
    // ends at 125; from index 31 on the result would exceed 127 and no longer fit a signed char.
    e.referenceLabel = static_cast<char>(r.label >= 0 ? r.label : 97 + index);
    e.id = r.id;
    e.maxVersion = r.maxVersion;
    e.minVersion = r.minVersion;
    e.name = r.name;
    e.fixedOrVariable = r.fixedOrVariable;
    // The text keeps the defined width, whereas the number in length is replaced after a match by
    // the count of characters to print.
    e.lengthText = std::to_string(r.length);
    e.typeText = r.type;
    e.length = r.length;
    e.type = TypeCode(r.type);
    return e;
}

// The index starts at 0 on each call. A table put together from several calls therefore needs
// explicit labels, or the labels of the parts would repeat.
std::vector<DataElement> MakeElements(std::initializer_list<Row> rows) {
    std::vector<DataElement> out;
    int i = 0;
    for (const Row& r : rows) out.push_back(MakeElement(r, i++));
    return out;
}

// Turns a list of rows into a record with a fixed array. The record type decides the number of
// slots: 29 for mandatory and 38 for optional elements.
template <class Record>
Record MakeRecord(int documentType, const std::vector<DataElement>& rows) {
    Record r;
    r.documentType = documentType;
    // Rows beyond the slots are dropped without notice. Two tables fill theirs exactly, the
    // mandatory VH table with 29 rows and the optional DL2000 table with 38, so a further row in
    // either needs a larger kMandatorySlots or kOptionalSlots first.
    const size_t n = std::min(rows.size(), std::size(r.elements));
    r.rowCount = static_cast<int32_t>(n);
    // Slots from rowCount on keep default elements with empty IDs, so a reader has to stop at
    // rowCount and not at the end of the array.
    std::copy(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), r.elements);
    return r;
}

// The rows of another table with these IDs, in the order given, each copied whole.
std::vector<DataElement> Pick(const std::vector<DataElement>& from, std::initializer_list<const char*> ids) {
    // An ID that the source table lacks adds nothing and raises no error; a mistyped ID shows only
    // as a table one row short.
    std::vector<DataElement> out;
    for (const char* id : ids)
        for (const DataElement& e : from)
            if (e.id == id) {
                // Takes the first row with the ID and then leaves the inner loop, so an ID that
                // occurs twice in the source yields one row.
                out.push_back(e);
                break;
            }
    return out;
}

// Keeps the source order and the labels of the remaining rows, which can leave holes in the
// labelling: DBA is the fourth row of the licence table and the first of the identity-card table,
// with label 100 in both.
std::vector<DataElement> Without(const std::vector<DataElement>& from, std::initializer_list<const char*> ids) {
    std::vector<DataElement> out;
    // The comparison is by characters, not by pointer, and an ID that is not in the table has no
    // effect.
    for (const DataElement& e : from)
        if (std::none_of(ids.begin(), ids.end(), [&](const char* id) { return e.id == id; })) out.push_back(e);
    return out;
}

// The two arguments must be different vectors, because inserting a vector's own range into itself
// is undefined.
void Append(std::vector<DataElement>& to, const std::vector<DataElement>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

// Rows of the vehicle document tables (AAMVA 2006), all for version 1.

const std::vector<DataElement>& MandatoryTD() {
    // The numbers at the line ends are row indices counted from 0: VAD at 5 gets label 102. Row
    // order is also print order, so inserting or moving a row changes both the output and the
    // labels of the rows behind it.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"TAC", "Titling jurisdiction", 'F', 2, "AN"},
        {"TAA", "Title number", 'F', 17, "AN"},
        {"TAV", "Title issue date", 'F', 8, "N"},
        {"VAL", "Vehicle model year", 'F', 4, "AN"},
        {"VAK", "Vehicle make", 'F', 4, "AN"},
        {"VAD", "Vehicle identification number (VIN)", 'F', 17, "AN"},  // 5
        {"TAF", "Odometer reading-mileage", 'F', 12, "AN"},
        {"TAU", "Vehicle purchase date", 'F', 8, "N"},
        {"NAA", "Family name", 'V', 40, "ANS"},
        {"NAE", "Given name", 'V', 80, "ANS"},
        {"NAR", "Address-street", 'V', 35, "AN"},  // 10
        {"NAT", "Address-city", 'V', 20, "AN"},
        {"NAU", "Address-jurisdiction code", 'F', 2, "A"},
        {"NAV", "Address-zip code", 'V', 11, "AN"},
        {"TAG", "Odometer disclosure", 'F', 1, "AN"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryRG() {
    // Vehicle rows such as VAK and VAL are written out again instead of being picked from the
    // title table, because a definition can differ between documents: VAL has type AN there and N
    // here.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"RBB", "Registration issue date", 'F', 8, "N"},
        {"RAG", "Registration expiry date", 'F', 8, "N"},
        {"RAM", "Registration plate number", 'F', 9, "ANS"},
        {"RBD", "Registrant family name", 'V', 40, "ANS"},
        {"RBE", "Registrant given name", 'V', 80, "ANS"},
        {"RBI", "Address-street", 'V', 35, "AN"},  // 5
        {"RBK", "Address-city", 'V', 20, "AN"},
        {"RBL", "Address-jurisdiction code", 'F', 2, "A"},
        {"RBM", "Address-zip code", 'V', 11, "AN"},
        {"VAD", "Vehicle identification number (VIN)", 'F', 17, "AN"},
        {"VAK", "Vehicle make", 'F', 4, "AN"},  // 10
        {"VAL", "Vehicle model year", 'F', 4, "N"},
        {"VAO", "Vehicle body style", 'F', 2, "AN"},
        {"RBT", "Registration year", 'F', 8, "N"},
        {"RBU", "Registration window sticker decal", 'F', 20, "N"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryMC() {
    // There is no optional table for MC, so these six rows are all that a motor carrier subfile is
    // matched against by table.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"MAN", "USDOT number", 'V', 12, "N"},
        {"MAA", "Carrier name", 'V', 35, "AN"},
        {"MAK", "Street address", 'V', 35, "AN"},
        {"MAL", "City", 'V', 20, "AN"},
        {"MAI", "Jurisdiction", 'F', 2, "AN"},
        {"MAO", "Zip", 'V', 11, "N"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryIR() {
    // Several IDs are defined differently from the registration table: VAL is 2 wide instead of 4,
    // RBT 4 instead of 8, and RAM is variable and numeric instead of fixed ANS. RAP at index 10 is
    // the row whose value may arrive under AAMVAConst::IR_ALT_K_FIELD_KEY.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"RBC", "Carrier nameregistrant", 'V', 35, "AN"},
        {"RBI", "Address", 'V', 35, "AN"},
        {"RBK", "City", 'V', 20, "AN"},
        {"RBL", "Jurisdiction", 'F', 2, "AN"},
        {"RBM", "Zip code", 'V', 11, "AN"},
        {"IEG", "Unit number", 'V', 9, "AN"},  // 5
        {"VAD", "Vehicle identification number (VIN)", 'F', 17, "AN"},
        {"VAL", "Model year", 'F', 2, "AN"},
        {"VAK", "Vehicle make", 'V', 4, "AN"},
        {"VBB", "Type of vehicle", 'F', 2, "AN"},
        {"RAP", "Number of seats/axles", 'V', 2, "N"},  // 10
        {"RBT", "Registration year", 'F', 4, "N"},
        {"IFJ", "Registration issue date", 'F', 8, "N"},
        {"RAM", "Registration plate number", 'V', 9, "N"},
        {"RAD", "Registration decal number", 'V', 10, "N"},
        {"RAF", "Registration enforcement date", 'F', 8, "N"},  // 15
        {"RAG", "Registration expiration date", 'F', 8, "N"},
        {"VAT", "Gross vehicle weight", 'V', 9, "AN"},
        {"RAU", "Base jurisdiction registered weight", 'V', 10, "N"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryVS() {
    // The ID IIN in this table is the inspector's number and has nothing to do with the IIN of the
    // file header.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"ISN", "Inspection station number", 'F', 4, "AN"},
        {"IIN", "Inspector identification number", 'F', 7, "N"},
        {"VAK", "Vehicle make", 'V', 4, "AN"},
        {"VAL", "Vehicle model year", 'F', 4, "N"},
        {"VAO", "Vehicle body type", 'F', 2, "AN"},
        {"ORI", "Odometer reading at inspection", 'F', 12, "ANS"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryOW() {
    // Many IDs are shared with the title table but mean something else: NAE is a given name there
    // and the second owner's total name here. An ID can therefore be interpreted only together
    // with its document type.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"NAA", "First owner total name", 'V', 35, "AN"},
        {"NAB", "First owner last name", 'V', 35, "AN"},
        {"NAC", "First owner name", 'V', 35, "AN"},
        {"NAD", "First owner middle name", 'V', 35, "AN"},
        {"NAE", "Second owner total name", 'V', 35, "AN"},
        {"NAF", "Second owner last name", 'V', 35, "AN"},  // 5
        {"NAG", "Second owner name", 'V', 35, "AN"},
        {"NAH", "Second owner middle name", 'V', 35, "AN"},
        {"NAR", "Mailing address 1", 'V', 35, "AN"},
        {"NAS", "Mailing address 2", 'V', 35, "AN"},
        {"NAT", "Mailing city", 'V', 15, "AN"},  // 10
        {"NAU", "Mailing jurisdiction code", 'F', 2, "AN"},
        {"NAV", "Mailing zip code", 'V', 11, "N"},
        {"NAM", "Residence address 1", 'V', 35, "AN"},
        {"NAN", "Residence address 2", 'V', 35, "AN"},
        {"NAO", "Residence city", 'V', 15, "AN"},  // 15
        {"NAP", "Residence jurisdiction code", 'F', 2, "AN"},
        {"NAQ", "Residence zip code", 'V', 11, "N"},
        {"NAX", "First owner ID number", 'V', 35, "AN"},
        {"NAY", "Second owner ID number", 'V', 35, "AN"},
        {"NBA", "First owner legal status", 'F', 3, "AN"},  // 20
        {"NBB", "Second owner legal status", 'F', 3, "AN"},
    }));
    return *rows;
}

const std::vector<DataElement>& MandatoryVH() {
    // The IDs run without a gap from VAA to VBC, which makes 29 rows and uses up the mandatory
    // slots.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"VAA", "Major code", 'F', 1, "AN"},
        {"VAB", "Minor code", 'F', 1, "AN"},
        {"VAC", "Transmission code", 'F', 1, "AN"},
        {"VAD", "Vehicle identification number", 'F', 17, "AN"},
        {"VAE", "MSRP/FLP", 'F', 6, "N"},
        {"VAF", "Junked indicator", 'F', 1, "N"},  // 5
        {"VAG", "Date junked", 'F', 8, "N"},
        {"VAH", "Stolen indicator", 'F', 1, "AN"},
        {"VAI", "Date stolen", 'F', 8, "N"},
        {"VAJ", "Date recovered", 'F', 8, "N"},
        {"VAK", "Vehicle make", 'F', 4, "AN"},  // 10
        {"VAL", "Make Year", 'F', 4, "N"},
        {"VAM", "Vehicle model", 'F', 3, "A"},
        {"VAN", "Fuel type", 'F', 1, "A"},
        {"VAO", "Body style", 'F', 2, "AN"},
        {"VAP", "Number of doors", 'F', 1, "N"},  // 15
        {"VAQ", "Number of cylinders", 'F', 3, "N"},
        {"VAR", "Engine size", 'F', 3, "AN"},
        {"VAS", "Vehicle status code", 'F', 3, "AN"},
        {"VAT", "Manufacture gross weight", 'F', 9, "ANS"},
        {"VAU", "Horsepower", 'F', 4, "N"},  // 20
        {"VAV", "Unladen weight", 'F', 9, "ANS"},
        {"VAW", "Engine displacement", 'F', 4, "N"},
        {"VAX", "IRP indicator", 'F', 1, "AN"},
        {"VAY", "IFTA indicator", 'F', 1, "AN"},
        {"VAZ", "VLT clac from date", 'F', 10, "N"},  // 25
        {"VBA", "Vehicle ID number", 'F', 15, "AN"},
        {"VBB", "Vehicle type code", 'F', 8, "AN"},
        {"VBC", "Number of Axles", 'F', 1, "N"},
    }));
    return *rows;
}

const std::vector<DataElement>& OptionalTD() {
    // VAM shows why widths are kept per table: it is variable with 6 characters here, fixed with 6
    // in the optional registration table and fixed with 3 in the VH table.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"TPJ", "Previous titling jurisdiction", 'F', 2, "AN"},
        {"TAZ", "Previous title number", 'F', 17, "AN"},
        {"TAY", "Title brand", 'F', 1, "AN"},
        {"VAO", "Vehicle body style", 'F', 2, "AN"},
        {"TAH", "Odometer date", 'F', 8, "N"},
        {"TAW", "New / used indicator", 'F', 1, "A"},  // 5
        {"LAA", "First lien holder name", 'F', 35, "ANS"},
        {"LAF", "First lien holder ID", 'F', 16, "AN"},
        {"VAM", "Vehicle model", 'V', 6, "AN"},
        {"TAI", "Odometer reading-kilometers", 'V', 12, "ANS"},
        {"BBC", "Business Name", 'V', 35, "AN"},  // 10
        {"VBD", "Vehicle color", 'V', 3, "AN"},
    }));
    return *rows;
}

const std::vector<DataElement>& OptionalRG() {
    // VAT, VBC and VAM are optional for a registration but mandatory in the VH table. Being
    // mandatory is expressed only by the table a row stands in, as the element has no flag for it.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"VPC", "Vehicle use", 'F', 4, "AN"},
        {"FUL", "Fuel", 'F', 8, "AN"},
        {"VBC", "Axles", 'F', 2, "AN"},
        {"VAT", "Gross vehicle weight", 'F', 9, "ANS"},
        {"VAM", "Vehicle model", 'F', 6, "AN"},
        {"BBC", "Business Name", 'V', 35, "AN"},  // 5
        {"VBD", "Vehicle color", 'F', 3, "AN"},
    }));
    return *rows;
}

// INC and INP each name two elements; the first row of each ID is the one that matches.
const std::vector<DataElement>& OptionalVS() {
    // The order matters for the repeated IDs: the form numbers at 3 and 4 stand before the sticker
    // numbers at 6 and 7, so swapping them would change the name and width under which a value is
    // printed.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"IAN", "Inspection address", 'V', 108, "ANS"},
        {"IPD", "Inspection air pollution device conditions", 'F', 2, "A"},
        {"IFI", "Inspection facility identifier", 'F', 5, "AN"},
        {"INC", "Inspection form number, current", 'F', 10, "N"},
        {"INP", "Inspection form number, previous", 'F', 10, "N"},
        {"ISC", "Inspection smog certificate indicator", 'F', 1, "AN"},  // 5
        {"INC", "Inspection sticker number, current", 'F', 9, "N"},
        {"INP", "Inspection sticker number, previous", 'F', 9, "N"},
    }));
    return *rows;
}

// Licence and identity-card rows (AAMVA 2000 to 2016), each with the versions it exists in.

const std::vector<DataElement>& MandatoryDL() {
    // The two numbers at the end are the first and last version. Given names come as DCT in
    // versions 2 and 3 and as DAC and DAD from version 4 on, where the truncation rows DDE to DDG
    // begin too. The identity-card table and both 2000 tables copy rows from here, so a change to
    // a row can reach four tables.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"DCA", "Jurisdictionspecific vehicle class", 'V', 6, "ANS", 2, 9},
        {"DCB", "Jurisdictionspecific restriction codes", 'V', 12, "ANS", 2, 9},
        {"DCD", "Jurisdictionspecific endorsement codes", 'V', 5, "ANS", 2, 9},
        {"DBA", "Document Expiration Date", 'F', 8, "N", 2, 9},
        {"DCS", "Customer Family Name", 'V', 40, "ANS", 2, 9},
        {"DAC", "Customer First Name", 'V', 40, "ANS", 4, 9},  // 5
        {"DAD", "Customer Middle Name(s)", 'V', 40, "ANS", 4, 9},
        {"DBD", "Document Issue Date", 'F', 8, "N", 2, 9},
        {"DBB", "Date of Birth", 'F', 8, "N", 2, 9},
        {"DBC", "Physical Description - Sex", 'F', 1, "N", 2, 9},
        {"DAY", "Physical Description - Eye Color", 'F', 3, "A", 2, 9},  // 10
        {"DAU", "Physical Description - Height", 'F', 6, "ANS", 2, 9},
        {"DAG", "Address - Street 1", 'V', 35, "ANS", 2, 9},
        {"DAI", "Address - City", 'V', 20, "ANS", 2, 9},
        {"DAJ", "Address - Jurisdiction Code", 'F', 2, "A", 2, 9},
        {"DAK", "Address - Postal Code", 'F', 11, "ANS", 2, 9},  // 15
        {"DAQ", "Customer ID Number", 'V', 25, "ANS", 2, 9},
        {"DCF", "Document Discriminator", 'V', 25, "ANS", 2, 9},
        {"DCG", "Country Identification", 'F', 3, "A", 2, 9},
        {"DDE", "Family name truncation", 'F', 1, "A", 4, 9},
        {"DDF", "First name truncation", 'F', 1, "A", 4, 9},  // 20
        {"DDG", "Middle name truncation", 'F', 1, "A", 4, 9},
        {"DCT", "Customer Given Names", 'V', 80, "ANS", 2, 3},
        {"DCH", "Federal Commercial Vehicle Codes", 'F', 4, "AN", 2, 3},
    }));
    return *rows;
}

const std::vector<DataElement>& OptionalDL() {
    // The identity-card table and the optional 2000 table take rows from this one. Its 28 rows
    // carry the labels 97 to 124, and a copied row keeps its label wherever it ends up.
    static const auto* const rows = new std::vector<DataElement>(MakeElements({
        {"DAH", "Address - Street 2", 'V', 35, "ANS", 2, 9},
        {"DAZ", "Hair color", 'V', 12, "A", 2, 9},
        {"DCI", "Place of birth", 'V', 33, "A", 2, 9},
        {"DCJ", "Audit information", 'V', 25, "ANS", 2, 9},
        {"DCK", "Inventory control number", 'V', 25, "ANS", 2, 9},
        {"DBN", "Alias / AKA Family Name", 'V', 10, "ANS", 2, 9},  // 5
        {"DBG", "Alias / AKA Given Name", 'V', 15, "ANS", 2, 9},
        {"DBS", "Alias / AKA Suffix Name", 'V', 5, "ANS", 2, 9},
        {"DCU", "Name Suffix", 'V', 5, "ANS", 2, 9},
        {"DCE", "Physical Description - Weight Range", 'F', 1, "N", 2, 9},
        {"DCL", "Race / ethnicity", 'F', 3, "A", 2, 9},  // 10
        {"DCM", "Standard vehicle classification", 'F', 4, "N", 2, 9},
        {"DCN", "Standard endorsement code", 'F', 5, "N", 2, 9},
        {"DCO", "Standard restriction code", 'F', 12, "N", 2, 9},
        {"DCP", "Jurisdictionspecific vehicle classification description", 'V', 50, "ANS", 2, 9},
        {"DCQ", "Jurisdictionspecific endorsement code description", 'V', 50, "ANS", 2, 9},  // 15
        {"DCR", "Jurisdictionspecific restriction code description", 'V', 50, "ANS", 2, 9},
        {"DDA", "Compliance Type", 'F', 1, "A", 2, 9},
        {"DDB", "Card Revision Date", 'F', 8, "N", 2, 9},
        {"DDC", "HAZMAT Endorsement Expiration Date", 'F', 8, "N", 2, 9},
        {"DDD", "Limited Duration Document Indicator", 'F', 1, "N", 2, 9},  // 20
        {"DAW", "Weight (pounds)", 'F', 3, "N", 2, 9},
        {"DAX", "Weight (kilograms)", 'F', 3, "N", 2, 9},
        {"DDH", "Under 18 Until", 'F', 8, "N", 2, 9},
        {"DDI", "Under 19 Until", 'F', 8, "N", 2, 9},
        {"DDJ", "Under 21 Until", 'F', 8, "N", 2, 9},  // 25
        {"DDK", "Organ Donor Indicator", 'F', 1, "N", 2, 9},
        {"DDL", "Veteran Indicator", 'F', 1, "N", 2, 9},
    }));
    return *rows;
}

// The 2000 licence layout takes some rows over from the licence tables (with their labels and
// versions) and has rows of its own with labels of their own.
std::vector<DataElement> MandatoryDL2000() {
    // The label is given explicitly because this call and the next MakeElements call would
    // otherwise both start at 97.
    std::vector<DataElement> rows = MakeElements({{"DAA", "Driver License Name", 'V', 35, "ANS", 1, 1, 49}});
    // These rows stand at indices 12 to 16 of the licence table and so bring the labels 109 to 113
    // with them.
    Append(rows, Pick(MandatoryDL(), {"DAG", "DAI", "DAJ", "DAK", "DAQ"}));
    // The labels continue as if the five picked rows had used 50 to 54, after the 49 of DAA.
    Append(rows, MakeElements({
                     {"DAR", "Driver License Classification Code", 'F', 4, "AN", 1, 1, 55},
                     {"DAS", "Driver License Restriction Code", 'F', 10, "AN", 1, 1, 56},
                     {"DAT", "Driver License Endorsements Code", 'F', 5, "AN", 1, 1, 57},
                 }));
    // The order is the one asked for here; in the licence table DBD stands before DBB and DBC. The
    // table ends up with 1 + 5 + 3 + 4 = 13 rows.
    Append(rows, Pick(MandatoryDL(), {"DBA", "DBB", "DBC", "DBD"}));
    return rows;
}

// Assembled in small pieces because the print order mixes rows of both licence tables with rows of
// the 2000 layout. The result has 38 rows, the full number of optional slots.
std::vector<DataElement> OptionalDL2000() {
    // DAU, like DAY, DAC and DAD below, is mandatory in the newer licence layout and optional in
    // this one. Copying the row is enough to change that.
    std::vector<DataElement> rows = Pick(MandatoryDL(), {"DAU"});
    Append(rows, Pick(OptionalDL(), {"DAW"}));
    Append(rows, Pick(MandatoryDL(), {"DAY"}));
    Append(rows, Pick(OptionalDL(), {"DAZ"}));
    // The labels 24 to 31 count on as if the four picked rows above had 20 to 23. The later groups
    // leave the same kind of room: 32 and 33 for DAC and DAD, 36 for DAH and 43 for DAX.
    Append(rows, MakeElements({
                     {"DBK", "Social Security Number", 'F', 9, "N", 1, 1, 24},
                     {"PAA", "Driver Permit Classification Code", 'F', 2, "A", 1, 1, 25},
                     {"PAB", "Driver Permit Expiration Date", 'F', 8, "N", 1, 1, 26},
                     {"PAC", "Permit Identifier", 'F', 25, "AN", 1, 1, 27},
                     {"PAD", "Driver Permit Issue Date", 'F', 8, "N", 1, 1, 28},
                     {"PAE", "Driver Permit Restriction Code", 'F', 10, "AN", 1, 1, 29},
                     {"PAF", "Driver Permit Endorsement Code", 'F', 6, "AN", 1, 1, 30},
                     {"DAB", "Driver Last Name", 'V', 35, "AN", 1, 1, 31},
                 }));
    Append(rows, Pick(MandatoryDL(), {"DAC", "DAD"}));
    Append(rows, MakeElements({
                     {"DAE", "Driver Name Suffix", 'F', 3, "AN", 1, 1, 34},
                     {"DAF", "Driver Name Prefix", 'F', 5, "AN", 1, 1, 35},
                 }));
    Append(rows, Pick(OptionalDL(), {"DAH"}));
    Append(rows, MakeElements({
                     {"DAL", "Driver Residence Street Address 1", 'V', 20, "AN", 1, 1, 37},
                     {"DAM", "Driver Residence Street Address 2", 'V', 20, "AN", 1, 1, 38},
                     {"DAN", "Driver Residence City", 'V', 15, "AN", 1, 1, 39},
                     {"DAO", "Driver Residence Jurisdiction Code", 'F', 2, "AN", 1, 1, 40},
                     {"DAP", "Driver Residence Postal Code", 'F', 11, "AN", 1, 1, 41},
                     {"DAV", "Height (CM)", 'F', 3, "N", 1, 1, 42},
                 }));
    Append(rows, Pick(OptionalDL(), {"DAX"}));
    // DBG, DBN and DBS are written out although the optional licence table has rows with these
    // IDs, since their meaning differs: DBG holds medical codes here and an alias given name
    // there. Picking them would print the wrong name. Labels are not unique across the 2000
    // tables: DBJ has 49, and so does the mandatory DAA.
    Append(rows, MakeElements({
                     {"DBE", "Issue Timestamp", 'V', 26, "N", 1, 1, 44},
                     {"DBF", "Number of Duplicates", 'F', 2, "N", 1, 1, 45},
                     {"DBG", "Medical Indicator/Codes", 'V', 20, "AN", 1, 1, 46},
                     {"DBH", "Organ Donor", 'F', 10, "AN", 1, 1, 47},
                     {"DBI", "Non-Resident Indicator", 'F', 1, "A", 1, 1, 48},
                     {"DBJ", "Unique Customer Identifier", 'V', 25, "AN", 1, 1, 49},
                     {"DBL", "Driver 'AKA' Date Of Birth", 'F', 8, "N", 1, 1, 50},
                     {"DBM", "Driver 'AKA' Social Security Number", 'F', 9, "N", 1, 1, 51},
                     {"DBN", "Driver 'AKA' Name", 'V', 35, "AN", 1, 1, 52},
                     {"DBO", "Driver 'AKA' Last Name", 'V', 35, "AN", 1, 1, 53},
                     {"DBP", "Driver 'AKA' First Name", 'V', 35, "AN", 1, 1, 54},
                     {"DBQ", "Driver 'AKA' Middle Name", 'V', 35, "AN", 1, 1, 55},
                     {"DBR", "Driver 'AKA' Suffix", 'F', 3, "AN", 1, 1, 56},
                     {"DBS", "Driver 'AKA' Prefix", 'F', 5, "AN", 1, 1, 57},
                 }));
    return rows;
}

struct Jurisdiction {
    int32_t iin;
    const char* name;
};

// Holds 67 issuers: 604426 to 604429, and 636000 to 636062 without a gap. The order has no effect
// on lookups, which go through the map built from this list.
constexpr Jurisdiction kJurisdictions[] = {
    {604426, "Prince Edward Island"}, {604427, "American Samoa"}, {604428, "Quebec"},
    {604429, "Yukon"}, {636000, "Virginia"}, {636001, "New York"},
    {636002, "Massachusetts"}, {636003, "Maryland"}, {636004, "North Carolina"},
    {636005, "South Carolina"}, {636006, "Connecticut"}, {636007, "Louisiana"},
    {636008, "Montana"}, {636009, "New Mexico"}, {636010, "Florida"},
    {636011, "Delaware"}, {636012, "Ontario"}, {636013, "Nova Scotia"},
    {636014, "California"}, {636015, "Texas"}, {636016, "Newfoundland"},
    {636017, "New Brunswick"}, {636018, "Iowa"}, {636019, "Guam"},
    {636020, "Colorado"}, {636021, "Arkansas"}, {636022, "Kansas"},
    {636023, "Ohio"}, {636024, "Vermont"}, {636025, "Pennsylvania"},
    {636026, "Arizona"}, {636027, "State Dept (USA)"}, {636028, "British Columbia"},
    {636029, "Oregon"}, {636030, "Missouri"}, {636031, "Wisconsin"},
    {636032, "Michigan"}, {636033, "Alabama"}, {636034, "North Dakota"},
    {636035, "Illinois"}, {636036, "New Jersey"}, {636037, "Indiana"},
    {636038, "Minnesota"}, {636039, "New Hampshire"}, {636040, "Utah"},
    {636041, "Maine"}, {636042, "South Dakota"}, {636043, "District of Columbia"},
    {636044, "Saskatchewan"}, {636045, "Washington"}, {636046, "Kentucky"},
    {636047, "Hawaii"}, {636048, "Manitoba"}, {636049, "Nevada"},
    {636050, "Idaho"}, {636051, "Mississippi"}, {636052, "Rhode Island"},
    {636053, "Tennessee"}, {636054, "Nebraska"}, {636055, "Georgia"},
    {636056, "Coahuila"}, {636057, "Hidalgo"}, {636058, "Oklahoma"},
    {636059, "Alaska"}, {636060, "Wyoming"}, {636061, "West Virginia"},
    {636062, "US Virgin Islands"},
};

// Every jurisdiction also stands under a second key, (IIN mod 100000) times 10; three IINs
// have second keys of their own.
int32_t SecondKey(int32_t iin) {
    // A new issuer gets its second key from the default branch unless it is listed here. The
    // result must not equal another issuer's key, because the later entry would replace the
    // earlier name.
    switch (iin) {
        // The general rule would give 4426 * 10 = 44260 for this IIN, so the key cannot be left to
        // the default branch.
        case 604426: return 344260;
        case 604428: return 344280;
        case 604429: return 344290;
        // 636026 becomes 36026 * 10 = 360260. This is the number that six characters yield when
        // the IIN has lost its leading 6 and the character after it is a 0.
        default: return (iin % 100000) * 10;
    }
}

// Loading the library builds the tables, so no parse pays for it.
[[maybe_unused]] const bool kTablesBuiltAtLoad = (AAMVATables(), true);

}  // namespace

// Finds the optional table of a document type, or null when the type has none, as for MC, IR, OW
// and VH, so callers have to check the result. The pointer refers into this object and is valid as
// long as the object is.
const OptionalAAMVAElements* AAMVAElementTables::Optional(int documentType) const {
    // The two arrays run in parallel: the type at position i belongs to the table at position i.
    // The bound has to follow the number of optional tables.
    for (int i = 0; i < 6; ++i)
        if (kOptionalTableTypes[i] == documentType) return &OptionalElementTables[i];
    return nullptr;
}

// Builds a complete, independent set of tables. The row lists it reads are created on demand, so
// it does not depend on the order in which static objects are initialised.
AAMVAElementTables InitAAMVAElementTables() {
    AAMVAElementTables t;
    // The position of each table equals its DocumentType value, from TD at 0 to ID at 9, and has
    // to stay so. The identity card uses the licence rows without class, restriction, endorsement
    // and commercial vehicle codes, which leaves 20 of 24.
    t.MandatoryElementTables = {
        MakeRecord<MandatoryAAMVAElements>(TD, MandatoryTD()),
        MakeRecord<MandatoryAAMVAElements>(RG, MandatoryRG()),
        MakeRecord<MandatoryAAMVAElements>(MC, MandatoryMC()),
        MakeRecord<MandatoryAAMVAElements>(IR, MandatoryIR()),
        MakeRecord<MandatoryAAMVAElements>(VS, MandatoryVS()),
        MakeRecord<MandatoryAAMVAElements>(OW, MandatoryOW()),
        MakeRecord<MandatoryAAMVAElements>(VH, MandatoryVH()),
        MakeRecord<MandatoryAAMVAElements>(DL2000, MandatoryDL2000()),
        MakeRecord<MandatoryAAMVAElements>(DL, MandatoryDL()),
        MakeRecord<MandatoryAAMVAElements>(ID, Without(MandatoryDL(), {"DCA", "DCB", "DCD", "DCH"})),
    };
    // The order has to agree with kOptionalTableTypes, which Optional searches by position. The
    // identity card drops the seven rows on standard and jurisdiction codes and the HAZMAT date,
    // leaving 21 of 28.
    t.OptionalElementTables = {
        MakeRecord<OptionalAAMVAElements>(TD, OptionalTD()),
        MakeRecord<OptionalAAMVAElements>(RG, OptionalRG()),
        MakeRecord<OptionalAAMVAElements>(VS, OptionalVS()),
        MakeRecord<OptionalAAMVAElements>(DL2000, OptionalDL2000()),
        MakeRecord<OptionalAAMVAElements>(DL, OptionalDL()),
        MakeRecord<OptionalAAMVAElements>(ID,
                                          Without(OptionalDL(), {"DCM", "DCN", "DCO", "DCP", "DCQ", "DCR", "DDC"})),
    };
    // Each issuer is entered under two keys, so a lookup needs no second attempt with a converted
    // number. The 67 issuers give 134 different keys; no second key coincides with an IIN or with
    // another second key.
    for (const Jurisdiction& j : kJurisdictions) {
        t.JurisdictionNames[j.iin] = j.name;
        t.JurisdictionNames[SecondKey(j.iin)] = j.name;
    }
    return t;
}

const AAMVAElementTables& AAMVATables() {
    // The language guarantees that a local static is initialised once, with other threads waiting
    // for it to finish. The load-time constant above normally makes the first call, and a call
    // made earlier from another static initialiser would simply build the tables then.
    static const auto* const tables = new AAMVAElementTables(InitAAMVAElementTables());
    return *tables;
}

}  // namespace NSVexilon
