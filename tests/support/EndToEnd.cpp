#include "support/EndToEnd.h"

#include "engine/Vexilon.h"

std::vector<BaseResult> DecodeFrame(const std::vector<uint8_t>& pixels, int width, int height,
                                    std::initializer_list<NSVexilon::DecoderType> enabled, bool everyDecoder) {
    NSVexilon::Config config;
    if (everyDecoder) {
        for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    } else {
        for (NSVexilon::DecoderType t : enabled) config.Enable(t);
    }
    std::vector<uint8_t> copy = pixels;
    return Vexilon::DecodeImageMemory(&config, copy.data(), width, height);
}

std::vector<BaseResult> DecodeFrame(const GreyImage& g, std::initializer_list<NSVexilon::DecoderType> enabled,
                                    bool everyDecoder) {
    return DecodeFrame(g.pixels, g.width, g.height, enabled, everyDecoder);
}
