// What a caller does with the configurations it is handed (or can look up by handle)
// never reaches the configurations created after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/Config.h"

namespace {

using namespace NSVexilon;

// What differs in a new configuration from the library's defaults; empty if nothing.
std::string DefaultsDiffer(const ConfigResponse& r) {
    const Config* c = r.GetConfig();
    if (r.GetResult() != ConfigResponse::Success || c == nullptr) return "not created; ";
    std::string errors;
    if (c->GetEnabledDecoders().size() != 28u) errors += "not every symbology enabled; ";
    if (c->GetMinimumLength(Code128) != 0 || c->GetMaximumLength(Code128) != 0) errors += "Code 128 limits; ";
    if (c->msiConfig.checksumType != 1) errors += "MSI checksum; ";
    if (c->GetTypeName(QR) != "QR") errors += "QR name; ";
    float roi[4];
    c->GetRegionOfInterest(roi[0], roi[1], roi[2], roi[3]);
    if (roi[0] != 0 || roi[1] != 0 || roi[2] != 100 || roi[3] != 100) errors += "region; ";
    return errors;
}

// Changes and then deletes every configuration a look-up finds, from before the first
// handle to past the last, and creates again both ways.
std::string MistreatEveryReachableConfiguration() {
    const int last = Config::Initialize().GetConfig()->handle;
    for (int h = -1; h <= last + 2; ++h) {
        Config* c = Config::GetByHandle(h);
        if (c == nullptr) continue;
        c->Disable(QR);
        c->SetLengthRange(Code128, 3, 4);
        c->msiConfig.checksumType = 0;
        c->qrConfig.name = "changed";
        c->SetRegionOfInterest(10, 10, 10, 10);
        delete c;
    }
    std::string errors;
    for (int round = 0; round < 2; ++round) {
        errors += DefaultsDiffer(Config::Initialize());
        errors += DefaultsDiffer(Config::DefaultConfig());
    }
    return errors;
}

}  // namespace

// Runs in a fresh copy of the test binary, so that the configurations it reaches are
// the process's first ones.
TEST(ConfigCreationDeathTest, NothingHandedOutChangesLaterCreations) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string errors = MistreatEveryReachableConfiguration();
            std::fprintf(stderr, "%s", errors.c_str());
            std::exit(errors.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
