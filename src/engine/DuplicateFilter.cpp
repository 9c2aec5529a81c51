// Process-wide filter of payloads accepted recently: a ring of the keys, payloads and
// times of the last 1,000 payloads that passed it, shared by every request and thread.
#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "core/VXHash.h"
#include "engine/VXClock.h"
#include "engine/VexilonResult.h"

namespace {

constexpr int kRingSize = 1000;

struct DuplicateEntry {
    int64_t timeMs = 0;
    uint64_t key = 0;
    int type = 0;
    // The bytes behind the key: the key is a linear function of the payload's bits, so
    // different payloads share keys ("123456789" and "023456788" do).
    std::vector<uint8_t> payload;
};

struct DuplicateRing {
    std::mutex mutex;  // leaf lock: nothing else is taken while it is held
    // A fixed number of entries, each holding one symbol's payload at most.
    std::array<DuplicateEntry, kRingSize> entries{};
    int next = 0;
};

// Built on first use and never destroyed, so a request still running while the
// process exits never meets a destroyed mutex.
DuplicateRing& Ring() {
    static DuplicateRing* ring = new DuplicateRing();
    return *ring;
}

// The key of the payload followed by the low byte of the symbology, so one payload
// read as two symbologies gives two keys. The symbology byte is folded into the
// payload's key instead of copying both into a buffer: no payload length can
// overflow anything.
uint64_t PayloadKey(const BaseResult& result) {
    const std::vector<uint8_t>& data = result.binaryData;
    const uint64_t payloadKey = VXHash_8(data.data(), static_cast<int>(data.size()));
    return VXHash_8Append(payloadKey, static_cast<int64_t>(data.size()),
                          static_cast<uint8_t>(result.barcodeType & 0xFF));
}

}  // namespace

int isResultBLocked(const BaseResult& result, NSVexilon::Config* config) {
    if (result.binaryData.empty()) return 0;
    DuplicateEntry fresh;
    fresh.key = PayloadKey(result);
    fresh.type = result.barcodeType;
    fresh.payload = result.binaryData;  // copied before the lock: nothing is allocated under it
    // Both sides compared as unsigned: a delay of 0 never blocks, an entry from the
    // future (clock set back) never blocks, a negative delay blocks every repeat.
    const uint64_t delay = static_cast<uint64_t>(static_cast<int64_t>(config->duplicatesDelayMs));

    DuplicateRing& ring = Ring();
    {
        std::lock_guard<std::mutex> lock(ring.mutex);
        const int64_t now = VXNowMs();
        for (const DuplicateEntry& e : ring.entries) {
            // The key first: it rules out nearly every entry at the cost of one compare.
            if (e.key == fresh.key && static_cast<uint64_t>(now) - static_cast<uint64_t>(e.timeMs) < delay &&
                e.type == fresh.type && e.payload == fresh.payload)
                return 1;
        }
        fresh.timeMs = now;
        std::swap(ring.entries[static_cast<size_t>(ring.next)], fresh);
        ring.next = (ring.next + 1) % kRingSize;
    }
    return 0;  // the overwritten entry's payload is freed here, after the lock
}
