// Writes seed inputs for the frame fuzzer: Code 128 fixtures rendered small, plus a few
// plain frames, each in the fuzzer's own input layout, so that mutation starts from
// frames that reach the 1D decoder.
//   vexilon-fuzz-seeds OUT_DIR
#include <cstdio>
#include <string>
#include <vector>

#include "FrameInput.h"
#include "support/Rasterizer.h"

namespace {

bool WriteSeed(const std::string& path, int width, int height, int speed, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes = WriteFrameHeader(width, height, speed);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexilon-fuzz-seeds OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    struct Seed {
        const char* dump;
        float module;
        float rotation;
        int speed;
    };
    const Seed seeds[] = {{"code128-hello", 2.0f, 0.0f, 1},  {"code128-one", 2.0f, 0.0f, 0},
                          {"code128-digits", 2.0f, 12.0f, 2}, {"code128-shift", 2.0f, 90.0f, 1},
                          {"code128-fnc4", 1.5f, 0.0f, 1},   {"code128-gs1", 2.0f, -8.0f, 0}};
    for (const Seed& s : seeds) {
        RenderOptions o;
        o.moduleSize = s.module;
        o.rotationDeg = s.rotation;
        o.barHeight = 12.0f;
        o.quietZone = 6.0f;
        const GreyImage image = Render(LoadDumpFixture(s.dump), o);
        if (image.width < 1 || image.width > kFuzzMaxSide || image.height < 1 || image.height > kFuzzMaxSide) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: %s renders outside the fuzzer's frame sizes\n", s.dump);
            return 1;
        }
        if (!WriteSeed(out + "/" + s.dump, image.width, image.height, s.speed, image.pixels)) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: cannot write into %s\n", out.c_str());
            return 1;
        }
    }
    // Plain frames: uniform, and a small ramp.
    std::vector<uint8_t> ramp(64 * 48);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7);
    if (!WriteSeed(out + "/white", 32, 32, 1, std::vector<uint8_t>(32 * 32, 255)) ||
        !WriteSeed(out + "/ramp", 64, 48, 2, ramp)) {
        return 1;
    }
    return 0;
}
