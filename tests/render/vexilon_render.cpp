// Renders a zint dump fixture to a PNG or PGM image, for committed test images and
// for looking at what the tests render.
//   vexilon-render DUMP.txt OUT.png|OUT.pgm [--module PX] [--rotate DEG] [--quiet MODULES]
//                  [--bar-height MODULES] [--row-height MODULES] [--blur SIGMA]
//                  [--noise SIGMA] [--seed N] [--invert] [--mirror]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Rasterizer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vexilon-render DUMP.txt OUT.png|OUT.pgm [options]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const ModuleMatrix matrix = ParseZintDump(text.str());
    if (!in || matrix.Empty()) {
        std::fprintf(stderr, "vexilon-render: cannot read a module matrix from %s\n", argv[1]);
        return 2;
    }
    RenderOptions o;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](float& target) {
            if (i + 1 >= argc) return false;
            target = std::strtof(argv[++i], nullptr);
            return true;
        };
        float seed = 1;
        bool ok = true;
        if (a == "--module") ok = number(o.moduleSize);
        else if (a == "--rotate") ok = number(o.rotationDeg);
        else if (a == "--quiet") ok = number(o.quietZone);
        else if (a == "--bar-height") ok = number(o.barHeight);
        else if (a == "--row-height") ok = number(o.rowHeight);
        else if (a == "--blur") ok = number(o.blurSigma);
        else if (a == "--noise") ok = number(o.noiseSigma);
        else if (a == "--seed") ok = number(seed), o.seed = static_cast<uint32_t>(seed);
        else if (a == "--invert") o.invert = true;
        else if (a == "--mirror") o.mirror = true;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "vexilon-render: bad option %s\n", a.c_str());
            return 2;
        }
    }
    const GreyImage image = Render(matrix, o);
    const std::string out = argv[2];
    const bool pgm = out.size() > 4 && out.compare(out.size() - 4, 4, ".pgm") == 0;
    if (!(pgm ? WritePgm(out, image) : WritePng(out, image))) {
        std::fprintf(stderr, "vexilon-render: cannot write %s\n", out.c_str());
        return 2;
    }
    return 0;
}
