// The AAMVA element tables (ten mandatory, six optional) and the names of the issuing
// jurisdictions by issuer identification number. Built once while the library loads and
// only read afterwards, so any decoding thread may read them without a lock.
#pragma once

#include <array>
#include <map>
#include <string>

#include "parsers/AAMVARecords.h"

namespace NSVexilon {

// DocumentTypes that have an optional table, in the order of OptionalElementTables.
constexpr int kOptionalTableTypes[6] = {TD, RG, VS, DL2000, DL, ID};

struct AAMVAElementTables {
    std::array<MandatoryAAMVAElements, kDocumentTypeCount> MandatoryElementTables;  // by DocumentType
    std::array<OptionalAAMVAElements, 6> OptionalElementTables;  // in the order of kOptionalTableTypes
    std::map<int32_t, std::string> JurisdictionNames;

    // The optional table of a DocumentType, null when it has none.
    const OptionalAAMVAElements* Optional(int documentType) const;
};

// Builds every table; the library runs it once at load through AAMVATables().
AAMVAElementTables InitAAMVAElementTables();

// The process-wide tables, destroyed at exit.
const AAMVAElementTables& AAMVATables();

}  // namespace NSVexilon
