#include <cstdio>

#include "support/Rasterizer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

bool WritePgm(const std::string& path, const GreyImage& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", image.width, image.height);
    const size_t n = image.pixels.size();
    const bool ok = std::fwrite(image.pixels.data(), 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

bool WritePng(const std::string& path, const GreyImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 1, image.pixels.data(), image.width) != 0;
}
