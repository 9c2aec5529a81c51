/*
 * Runs whole payloads through ParserAAMVA::Parse and compares what it stores: a text under
 * "formattedText" and a JSON object under "formattedJSON" in the result's extras. Parse returns
 * 100 when it takes a payload and -1 when it does not, and in the second case the extras must stay
 * as they were. Where a test needs to know which structure was accepted, or its warnings and
 * errors, it uses ParseWithStructures, whose Outcome exposes them. Expected texts are written out
 * in full, and the JSON members are mostly derived from them, so both renderings are held to one
 * source.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "support/AAMVAPayloads.h"
#include "parsers/ParserAAMVA.h"

using namespace NSVexilon;
using namespace aamvatest;

namespace {

// Copied by iterators and not as a C string, so payloads with zero bytes arrive whole.
BaseResult ResultOf(const std::string& payload) {
    BaseResult r;
    r.binaryData.assign(payload.begin(), payload.end());
    return r;
}

// The JSON must parse back into one object whose members are those given, in order.
void ExpectJsonMembers(const std::string& json, const std::vector<std::pair<std::string, std::string>>& members) {
    // The document keeps members in the order written and keeps repeated names, so order and
    // duplicates are really compared. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    rapidjson::Document d;
    d.Parse(json.c_str(), json.size());
    ASSERT_FALSE(d.HasParseError()) << json;
    ASSERT_TRUE(d.IsObject());
    // The counts must agree first, because the loop indexes the expected list by the position in
    // the document.
    ASSERT_EQ(d.MemberCount(), members.size());
    size_t i = 0;
    for (auto it = d.MemberBegin(); it != d.MemberEnd(); ++it, ++i) {
        // Built with explicit lengths, since a decoded value may contain a zero byte that would
        // end a C string early.
        EXPECT_EQ(std::string(it->name.GetString(), it->name.GetStringLength()), members[i].first);
        EXPECT_EQ(std::string(it->value.GetString(), it->value.GetStringLength()), members[i].second);
    }
}

// Values appear exactly as in the payload, including trailing spaces such as those after the
// postal code and in the file type "ANSI ". The blank line parts the header lines from the
// document; the last test relies on it to find where the values begin.
const char* const kLicence2016Text =
    "Standard: AAMVA2\nVersion: 09\nFile Type: ANSI \nCard Type: Driver License\n\nIIN: 636014\n"
    "State: California\n"
    "Jurisdictionspecific vehicle class: C\n"
    "Jurisdictionspecific restriction codes: NONE\n"
    "Jurisdictionspecific endorsement codes: NONE\n"
    "Document Expiration Date: 07012030\n"
    "Customer Family Name: SAMPLE\n"
    "Customer First Name: ALEX\n"
    "Customer Middle Name(s): JORDAN\n"
    "Document Issue Date: 07012022\n"
    "Date of Birth: 01311990\n"
    "Physical Description - Sex: 2\n"
    "Physical Description - Eye Color: BRO\n"
    "Physical Description - Height: 069 IN\n"
    "Address - Street 1: 100 TEST ST\n"
    "Address - City: SPRINGFIELD\n"
    "Address - Jurisdiction Code: CA\n"
    "Address - Postal Code: 900010000  \n"
    "Customer ID Number: D1234567\n"
    "Document Discriminator: 0123456789ABCDEF\n"
    "Country Identification: USA\n"
    "Family name truncation: N\n"
    "First name truncation: N\n"
    "Middle name truncation: N\n"
    "Address - Street 2: APT 4\n"
    "Hair color: BRO\n"
    "Inventory control number: 00000000001\n"
    "Compliance Type: F\n"
    "Card Revision Date: 09302017\n"
    "Organ Donor Indicator: 1\n"
    "ZCA: GOLD\n"
    "ZCB: X\n";

// Written out in full to pin the exact bytes: member order, no spaces between members and no line
// breaks. Comparing parsed members alone would let such changes pass.
const char* const kLicence2016Json =
    "{\"Standard\":\"AAMVA2\",\"Success\":\"YES\",\"File Type\":\"ANSI \",\"Card Type\":\"Driver License\","
    "\"IIN\":\"636014\",\"State\":\"California\","
    "\"Jurisdictionspecific vehicle class\":\"C\",\"Jurisdictionspecific restriction codes\":\"NONE\","
    "\"Jurisdictionspecific endorsement codes\":\"NONE\",\"Document Expiration Date\":\"07012030\","
    "\"Customer Family Name\":\"SAMPLE\",\"Customer First Name\":\"ALEX\",\"Customer Middle Name(s)\":\"JORDAN\","
    "\"Document Issue Date\":\"07012022\",\"Date of Birth\":\"01311990\",\"Physical Description - Sex\":\"2\","
    "\"Physical Description - Eye Color\":\"BRO\",\"Physical Description - Height\":\"069 IN\","
    "\"Address - Street 1\":\"100 TEST ST\",\"Address - City\":\"SPRINGFIELD\","
    "\"Address - Jurisdiction Code\":\"CA\",\"Address - Postal Code\":\"900010000  \","
    "\"Customer ID Number\":\"D1234567\",\"Document Discriminator\":\"0123456789ABCDEF\","
    "\"Country Identification\":\"USA\",\"Family name truncation\":\"N\",\"First name truncation\":\"N\","
    "\"Middle name truncation\":\"N\",\"Address - Street 2\":\"APT 4\",\"Hair color\":\"BRO\","
    "\"Inventory control number\":\"00000000001\",\"Compliance Type\":\"F\",\"Card Revision Date\":\"09302017\","
    "\"Organ Donor Indicator\":\"1\",\"ZCA\":\"GOLD\",\"ZCB\":\"X\"}";

// The JSON members a text stands for: every line but the version and the blank one, with
// "Success" after "Standard".
std::vector<std::pair<std::string, std::string>> MembersFromText(const std::string& text) {
    // Lets a test state its expectation once, as text. Each line is cut at its first ": ", so
    // "IIN: 636014" becomes the pair IIN and 636014, and a line ending right after ": " gives an
    // empty value.
    std::vector<std::pair<std::string, std::string>> members;
    // The text has to end in a line break, as the expected texts here do. The position after it
    // becomes the next start, and the loop ends when that reaches the size.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(": ");
        // Has to come before the pair is built: a blank line has no ": " to cut at.
        if (line.empty() || line.rfind("Version: ", 0) == 0) continue;
        members.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        // The size is 1 only right after the "Standard" line, so the extra member is added once
        // and lands second.
        if (members.size() == 1) members.emplace_back("Success", "YES");
    }
    return members;
}

// Parses the payload and checks both renderings: the text exactly, the JSON member by member.
void ExpectDocument(const std::string& payload, const std::string& text) {
    // The ASSERT on the result comes before the extras are read, because at() throws when a key
    // was never stored.
    BaseResult r = ResultOf(payload);
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    EXPECT_EQ(r.extra.at("formattedText"), text);
    ExpectJsonMembers(r.extra.at("formattedJSON"), MembersFromText(text));
}

}  // namespace

TEST(AAMVAParse, Licence2016) {
    BaseResult r = ResultOf(Licence2016());
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    EXPECT_EQ(r.extra.at("formattedText"), kLicence2016Text);
    EXPECT_EQ(r.extra.at("formattedJSON"), kLicence2016Json);
    // Also checks the two long constants against each other, so an edit to one that forgets the
    // other fails here.
    ExpectJsonMembers(r.extra.at("formattedJSON"), MembersFromText(kLicence2016Text));
    EXPECT_EQ(r.extra.size(), 2u);
    EXPECT_TRUE(r.textualData.empty());  // only the extras change
}

// A card of a version newer than any the element tables know (AAMVA 2020 is version
// 10) reads as the newest they know: every mandatory element found, none of its
// values taken apart for optional elements.
TEST(AAMVAParse, NewerVersionsReadAsTheNewestKnown) {
    // Only the version line may differ from the version 09 output. The replaced stretch "Version:
    // 09" is 11 characters long, and the new one has the same length.
    for (const std::string avn : {"10", "11"}) {
        std::string text = kLicence2016Text;
        text.replace(text.find("Version: 09"), 11, "Version: " + avn);
        ExpectDocument(Assemble(Header2016("636014", avn, 2), {{"DL", Licence2016Body()}, {"ZC", "ZCAGOLD\nZCBX\r"}}),
                       text);
    }
}

TEST(AAMVAParse, IdentityCard2016) {
    // The card type in the output follows from the ID designator. The body has no vehicle class,
    // restriction or endorsement elements, and the text has no lines for them: what is absent is
    // left out, not printed empty. The weight stands last, after the elements of the fixed set.
    const std::string body =
        "DBA01012031\nDCSROE\nDACJAMIE\nDADLEE\nDBD01012023\nDBB12251985\nDBC1\nDAYGRN\nDAU065 IN\nDAG5 ELM AVE\n"
        "DAIALBANY\nDAJNY\nDAK12207000000\nDAQ123456789\nDCFX1\nDCGUSA\nDDEU\nDDFU\nDDGU\nDAW150\r";
    ExpectDocument(Assemble(Header2016("636001", "08", 1), {{"ID", body}}),
        "Standard: AAMVA2\nVersion: 08\nFile Type: ANSI \nCard Type: Identification Card\n\nIIN: 636001\n"
        "State: New York\n"
        "Document Expiration Date: 01012031\nCustomer Family Name: ROE\nCustomer First Name: JAMIE\n"
        "Customer Middle Name(s): LEE\nDocument Issue Date: 01012023\nDate of Birth: 12251985\n"
        "Physical Description - Sex: 1\nPhysical Description - Eye Color: GRN\n"
        "Physical Description - Height: 065 IN\nAddress - Street 1: 5 ELM AVE\nAddress - City: ALBANY\n"
        "Address - Jurisdiction Code: NY\nAddress - Postal Code: 12207000000\nCustomer ID Number: 123456789\n"
        "Document Discriminator: X1\nCountry Identification: USA\nFamily name truncation: U\n"
        "First name truncation: U\nMiddle name truncation: U\nWeight (pounds): 150\n");
}

TEST(AAMVAParse, Licence2000) {
    // The elements are deliberately not in output order. DAQ comes first here but its line follows
    // the postal code, and DAY stands before DAW yet prints after it, so the order comes from the
    // parser and not from the payload. Padded values such as "NONE      " must keep their spaces.
    const std::string body =
        "DAQ0123456789\nDAASAMPLE,ALEX,J\nDAG1 MAIN ST\nDAIPHOENIX\nDAJAZ\nDAK85001      \nDARD   \n"
        "DASNONE      \nDATNONE \nDBA20300701\nDBB19900131\nDBC1\nDBD20220701\nDAU068 in\nDAYBLU\nDAW180\r";
    // Version 01 and one entry follow the IIN directly; this header has no jurisdiction version.
    // With DAA in the body that makes the type guess DLID2000, which the next check confirms
    // before the full output is compared.
    const std::string payload = Assemble(std::string("@\n\x1e\rANSI 636026") + "01" + "01", {{"DL", body}});
    ASSERT_EQ(ParserAAMVA::PreParseHeader(payload), DLID2000);
    ExpectDocument(payload,
        "Standard: AAMVA2\nVersion: 01\nFile Type: ANSI \nCard Type: Driver License\n\nIIN: 636026\n"
        "State: Arizona\n"
        "Driver License Name: SAMPLE,ALEX,J\nAddress - Street 1: 1 MAIN ST\nAddress - City: PHOENIX\n"
        "Address - Jurisdiction Code: AZ\nAddress - Postal Code: 85001      \nCustomer ID Number: 0123456789\n"
        "Driver License Classification Code: D   \nDriver License Restriction Code: NONE      \n"
        "Driver License Endorsements Code: NONE \nDocument Expiration Date: 20300701\nDate of Birth: 19900131\n"
        "Physical Description - Sex: 1\nDocument Issue Date: 20220701\nPhysical Description - Height: 068 in\n"
        "Weight (pounds): 180\nPhysical Description - Eye Color: BLU\n");
}

// Documents print in DocumentType order: registration before vehicle history, whatever
// the order of the subfiles.
TEST(AAMVAParse, VehicleDocument2006) {
    // The type in the header is AAMVA and not ANSI, and the card type line names neither a licence
    // nor an identity card. The elements of both documents follow each other without a heading
    // between them.
    ExpectDocument(Vehicle2006(),
        "Standard: AAMVA2\nVersion: 01\nFile Type: AAMVA\nCard Type: non-DL/ID Card\n\nIIN: 636000\n"
        "State: Virginia\n"
        "Registration issue date: 20230101\nRegistration expiry date: 20240101\n"
        "Registration plate number: ABC1234\nRegistrant family name: SAMPLE\nVehicle color: BLK\n"
        "Vehicle identification number: 1HGCM82633A004352\nVehicle make: HOND\nMake Year: 2003\n"
        "Number of Axles: 2\n");
}

TEST(AAMVAParse, UnknownIssuer) {
    // An IIN without a known state does not stop the parse. The text and the JSON write different
    // words for the state here, so each is searched on its own: ExpectDocument would expect the
    // same value in both. The family name follows the state directly because the body has only two
    // elements.
    BaseResult r = ResultOf(Assemble(Header2016("636099", "09", 1), {{"DL", "DAQD1234567\nDCSSAMPLE\r"}}));
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    EXPECT_NE(r.extra.at("formattedText").find("\nIIN: 636099\nState: Unkown\nCustomer Family Name: SAMPLE\n"),
              std::string::npos);
    EXPECT_NE(r.extra.at("formattedJSON").find("\"IIN\":\"636099\",\"State\":\"Unknown\","), std::string::npos);
}

// The text carries the bytes of the payload as they are. The JSON escapes the quote, the backslash
// and the control character 0x01, but passes the two bytes of the UTF-8 letter through unchanged.
TEST(AAMVAParse, JsonEscapesWhatTheTextKeeps) {
    std::string body = "DAQD12\"4\\67\nDCSSAM";
    body += '\x01';
    body += "PL\xC3\xA9\r";
    BaseResult r = ResultOf(Assemble(Header2016("636014", "09", 1), {{"DL", body}}));
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    const std::string& text = r.extra.at("formattedText");
    EXPECT_NE(text.find("Customer ID Number: D12\"4\\67\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Customer Family Name: SAM\x01PL\xC3\xA9\n")), std::string::npos);
    const std::string& json = r.extra.at("formattedJSON");
    EXPECT_NE(json.find("\"Customer ID Number\":\"D12\\\"4\\\\67\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"Customer Family Name\":\"SAM\\u0001PL\xC3\xA9\""), std::string::npos) << json;
    rapidjson::Document d;
    d.Parse(json.c_str());
    ASSERT_FALSE(d.HasParseError());
    // Reading the value back shows that the escapes decode to the original characters, not merely
    // that they look right.
    EXPECT_STREQ(d["Customer ID Number"].GetString(), "D12\"4\\67");
}

TEST(AAMVAParse, ExistingExtrasKeepTheirValues) {
    BaseResult r = ResultOf(Licence2016());
    // Stored before parsing, to show that Parse adds keys but does not replace them. Each key is
    // treated on its own: the JSON is still added although the text was already there.
    r.extra["formattedText"] = "kept";
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    EXPECT_EQ(r.extra.at("formattedText"), "kept");
    EXPECT_EQ(r.extra.at("formattedJSON"), kLicence2016Json);
}

TEST(AAMVAParse, CustomHeaderGivesTheStandardOutput) {
    // A 2016 licence whose header lacks the record separator.
    std::string withoutRs = Licence2016();
    // Index 2 is the record separator, after '@' and the line break. Without it every later byte
    // also moves down by one against the offsets written in the designators, so the data has to be
    // found by its type.
    withoutRs.erase(2, 1);
    const Outcome o = ParseWithStructures(withoutRs);
    ASSERT_GE(o.result, 0);
    EXPECT_EQ(o.accepted, 1);
    // Structure 0 was tried first and keeps the error that ruled it out. Structure 1, the layout
    // without a record separator, then accepts the payload and is marked with a warning; the
    // output itself shows no trace of the detour.
    EXPECT_EQ(o.structures[0].header.errorText, "Wrong record separator");
    EXPECT_TRUE(HasWarning(o.structures[1], "Using custom header"));
    EXPECT_EQ(o.text, kLicence2016Text);
    EXPECT_EQ(o.json, kLicence2016Json);
}

TEST(AAMVAParse, WrongDesignatorOffsetsAndLengthsAreMended) {
    const std::string good = Licence2016();
    std::string wrong = good;
    // The header takes 21 characters and a designator ten, two of them for the type. The digits of
    // the first therefore start at 21 + 2 = 23 and those of the second at 33.
    wrong.replace(23, 8, "00990001");  // DL designator: offset 99, length 1
    wrong.replace(33, 8, "00000000");  // ZC designator: offset 0, length 0
    const Outcome o = ParseWithStructures(wrong);
    ASSERT_GE(o.result, 0);
    EXPECT_EQ(o.text, kLicence2016Text);
    const DataEncodingStructure& s = o.structures[o.accepted];
    // Each subfile gets one warning for its offset and one for its length. Both offset warnings
    // come before the length warnings, because a length is measured between offsets that must be
    // settled first.
    EXPECT_EQ(s.warnings, (std::vector<std::string>{"Subile offset is incorrect", "Subile offset is incorrect",
                                                    "Incorrect Subfile Length", "Incorrect Subfile Length"}));
}

// Each payload fails at a later point than the ones before it in the parse, roughly from the
// length check down to the data after the designators. All end in the same -1.
TEST(AAMVAParse, PayloadsThatAreNotTaken) {
    const std::string licence = Licence2016();
    std::string zeroVersion = licence;
    // The version sits after 4 separators, 5 characters of file type and 6 of IIN, so at index 15.
    zeroVersion.replace(15, 2, "00");
    std::string twelveEntries = Header2016("636014", "09", 12);
    // The entry count of 12 is over the limit of ten. The designators are well formed, so the
    // count is what gets this payload refused.
    for (int i = 0; i < 11; ++i) twelveEntries += "ZA00000000";
    twelveEntries += "DLDAQ1\r";
    std::string noDesignator = licence;
    // Both designators are spoilt, at 21 and 31, because one valid designator might be enough to
    // go on with.
    noDesignator.replace(21, 2, "XX");
    noDesignator.replace(31, 2, "XX");
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"24 bytes", licence.substr(0, 24)},
        {"no AAMVA header", "Hello, world! This is no licence at all."},
        {"AAMVA version 00", zeroVersion},
        {"more than 10 subfiles", twelveEntries},
        {"no valid designator", noDesignator},
        {"header and designators only", licence.substr(0, 41)},
        {"data shorter than 5 characters", licence.substr(0, 45)},
        {"data that is no subfile", licence.substr(0, 41) + "12345678\r"},
    };
    for (const auto& c : cases) {
        BaseResult r = ResultOf(c.payload);
        // An entry that was there before the call: a size of 1 afterwards proves that a failed
        // parse adds neither key.
        r.extra["gs1"] = "0";
        EXPECT_EQ(ParserAAMVA::Parse(r), -1) << c.name;
        EXPECT_EQ(r.extra.size(), 1u) << c.name;
    }
    // Parse reports only -1, so the reason for the refusal is read from the first structure.
    EXPECT_EQ(ParseWithStructures(twelveEntries).structures[0].errorCode, -8);
    EXPECT_EQ(ParseWithStructures(twelveEntries).structures[0].errorText, "Max number of subfiles exceeded");
}

// Stored, empty outputs would hold both keys for good: the entry fails instead.
TEST(AAMVAParse, TooManyWarningsStoreNothing) {
    // Fifty empty elements: one warning each.
    const char* ids[] = {"DCA", "DCB", "DCD", "DBA", "DCS", "DAC", "DAD", "DBD", "DBB", "DBC", "DAY", "DAU", "DAG",
                         "DAI", "DAJ", "DAK", "DAQ", "DCF", "DCG", "DDE", "DDF", "DDG", "DAH", "DAZ", "DCI", "DCJ",
                         "DCK", "DBN", "DBG", "DBS", "DCU", "DCE", "DCL", "DCM", "DCN", "DCO", "DCP", "DCQ", "DCR",
                         "DDA", "DDB", "DDC", "DDD", "DAW", "DAX", "DDH", "DDI", "DDJ", "DDK", "DDL"};
    std::string body;
    // Each element is its three letters and a line break with nothing in between, which makes it
    // present but empty.
    for (const char* id : ids) body += std::string(id) + "\n";
    // Turns the last separator into the segment terminator, so the subfile ends the way the other
    // bodies here do.
    body.back() = '\r';
    const std::string payload = Assemble(Header2016("636014", "09", 1), {{"DL", body}});
    BaseResult r = ResultOf(payload);
    EXPECT_EQ(ParserAAMVA::Parse(r), -1);
    EXPECT_TRUE(r.extra.empty());
    const Outcome o = ParseWithStructures(payload);
    // The structure itself is accepted with result 0, and the excess of warnings shows only as
    // error -9 in it. Turning this into -1, with nothing stored, is what Parse adds.
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.structures[static_cast<size_t>(o.accepted)].errorCode, -9);
}

TEST(AAMVAParse, ZeroByteInsideASubfile) {
    std::string body = "DAQD1234567\nDCSSAM";
    // Appended as a character: inside the literal it would end the string before the elements that
    // follow.
    body += '\0';
    body += "PLE\nDBA07012030\r";
    BaseResult r = ResultOf(Assemble(Header2016("636014", "09", 2), {{"DL", body}, {"ZC", "ZCAGOLD\r"}}));
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    const std::string& text = r.extra.at("formattedText");
    // A zero byte is data: the family name carries it, the fields after it and the next
    // subfile are read as without it, and the JSON escapes it.
    const std::string name = std::string("Customer Family Name: SAM") + '\0' + "PLE";
    // The name, with its zero byte, is searched as one string together with the next line, which
    // proves that the value was not cut at the zero and that the following line is intact.
    EXPECT_NE(text.find(name + "\nCustomer ID Number: D1234567\n"), std::string::npos) << text;
    EXPECT_NE(text.find("07012030"), std::string::npos) << text;
    EXPECT_NE(text.find("ZCA: GOLD\n"), std::string::npos) << text;
    EXPECT_NE(r.extra.at("formattedJSON").find("\"Customer Family Name\":\"SAM\\u0000PLE\""), std::string::npos)
        << r.extra.at("formattedJSON");
}

TEST(AAMVAParse, JurisdictionFieldWithoutValue) {
    // The ZV subfile holds an element without a value, a normal one, one whose name does not begin
    // with ZV, and a repeat of the first. The empty one still prints, XYZ is dropped, and both ZVA
    // entries stay in their original order.
    BaseResult r = ResultOf(Assemble(Header2016("636014", "09", 2),
                                     {{"DL", "DAQD1234567\r"}, {"ZV", "ZVA\nZVBTWO\nXYZ\nZVA1\r"}}));
    ASSERT_EQ(ParserAAMVA::Parse(r), 100);
    const std::string& text = r.extra.at("formattedText");
    EXPECT_NE(text.find("Customer ID Number: D1234567\nZVA: \nZVB: TWO\nZVA: 1\n"), std::string::npos) << text;
    // Keys may repeat in the JSON as they do in the text.
    EXPECT_NE(r.extra.at("formattedJSON").find("\"ZVA\":\"\",\"ZVB\":\"TWO\",\"ZVA\":\"1\"}"), std::string::npos);
}

namespace {

// Ten characters: type, offset in four, a space and a length in three. The remainders keep the
// numbers within their widths; a wider one would shift the fields that follow.
std::string PaddedDesignator(const std::string& type, int offset, int length) {
    char s[16];
    std::snprintf(s, sizeof s, "%s%4d %3d", type.c_str(), offset % 10000, length % 1000);
    return s;  // "DL  27 123"
}

// The literal 0 between the fields is the extra length digit, which makes 11 characters: offset 41
// and length 278 give "DL004100278".
std::string FiveDigitLengthDesignator(const std::string& type, int offset, int length) {
    char s[16];
    std::snprintf(s, sizeof s, "%s%04d0%04d", type.c_str(), offset % 10000, length % 10000);
    return s;
}

// A line break after each field makes 2 + 1 + 4 + 1 + 4 + 1 = 13 characters, which together with
// the closing zero fit the buffer of 20.
std::string SuffixedDesignator(const std::string& type, int offset, int length) {
    char s[20];
    std::snprintf(s, sizeof s, "%s\n%04d\n%04d\n", type.c_str(), offset % 10000, length % 10000);
    return s;
}

}  // namespace

// Each header layout is read by the first structure in the order tried that fits it. Layouts
// that an earlier structure also reads (2000 variants 2 and 12, 2016 variant 3) are taken by
// that one.
TEST(AAMVAParse, EveryHeaderVariantIsTriedInOrder) {
    const Subfile vehicle{"VH", "VAD1HGCM82633A004352\nVAKHOND\r"};
    // Long enough for a three-digit length in the padded designator.
    const Subfile licence2000{"DL",
                              "DAQ0123456789\nDAASAMPLE,ALEX,J\nDAG1 MAIN ST\nDAIPHOENIX\nDAJAZ\nDAK85001      \n"
                              "DBA20300701\nDBB19900131\nDBC1\r"};
    const Subfile licence{"DL", "DAQD1234567\nDCSSAMPLE\r"};
    // Headers are split into two literals so that the entry count stands apart. Some rows share a
    // header and differ only in the designator: the five-digit row has the standard 2016 header,
    // yet ends at structure 5. In "2016 no JVN" the digits 0901 are taken by structure 2 as
    // jurisdiction version 09 and one entry, so the version printed is empty.
    const struct {
        const char* name;
        std::string header;
        Subfile subfile;
        Designator designator;
        FileType type;
        int accepted;
        const char* version;
    } cases[] = {
        {"2006 standard", "@\n\x1e\rAAMVA63600001" "01", vehicle, StandardDesignator, NonDLID2006, 0, "01"},
        {"2006 no RS", "@\n\rAAMVA63600001" "01", vehicle, StandardDesignator, NonDLID2006, 1, "01"},
        {"2006 RS 1C", "@\n\x1c\rAAMVA63600001" "01", vehicle, StandardDesignator, NonDLID2006, 2, "01"},
        {"2006 RS tab", "@\n\t\rAAMVA63600001" "01", vehicle, StandardDesignator, NonDLID2006, 3, "01"},
        {"2006 RS 1C no AVN", "@\n\x1c\rAAMVA636000" "01", vehicle, StandardDesignator, NonDLID2006, 4, ""},
        {"2006 RS tab no AVN", "@\n\t\rAAMVA636000" "01", vehicle, StandardDesignator, NonDLID2006, 5, ""},
        {"2006 no RS no AVN", "@\n\rAAMVA636000" "01", vehicle, StandardDesignator, NonDLID2006, 6, ""},
        {"2006 no AVN", "@\n\x1e\rAAMVA636000" "01", vehicle, StandardDesignator, NonDLID2006, 7, ""},
        {"2000 standard", "@\n\x1e\rANSI 63602601" "01", licence2000, StandardDesignator, DLID2000, 0, "01"},
        {"2000 no RS", "@\n\rANSI 63602601" "01", licence2000, StandardDesignator, DLID2000, 1, "01"},
        {"2000 AAMVA", "@\n\x1e\rAAMVA63602601" "01", licence2000, StandardDesignator, DLID2000, 3, "01"},
        {"2000 RS 1C AAMVA no AVN", "@\n\x1c\rAAMVA636026" "01", licence2000, StandardDesignator, DLID2000, 4, ""},
        {"2000 AAMVA no AVN", "@\n\x1e\rAAMVA636026" "01", licence2000, StandardDesignator, DLID2000, 5, ""},
        {"2000 no RS ANSI", "@\n\rANSI63602601" "01", licence2000, StandardDesignator, DLID2000, 6, "01"},
        {"2000 no RS AAMVA", "@\n\rAAMVA63602601" "01", licence2000, StandardDesignator, DLID2000, 7, "01"},
        {"2000 no RS AAMVA no AVN", "@\n\rAAMVA636026" "01", licence2000, StandardDesignator, DLID2000, 8, ""},
        {"2000 padded designator", "@\n\x1c\rAAMVA636026" "01", licence2000, PaddedDesignator, DLID2000, 9, ""},
        {"2000 RS 1C AAMVA", "@\n\x1c\rAAMVA63602601" "01", licence2000, StandardDesignator, DLID2000, 10, "01"},
        {"2000 RS 1C", "@\n\x1c\rANSI 63602601" "01", licence2000, StandardDesignator, DLID2000, 11, "01"},
        {"2016 standard", "@\n\x1e\rANSI 636014090101", licence, StandardDesignator, DLID2016, 0, "09"},
        {"2016 no RS", "@\n\rANSI 636014090101", licence, StandardDesignator, DLID2016, 1, "09"},
        {"2016 no AVN", "@\n\x1e\rANSI 6360140101", licence, StandardDesignator, DLID2016, 2, ""},
        {"2016 no JVN", "@\n\x1e\rANSI 6360140901", licence, StandardDesignator, DLID2016, 2, ""},
        {"2016 RS 1C", "@\n\x1c\rANSI 636014090101", licence, StandardDesignator, DLID2016, 4, "09"},
        {"2016 5-digit length", "@\n\x1e\rANSI 636014090101", licence, FiveDigitLengthDesignator, DLID2016, 5,
         "09"},
        {"2016 no RS 5-digit length", "@\n\rANSI 636014090101", licence, FiveDigitLengthDesignator, DLID2016, 6,
         "09"},
        {"2016 no RS no AVN", "@\n\rANSI 6360140101", licence, StandardDesignator, DLID2016, 7, ""},
        {"2016 leading space", " @\n\x1e\rANSI 636014090101", licence, StandardDesignator, DLID2016, 8, "09"},
        {"2016 LF suffixes", "@\n\x1e\rANSI \n636014\n09\n01\n01", licence, SuffixedDesignator, DLID2016, 9, "09"},
        {"2016 CRLF", "@\r\n\x1e\r\nANSI 636014090101", licence, StandardDesignator, DLID2016, 10, "09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = ParseWithStructures(Assemble(c.header, {c.subfile}, c.designator));
        // Checked first, because the file type selects the list that the accepted index refers to.
        ASSERT_EQ(o.fileType, c.type);
        ASSERT_GE(o.result, 0);
        EXPECT_EQ(o.accepted, c.accepted);
        const DataEncodingStructure& s = o.structures[static_cast<size_t>(o.accepted)];
        // Structure 0 is the standard layout of each type; any other one must say in its warnings
        // that it was used.
        EXPECT_EQ(HasWarning(s, "Using custom header"), c.accepted > 0);
        // The data starts after the header and one designator. The width of a designator does not
        // depend on its values, so a dummy call measures it: 25 + 13 = 38 for the layout with line
        // breaks.
        EXPECT_EQ(s.subfiles[0].offset, static_cast<int>(c.header.size() + c.designator("XX", 0, 0).size()));
        // A layout without a version still prints the line, with nothing after the colon.
        EXPECT_NE(o.text.find(std::string("\nVersion: ") + c.version + "\n"), std::string::npos) << o.text;
        // One element from the data of each type is enough to show that the subfile was reached
        // and read with the right element table.
        const char* element = c.type == NonDLID2006 ? "\nVehicle make: HOND\n"
                              : c.type == DLID2000  ? "\nDriver License Name: SAMPLE,ALEX,J\n"
                                                    : "\nCustomer Family Name: SAMPLE\n";
        EXPECT_NE(o.text.find(element), std::string::npos) << o.text;
    }
}

// Every prefix of a payload and every single-byte change of it is parsed without reading
// outside it; whatever is printed comes from the payload.
TEST(AAMVAParse, DamagedPayloadsStayInsideTheirBytes) {
    const std::string good = Licence2016();
    std::vector<std::string> payloads;
    // The bound is inclusive, so the list runs from the empty payload to the undamaged one.
    for (size_t n = 0; n <= good.size(); ++n) payloads.push_back(good.substr(0, n));
    for (size_t i = 0; i < good.size(); ++i)
        for (char c : {'\0', '\n', '\r', 'Z', '9', ' '}) {
            // The bytes put in are ones the parser acts on: separator, terminator, zero, the
            // letter of the jurisdiction types, a digit and a space. Each copy differs from the
            // good payload in one place at most.
            std::string p = good;
            p[i] = c;
            payloads.push_back(p);
        }
    for (const std::string& p : payloads) {
        BaseResult r = ResultOf(p);
        const int rc = ParserAAMVA::Parse(r);
        ASSERT_TRUE(rc == 100 || rc == -1);
        // A refusal is a valid answer to a damaged payload. The checks below apply only when
        // something was printed.
        if (rc != 100) continue;
        const std::string& text = r.extra.at("formattedText");
        size_t start = text.find("\n\n");
        if (start == std::string::npos) continue;
        // Starts after the blank line, since the lines above it hold fixed words such as the
        // standard, which need not occur in the payload.
        for (start += 2; start < text.size();) {
            const size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = text.substr(start, end - start);
            const std::string value = line.substr(line.find(": ") + 2);
            // The state name is looked up from the IIN and does not stand in the payload. Every
            // other value here must be found there as one piece; a value containing bytes from
            // outside the payload would fail the search.
            if (line.rfind("State: ", 0) != 0) {
                EXPECT_NE(p.find(value), std::string::npos) << line;
            }
            start = end + 1;
        }
        if (text.empty()) continue;
        rapidjson::Document d;
        // Passing a C string is enough, because a zero byte in a value is written as an escape and
        // so cannot end the JSON early.
        d.Parse(r.extra.at("formattedJSON").c_str());
        EXPECT_FALSE(d.HasParseError());
    }
}
