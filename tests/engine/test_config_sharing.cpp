// One configuration changed through its locking methods on one thread while other
// threads decode real frames with it (run under ThreadSanitizer by scripts/test
// --tsan, and under AddressSanitizer by scripts/test).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RoadFakes.h"
#include "records/Config.h"
#include "support/Rasterizer.h"

namespace {

using namespace NSVexilon;

// A QR symbol ("HELLO WORLD") on the left and a Code 128 symbol ("Hello") on the right.
GreyImage SharingFrame() {
    RenderOptions o;
    o.moduleSize = 3.0f;
    const GreyImage qr = Render(LoadDumpFixture("qr-hello-world"), o);
    o.moduleSize = 2.0f;
    o.barHeight = 30.0f;
    const GreyImage bars = Render(LoadDumpFixture("code128-hello"), o);
    GreyImage frame;
    frame.width = qr.width + bars.width;
    frame.height = std::max(qr.height, bars.height);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 255);
    for (int y = 0; y < qr.height; ++y)
        std::copy_n(&qr.pixels[static_cast<size_t>(y) * qr.width], qr.width,
                    &frame.pixels[static_cast<size_t>(y) * frame.width]);
    for (int y = 0; y < bars.height; ++y)
        std::copy_n(&bars.pixels[static_cast<size_t>(y) * bars.width], bars.width,
                    &frame.pixels[static_cast<size_t>(y) * frame.width + qr.width]);
    return frame;
}

// What one decode of the frame gave: the texts read, joined.
std::string JoinedTexts(const std::vector<BaseResult>& results) {
    std::vector<std::string> texts;
    for (const BaseResult& r : results) texts.push_back(r.textualData);
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& t : texts) joined += "[" + t + "]";
    return joined;
}

// Waits for the callback of one asynchronous request.
struct SharingDelivery {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::string texts;
};

}  // namespace

// The mutator switches the configuration between "QR only" and "Code 128 only" with
// SetEnabledDecoders, and meanwhile goes through every other locking method with
// values that leave both symbols readable. Every request must see one of the two
// states whole: exactly one symbol read, never both and never none.
TEST(ConfigSharing, ChangesWhileDecodingAreSeenWholeOrNotAtAll) {
    const GreyImage frame = SharingFrame();
    ASSERT_GT(frame.width, 0);
    AdmissionLimit limit(8);

    Config config;
    config.maximumResultsCount = 2;  // both symbols would be reported if both were enabled
    ASSERT_EQ(config.SetEnabledDecoders({QR}).GetResult(), ConfigResponse::Success);
    {
        // Both symbols are readable in this frame.
        std::unique_ptr<Config> both = Config::Snapshot(config);
        both->Enable(Code128);
        std::vector<uint8_t> pixels = frame.pixels;
        ASSERT_EQ(JoinedTexts(Vexilon::DecodeImageMemory(both.get(), pixels.data(), frame.width, frame.height)),
                  "[HELLO WORLD][Hello]");
    }

    std::atomic<bool> stop{false};
    std::atomic<int> decodes{0};
    std::mutex badMutex;
    std::vector<std::string> bad;
    const auto check = [&](const std::string& texts) {
        decodes.fetch_add(1);
        if (texts == "[HELLO WORLD]" || texts == "[Hello]") return;
        std::lock_guard<std::mutex> lock(badMutex);
        bad.push_back(texts);
    };

    std::thread mutator([&] {
        for (int i = 0; !stop.load(); ++i) {
            config.SetEnabledDecoders(i % 2 == 0 ? std::vector<DecoderType>{Code128} : std::vector<DecoderType>{QR});
            config.SetCustomOption("line_sharpening", i % 3);
            config.SetCustomOption(i % 2 == 0 ? "another_option" : "one_more_option", i);
            (void)config.GetCustomOption("line_sharpening");
            config.SetLengthRange(Code128, 0, i % 2 == 0 ? 0 : 40);
            config.SetLengthRange(Code128, 10, 5);  // refused
            config.SetExpectedCount(QR, i % 4);
            if (i % 2 == 0) config.Enable(Aztec);
            else config.Disable(Aztec);
            if (i % 2 == 0) config.SetRegionOfInterest(0, 0, 100, 100);
            else config.SetRegionOfInterest(0.5f, 0.5f, 99.0f, 99.0f);
            float l, t, w, h;
            config.GetRegionOfInterest(l, t, w, h);
            (void)config.GetEnabledDecoders();
            (void)config.IsEnabled(QR);
            (void)config.GetMinimumLength(Code128);
            (void)config.GetMaximumLength(Code128);
            (void)config.GetExpectedCount(QR);
            (void)config.GetTypeName(QR);
            std::this_thread::yield();
        }
    });

    constexpr int kRounds = 6;
    std::vector<std::thread> decoders;
    for (int t = 0; t < 3; ++t)
        decoders.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::vector<uint8_t> pixels = frame.pixels;
                check(JoinedTexts(Vexilon::DecodeImageMemory(&config, pixels.data(), frame.width, frame.height)));
            }
        });
    // The fourth decodes asynchronously: the request's copy is taken when it is queued.
    decoders.emplace_back([&] {
        std::vector<uint8_t> pixels = frame.pixels;
        for (int i = 0; i < kRounds; ++i) {
            auto d = std::make_shared<SharingDelivery>();
            const int queued = Vexilon::DecodeImageMemoryAsync(
                &config, pixels.data(), frame.width, frame.height,
                [d](std::vector<BaseResult> results, int) {
                    std::lock_guard<std::mutex> lock(d->m);
                    d->texts = JoinedTexts(results);
                    d->done = true;
                    d->cv.notify_all();
                },
                i, false);
            if (queued != 0) continue;  // busy: refused, nothing to wait for
            std::unique_lock<std::mutex> lock(d->m);
            d->cv.wait(lock, [&d] { return d->done; });
            check(d->texts);
        }
    });
    for (std::thread& d : decoders) d.join();
    stop.store(true);
    mutator.join();

    EXPECT_GE(decodes.load(), 3 * kRounds);
    EXPECT_TRUE(bad.empty()) << bad.size() << " decodes saw a half-changed configuration, e.g. \""
                             << (bad.empty() ? "" : bad.front()) << "\"";
    EXPECT_TRUE(WaitForIdle());
}
