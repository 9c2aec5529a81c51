/*
 * Pins the element tables that describe which fields each document type carries, the jurisdiction
 * names, and the copies of the tables that ParserAAMVA hands out. The first tests read the shared
 * tables through AAMVATables and check row counts, order, labels and single rows. The last ones go
 * through ParserAAMVA, which narrows the licence and identity card tables to the rows valid for a
 * version but copies other tables whole. Tables are fixed arrays with a separate row count, so the
 * helpers and loops are always given that count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "parsers/AAMVATables.h"
#include "parsers/ParserAAMVA.h"

using namespace NSVexilon;

namespace {

// Collects the IDs in table order, so that comparing the result checks both content and sequence.
// Pass rowCount as count; going on into the unused slots would add empty strings.
std::vector<std::string> Ids(const DataElement* elements, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back(elements[i].id);
    return ids;
}

// Finds the row with the given ID, where nth skips earlier matches: the decrement runs only when
// the ID matches, so with nth 1 the first match lowers it to 0 and the second is returned. The
// pointer leads into the caller's array and is valid only as long as that array.
const DataElement* Row(const DataElement* elements, int count, const std::string& id, int nth = 0) {
    for (int i = 0; i < count; ++i)
        if (elements[i].id == id && nth-- == 0) return &elements[i];
    // Also reached when the ID exists but has nth or fewer matches.
    return nullptr;
}

}  // namespace

TEST(AAMVATables, RowCountsPerDocumentType) {
    const AAMVAElementTables& t = AAMVATables();
    // Indexed by document type, so the numbers must follow the order of the enumerators. They add
    // up to 169.
    const int mandatory[kDocumentTypeCount] = {15, 15, 6, 19, 6, 22, 29, 13, 24, 20};
    int total = 0;
    for (int type = 0; type < kDocumentTypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(t.MandatoryElementTables[type].documentType, type);
        EXPECT_EQ(t.MandatoryElementTables[type].rowCount, mandatory[type]);
        // The counters for matches are part of the table type, and the shared tables must hold
        // them at zero, as they serve as the starting point for copies.
        EXPECT_EQ(t.MandatoryElementTables[type].matchedCount, 0);
        EXPECT_EQ(t.MandatoryElementTables[type].unmatchedFieldCount, 0);
        total += t.MandatoryElementTables[type].rowCount;
    }
    const struct {
        int type;
        // The optional tables add 12 + 7 + 8 + 38 + 28 + 21 = 114 rows, which with the 169
        // mandatory ones gives the 283 checked below.
        int rows;
    } optional[] = {{TD, 12}, {RG, 7}, {VS, 8}, {DL2000, 38}, {DL, 28}, {ID, 21}};
    for (const auto& o : optional) {
        SCOPED_TRACE(o.type);
        ASSERT_NE(t.Optional(o.type), nullptr);
        EXPECT_EQ(t.Optional(o.type)->documentType, o.type);
        EXPECT_EQ(t.Optional(o.type)->rowCount, o.rows);
        total += o.rows;
    }
    EXPECT_EQ(total, 283);
    // Four document types have no optional table at all, so a caller has to test the pointer
    // before using it.
    for (int type : {MC, IR, OW, VH}) EXPECT_EQ(t.Optional(type), nullptr) << type;
}

TEST(AAMVATables, SampleRowsCarryEveryField) {
    const AAMVAElementTables& t = AAMVATables();
    struct Expected {
        const char* table;
        const DataElement* row;
        // In most tables sampled here the label is 'a' plus the row index and simply runs on past
        // 'z' in ASCII: index 26 gives '{' and index 28 gives '}'. The DL2000 rows break this
        // pattern, either with numbers of their own or with the label of a DL row, as DAG does
        // with 'm'.
        char label;
        const char* id;
        const char* name;
        char fixedOrVariable;
        int length;
        const char* type;
        // Goes with the type text: 0 for A, 1 for AN, 2 for ANS and 3 for N.
        int typeCode;
        // Both ends are included. DCH with 2 to 3 is still present in version 3, and DAC with 4 to
        // 9 is not yet.
        int minVersion, maxVersion;
    };
    const auto& m = t.MandatoryElementTables;
    const Expected rows[] = {
        {"TD", &m[TD].elements[0], 'a', "TAC", "Titling jurisdiction", 'F', 2, "AN", 1, 1, 1},
        {"TD", &m[TD].elements[12], 'm', "NAU", "Address-jurisdiction code", 'F', 2, "A", 0, 1, 1},
        {"RG", &m[RG].elements[14], 'o', "RBU", "Registration window sticker decal", 'F', 20, "N", 3, 1, 1},
        {"MC", &m[MC].elements[5], 'f', "MAO", "Zip", 'V', 11, "N", 3, 1, 1},
        {"IR", &m[IR].elements[10], 'k', "RAP", "Number of seats/axles", 'V', 2, "N", 3, 1, 1},
        {"VS", &m[VS].elements[5], 'f', "ORI", "Odometer reading at inspection", 'F', 12, "ANS", 2, 1, 1},
        {"OW", &m[OW].elements[21], 'v', "NBB", "Second owner legal status", 'F', 3, "AN", 1, 1, 1},
        {"VH", &m[VH].elements[25], 'z', "VAZ", "VLT clac from date", 'F', 10, "N", 3, 1, 1},
        {"VH", &m[VH].elements[26], '{', "VBA", "Vehicle ID number", 'F', 15, "AN", 1, 1, 1},
        {"VH", &m[VH].elements[28], '}', "VBC", "Number of Axles", 'F', 1, "N", 3, 1, 1},
        {"DL", &m[DL].elements[5], 'f', "DAC", "Customer First Name", 'V', 40, "ANS", 2, 4, 9},
        {"DL", &m[DL].elements[23], 'x', "DCH", "Federal Commercial Vehicle Codes", 'F', 4, "AN", 1, 2, 3},
        {"DL opt", &t.Optional(DL)->elements[27], '|', "DDL", "Veteran Indicator", 'F', 1, "N", 3, 2, 9},
        {"DL opt", &t.Optional(DL)->elements[14], 'o', "DCP",
         "Jurisdictionspecific vehicle classification description", 'V', 50, "ANS", 2, 2, 9},
        {"VS opt", &t.Optional(VS)->elements[6], 'g', "INC", "Inspection sticker number, current", 'F', 9, "N", 3, 1,
         1},
        {"DL2000", &m[DL2000].elements[0], 49, "DAA", "Driver License Name", 'V', 35, "ANS", 2, 1, 1},
        {"DL2000", &m[DL2000].elements[1], 'm', "DAG", "Address - Street 1", 'V', 35, "ANS", 2, 2, 9},
        {"DL2000", &m[DL2000].elements[8], 57, "DAT", "Driver License Endorsements Code", 'F', 5, "AN", 1, 1, 1},
        {"DL2000 opt", &t.Optional(DL2000)->elements[4], 24, "DBK", "Social Security Number", 'F', 9, "N", 3, 1, 1},
        {"DL2000 opt", &t.Optional(DL2000)->elements[26], 46, "DBG", "Medical Indicator/Codes", 'V', 20, "AN", 1, 1,
         1},
        {"DL2000 opt", &t.Optional(DL2000)->elements[37], 57, "DBS", "Driver 'AKA' Prefix", 'F', 5, "AN", 1, 1, 1},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(std::string(e.table) + " " + e.id);
        EXPECT_EQ(e.row->referenceLabel, e.label);
        EXPECT_EQ(e.row->id, e.id);
        EXPECT_EQ(e.row->name, e.name);
        EXPECT_EQ(e.row->fixedOrVariable, e.fixedOrVariable);
        EXPECT_EQ(e.row->length, e.length);
        // The length is held twice, as number and as text, and an edit to a row must change both.
        EXPECT_EQ(e.row->lengthText, std::to_string(e.length));
        EXPECT_EQ(e.row->typeText, e.type);
        EXPECT_EQ(e.row->type, e.typeCode);
        EXPECT_EQ(e.row->minVersion, e.minVersion);
        EXPECT_EQ(e.row->maxVersion, e.maxVersion);
        // Values found during parsing have their place in the row itself, so a row in the shared
        // tables has to be blank.
        EXPECT_FALSE(e.row->found);
        EXPECT_TRUE(e.row->value.empty());
        EXPECT_EQ(e.row->warningCount, 0);
    }
}

// The same ID names different elements in different tables.
TEST(AAMVATables, SameIdDiffersBetweenTables) {
    const auto& m = AAMVATables().MandatoryElementTables;
    struct {
        int type;
        const char* name;
        int length;
        const char* typeText;
    } val[] = {{TD, "Vehicle model year", 4, "AN"},
               {RG, "Vehicle model year", 4, "N"},
               {VS, "Vehicle model year", 4, "N"},
               {IR, "Model year", 2, "AN"},
               {VH, "Make Year", 4, "N"}};
    for (const auto& v : val) {
        // The document type must be chosen before the ID is looked up: VAL is 2 long in IR but 4
        // long in the other tables listed here.
        const DataElement* row = Row(m[v.type].elements, m[v.type].rowCount, "VAL");
        ASSERT_NE(row, nullptr) << v.type;
        EXPECT_EQ(row->name, v.name);
        EXPECT_EQ(row->length, v.length);
        EXPECT_EQ(row->typeText, v.typeText);
    }
    const OptionalAAMVAElements& dl2000 = *AAMVATables().Optional(DL2000);
    const OptionalAAMVAElements& dl = *AAMVATables().Optional(DL);
    EXPECT_EQ(Row(dl2000.elements, dl2000.rowCount, "DBN")->name, "Driver 'AKA' Name");
    EXPECT_EQ(Row(dl.elements, dl.rowCount, "DBN")->name, "Alias / AKA Family Name");
    const OptionalAAMVAElements& vs = *AAMVATables().Optional(VS);
    // INP occurs twice in this table, so a search by ID alone stops at the first one; nth 1 asks
    // for the second.
    EXPECT_EQ(Row(vs.elements, vs.rowCount, "INP", 1)->name, "Inspection sticker number, previous");
}

// The identity card table is a selection of 20 of the 24 licence rows in an order of its own. Each
// row keeps the label it has in the licence table, so here a label does not tell the position of a
// row.
TEST(AAMVATables, IdentityCardRowsAreLicenceRowsWithLabels) {
    const AAMVAElementTables& t = AAMVATables();
    const MandatoryAAMVAElements& dl = t.MandatoryElementTables[DL];
    const MandatoryAAMVAElements& id = t.MandatoryElementTables[ID];
    EXPECT_EQ(Ids(id.elements, id.rowCount),
              (std::vector<std::string>{"DBA", "DCS", "DAC", "DAD", "DBD", "DBB", "DBC", "DAY", "DAU", "DAG",
                                        "DAI", "DAJ", "DAK", "DAQ", "DCF", "DCG", "DDE", "DDF", "DDG", "DCT"}));
    for (int i = 0; i < id.rowCount; ++i) {
        // Matched by ID because the positions differ: DBA comes first here but fourth in DL.
        const DataElement* from = Row(dl.elements, dl.rowCount, id.elements[i].id);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(id.elements[i].referenceLabel, from->referenceLabel) << from->id;
        EXPECT_EQ(id.elements[i].name, from->name);
        EXPECT_EQ(id.elements[i].minVersion, from->minVersion);
    }
    EXPECT_EQ(id.elements[0].referenceLabel, 'd');  // DBA is DL's fourth row
    const OptionalAAMVAElements& optionalId = *t.Optional(ID);
    EXPECT_EQ(Ids(optionalId.elements, optionalId.rowCount),
              (std::vector<std::string>{"DAH", "DAZ", "DCI", "DCJ", "DCK", "DBN", "DBG", "DBS", "DCU", "DCE", "DCL",
                                        "DDA", "DDB", "DDD", "DAW", "DAX", "DDH", "DDI", "DDJ", "DDK", "DDL"}));
}

// The order is spelled out in full because this table mixes rows taken from the DL tables with
// rows of its own, and neither the labels nor the IDs run in sequence.
TEST(AAMVATables, Licence2000TablesInOrder) {
    const AAMVAElementTables& t = AAMVATables();
    const MandatoryAAMVAElements& m = t.MandatoryElementTables[DL2000];
    EXPECT_EQ(Ids(m.elements, m.rowCount),
              (std::vector<std::string>{"DAA", "DAG", "DAI", "DAJ", "DAK", "DAQ", "DAR", "DAS", "DAT", "DBA", "DBB",
                                        "DBC", "DBD"}));
    const OptionalAAMVAElements& o = *t.Optional(DL2000);
    EXPECT_EQ(Ids(o.elements, o.rowCount),
              (std::vector<std::string>{"DAU", "DAW", "DAY", "DAZ", "DBK", "PAA", "PAB", "PAC", "PAD", "PAE",
                                        "PAF", "DAB", "DAC", "DAD", "DAE", "DAF", "DAH", "DAL", "DAM", "DAN",
                                        "DAO", "DAP", "DAV", "DAX", "DBE", "DBF", "DBG", "DBH", "DBI", "DBJ",
                                        "DBL", "DBM", "DBN", "DBO", "DBP", "DBQ", "DBR", "DBS"}));
    // Rows taken over keep their labels; own rows carry theirs.
    EXPECT_EQ(o.elements[0].referenceLabel, 'l');   // DAU, DL mandatory row 12
    EXPECT_EQ(o.elements[1].referenceLabel, 'v');   // DAW, DL optional row 22
    EXPECT_EQ(o.elements[12].referenceLabel, 'f');  // DAC
    EXPECT_EQ(o.elements[15].referenceLabel, 35);   // DAF
}

TEST(AAMVATables, UnusedSlotsStayEmpty) {
    const AAMVAElementTables& t = AAMVATables();
    const MandatoryAAMVAElements& td = t.MandatoryElementTables[TD];
    // Slots past rowCount hold default rows. They exist in memory, so reading them goes unnoticed
    // unless the loop is bounded by rowCount.
    for (int i = td.rowCount; i < kMandatorySlots; ++i) {
        EXPECT_TRUE(td.elements[i].id.empty());
        EXPECT_EQ(td.elements[i].length, 0);
    }
    // This table has 7 rows, so index 7 is its first unused slot.
    EXPECT_EQ(t.Optional(RG)->elements[7].id, "");
}

TEST(AAMVATables, JurisdictionNamesUnderTwoKeys) {
    const std::map<int32_t, std::string>& names = ParserAAMVA::IIN();
    // 134 entries are 67 names under two keys each. A name spelled differently under its second
    // key would raise the distinct count below.
    EXPECT_EQ(names.size(), 134u);
    std::set<std::string> distinct;
    for (const auto& kv : names) distinct.insert(kv.second);
    EXPECT_EQ(distinct.size(), 67u);
    // For many entries the second key is the first without its leading digit and with a zero
    // added: 636014 becomes 360140. This does not hold throughout, as 604426 pairs with 344260 and
    // not 44260, so the second key has to be listed and cannot be computed.
    const struct {
        int32_t key;
        const char* name;
    } cases[] = {
        {636014, "California"}, {360140, "California"},        {636000, "Virginia"},
        {360000, "Virginia"},   {604426, "Prince Edward Island"}, {344260, "Prince Edward Island"},
        {344280, "Quebec"},     {344290, "Yukon"},             {44270, "American Samoa"},
        {636027, "State Dept (USA)"}, {636062, "US Virgin Islands"}, {360620, "US Virgin Islands"},
    };
    for (const auto& c : cases) {
        const auto it = names.find(c.key);
        // Ends the test on a missing key, because the end iterator must not be dereferenced in the
        // next check.
        ASSERT_NE(it, names.end()) << c.key;
        EXPECT_EQ(it->second, c.name) << c.key;
    }
    // The first three are the keys that the digit rule would give for entries stored under 344260,
    // 344280 and 344290. 636063 lies just past the US Virgin Islands key, and 0 shows that there
    // is no default entry.
    for (int32_t absent : {44260, 44280, 44290, 636063, 0}) EXPECT_EQ(names.count(absent), 0u) << absent;
}

TEST(AAMVATables, LicenceCopiesFollowTheVersion) {
    const auto ids = [](int version) {
        const MandatoryAAMVAElements m = ParserAAMVA::GetMandatoryElements(DL, version);
        const std::vector<std::string> list = Ids(m.elements, m.rowCount);
        return std::set<std::string>(list.begin(), list.end());
    };
    // The two versions lie on either side of the change between 3 and 4, where DCH ends and DAC
    // begins.
    const std::set<std::string> v3 = ids(3), v8 = ids(8);
    for (const char* id : {"DCT", "DCH"}) {
        EXPECT_EQ(v3.count(id), 1u) << id;
        EXPECT_EQ(v8.count(id), 0u) << id;
    }
    for (const char* id : {"DAC", "DAD", "DDE", "DDF", "DDG"}) {
        EXPECT_EQ(v3.count(id), 0u) << id;
        EXPECT_EQ(v8.count(id), 1u) << id;
    }
    // From 24 rows, version 3 loses the five IDs of the second loop and keeps 19, while version 8
    // loses DCT and DCH and keeps 22.
    EXPECT_EQ(v3.size(), 19u);
    EXPECT_EQ(v8.size(), 22u);
    // The identity card table has DCT but not DCH, so version 8 removes one row of its 20.
    EXPECT_EQ(ParserAAMVA::GetMandatoryElements(ID, 8).rowCount, 19);
    // No licence row is valid in version 1, and the result is an empty table instead of an error.
    EXPECT_EQ(ParserAAMVA::GetMandatoryElements(DL, 1).rowCount, 0);
    // The 2000 layout and the vehicle tables are copied whole.
    EXPECT_EQ(ParserAAMVA::GetMandatoryElements(DL2000, 1).rowCount, 13);
    // The VH rows sampled above are marked for version 1 only, yet version 7 still gets all 29. In
    // the same way DL2000 keeps DAG in version 1, although that row is marked 2 to 9.
    EXPECT_EQ(ParserAAMVA::GetMandatoryElements(VH, 7).rowCount, 29);
}

TEST(AAMVATables, OptionalCopiesOnlyWhereATableExists) {
    // Version 0 still yields all 12 rows, so the version does not narrow this table.
    EXPECT_EQ(ParserAAMVA::GetOptionalDataElements(TD, 0).rowCount, 12);
    // The value 12 lies past the ten document types and must be handled like a type without an
    // optional table.
    for (DocumentType type : {MC, IR, OW, VH, static_cast<DocumentType>(12)}) {
        const OptionalAAMVAElements o = ParserAAMVA::GetOptionalDataElements(type, 1);
        EXPECT_EQ(o.rowCount, 0) << type;
        // Zero is also the value of a real document type, so only rowCount tells an absent table
        // from a present one.
        EXPECT_EQ(o.documentType, 0) << type;
    }
}
