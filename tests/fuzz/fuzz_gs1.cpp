// libFuzzer harness: the GS1 parser on arbitrary payload bytes, as a decoder of a GS1
// symbol hands them over. A failed parse leaves the result as it was; a second parse of
// a parsed result changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "parsers/ParserGS1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BaseResult result;
    result.isGS1 = 1;
    result.binaryData.assign(data, data + size);
    const BaseResult before = result;
    const int parsed = NSVexilon::ParserGS1::Parse(result);
    if (parsed != 100) {
        if (parsed != -1 || result.extra != before.extra || result.binaryData != before.binaryData) std::abort();
        return 0;
    }
    const auto extras = result.extra;
    if (NSVexilon::ParserGS1::Parse(result) != 100 || result.extra != extras) std::abort();
    return 0;
}
