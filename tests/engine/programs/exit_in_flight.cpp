// Returns from main while asynchronous requests are still decoding, as an app does
// that quits in the middle of a scan. Exit must neither wait for the workers nor pull
// anything they read from under them: run under AddressSanitizer or ThreadSanitizer,
// the process ends with status 0 and no report.
#include <cstdio>
#include <memory>

#include "engine/Vexilon.h"
#include "support/FiveSymbolFrame.h"

// The frame outlives main: the requests read it until they end, which may be never.
// Held here, it stays reachable for the leak check at exit.
const SymbolFrame* frame = nullptr;

int main() {
    // Five symbols on a lit background at the slowest speed keep every worker busy
    // well past the end of main.
    frame = new SymbolFrame(MakeFiveSymbolFrame());
    NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    if (config == nullptr) return 2;
    config->decodingSpeed = NSVexilon::Slow;
    config->maximumResultsCount = 10;

    // Room for several requests at once, whatever the machine's default.
    const int places = 4;
    NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, places);
    int queued = 0;
    for (int id = 0; id < places; ++id)
        if (Vexilon::DecodeImageMemoryAsync(config, const_cast<uint8_t*>(frame->pixels.data()), frame->width,
                                            frame->height, [](std::vector<BaseResult>, int) {}, id, false) == 0)
            ++queued;
    // Each request decodes from its own copy of the configuration.
    delete config;
    if (queued == 0) {
        std::fprintf(stderr, "no request was queued\n");
        return 3;
    }
    std::printf("returning from main with %d of %d requests queued\n", queued, places);
    return 0;
}
