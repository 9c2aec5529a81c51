/*
 * Decodes grey test frames through the library's public entry point. The public functions all end
 * in one helper, which builds a fresh configuration for each call, so no setting carries over from
 * one decode to the next. DecodeFrame runs at Normal speed, and DecodeFrameAt lets the caller
 * choose.
 */
#include "support/EndToEnd.h"

#include "engine/Vexilon.h"

namespace {

std::vector<BaseResult> Decode(const std::vector<uint8_t>& pixels, int width, int height, int speed,
                               std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder) {
    NSVexilon::Config config;
    // When every decoder is asked for, the list in enabled is ignored.
    if (everyDecoder) {
        for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    } else {
        for (NSVexilon::DecoderType t : enabled) config.Enable(t);
    }
    config.decodingSpeed = speed;
    // Leaves the caller's frame unchanged, so the same pixels can be decoded again at another
    // speed.
    std::vector<uint8_t> copy = pixels;
    return Vexilon::DecodeImageMemory(&config, copy.data(), width, height);
}

}  // namespace

std::vector<BaseResult> DecodeFrame(const std::vector<uint8_t>& pixels, int width, int height,
                                    std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder) {
    return Decode(pixels, width, height, NSVexilon::Normal, enabled, everyDecoder);
}

std::vector<BaseResult> DecodeFrame(const GreyImage& g, std::initializer_list<NSVexilon::DecoderType> enabled,
                                    bool everyDecoder) {
    return DecodeFrame(g.pixels, g.width, g.height, enabled, everyDecoder);
}

std::vector<BaseResult> DecodeFrameAt(const GreyImage& g, int speed,
                                      std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder) {
    return Decode(g.pixels, g.width, g.height, speed, enabled, everyDecoder);
}
