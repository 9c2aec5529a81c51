/*
 * Moves a decoded record by stealing its strings and containers and copying its plain fields. The
 * move constructor starts from the default member values and hands over to move assignment, so the
 * list of transferred fields exists only there and a new field must be added to it.
 */
#include "records/BaseResult.h"

#include <utility>

namespace {
// std::move of a container leaves it "valid but unspecified"; the record promises empty.
template <typename T>
T takeEmptying(T& from) {
    // The contents are held in a local before the source is cleared, so clearing cannot touch what
    // is returned.
    T out = std::move(from);
    from.clear();
    return out;
}
}  // namespace

BaseResult::BaseResult(BaseResult&& other) noexcept { *this = std::move(other); }

BaseResult& BaseResult::operator=(BaseResult&& other) noexcept {
    if (this == &other) return *this;
    barcodeType = other.barcodeType;
    decoderType = other.decoderType;
    barcodeTypeName = takeEmptying(other.barcodeTypeName);
    binaryData = takeEmptying(other.binaryData);
    textualData = takeEmptying(other.textualData);
    characterSet = takeEmptying(other.characterSet);
    for (int i = 0; i < 4; ++i) location[i] = other.location[i];
    locationPoints = takeEmptying(other.locationPoints);
    isGS1 = other.isGS1;
    extra = takeEmptying(other.extra);
    timestampMs = other.timestampMs;
    locationCenter = other.locationCenter;
    cachedCopy = other.cachedCopy;
    mergeableLocation = other.mergeableLocation;
    return *this;
}

std::vector<std::string> BaseResult::GetAllKeys() const {
    std::vector<std::string> keys;
    keys.reserve(extra.size());
    // The map iterates in key order, so the names come out sorted and without duplicates.
    for (const auto& kv : extra) keys.push_back(kv.first);
    return keys;
}
