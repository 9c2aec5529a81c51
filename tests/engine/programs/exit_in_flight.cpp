// Returns from main while asynchronous requests are still decoding, as an app does
// that quits in the middle of a scan. Exit must neither wait for the workers nor pull
// anything they read from under them, and the frame, local to main, is freed as main
// returns while they still decode: run under AddressSanitizer or ThreadSanitizer, the
// process ends with status 0 and no report.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Vexilon.h"
#include "support/FiveSymbolFrame.h"

int main() {
    // Five symbols on a lit background at the slowest speed keep every worker busy
    // well past the end of main.
    const SymbolFrame symbols = MakeFiveSymbolFrame();
    // The caller's frame: freed when main returns, the requests still in flight. A
    // width off the multiples of 128 has the working image padded, as most camera
    // frames do.
    const int width = symbols.width - 40;
    const int height = symbols.height;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(symbols.pixels.data() + static_cast<size_t>(y) * symbols.width, width,
                    frame.data() + static_cast<size_t>(y) * width);

    NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    if (config == nullptr) return 2;
    config->decodingSpeed = NSVexilon::Slow;
    config->maximumResultsCount = 10;

    // Room for several requests at once, whatever the machine's default.
    const int places = 8;
    NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, places);
    int queued = 0;
    for (int id = 0; id < places; ++id)
        if (Vexilon::DecodeImageMemoryAsync(config, frame.data(), width, height, [](std::vector<BaseResult>, int) {},
                                            id, false) == 0)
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
