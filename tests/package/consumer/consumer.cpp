// A program outside the project: it sees only the installed package. Prints the
// library's version and every symbol of the image, "<display name>: <text>".
#include <cstdio>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <vexilon/Vexilon.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer IMAGE\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* grey = stbi_load(argv[1], &width, &height, &channels, 1);
    if (grey == nullptr) {
        std::fprintf(stderr, "consumer: cannot read %s\n", argv[1]);
        return 2;
    }
    NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(config, grey, width, height);
    stbi_image_free(grey);
    std::printf("version %s\n", Vexilon::GetLibVersion().c_str());
    for (const BaseResult& r : results) std::printf("%s: %s\n", r.barcodeTypeName.c_str(), r.textualData.c_str());
    return results.empty() ? 1 : 0;
}
