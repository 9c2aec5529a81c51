#include "parsers/Parser.h"

#include "parsers/ParserAAMVA.h"
#include "parsers/ParserGS1.h"

namespace NSVexilon {

// Each parser only adds keys that are absent and reads nothing it writes, so a second call on
// the same result finds the same answer and changes nothing.
int Parser::Parse(Config& config, BaseResult& result) {
    switch (config.formattingType) {
        case GS1ThenAAMVA: return ParserGS1::Parse(result) == 100 ? 100 : ParserAAMVA::Parse(result);
        case GS1Only: return ParserGS1::Parse(result);
        case AAMVAOnly: return ParserAAMVA::Parse(result);
        default: return 2;
    }
}

}  // namespace NSVexilon
