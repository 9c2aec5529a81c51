#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "RoadFakes.h"

namespace {

using NSVexilon::Config;

std::vector<uint8_t> QueuedFrame(int w, int h, uint8_t first) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    pixels[0] = first;
    return pixels;
}

// A gate the callbacks wait at until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;

    void Wait() {
        std::unique_lock<std::mutex> lock(m);
        ++waiting;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    }
    bool WaitForWaiting(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return waiting >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

std::vector<std::string> Texts(const std::vector<BaseResult>& results) {
    std::vector<std::string> t;
    for (const BaseResult& r : results) t.push_back(r.textualData);
    return t;
}

TEST(AsyncRoad, ManySubmittersGetOneCallbackEachWithTheSyncResults) {
    RoadFakes fakes;
    AdmissionLimit limit(2);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    constexpr int kSide = 96;

    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::vector<std::string>> expected;
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        frames.push_back(QueuedFrame(kSide, kSide, static_cast<uint8_t>(i % 251)));
        expected.push_back(Texts(Vexilon::DecodeImageMemory(&config, frames.back().data(), kSide, kSide)));
        ASSERT_EQ(expected.back().size(), 1u);
    }

    std::mutex m;
    std::map<int, int> callbacks;
    std::map<int, std::vector<std::string>> delivered;
    std::vector<int> accepted(kThreads * kPerThread, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kPerThread; ++k) {
                const int id = t * kPerThread + k;
                const int r = Vexilon::DecodeImageMemoryAsync(
                    &config, frames[static_cast<size_t>(id)].data(), kSide, kSide,
                    [&](std::vector<BaseResult> results, int cbId) {
                        std::lock_guard<std::mutex> lock(m);
                        ++callbacks[cbId];
                        delivered[cbId] = Texts(results);
                    },
                    id, false);
                ASSERT_TRUE(r == 0 || r == -1);
                accepted[static_cast<size_t>(id)] = r == 0;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    ASSERT_TRUE(WaitForIdle());

    int acceptedCount = 0;
    std::lock_guard<std::mutex> lock(m);
    for (int id = 0; id < kThreads * kPerThread; ++id) {
        if (!accepted[static_cast<size_t>(id)]) {
            EXPECT_EQ(callbacks.count(id), 0u) << id;
            continue;
        }
        ++acceptedCount;
        EXPECT_EQ(callbacks[id], 1) << id;
        EXPECT_EQ(delivered[id], expected[static_cast<size_t>(id)]) << id;
    }
    EXPECT_GT(acceptedCount, 0);
    EXPECT_EQ(static_cast<int>(callbacks.size()), acceptedCount);
    EXPECT_EQ(VXProcessingTasksCount(), 0);
    EXPECT_EQ(DecodingQueue::ActiveQueuesCount(), 0);
}

TEST(AsyncRoad, BusyDecoderRefusesAndCallbacksStillCount) {
    RoadFakes fakes;
    AdmissionLimit limit(2);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(64, 64, 1);
    Gate gate;
    std::atomic<int> busyInside{0}, arrived{0};
    auto blocking = [&](std::vector<BaseResult>, int) {
        // Look only once both requests have been admitted: with a worker already
        // running, the first callback can come before the second request is queued.
        ++arrived;
        for (int i = 0; i < 5000 && arrived.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Vexilon::IsDecoderBusy()) ++busyInside;  // the request still counts
        gate.Wait();
    };
    // Two requests with one id: each keeps its own slot.
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 64, 64, blocking, 7, false), 0);
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 64, 64, blocking, 7, false), 0);
    ASSERT_TRUE(gate.WaitForWaiting(2));
    EXPECT_EQ(busyInside.load(), 2);
    EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 64, 64, blocking, 8, false), -1);
    EXPECT_EQ(DecodingQueue::ActiveQueuesCount(), 2);

    // A synchronous caller waits for a place.
    std::atomic<bool> syncDone{false};
    std::thread sync([&] {
        Vexilon::DecodeImageMemory(&config, frame.data(), 64, 64);
        syncDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(syncDone.load());
    gate.Open();
    sync.join();
    EXPECT_TRUE(syncDone.load());
    EXPECT_TRUE(WaitForIdle());
}

TEST(AsyncRoad, ForcedSubmitWithEverySlotInUseIsRefusedAndGivesItsPlaceBack) {
    RoadFakes fakes;
    AdmissionLimit limit(64);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 1);
    Gate gate;
    auto blocking = [&](std::vector<BaseResult>, int) { gate.Wait(); };
    for (int i = 0; i < kDecodingQueueSlots; ++i)
        ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, i, false), 0) << i;
    ASSERT_TRUE(gate.WaitForWaiting(kDecodingQueueSlots));
    EXPECT_EQ(VXIsDecoderBusyWithAdd(), 1);
    // A place held past the limit (no public call can take one) reaches the full queue.
    VXAddCPUTask();
    VXKeepPlaceForCaller();
    EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, 99, true), -1);
    EXPECT_EQ(VXProcessingTasksCount(), kDecodingQueueSlots);
    VXRemoveCPUTask();  // the refused request gave the place back already
    EXPECT_EQ(VXProcessingTasksCount(), kDecodingQueueSlots);
    gate.Open();
    EXPECT_TRUE(WaitForIdle());
}

TEST(AsyncRoad, ForcedSubmitUsesTheCallersPlace) {
    RoadFakes fakes;
    AdmissionLimit limit(1);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 5);
    ASSERT_EQ(VXIsDecoderBusyWithAdd(), 0);
    std::atomic<int> calls{0};
    std::vector<std::string> texts;
    std::mutex m;
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32,
                                              [&](std::vector<BaseResult> r, int) {
                                                  std::lock_guard<std::mutex> lock(m);
                                                  texts = Texts(r);
                                                  ++calls;
                                              },
                                              3, true),
              0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"frame5"}));
}

// Refused forced submissions that held no place of their own must not free places for
// later requests: the burst that follows is admitted exactly up to the limit.
TEST(AsyncRoad, RefusedForcedSubmissionsLeaveTheLimitIntact) {
    RoadFakes fakes;
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 1);
    for (const int max : {1, 2}) {
        AdmissionLimit limit(max);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(nullptr, frame.data(), 32, 32,
                                                      [](std::vector<BaseResult>, int) {}, i, true),
                      -1);
        EXPECT_EQ(VXProcessingTasksCount(), 0);
        Gate gate;
        auto blocking = [&](std::vector<BaseResult>, int) { gate.Wait(); };
        int accepted = 0;
        for (int i = 0; i < 8; ++i)
            accepted += Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, 10 + i, false) == 0;
        EXPECT_EQ(accepted, max);
        gate.Open();
        ASSERT_TRUE(WaitForIdle());
    }
}

struct RefusedRow {
    const char* name;
    bool config, pixels;
    int width;
    bool callback;
};

class RefusedSubmission : public ::testing::TestWithParam<RefusedRow> {};

// Refused with or without force, with or without a place the caller took first: nothing
// is queued or decoded, and the request holds no place afterwards (a forced one gave the
// caller's back; without force the caller still has its own). Giving the caller's place
// back then (as a caller that saw -1 may do) leaves no place held, and never fewer.
TEST_P(RefusedSubmission, QueuesNothingAndHoldsNoPlace) {
    const RefusedRow row = GetParam();
    RoadFakes fakes;
    AdmissionLimit limit(2);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 1);
    int calls = 0;
    DecodingResultCallback callback;
    if (row.callback) callback = [&](std::vector<BaseResult>, int) { ++calls; };
    for (const bool force : {false, true}) {
        for (const bool callerTookPlace : {false, true}) {
            if (callerTookPlace) ASSERT_EQ(VXIsDecoderBusyWithAdd(), 0);
            EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(row.config ? &config : nullptr,
                                                      row.pixels ? frame.data() : nullptr, row.width, 32, callback,
                                                      1, force),
                      -1)
                << "force " << force << " place " << callerTookPlace;
            EXPECT_EQ(DecodingQueue::ActiveQueuesCount(), 0);
            EXPECT_EQ(VXProcessingTasksCount(), callerTookPlace && !force ? 1 : 0)
                << "force " << force << " place " << callerTookPlace;
            VXRemoveCPUTask();
            EXPECT_EQ(VXProcessingTasksCount(), 0) << "force " << force << " place " << callerTookPlace;
        }
    }
    EXPECT_TRUE(WaitForIdle());
    EXPECT_EQ(fakes.processed.load(), 0);
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedSubmission,
                         ::testing::Values(RefusedRow{"no_configuration", false, true, 32, true},
                                           RefusedRow{"no_pixels", true, false, 32, true},
                                           RefusedRow{"zero_width", true, true, 0, true},
                                           RefusedRow{"no_callback", true, true, 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A place belongs to the thread that took it: another thread's forced submission cannot
// use it, giving a place back on a thread that holds none frees nobody's, and a thread
// that ends with a place unused gives it back.
TEST(AsyncRoad, TakenPlacesBelongToTheirThread) {
    RoadFakes fakes;
    AdmissionLimit limit(1);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 1);
    Gate gate;
    auto blocking = [&](std::vector<BaseResult>, int) { gate.Wait(); };

    ASSERT_EQ(VXIsDecoderBusyWithAdd(), 0);
    int other = 0;
    std::thread([&] {
        other = Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, 1, true);
        // Frees nothing, and answers with the process's count: the main thread's place.
        EXPECT_EQ(VXRemoveCPUTask(), 1);
    }).join();
    EXPECT_EQ(other, -1);
    EXPECT_EQ(VXProcessingTasksCount(), 1);
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, 2, true), 0);
    ASSERT_TRUE(gate.WaitForWaiting(1));
    VXRemoveCPUTask();  // this thread's place went to the request
    EXPECT_TRUE(Vexilon::IsDecoderBusy());
    EXPECT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32, blocking, 3, false), -1);
    gate.Open();
    ASSERT_TRUE(WaitForIdle());

    std::thread([] { EXPECT_EQ(VXIsDecoderBusyWithAdd(), 0); }).join();
    EXPECT_EQ(VXProcessingTasksCount(), 0);
}

// A result callback that decodes synchronously on its own thread runs on the place its
// request still holds: with a limit of 1 it would wait for itself, with a limit of 2
// two such callbacks would wait for each other. Every place is held by a callback
// before any of them decodes; each case must end within the deadline.
TEST(AsyncRoad, CallbackDecodingSynchronouslyNeverWaitsForItsOwnPlace) {
    RoadFakes fakes;
    for (const int limit : {1, 2}) {
        AdmissionLimit admission(limit);
        // Shared with the callbacks, which could outlive a failing test.
        struct State {
            Config config;
            std::vector<uint8_t> frame = QueuedFrame(64, 64, 9), inner = QueuedFrame(64, 64, 11);
            std::mutex m;
            std::condition_variable cv;
            int arrived = 0;
            std::vector<std::string> innerTexts;
        };
        auto state = std::make_shared<State>();
        state->config.Enable(NSVexilon::Datamatrix);
        auto callback = [state, limit](std::vector<BaseResult>, int) {
            {
                std::unique_lock<std::mutex> lock(state->m);
                ++state->arrived;
                state->cv.notify_all();
                state->cv.wait_for(lock, std::chrono::seconds(5), [&] { return state->arrived >= limit; });
            }
            const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&state->config, state->inner.data(), 64, 64);
            std::lock_guard<std::mutex> lock(state->m);
            state->innerTexts.push_back(r.size() == 1 ? r[0].textualData : "?");
            state->cv.notify_all();
        };
        for (int i = 0; i < limit; ++i)
            ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&state->config, state->frame.data(), 64, 64, callback, i, false),
                      0);
        {
            std::unique_lock<std::mutex> lock(state->m);
            ASSERT_TRUE(state->cv.wait_for(lock, std::chrono::seconds(20),
                                           [&] { return static_cast<int>(state->innerTexts.size()) == limit; }))
                << "limit " << limit;
            EXPECT_EQ(state->innerTexts, std::vector<std::string>(static_cast<size_t>(limit), "frame11"));
        }
        EXPECT_TRUE(WaitForIdle());
        EXPECT_EQ(VXProcessingTasksCount(), 0);
    }
}

// A thread that took admission places for forced submissions and decodes synchronously
// meanwhile runs on one of them: with the limit full of its own places (limit 1 and one
// place, limit 2 and both) a free place would never come, and with one of two taken it
// must not take the other. The places stay the thread's: its forced submissions then
// use them, and the count ends at 0.
TEST(AsyncRoad, SyncDecodeOnAThreadHoldingPlacesRunsOnOneOfThem) {
    RoadFakes fakes;
    struct Case {
        int limit, taken;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{2, 1}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", places taken " + std::to_string(c.taken));
        AdmissionLimit admission(c.limit);
        Config config;
        config.Enable(NSVexilon::Datamatrix);
        std::vector<uint8_t> frame = QueuedFrame(64, 64, 12);
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::vector<std::string> texts;
        int seen = -1, forced = 0;
        std::thread holder([&] {
            int taken = 0;
            for (int i = 0; i < c.taken; ++i) taken += VXIsDecoderBusyWithAdd() == 0;
            const std::vector<std::string> t = Texts(Vexilon::DecodeImageMemory(&config, frame.data(), 64, 64));
            const int s = fakes.tasksSeen.load();
            int f = 0;
            for (int i = 0; i < taken; ++i)
                f += Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 64, 64,
                                                     [](std::vector<BaseResult>, int) {}, i, true) == 0;
            std::lock_guard<std::mutex> lock(m);
            texts = t;
            seen = s;
            forced = f;
            done = true;
            cv.notify_all();
        });
        bool inTime = false;
        {
            std::unique_lock<std::mutex> lock(m);
            inTime = cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
        }
        // A decode stuck waiting for its own places is let through, so the test can end.
        if (!inTime) NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, 64);
        holder.join();
        EXPECT_TRUE(inTime) << "the decode waited for a place its own thread holds";
        EXPECT_EQ(texts, std::vector<std::string>{"frame12"});
        EXPECT_EQ(seen, c.taken) << "the decode counted itself in beside the places it holds";
        EXPECT_EQ(forced, c.taken) << "the places did not stay the thread's";
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(VXProcessingTasksCount(), 0);
    }
}

// A request reads nothing of the caller's frame once its submission has returned: each
// frame is freed (under AddressSanitizer any later read is a report) or overwritten at
// once, and every request still reads the frame it was given.
TEST(AsyncRoad, FrameMayBeFreedOrReusedAsSoonAsTheSubmissionReturns) {
    RoadFakes fakes;
    AdmissionLimit limit(8);
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    constexpr int kWidth = 704, kHeight = 232;
    std::mutex m;
    std::map<int, std::vector<std::string>> delivered;
    std::vector<std::vector<uint8_t>> reused;
    for (int id = 0; id < 8; ++id) {
        auto frame = std::make_unique<std::vector<uint8_t>>(QueuedFrame(kWidth, kHeight, static_cast<uint8_t>(40 + id)));
        ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(
                      &config, frame->data(), kWidth, kHeight,
                      [&](std::vector<BaseResult> results, int cbId) {
                          std::lock_guard<std::mutex> lock(m);
                          delivered[cbId] = Texts(results);
                      },
                      id, false),
                  0);
        if (id % 2 == 0) {
            frame.reset();
        } else {
            std::fill(frame->begin(), frame->end(), uint8_t{0});
            reused.push_back(std::move(*frame));
        }
    }
    ASSERT_TRUE(WaitForIdle());
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(delivered.size(), 8u);
    for (const auto& [id, texts] : delivered)
        EXPECT_EQ(texts, std::vector<std::string>{"frame" + std::to_string(40 + id)}) << id;
}

TEST(AsyncRoad, FailingRequestDeliversNothingOnceAndCountsOut) {
    RoadFakes fakes;
    fakes.throwInProcessing = true;
    AdmissionLimit limit(2);
    Config config;
    std::vector<uint8_t> frame = QueuedFrame(32, 32, 5);
    std::atomic<int> calls{0};
    std::atomic<int> results{-1};
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(&config, frame.data(), 32, 32,
                                              [&](std::vector<BaseResult> r, int) {
                                                  results = static_cast<int>(r.size());
                                                  ++calls;
                                              },
                                              4, false),
              0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(results.load(), 0);
    // A callback that throws does not escape the worker either.
    fakes.throwInProcessing = false;
    ASSERT_EQ(Vexilon::DecodeImageMemoryAsync(
                  &config, frame.data(), 32, 32, [](std::vector<BaseResult>, int) { throw std::runtime_error("x"); },
                  5, false),
              0);
    EXPECT_TRUE(WaitForIdle());
}

}  // namespace
