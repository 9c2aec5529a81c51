#include "parsers/Parser.h"

namespace NSVexilon {

// The parsers are not built yet: formatting types 1 to 3 find nothing to format.
int Parser::Parse(Config& config, BaseResult& result) {
    (void)result;
    switch (config.formattingType) {
        case GS1ThenAAMVA:
        case GS1Only:
        case AAMVAOnly: return -1;
        default: return 2;
    }
}

}  // namespace NSVexilon
