// Formatting dispatch of accepted payloads (GS1, AAMVA).
#pragma once

#include "records/BaseResult.h"
#include "records/Config.h"

namespace NSVexilon {

class Parser {
public:
    // 100 when a parser formatted the payload, -1 when none did, 2 for no formatting.
    static int Parse(Config& config, BaseResult& result);
};

}  // namespace NSVexilon
