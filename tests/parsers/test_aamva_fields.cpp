#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parsers/ParserAAMVA.h"

using namespace NSVexilon;

namespace {

struct Split {
    std::string text;
    DataFields fields[kMaxFields];
    int count = 0;
    int jurisdictionCount = 0;
};

// Splits the whole text as one subfile's fields.
void SplitAll(Split& s) {
    s.count = ParserAAMVA::SplitFields(100, s.text.c_str(), s.text.c_str() + s.text.size() - 1, '\n', '\r', s.fields,
                                       kMaxFields, s.jurisdictionCount);
}

std::vector<std::string> FieldTexts(const Split& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.count; ++i) out.emplace_back(s.fields[i].start, static_cast<size_t>(s.fields[i].length));
    return out;
}

const DataElement* Element(const DataElement* elements, int rows, const std::string& id) {
    for (int i = 0; i < rows; ++i)
        if (elements[i].id == id) return &elements[i];
    return nullptr;
}

std::string Printed(const DataElement& e) { return e.value.substr(0, static_cast<size_t>(std::max(e.length, 0))); }

// Matches the fields of a subfile of the given type against its mandatory table and, with
// fields left over, against its optional table.
struct Match {
    DataEncodingStructure s{DLID2016};
    AAMVASubFile subfile;
    Split split;
    MandatoryAAMVAElements mandatory;
    OptionalAAMVAElements optional;
    int mandatoryResult = 0;
    int remaining = 0;
    int first = 0;

    const DataElement* Found(const std::string& id) const {
        const DataElement* e = Element(mandatory.elements, mandatory.rowCount, id);
        if (e == nullptr) e = Element(optional.elements, optional.rowCount, id);
        return e != nullptr && e->found ? e : nullptr;
    }
};

void RunMatch(Match& m, DocumentType type, const std::string& text, int version = 8) {
    m.subfile.documentType = type;
    m.split.text = text;
    SplitAll(m.split);
    m.mandatory = ParserAAMVA::GetMandatoryElements(type, version);
    m.remaining = m.split.count;
    m.first = 0;
    m.mandatoryResult =
        ParserAAMVA::ParseSplitFields(m.s, m.split.fields, m.split.count, m.remaining, m.first, m.subfile, m.mandatory);
    if (m.mandatoryResult == 0 && m.remaining > 0) {
        m.optional = ParserAAMVA::GetOptionalDataElements(type, version);
        ParserAAMVA::ParseSplitFieldsOptional(m.s, m.split.fields, m.split.count, m.remaining, m.first, m.optional);
    }
}

}  // namespace

TEST(AAMVASplit, FieldsEndAtSeparatorsAndTheSubfileEnd) {
    const struct {
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {"DAQ123\nDCSDOE\r", {"DAQ123", "DCSDOE"}},    // the closing terminator is not a field character
        {"DAQ123\nDCSDOE", {"DAQ123", "DCSDOE"}},      // the last character belongs to the last field
        {"DAQ123\n", {"DAQ123"}},                      // a separator at the end closes the last field
        {"DAQ1\n\nDCS2\r", {"DAQ1", "", "DCS2"}},
        {"X", {"X"}},
        {std::string("DAQ1\0\nDCS2\r", 11), {std::string("DAQ1\0", 5), "DCS2"}},  // a zero byte is data
    };
    for (const auto& c : cases) {
        Split s;
        s.text = c.text;
        SplitAll(s);
        EXPECT_EQ(FieldTexts(s), c.fields) << c.text;
    }
    Split offsets;
    offsets.text = "DAQ1\nDCS22\r";
    SplitAll(offsets);
    EXPECT_EQ(offsets.fields[1].offset, 105);
}

TEST(AAMVASplit, JurisdictionFieldsAreMarkedAndCounted) {
    Split s;
    s.text = "ZVAONE\nZvB\nZVB\nDAQZVC\nZV\r";
    SplitAll(s);
    ASSERT_EQ(s.count, 5);
    const bool expected[] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.fields[i].jurisdiction, expected[i]) << i;
    EXPECT_EQ(s.jurisdictionCount, 2);
}

TEST(AAMVASplit, AtMost78Fields) {
    Split s;
    for (int i = 0; i < 80; ++i) s.text += "DAQ" + std::to_string(i) + "\n";
    s.text += "\r";
    SplitAll(s);
    EXPECT_EQ(s.count, kMaxFields);
    EXPECT_EQ(std::string(s.fields[77].start, s.fields[77].length), "DAQ77");
}

TEST(AAMVAMatch, LicenceFieldsFindTheirElements) {
    Match m;
    RunMatch(m, DL, "DAQD1234567\nxDCSDOE\nDBB01-31-1990\nDBA2030\nDAC\nDAJCAL\nDBD0701 202\nDAZBRO\r");
    ASSERT_EQ(m.mandatoryResult, 0);
    const struct {
        const char* id;
        const char* printed;
    } printed[] = {
        {"DAQ", "D1234567"},    // variable and shorter: its own length, no warning
        {"DCS", "DOE"},         // one stray character before the ID, not the last field
        {"DBB", "01-31-1990"},  // a dashed date is two longer than the table says
        {"DBA", "2030"},        // fixed and shorter: its own length, with a warning
        {"DAC", ""},            // no data
        {"DAJ", "CA"},          // longer: cut to the table length
        {"DBD", "0701 202"},    // spaces pass any character type
        {"DAZ", "BRO"},         // optional, in the last field
    };
    for (const auto& p : printed) {
        const DataElement* e = m.Found(p.id);
        ASSERT_NE(e, nullptr) << p.id;
        EXPECT_EQ(Printed(*e), p.printed) << p.id;
    }
    EXPECT_EQ(m.mandatory.matchedCount, 7);
    EXPECT_EQ(m.optional.matchedCount, 1);
    EXPECT_EQ(m.remaining, 0);
    EXPECT_EQ(m.first, m.split.count);
    // Fewer fields than rows: matched field by field.
    EXPECT_EQ(m.s.warnings, (std::vector<std::string>{
                                "Wrong location of mandatory field",                  // DCS
                                "Wrong character in mandatory field DBB",             // the dashes
                                "Mandatory field contains data with shorter length",  // DBA
                                "Mandatory field contains no data",                   // DAC
                                "Wrong length of mandatory field",                    // DAJ
                                "Mandatory fields are missing",
                            }));
}

TEST(AAMVAMatch, WhereAnIdMayStandInAField) {
    const struct {
        const char* text;
        bool daqFound;
    } cases[] = {
        {"xDAQ123\nDCSDOE\r", true},     // before the last field a stray character is allowed
        {"DCSDOE\nxDAQ123\r", false},    // in the last field the ID must start it
        {"DZZDAQ12\nDBA1\r", false},     // three capitals of the same letter: another ID, not a prefix
        {"XYZDAQ12\nDBA1\r", true},      // three capitals of another letter: a prefix
        {"DAQ\nDCSDOE\r", true},         // an ID alone
        {"DA\nQ12\r", false},            // an ID split by a separator
    };
    for (const auto& c : cases) {
        Match m;
        RunMatch(m, DL, c.text);
        EXPECT_EQ(m.Found("DAQ") != nullptr, c.daqFound) << c.text;
    }
}

// The warning texts depend on the table and on the order of matching: field by field when
// fewer fields remain than the table has rows, element by element otherwise.
TEST(AAMVAMatch, WarningTextsByTableAndOrder) {
    const struct {
        const char* name;
        DocumentType type;
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"mandatory, element by element", MC, "MAN12A4\nxMAO12345\nMAACARRIER\nMAKSTREET\nMALCITY\nMAIX\r",
         {"Mandatory field contains invalid data type", "Mandatory field contains data with shorter length",
          "Wrong location of mandatory field"}},
        {"mandatory, field by field", MC, "MAN12A4\nMAIX\r",
         {"Wrong character in mandatory field MAN", "Mandatory field contains data with shorter length",
          "Mandatory fields are missing"}},
        {"optional, element by element", RG,
         "RBB20230101\nVPC@@@@\nFUL\nVBC1\nVAT123456789X\nxVAMMODEL1\nBBCACME\nVBDRED\r",
         {"Mandatory fields are missing", "Wrong character type for optional field VPC",
          "No data for optional field FUL", "Wrong data lenght for optional field VBC",
          "Wrong data length type for optional field VAT", "Wrong location for optional field VAM"}},
        {"optional, field by field", RG, "VPC@@@@\nVBC1\nVAT123456789X\nxVAMMODEL1\nFUL\r",
         {"Mandatory fields are missing", "Wrong character in mandatory field VPC",
          "Wrong data length for optional field VBC", "Wrong length for optional field VAT",
          "Wrong index for optional field VAM", "No data for optional field FUL"}},
    };
    for (const auto& c : cases) {
        Match m;
        RunMatch(m, c.type, c.text, 1);
        EXPECT_EQ(m.s.warnings, c.warnings) << c.name;
    }
}

TEST(AAMVAMatch, WarningsAreRecordedOnTheirElement) {
    Match m;
    RunMatch(m, MC, "MAN12A4\nMAIX\r");
    const DataElement* man = m.Found("MAN");
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->warningCount, 1);
    EXPECT_EQ(man->warningIndices[0], 0);
    EXPECT_EQ(m.Found("MAI")->warningIndices[0], 1);
    EXPECT_EQ(m.subfile.warningCount, 1);
    EXPECT_EQ(m.subfile.warningIndices[0], 2);
}

TEST(AAMVAMatch, InsuranceRecordRetriesTheAxleCountUnderVBC) {
    const std::string rows =
        "RBCCARRIER\nRBI1 ROAD\nRBKTOWN\nRBLTX\nRBM75001\nIEG42\nVAD1HGCM82633A004352\nVAL03\nVAKFORD\nVBBTT\n"
        "RBT2023\nIFJ20230101\nRAM123\nRAD456\nRAF20230101\nRAG20240101\nVAT80000\nRAU80000\n";
    Match withVbc;
    RunMatch(withVbc, IR, rows + "VBC3\r", 1);
    EXPECT_EQ(withVbc.mandatoryResult, 0);
    ASSERT_NE(withVbc.Found("VBC"), nullptr);
    EXPECT_EQ(withVbc.mandatory.elements[10].name, "Number of seats/axles");
    EXPECT_EQ(Printed(*withVbc.Found("VBC")), "3");
    EXPECT_TRUE(withVbc.s.warnings.empty());

    Match without;
    RunMatch(without, IR, rows.substr(0, rows.size() - 1) + "\r", 1);
    EXPECT_EQ(without.mandatory.elements[10].id, "RAP");
    EXPECT_EQ(without.s.warnings, std::vector<std::string>{"Mandatory fields are missing"});
}

TEST(AAMVAMatch, WarningLimitStopsTheSubfile) {
    Match m;
    for (int i = 0; i < 35; ++i) m.s.AddWarning("Incorrect Subfile Length", true);
    RunMatch(m, DL, "DAQD1234567\nDBA2030\nDCSDOE\r");
    EXPECT_EQ(m.mandatoryResult, -9);
    EXPECT_EQ(m.s.errorCode, -9);
    EXPECT_NE(m.Found("DAQ"), nullptr);  // matched before the limit broke
    EXPECT_NE(m.Found("DBA"), nullptr);  // the match that broke it
    EXPECT_EQ(m.Found("DCS"), nullptr);  // never reached
}

TEST(AAMVAMatch, DateTest) {
    const struct {
        const char* value;
        bool date;
    } cases[] = {{"01-31-1990", true}, {"01-31-1990XYZ", true}, {"01-31-199", false},
                 {"01/31/1990", false}, {"0A-31-1990", false},  {"", false}};
    for (const auto& c : cases) {
        std::string v = c.value;
        EXPECT_EQ(ParserAAMVA::RemoveDashesInDate(v, false), c.date) << c.value;
        EXPECT_EQ(v, c.value);
    }
}
