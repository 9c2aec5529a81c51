// libFuzzer harness: the engine's merging of decoded results. The first byte picks the
// target (modulo 3), the rest is a list of results:
//   0  QR Structured Append merging (the QR setting on)
//   1  one multi-frame cache step: the first results are the cache, the others the frame's
//   2  the location merge of the first two results
// A result: type, key flags, one byte per key present (below 0xF0 the number minus 8,
// otherwise one of the malformed texts), payload length (low 4 bits) and payload, then
// its four corners (two signed bytes each, in quarter pixels).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/VexilonResult.h"
#include "records/Config.h"

namespace {

const char* const kKeys[] = {"sequence_index", "sequence_size", "sequence_parity", "code_parity"};
const char* const kMalformed[] = {"", "-", "2x", "99999999999", "+1", " 1", "-2147483649", "0x1"};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

BaseResult ReadResult(Reader& in) {
    BaseResult r;
    const uint8_t type = in.Next();
    r.barcodeType = r.decoderType = (type & 0x80) ? type % 28 : NSVexilon::QR;
    const uint8_t keys = in.Next();
    for (int k = 0; k < 4; ++k) {
        if (((keys >> k) & 1) == 0) continue;
        const uint8_t v = in.Next();
        r.extra[kKeys[k]] = v < 0xF0 ? std::to_string(static_cast<int>(v) - 8) : kMalformed[v % 8];
    }
    const int length = in.Next() & 15;
    for (int i = 0; i < length; ++i) r.binaryData.push_back(in.Next());
    r.textualData.assign(r.binaryData.begin(), r.binaryData.end());
    for (VXPoint& p : r.location) {
        p.x = static_cast<int8_t>(in.Next()) * 4.0f;
        p.y = static_cast<int8_t>(in.Next()) * 4.0f;
    }
    r.mergeableLocation = keys >> 7;
    return r;
}

size_t PayloadBytes(const std::vector<BaseResult>& results) {
    size_t n = 0;
    for (const BaseResult& r : results) n += r.binaryData.size();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Reader in{data + 2, size - 2};
    std::vector<BaseResult> results;
    while (in.More() && results.size() < 64) results.push_back(ReadResult(in));
    switch (data[0] % 3) {
        case 0: {
            NSVexilon::Config config;
            config.qrConfig.multiPartMerge = true;
            const size_t before = results.size(), bytes = PayloadBytes(results);
            VexilonResult::mergeMultiPartResults(results, config);
            // Merging joins payloads; it never makes results or bytes.
            if (results.size() > before || PayloadBytes(results) > bytes) std::abort();
            break;
        }
        case 1: {
            // The second byte splits the list into cache and frame, and sets the frame size.
            const size_t cached = data[1] % (results.size() + 1);
            std::vector<BaseResult> cache(results.begin(), results.begin() + static_cast<long>(cached));
            std::vector<BaseResult> current(results.begin() + static_cast<long>(cached), results.end());
            for (BaseResult& r : cache) r.timestampMs = 1;
            const size_t total = results.size();
            const int side = (data[1] & 0x80) ? 400 : 0;
            VexilonResult::mergeOlderResults(cache, current, side, side);
            if (current.size() > total) std::abort();
            break;
        }
        case 2:
            if (results.size() >= 2) VexilonResult::mergeResultsLocation(results[0], results[1]);
            break;
    }
    return 0;
}
