// libFuzzer harness: the formatting dispatch on arbitrary payload bytes. The first byte picks
// the formatting type, the second the symbology and the GS1 flag; the rest is the payload.
// The dispatch runs twice on the result, as the engine offers it, and must answer the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "parsers/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    NSVexilon::Config config;
    config.formattingType = data[0] % 5;  // 4: no formatting
    BaseResult result;
    result.barcodeType = (data[1] >> 1) % 28;
    result.isGS1 = data[1] & 1;
    result.binaryData.assign(data + 2, data + size);
    const int first = NSVexilon::Parser::Parse(config, result);
    const auto extras = result.extra;
    if (NSVexilon::Parser::Parse(config, result) != first || result.extra != extras) std::abort();
    return 0;
}
