/*
 * Checks how configurations receive handles, how a look-up finds them and stops finding them, and
 * how the process-wide options are stored. Handles come from one counter that the whole process
 * shares, so tests compare them with each other; the exact first numbers are checked in a separate
 * process. Responses only point to a configuration, which the caller deletes, while a snapshot is
 * an unregistered copy with its source's handle. The last test runs creation, destruction, look-up
 * and option changes in parallel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "records/Config.h"
#include "records/ConfigRegistry.h"
#include "support/TestNames.h"

using namespace NSVexilon;

namespace {

// Checks of the first creation in a process; returns what went wrong, empty if nothing.
std::string CheckFirstInitialize() {
    // Collects messages instead of using EXPECT macros, because it runs in a child process whose
    // test results the parent does not see. The first two checks must stay ahead of Initialize,
    // which ends the state they look at.
    std::string errors;
    if (Config::GetByHandle(1) != nullptr) errors += "handle 1 registered before any creation; ";
    if (Config::DefaultConfig().GetResult() != ConfigResponse::NotInitialised) errors += "default before creation; ";
    ConfigResponse r = Config::Initialize();
    Config* c = r.GetConfig();
    if (r.GetResult() != ConfigResponse::Success) errors += "result not 0; ";
    if (r.Message() != "OK") errors += "message not OK; ";
    // Stops here, as the checks that follow read through c.
    if (c == nullptr) return errors + "no configuration";
    if (c->handle != 2) errors += "handle " + std::to_string(c->handle) + " instead of 2; ";
    if (c->GetEnabledDecoders().size() != 28) errors += "not all 28 symbologies enabled; ";
    // Handle 1 went to the library's own starting configuration, which is never handed
    // out, not even by a look-up.
    if (Config::GetByHandle(1) != nullptr) errors += "handle 1 is found; ";
    if (Config::GetByHandle(2) != c) errors += "handle 2 not found; ";
    if (Config::GetByHandle(3) != nullptr) errors += "handle 3 exists; ";
    if (Config::GetByHandle(0) != nullptr || Config::GetByHandle(-7) != nullptr) errors += "unknown handle found; ";
    // Each creation spends two handles and gives out the second, so after 2 comes 4, and 3 is
    // skipped.
    ConfigResponse second = Config::Initialize();
    if (second.GetConfig() == nullptr || second.GetConfig()->handle != 4) errors += "second creation not handle 4; ";
    if (Config::GetByHandle(1) != nullptr || Config::GetByHandle(3) != nullptr) errors += "a skipped handle is found; ";
    return errors;
}

// Restores the process-wide options a test changed.
class GlobalOptions : public ::testing::Test {
protected:
    // The options outlive a test, so their defaults are put back for the next one.
    // UseGPUImageProcessing is absent because setting it is refused for 0 and 1 alike, so the rows
    // cannot change it.
    void TearDown() override {
        Config::SetGlobalOption(MaxImageProcessingTasks, 2);
        Config::SetGlobalOption(UseMulticodeCaching, 0);
        Config::SetGlobalOption(MulticodeCachingTimeMs, 1000);
    }
};

// Options are plain ints so that rows can use numbers outside the enumeration. After a refused row
// the expected value is the default, which relies on the restoring fixture: 65 for option 0 is
// refused and 2 remains, while 64 is stored.
struct OptionRow {
    int option;
    int value;
    int expectedReturn;
    int expectedAfter;  // GetGlobalOption(option) afterwards
};

void PrintTo(const OptionRow& r, std::ostream* os) {
    *os << "option " << r.option << " value " << r.value;
}

// Adds the parameter through WithParamInterface because GlobalOptions already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class GlobalOptionRows : public GlobalOptions, public ::testing::WithParamInterface<OptionRow> {};

}  // namespace

// Runs in a fresh copy of the test binary, so it is the process's first creation
// whichever tests ran before it.
TEST(ConfigCreationDeathTest, FirstInitializeOfAProcessGivesHandleTwo) {
    // The threadsafe style starts the binary anew for the child. The fast style would fork this
    // process, with the handles that earlier tests have already used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string errors = CheckFirstInitialize();
            std::fprintf(stderr, "%s", errors.c_str());
            std::exit(errors.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ConfigCreation, EveryCreationUsesTwoHandlesAndDefaultTopLevel) {
    ConfigResponse a = Config::Initialize();
    ConfigResponse b = Config::Initialize();
    ASSERT_NE(a.GetConfig(), nullptr);
    ASSERT_NE(b.GetConfig(), nullptr);
    // Only the distance is checked, as the handles themselves depend on the tests that ran before.
    EXPECT_EQ(b.GetConfig()->handle, a.GetConfig()->handle + 2);
    EXPECT_EQ(Config::GetByHandle(a.GetConfig()->handle + 1), nullptr);  // never issued
    EXPECT_EQ(b.GetConfig()->decodingSpeed, Normal);
    EXPECT_EQ(b.GetConfig()->maximumResultsCount, 1);
    EXPECT_EQ(b.GetConfig()->GetAvailableDecoders(), b.GetConfig()->GetEnabledDecoders());
}

// Creating and deleting configurations leaves nothing behind in the registry, however
// often it is done.
TEST(ConfigCreation, CreatingAndDeletingLeavesTheRegistryAsItWas) {
    // The first creation in a process also makes the library's own starting configuration. Doing
    // it before the count is taken keeps that one-time step out of the comparison.
    delete Config::Initialize().GetConfig();
    const int before = ConfigRegistry::Count();
    int lastHandle = 0;
    for (int i = 0; i < 500; ++i) {
        ConfigResponse r = Config::Initialize();
        ASSERT_NE(r.GetConfig(), nullptr);
        ASSERT_EQ(r.GetConfig()->GetEnabledDecoders().size(), 28u);
        // Saved before the delete, as the handle cannot be read from the object afterwards.
        lastHandle = r.GetConfig()->handle;
        delete r.GetConfig();
    }
    EXPECT_EQ(ConfigRegistry::Count(), before);
    EXPECT_EQ(Config::GetByHandle(lastHandle), nullptr);
    // DefaultConfig still serves, whatever was deleted.
    ConfigResponse d = Config::DefaultConfig();
    ASSERT_NE(d.GetConfig(), nullptr);
    // The default configuration handed out is one more registered object; deleting it below must
    // bring the count back.
    EXPECT_EQ(ConfigRegistry::Count(), before + 1);
    delete d.GetConfig();
    EXPECT_EQ(ConfigRegistry::Count(), before);
}

TEST(ConfigCreation, DefaultConfigIsANewRegisteredCopy) {
    // Needed when this test runs alone: before any creation DefaultConfig answers NotInitialised.
    Config::Initialize();
    ConfigResponse d = Config::DefaultConfig();
    ASSERT_EQ(d.GetResult(), ConfigResponse::Success);
    EXPECT_EQ(d.Message(), "OK");
    ASSERT_NE(d.GetConfig(), nullptr);
    EXPECT_EQ(Config::GetByHandle(d.GetConfig()->handle), d.GetConfig());
}

TEST(ConfigCreation, ResponseDoesNotOwnItsConfiguration) {
    Config c;
    {
        // A null message reads back as an empty string. Both responses end with this block while c
        // is a local object, so a response that deleted its configuration would destroy c twice.
        ConfigResponse r(ConfigResponse::NotInitialised, nullptr, &c);
        EXPECT_EQ(r.Message(), "");
        ConfigResponse copy(r);
        EXPECT_EQ(copy.GetConfig(), &c);
        EXPECT_EQ(copy.GetResult(), ConfigResponse::NotInitialised);
    }
    EXPECT_EQ(Config::GetByHandle(c.handle), &c);
}

TEST(ConfigRegistry, DestroyedConfigurationIsNoLongerFound) {
    int handle = 0;
    {
        Config c;
        handle = c.handle;
        EXPECT_GT(handle, 0);
        EXPECT_EQ(Config::GetByHandle(handle), &c);
    }
    EXPECT_EQ(Config::GetByHandle(handle), nullptr);
}

TEST(ConfigRegistry, SnapshotCopiesEveryFieldAndRegistersNothing) {
    Config src;
    // Values differ from the defaults, so a field that the snapshot skipped would show its default
    // below.
    src.decodingSpeed = Slow;
    src.encodingCharacterSet = "Shift_JIS";
    src.maximumResultsCount = 4;
    src.duplicatesDelayMs = 250;
    src.SetCustomOption("line_sharpening", 2);
    src.SetCustomOption("other", 9);
    src.upcEanDeblur = 1;
    src.enableMisshaped1D = 1;
    src.enableVINRestrictions = 1;
    src.formattingType = AAMVAOnly;
    src.SetRegionOfInterest(5, 6, 7, 8);
    src.SetEnabledDecoders({QR, Ean13});
    src.code39Config.checksumType = 2;
    src.upcE1Config.expandToUPCA = true;
    src.datamatrixConfig.dpmMode = 1;
    src.SetLengthRange(Code93, 3, 9);
    src.SetExpectedCount(Aztec, 2);

    const int before = src.handle;
    {
        // The inner block makes the snapshot die before src. Its destructor meets a handle that
        // belongs to src and must not remove that entry.
        std::unique_ptr<Config> snap = Config::Snapshot(src);
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(snap->handle, src.handle);
        EXPECT_EQ(Config::GetByHandle(src.handle), &src);
        EXPECT_EQ(snap->decodingSpeed, Slow);
        EXPECT_EQ(snap->encodingCharacterSet, "Shift_JIS");
        EXPECT_EQ(snap->maximumResultsCount, 4);
        EXPECT_EQ(snap->duplicatesDelayMs, 250);
        EXPECT_EQ(snap->lineSharpening, 2);
        EXPECT_EQ(snap->customOptions, src.customOptions);
        EXPECT_EQ(snap->upcEanDeblur, 1);
        EXPECT_EQ(snap->enableMisshaped1D, 1);
        EXPECT_EQ(snap->enableVINRestrictions, 1);
        EXPECT_EQ(snap->formattingType, AAMVAOnly);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(snap->regionOfInterest[i], src.regionOfInterest[i]);
        EXPECT_EQ(snap->GetEnabledDecoders(), (std::vector<DecoderType>{QR, Ean13}));
        EXPECT_EQ(snap->code39Config.checksumType, 2);
        EXPECT_TRUE(snap->upcE1Config.expandToUPCA);
        EXPECT_EQ(snap->datamatrixConfig.dpmMode, 1);
        EXPECT_EQ(snap->GetMinimumLength(Code93), 3);
        EXPECT_EQ(snap->GetMaximumLength(Code93), 9);
        EXPECT_EQ(snap->GetExpectedCount(Aztec), 2);
        // The snapshot's look-up has to lead to its own members, or later changes to src would
        // reach a running decode.
        EXPECT_EQ(snap->GetConfigForDecoder(Datamatrix), &snap->datamatrixConfig);

        // Independent of the source from now on.
        src.Disable(QR);
        src.decodingSpeed = Fast;
        EXPECT_TRUE(snap->IsEnabled(QR));
        EXPECT_EQ(snap->decodingSpeed, Slow);
    }
    // The snapshot took no handle and did not unregister its source.
    EXPECT_EQ(Config::GetByHandle(before), &src);
    Config next;
    // A plain construction takes one handle, so the direct successor proves that the snapshot took
    // none. This holds as long as no other thread creates configurations here.
    EXPECT_EQ(next.handle, before + 1);
}

TEST_P(GlobalOptionRows, SetReturnsAndStores) {
    const OptionRow row = GetParam();
    const auto option = static_cast<VXGlobalOption>(row.option);
    // The return value and the stored value are checked separately, so a setter that refuses but
    // still stores would fail.
    EXPECT_EQ(Config::SetGlobalOption(option, row.value), row.expectedReturn);
    EXPECT_EQ(Config::GetGlobalOption(option), row.expectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    GlobalOptions, GlobalOptionRows,
    ::testing::Values(OptionRow{0, 0, -1, 2}, OptionRow{0, 65, -1, 2}, OptionRow{0, 64, 0, 64},
                      OptionRow{0, 1, 0, 1}, OptionRow{1, 1, -1, 0}, OptionRow{1, 0, -1, 0},
                      OptionRow{2, -1, -1, 0}, OptionRow{2, 2, -1, 0}, OptionRow{2, 1, 0, 1},
                      OptionRow{3, 0, 0, 0}, OptionRow{3, -1, -1, 1000}, OptionRow{3, 5000, 0, 5000},
                      // An unknown option is refused (not reported as success) and reads 0.
                      OptionRow{7, 5, -1, 0}, OptionRow{-1, 5, -1, 0}),
    NameRowsByPrint());

TEST_F(GlobalOptions, DefaultsAndAtomicStorage) {
    EXPECT_EQ(Config::GetGlobalOption(MaxImageProcessingTasks), 2);
    EXPECT_EQ(Config::GetGlobalOption(UseGPUImageProcessing), 0);
    EXPECT_EQ(Config::GetGlobalOption(UseMulticodeCaching), 0);
    EXPECT_EQ(Config::GetGlobalOption(MulticodeCachingTimeMs), 1000);
    Config::SetGlobalOption(MaxImageProcessingTasks, 7);
    // Reads the atomic variable itself, to show that the setter writes to it and not to a separate
    // copy.
    EXPECT_EQ(maxImageProcessingTasks.load(), 7);
}

// Run under ThreadSanitizer (scripts/test --tsan): creations, destructions, look-ups,
// option changes and reads of published configurations must not race.
TEST(ConfigRegistry, ConcurrentCreationAndLookUp) {
    constexpr int kCreators = 2;
    constexpr int kRounds = 40;
    // Run on its own, the test uses about 200 handles: 2 * 40 creations at two each, plus 40 local
    // objects. Scanning up to 639 therefore covers used, skipped and not yet issued ones.
    constexpr int kMaxHandle = 8 * kCreators * kRounds;
    std::atomic<int> published[kCreators * kRounds];
    // 0 marks a slot as not yet filled; it is never a valid handle.
    for (auto& p : published) p.store(0);
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kCreators; ++t)
        threads.emplace_back([t, &published, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                // These configurations are left alive, since the look-up threads read through the
                // pointers they find and a look-up does not keep an object from being deleted.
                Config* c = Config::Initialize().GetConfig();
                if (c == nullptr || Config::GetByHandle(c->handle) != c) failures.fetch_add(1);
                else published[t * kRounds + i].store(c->handle, std::memory_order_release);
            }
        });
    // Short-lived configurations register and unregister while others look up.
    threads.emplace_back([&failures] {
        for (int i = 0; i < kRounds; ++i) {
            // Destroyed at the end of each round. Its handle is not put into published, so no
            // other thread reads through a pointer to it.
            Config local;
            if (Config::GetByHandle(local.handle) != &local) failures.fetch_add(1);
        }
    });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&published, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                // The results are dropped unread, because a handle in this range may belong to a
                // local object that is being destroyed at this moment.
                for (int h = 0; h < kMaxHandle; ++h) (void)Config::GetByHandle(h);
                for (auto& p : published) {
                    // Pairs with the release store of the creator, so a non-zero handle also makes
                    // the finished configuration visible to this thread.
                    const int h = p.load(std::memory_order_acquire);
                    if (h == 0) continue;
                    Config* c = Config::GetByHandle(h);
                    if (c == nullptr || c->handle != h || c->GetEnabledDecoders().size() != 28u)
                        failures.fetch_add(1);
                }
                // Stays within the accepted 1 to 64; with 40 rounds the values run from 1 to 40.
                Config::SetGlobalOption(MaxImageProcessingTasks, 1 + i % 64);
                (void)Config::GetGlobalOption(MaxImageProcessingTasks);
            }
        });
    // All threads must end before the counters and slots they refer to go out of scope, and before
    // failures is read.
    for (auto& th : threads) th.join();
    // Restored by hand, as this test does not use the fixture that resets the options.
    Config::SetGlobalOption(MaxImageProcessingTasks, 2);
    EXPECT_EQ(failures.load(), 0);
}
