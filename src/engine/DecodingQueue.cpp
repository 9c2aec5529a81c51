// Asynchronous decoding: a request is admitted, put into a slot of the queue, picked
// up by a short-lived dispatcher thread and carried by one worker thread from image
// processing to its callback. Items are addressed by their slot, never by the
// caller's id, so two requests with one id cannot release each other's slot.
#include "engine/DecodingQueue.h"

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/Admission.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameDispatch.h"
#include "engine/FrameInput.h"
#include "records/ConfigRegistry.h"

namespace {

// Guards the slots and every field of every item. Taken before the admission lock,
// never while a callback runs or an image is processed.
std::mutex& lockDispatcher() {
    static std::mutex* m = new std::mutex();
    return *m;
}

std::array<DecodingQueueItem*, kDecodingQueueSlots>& Slots() {
    static auto* slots = new std::array<DecodingQueueItem*, kDecodingQueueSlots>();
    return *slots;
}

double NowSeconds() {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(us) / 1000000.0;
}

bool StartDetached(void (*body)(int), int arg) {
    try {
        std::thread(body, arg).detach();
        return true;
    } catch (...) {
        return false;
    }
}

void DispatcherBody(int) {
    try {
        checkDecodingQueue();
    } catch (...) {
    }
}

void StartDispatcher() { StartDetached(&DispatcherBody, 0); }

void SetStatus(int slot, DecodingQueueStatus status) {
    std::lock_guard<std::mutex> lock(lockDispatcher());
    DecodingQueueItem* item = Slots()[static_cast<size_t>(slot)];
    item->status = status;
    const double now = NowSeconds();
    if (status == Finished) item->totalSeconds = now - item->startSeconds;
}

// Decodes the request of a slot: the working image the submission made lives through
// image processing only, the processing result through the region dispatch only.
std::vector<BaseResult> DecodeSlot(DecodingQueueItem* item) {
    VXImagePtr working;
    {
        std::lock_guard<std::mutex> lock(lockDispatcher());
        working.reset(item->image);
        item->image = nullptr;
    }
    const int frameWidth = VXFrameWidth(*working);
    const int frameHeight = VXFrameHeight(*working);
    VXProcessingPtr processed(VXFamilies().Preprocess(working.get(), useGPUImageProcessing.load(), item->config.get()));
    working.reset();
    {
        std::lock_guard<std::mutex> lock(lockDispatcher());
        const double now = NowSeconds();
        item->processingSeconds = now - item->startSeconds;
        item->startSeconds = now;
    }
    return DecodeRegions(item->config.get(), processed.get(), frameWidth, frameHeight);
}

// Carries one request to its callback. Whatever fails, the callback runs once (with
// no results on failure), the item is released and the request counts out.
void Deliver(int slot, bool decode) {
    DecodingQueueItem* item = nullptr;
    {
        std::lock_guard<std::mutex> lock(lockDispatcher());
        item = Slots()[static_cast<size_t>(slot)];
    }
    std::vector<BaseResult> results;
    if (decode) {
        try {
            results = DecodeSlot(item);
        } catch (...) {
            results.clear();
        }
    }
    try {
        SetStatus(slot, Finished);
        VXCallbackPlaceScope holdsPlace;
        if (item->resultsCallback) item->resultsCallback(results, item->id);
    } catch (...) {
    }
    // Released before counting out: once a place frees up, a slot is free too.
    {
        std::lock_guard<std::mutex> lock(lockDispatcher());
        item->status = Released;
    }
    VXEndCPUTask();
    StartDispatcher();
    StartDispatcher();
}

void WorkerBody(int slot) {
    try {
        Deliver(slot, true);
    } catch (...) {
        // Deliver handles every failure of the request itself; nothing may leave the
        // thread.
    }
}

}  // namespace

namespace DecodingQueue {

int AddImageToQueue(std::unique_ptr<NSVexilon::Config> config, VXImage* image, int id,
                    DecodingResultCallback callback) {
    auto& slots = Slots();
    for (int s = 0; s < kDecodingQueueSlots; ++s) {
        DecodingQueueItem*& slot = slots[static_cast<size_t>(s)];
        if (slot != nullptr && slot->status != Released) continue;
        delete slot;
        slot = nullptr;
        auto* item = new DecodingQueueItem();
        item->config = std::move(config);
        item->image = image;
        item->id = id;
        item->resultsCallback = std::move(callback);
        item->status = Queued;
        item->startSeconds = NowSeconds();
        slot = item;
        return s;
    }
    return -1;
}

int ActiveQueuesCount() {
    std::lock_guard<std::mutex> lock(lockDispatcher());
    int n = 0;
    for (DecodingQueueItem* item : Slots())
        if (item != nullptr && item->status != Released) ++n;
    return n;
}

}  // namespace DecodingQueue

void checkDecodingQueue() {
    std::vector<int> failed;
    {
        std::lock_guard<std::mutex> lock(lockDispatcher());
        auto& slots = Slots();
        for (int s = 0; s < kDecodingQueueSlots; ++s) {
            DecodingQueueItem* item = slots[static_cast<size_t>(s)];
            if (item == nullptr || item->status != Queued) continue;
            item->status = ImageProcessing;
            if (!StartDetached(&WorkerBody, s)) failed.push_back(s);
        }
    }
    // A worker that could not be started still owes its request a callback.
    for (int s : failed) Deliver(s, false);
}

namespace Vexilon {

int DecodeImageMemoryAsync(NSVexilon::Config* config, uint8_t* pixels, int width, int height,
                           DecodingResultCallback callback, int id, bool force) {
    // The place the calling thread took for this submission is the request's from here
    // on: refused, the request gives it back, so the caller never gives it back twice.
    VXAdmissionPlace place;
    if (force && VXUseCallersPlace()) place.Take();
    try {
        // Without a callback the results would reach nobody.
        if (config == nullptr || !callback || !VXFrameIsAcceptable(pixels, width, height)) return -1;
        std::unique_ptr<NSVexilon::Config> own = NSVexilon::Config::Snapshot(*config);
        if (!place.Held()) {
            if (!VXTryAddCPUTask()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return -1;
            }
            place.Take();
        }
        // The working image is made here, not on the worker: the request then reads
        // nothing of the caller's after this call returns, and the caller may free or
        // reuse the frame at once (a process may even end). The copy is the one the
        // worker would make anyway.
        VXImagePtr working;
        {
            VXImagePtr view = VXMakeFrameView(pixels, width, height, *own);
            working = VXMakeWorkingImage(view.get());
        }
        int slot = -1;
        {
            std::lock_guard<std::mutex> lock(lockDispatcher());
            slot = DecodingQueue::AddImageToQueue(std::move(own), working.get(), id, std::move(callback));
            if (slot < 0) return -1;  // every slot in use: refused
            working.release();
        }
        if (!StartDetached(&DispatcherBody, 0)) {
            // No dispatcher of ours will pick the item up. Unless one started by a
            // finishing request already has, undo the queueing and the admission.
            std::lock_guard<std::mutex> lock(lockDispatcher());
            DecodingQueueItem* item = Slots()[static_cast<size_t>(slot)];
            if (item->status == Queued) {
                item->status = Released;
                return -1;
            }
        }
        place.Detach();  // the worker counts the request out after its callback
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // namespace Vexilon
