// Decoding a test frame end to end through the public entry point.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "records/BaseResult.h"
#include "records/Symbologies.h"
#include "support/Rasterizer.h"

// Decodes a copy of the pixels (the entry point may write to the buffer it is given)
// with only `enabled` switched on, or every symbology when `everyDecoder` is set, so
// that a test also shows that no other decoder reads the frame.
std::vector<BaseResult> DecodeFrame(const std::vector<uint8_t>& pixels, int width, int height,
                                    std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder);
std::vector<BaseResult> DecodeFrame(const GreyImage& g, std::initializer_list<NSVexilon::DecoderType> enabled,
                                    bool everyDecoder);
// The same at a decoding speed (NSVexilon::Fast, Normal or Slow).
std::vector<BaseResult> DecodeFrameAt(const GreyImage& g, int speed,
                                      std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder);
