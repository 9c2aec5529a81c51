/*
 * Keeps the process-wide table from integer handles to live configurations, and creates, looks up
 * and tunes them. CreateConfig prepares the decoder tables, registers a fully enabled starting
 * configuration and returns a copy of it; DefaultConfig copies whichever registered configuration
 * has the lowest handle, so it needs a registration to have happened first. Table access goes
 * through one mutex, while the global options are separate atomics that can be read without it.
 */
#include "engine/ConfigRegistry.h"

#include <map>
#include <mutex>

#include "dotcode/VXFFT.h"
#include "engine/Admission.h"
#include "engine/Config.h"
#include "oned/Templates.h"

std::atomic<int> maxImageProcessingTasks{2};
std::atomic<int> useGPUImageProcessing{0};
std::atomic<int> useMulticodeCaching{0};
std::atomic<int> multicodeCachingTimeMs{1000};

namespace {

// The map holds plain pointers and deletes nothing. A pointer that a look-up returns is used after
// the lock is released, so the object's owner must keep it alive meanwhile.
struct Registry {
    std::mutex mutex;
    std::map<int, NSVexilon::Config*> configs;
    std::atomic<int> counter{0};
};

// Never destroyed: detached workers may look configurations up during exit.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

namespace ConfigRegistry {

int Register(NSVexilon::Config* config) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The counter starts at 0 and is raised before use, so handles run 1, 2, 3 and a number is not
    // issued again after Unregister.
    const int handle = ++r.counter;
    config->handle = handle;  // written under the lock that every look-up takes
    r.configs[handle] = config;
    return handle;
}

void Unregister(int handle, NSVexilon::Config* config) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.configs.find(handle);
    // The entry goes only if it still belongs to this object: an unknown handle, or one registered
    // for another configuration, leaves the table unchanged.
    if (it != r.configs.end() && it->second == config) r.configs.erase(it);
}

NSVexilon::Config* Find(int handle) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.configs.find(handle);
    return it == r.configs.end() ? nullptr : it->second;
}

NSVexilon::Config* First() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The map is ordered by handle, so begin() is the oldest registration still present: with 1
    // removed and 2 and 3 left, it is 2.
    return r.configs.empty() ? nullptr : r.configs.begin()->second;
}

}  // namespace ConfigRegistry

namespace NSVexilon {

ConfigResponse CreateConfig() {
    Templates::InitTemplatesSets();
    VXFFTInitTables();
    // The first configuration is kept registered but never handed out; the caller
    // gets a copy whose top-level settings are at their defaults. It is enabled before
    // it is registered, so no look-up can watch it change.
    Config* first = new Config(Config::Unregistered{});
    std::vector<DecoderType> all;
    for (int t = 0; t < kDecoderTypeCount; ++t) all.push_back(static_cast<DecoderType>(t));
    first->SetEnabledDecoders(all);
    ConfigRegistry::Register(first);
    Config* second = new Config(*first);
    return ConfigResponse(ConfigResponse::Success, "OK", second);
}

ConfigResponse Config::Initialize() { return CreateConfig(); }

ConfigResponse Config::DefaultConfig() {
    Config* source = ConfigRegistry::First();
    if (source == nullptr)
        return ConfigResponse(ConfigResponse::NotInitialised, "SDK not initialised properly", nullptr);
    return ConfigResponse(ConfigResponse::Success, "OK", new Config(*source));
}

Config* Config::GetByHandle(int handle) { return ConfigRegistry::Find(handle); }

int Config::SetGlobalOption(VXGlobalOption option, int value) {
    switch (option) {
        case MaxImageProcessingTasks:
            // The bounds are inclusive: 1 and 64 are accepted, while 0 and 65 return -1 and leave
            // the limit as it was.
            if (value < 1 || value > 64) return -1;
            VXSetMaxImageProcessingTasks(value);
            return 0;
        case UseGPUImageProcessing:
            return -1;
        case UseMulticodeCaching:
            if (value != 0 && value != 1) return -1;
            useMulticodeCaching = value;
            return 0;
        case MulticodeCachingTimeMs:
            if (value < 0) return -1;
            multicodeCachingTimeMs = value;
            return 0;
    }
    return -1;  // an unknown option is a refusal, not a success
}

int Config::GetGlobalOption(VXGlobalOption option) {
    switch (option) {
        case MaxImageProcessingTasks: return maxImageProcessingTasks;
        case UseGPUImageProcessing: return useGPUImageProcessing;
        case UseMulticodeCaching: return useMulticodeCaching;
        case MulticodeCachingTimeMs: return multicodeCachingTimeMs;
    }
    // An unknown option reads as 0, which a caller cannot tell from an option whose value is 0.
    return 0;
}

}  // namespace NSVexilon
