// QR Structured Append: the symbols of one message read in the same frame become one
// result carrying the whole message.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

#include "engine/VexilonResult.h"

namespace {

struct Part {
    int index;
    int size;
    int sequenceParity;
    int codeParity;
    size_t position;  // of the result in the list
};

// The ordered map keeps parts ascending by index, whatever order they were read in. First() needs
// at least one part; mergeMultiPartResults adds one right after creating a group.
struct Group {
    std::map<int, Part> parts;  // by index
    const Part& First() const { return parts.begin()->second; }
};

// A whole decimal number (optional minus sign) that fits an int; anything else is
// malformed.
std::optional<int> ParseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits.
    if (i == text.size()) return std::nullopt;
    // strtol alone would accept leading blanks, a plus sign or trailing text such as "7x", so the
    // characters are checked first.
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    // strtol does not clear errno on success, so a stale ERANGE would reject a valid number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // ERANGE catches overflow where long is as narrow as int; the comparisons catch it where long
    // is wider.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// The four Structured Append values of a result; nullopt when the result takes no
// part: no positive size, a malformed value, or no code parity to check.
std::optional<Part> ReadPart(const BaseResult& r, size_t position) {
    Part p{-1, -1, -1, -1, position};
    bool hasCodeParity = false;
    const std::pair<const char*, int*> keys[] = {{"sequence_index", &p.index},
                                                 {"sequence_size", &p.size},
                                                 {"sequence_parity", &p.sequenceParity},
                                                 {"code_parity", &p.codeParity}};
    for (const auto& key : keys) {
        auto it = r.extra.find(key.first);
        if (it == r.extra.end()) continue;
        const std::optional<int> v = ParseInt(it->second);
        // One malformed value keeps the whole symbol out of merging, whereas an absent key is
        // skipped above and leaves its -1.
        if (!v) return std::nullopt;
        *key.second = *v;
        if (key.second == &p.codeParity) hasCodeParity = true;
    }
    if (p.size <= 0 || !hasCodeParity) return std::nullopt;
    return p;
}

// Starts from a copy of the lowest-index result, which supplies the fields not rebuilt here, then
// appends the other payloads in index order.
BaseResult MergeGroup(const Group& g, const std::vector<BaseResult>& results) {
    BaseResult merged = results[g.First().position];
    bool first = true;
    for (const auto& entry : g.parts) {
        if (first) {
            first = false;
            continue;
        }
        const BaseResult& part = results[entry.second.position];
        merged.binaryData.insert(merged.binaryData.end(), part.binaryData.begin(), part.binaryData.end());
        merged.textualData += part.textualData;
    }
    // These two values belong to a single symbol, not to the joined message.
    merged.extra.erase("sequence_index");
    merged.extra.erase("code_parity");

    // The bounds start inverted so that ordinary corners replace them. Symbols spanning
    // (10,10)-(50,50) and (80,20)-(120,60) give the box (10,10), (120,10), (120,60), (10,60).
    float minX = 1000000.0f, minY = 1000000.0f, maxX = -1000000.0f, maxY = -1000000.0f;
    for (const auto& entry : g.parts) {
        for (const VXPoint& c : results[entry.second.position].location) {
            if (c.x < minX) minX = c.x;
            if (c.y < minY) minY = c.y;
            if (c.x > maxX) maxX = c.x;
            if (c.y > maxY) maxY = c.y;
        }
    }
    const float xs[4] = {minX, maxX, maxX, minX};
    const float ys[4] = {minY, minY, maxY, maxY};
    for (int k = 0; k < 4; ++k) {
        VXPoint p;
        p.x = xs[k];
        p.y = ys[k];
        merged.location[k] = p;
        // Appended after the points copied from the first symbol, which stay in the list.
        merged.locationPoints.push_back(p);
    }
    return merged;
}

}  // namespace

void VexilonResult::mergeMultiPartResults(std::vector<BaseResult>& results, NSVexilon::Config& config) {
    if (!config.qrConfig.multiPartMerge) return;

    std::vector<Group> groups;
    std::vector<bool> grouped(results.size(), false);
    for (size_t i = 0; i < results.size(); ++i) {
        const BaseResult& r = results[i];
        if (r.extra.empty() || r.barcodeType != NSVexilon::QR) continue;
        const std::optional<Part> part = ReadPart(r, i);
        if (!part) continue;
        Group* target = nullptr;
        for (Group& g : groups)
            if (g.First().sequenceParity == part->sequenceParity) {
                target = &g;
                break;
            }
        if (target == nullptr) {
            groups.emplace_back();
            // The pointer is used only within this pass, because a later emplace_back may move the
            // groups.
            target = &groups.back();
        } else if (target->parts.count(part->index) != 0) {
            continue;  // a second symbol with this index stays an ordinary result
        }
        target->parts.emplace(part->index, *part);
        grouped[i] = true;
    }
    if (groups.empty()) return;

    std::vector<BaseResult> merged;
    for (const Group& g : groups) {
        const Part& first = g.First();
        if (static_cast<int>(g.parts.size()) != first.size) continue;  // incomplete message
        // The XOR of the code parities must equal the sequence parity: parts with 5 and 3 give 6,
        // so a sequence parity of 6 passes.
        int parity = 0;
        for (const auto& entry : g.parts) parity ^= entry.second.codeParity;
        if (parity != first.sequenceParity) continue;
        // MergeGroup reads the results by position, so it has to run before the loop below moves
        // entries out of the list.
        merged.push_back(MergeGroup(g, results));
    }

    // Ungrouped results keep their order; merged messages follow, in the order their groups were
    // first met.
    std::vector<BaseResult> kept;
    for (size_t i = 0; i < results.size(); ++i)
        if (!grouped[i]) kept.push_back(std::move(results[i]));
    for (BaseResult& m : merged) kept.push_back(std::move(m));
    results = std::move(kept);
}
