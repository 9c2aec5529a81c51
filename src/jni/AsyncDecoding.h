// Asynchronous decoding from Java: DecodeImageAsync copies the frame, registers the
// Java callback and image under a request id and queues the copy; resultCallback, on
// the engine's worker thread, hands the results to the callback's onDecoded.
#pragma once

#include <cstddef>
#include <vector>

#include "records/BaseResult.h"

// The engine's callback for requests queued from Java (any thread; attaches it to the
// VM for the call when needed).
void resultCallback(std::vector<BaseResult> results, int id);

// The number of entries in each request registry (callbacks, images, pixel copies):
// requests submitted whose callback has not finished yet.
struct VXAsyncRegistrySizes {
    size_t callbacks = 0;
    size_t inputImages = 0;
    size_t pixels = 0;
};
VXAsyncRegistrySizes VXAsyncPendingRequests();
