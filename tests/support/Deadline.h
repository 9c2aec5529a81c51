// Runs a call that must end, without letting a test hang when it does not.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// Runs `work` on a thread of its own and tells whether it ended within `limit`. Work
// that runs on (the fault under test) is left behind on its detached thread, so it
// must own everything it touches.
inline bool FinishesWithin(std::chrono::seconds limit, std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([done, work = std::move(work)] {
        work();
        done->set_value();
    }).detach();
    return ended.wait_for(limit) == std::future_status::ready;
}
