/*
 * Checks which parser a formatting type hands a decoded result to, and what that leaves on the
 * result. The expected extras are not written out: the parser that should take the payload is run
 * alone on an equal result and its extras are compared with those from the dispatcher. Each row is
 * parsed twice, as a repeated call must return the same code and change nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "parsers/Parser.h"
#include "parsers/ParserAAMVA.h"
#include "parsers/ParserGS1.h"
#include "support/AAMVAPayloads.h"

namespace {
namespace parser_dispatch {

using NSVexilon::Config;
using NSVexilon::Parser;

enum class Payload { GS1, Licence, Vehicle, Neither };

BaseResult ResultWith(Payload p) {
    std::string bytes;
    BaseResult r;
    switch (p) {
        case Payload::GS1:
            // The literal is split after \x1d so that the digits of the next field do not become
            // part of the hex escape.
            bytes = std::string("]C1" "0109501101530003" "10ABC\x1d" "17250101");
            r.isGS1 = 1;
            break;
        case Payload::Licence: bytes = aamvatest::Licence2016(); break;
        case Payload::Vehicle: bytes = aamvatest::Vehicle2006(); break;
        case Payload::Neither: bytes = "Hello, world: no element string, no licence"; break;
    }
    // Both parts of the choice matter for GS1, which needs a symbology that may carry it as well
    // as the isGS1 flag.
    r.barcodeType = p == Payload::GS1 ? NSVexilon::Code128 : NSVexilon::PDF417;
    r.binaryData.assign(bytes.begin(), bytes.end());
    r.extra["gs1"] = "0";  // an entry a decoder set stays
    return r;
}

// What the parser that should take the payload stores on a result of its own.
std::map<std::string, std::string> ExtrasFromAlone(Payload p, bool gs1) {
    // Starts from the same ResultWith as the dispatched result, so the "gs1" entry is in both maps
    // and they can be compared whole.
    BaseResult r = ResultWith(p);
    const int parsed = gs1 ? NSVexilon::ParserGS1::Parse(r) : NSVexilon::ParserAAMVA::Parse(r);
    // The caller must name the parser that takes the payload; a refusal here would make the
    // expected extras meaningless.
    EXPECT_EQ(parsed, 100);
    return r.extra;
}

struct Row {
    const char* name;
    int formattingType;
    Payload payload;
    // 100 when a parser took the payload, -1 when those tried refused it, and 2 when the type
    // selects no parser, as with 0, 7 and -1.
    int expected;
    enum { Nothing, GS1Output, AAMVAOutput } stored;
};

TEST(ParserDispatch, FormattingTypesChooseTheParsers) {
    // Type 1 falls back to AAMVA once GS1 has refused, so a licence gives 100 there but -1 under
    // type 2, where GS1 alone is tried.
    const Row rows[] = {
        {"none leaves GS1 alone", 0, Payload::GS1, 2, Row::Nothing},
        {"none leaves AAMVA alone", 0, Payload::Licence, 2, Row::Nothing},
        {"unknown type 7", 7, Payload::Licence, 2, Row::Nothing},
        {"negative type", -1, Payload::GS1, 2, Row::Nothing},
        {"GS1 then AAMVA, GS1", 1, Payload::GS1, 100, Row::GS1Output},
        {"GS1 then AAMVA, licence", 1, Payload::Licence, 100, Row::AAMVAOutput},
        {"GS1 then AAMVA, vehicle", 1, Payload::Vehicle, 100, Row::AAMVAOutput},
        {"GS1 then AAMVA, neither", 1, Payload::Neither, -1, Row::Nothing},
        {"GS1 only, GS1", 2, Payload::GS1, 100, Row::GS1Output},
        {"GS1 only, licence", 2, Payload::Licence, -1, Row::Nothing},
        {"AAMVA only, licence", 3, Payload::Licence, 100, Row::AAMVAOutput},
        {"AAMVA only, GS1", 3, Payload::GS1, -1, Row::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Config config;
        config.formattingType = row.formattingType;
        BaseResult r = ResultWith(row.payload);
        const BaseResult before = r;
        std::map<std::string, std::string> expected = before.extra;
        // Without output the extras must equal the ones from before the call, the "gs1" entry
        // included.
        if (row.stored != Row::Nothing) expected = ExtrasFromAlone(row.payload, row.stored == Row::GS1Output);

        EXPECT_EQ(Parser::Parse(config, r), row.expected);
        EXPECT_EQ(r.extra, expected);
        if (row.stored != Row::Nothing) {
            // The GS1 payload opens with "]C1", so a text starting with "(01) " also shows that
            // the identifier was skipped.
            const char* start = row.stored == Row::GS1Output ? "(01) " : "Standard: AAMVA2\n";
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(r.extra.at("formattedText").rfind(start, 0), 0u);
        }

        // The engine offers a result twice: the second call finds the same and changes nothing.
        EXPECT_EQ(Parser::Parse(config, r), row.expected);
        EXPECT_EQ(r.extra, expected);
        // Only the extras change.
        EXPECT_EQ(r.binaryData, before.binaryData);
        EXPECT_EQ(r.textualData, before.textualData);
        EXPECT_EQ(r.isGS1, before.isGS1);
    }
}

TEST(ParserDispatch, AStoredTextStaysAndTheJsonIsAdded) {
    Config config;
    config.formattingType = NSVexilon::GS1ThenAAMVA;
    BaseResult r = ResultWith(Payload::Licence);
    // Set before the first parse, so the parser finds one of its two entries taken.
    r.extra["formattedText"] = "set by the caller";
    EXPECT_EQ(Parser::Parse(config, r), 100);
    EXPECT_EQ(r.extra.at("formattedText"), "set by the caller");
    // The JSON equals that of a result with no stored text: it is built from the payload, not from
    // the caller's entry.
    EXPECT_EQ(r.extra.at("formattedJSON"), ExtrasFromAlone(Payload::Licence, false).at("formattedJSON"));
}

}  // namespace parser_dispatch
}  // namespace
