#include "records/ConfigRegistry.h"

#include <map>
#include <memory>
#include <mutex>

#include "records/Config.h"

std::atomic<int> maxImageProcessingTasks{2};
std::atomic<int> useGPUImageProcessing{0};
std::atomic<int> useMulticodeCaching{0};
std::atomic<int> multicodeCachingTimeMs{1000};

namespace {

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

int Register(NSVexilon::Config* config, int handlesUsed) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int handle = r.counter += handlesUsed < 1 ? 1 : handlesUsed;
    config->handle = handle;  // written under the lock that every look-up takes
    r.configs[handle] = config;
    return handle;
}

void Unregister(int handle, NSVexilon::Config* config) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.configs.find(handle);
    if (it != r.configs.end() && it->second == config) r.configs.erase(it);
}

NSVexilon::Config* Find(int handle) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.configs.find(handle);
    return it == r.configs.end() ? nullptr : it->second;
}

int Count() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.configs.size());
}

}  // namespace ConfigRegistry

namespace NSVexilon {

// Made afresh rather than copied from a registered configuration: every registered one
// is some caller's, which it may have changed or may be destroying.
ConfigResponse Config::DefaultConfig() {
    if (registry().counter.load() == 0)
        return ConfigResponse(ConfigResponse::NotInitialised, "SDK not initialised properly", nullptr);
    std::unique_ptr<Config> made = EveryDecoderEnabled();
    ConfigRegistry::Register(made.get());
    return ConfigResponse(ConfigResponse::Success, "OK", made.release());
}

Config* Config::GetByHandle(int handle) { return ConfigRegistry::Find(handle); }

int Config::GetGlobalOption(VXGlobalOption option) {
    switch (option) {
        case MaxImageProcessingTasks: return maxImageProcessingTasks;
        case UseGPUImageProcessing: return useGPUImageProcessing;
        case UseMulticodeCaching: return useMulticodeCaching;
        case MulticodeCachingTimeMs: return multicodeCachingTimeMs;
    }
    return 0;
}

}  // namespace NSVexilon
