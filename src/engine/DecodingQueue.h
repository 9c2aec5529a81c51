// The 64-slot queue of asynchronous requests, its dispatcher and worker threads.
#pragma once

#include <memory>

#include "core/VXImage.h"
#include "engine/Vexilon.h"
#include "records/Config.h"

enum DecodingQueueStatus {
    Queued = 0,
    ImageProcessing = 1,
    ImagesReady = 2,
    Decoding = 3,
    Finished = 4,
    Released = 5,
};

struct DecodingQueueItem {
    std::unique_ptr<NSVexilon::Config> config;  // the request's own copy
    VXImage* image = nullptr;                   // the working image until preprocessed; owned
    int id = 0;
    DecodingQueueStatus status = Queued;
    DecodingResultCallback resultsCallback;
    double processingSeconds = 0.0;
    double totalSeconds = 0.0;
    double startSeconds = 0.0;

    DecodingQueueItem() = default;
    DecodingQueueItem(const DecodingQueueItem&) = delete;
    DecodingQueueItem& operator=(const DecodingQueueItem&) = delete;
    ~DecodingQueueItem() { VXReleaseImage(image); }
};

constexpr int kDecodingQueueSlots = 64;

namespace DecodingQueue {
// Puts a new item into the first slot that is empty or holds a released item (which
// is deleted); returns the slot, or -1 when all slots hold items in use. The caller
// holds the dispatcher lock.
int AddImageToQueue(std::unique_ptr<NSVexilon::Config> config, VXImage* image, int id,
                    DecodingResultCallback callback);
// Number of items not yet released.
int ActiveQueuesCount();
}  // namespace DecodingQueue

// Dispatcher body: starts one worker for every queued item.
void checkDecodingQueue();
