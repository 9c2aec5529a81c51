// Process-wide registry of configurations and the global options.
#pragma once

#include <atomic>

namespace NSVexilon {
class Config;
}

namespace ConfigRegistry {
// Issues the next handle (the first is 1), stores it in config->handle and enters
// the configuration under it; returns the handle. With `handlesUsed` above 1 the
// handles before the issued one are skipped and never issued.
int Register(NSVexilon::Config* config, int handlesUsed = 1);
// Removes the entry if it still points at this configuration.
void Unregister(int handle, NSVexilon::Config* config);
NSVexilon::Config* Find(int handle);
// The number of registered configurations.
int Count();
}  // namespace ConfigRegistry

// Global options (read by worker threads while requests run).
extern std::atomic<int> maxImageProcessingTasks;
extern std::atomic<int> useGPUImageProcessing;
extern std::atomic<int> useMulticodeCaching;
extern std::atomic<int> multicodeCachingTimeMs;
