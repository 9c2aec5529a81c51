// libFuzzer harness: the AAMVA parser on arbitrary payload bytes, as a decoder hands them
// over. tests/fuzz/aamva.dict holds the header and element tokens that lead it deeper.
#include <cstddef>
#include <cstdint>

#include "parsers/ParserAAMVA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BaseResult result;
    result.binaryData.assign(data, data + size);
    NSVexilon::ParserAAMVA::Parse(result);
    return 0;
}
