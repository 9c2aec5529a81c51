#include "engine/Vexilon.h"

namespace Vexilon {

// Placeholder until the decode road exists: every frame yields nothing.
std::vector<BaseResult> DecodeImageMemory(NSVexilon::Config* config, uint8_t* pixels, int width, int height) {
    (void)config;
    (void)pixels;
    (void)width;
    (void)height;
    return {};
}

bool IsDecoderBusy() { return false; }

std::string GetLibVersion() { return "1.2.6.0"; }

}  // namespace Vexilon
