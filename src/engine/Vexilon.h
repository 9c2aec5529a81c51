// Native entry points of the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseResult.h"
#include "engine/Config.h"

namespace Vexilon {

// Decodes one 8-bit grey frame (stride == width) on the caller's thread.
std::vector<BaseResult> DecodeImageMemory(NSVexilon::Config* config, uint8_t* pixels, int width, int height);
bool IsDecoderBusy();
std::string GetLibVersion();

}  // namespace Vexilon
