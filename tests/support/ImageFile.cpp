/*
 * Writes grey images as PGM or PNG and loads PNG fixtures as grey, with stb doing the PNG work.
 * The stb code is compiled in with static linkage, so its functions cannot clash with another copy
 * at link time. Writers report failure with false, the loader with an empty image.
 */
#include <cstdio>

#include "support/Rasterizer.h"
#include "support/TestData.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

bool WritePgm(const std::string& path, const GreyImage& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", image.width, image.height);
    const size_t n = image.pixels.size();
    const bool ok = std::fwrite(image.pixels.data(), 1, n, f) == n;
    // Closing flushes buffered data, so a write error may only show here. It comes first in the
    // condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool WritePng(const std::string& path, const GreyImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 1, image.pixels.data(), image.width) != 0;
}

GreyImage LoadImageFixture(const std::string& name) {
    GreyImage image;
    int width = 0, height = 0, channels = 0;
    // The final 1 makes stb convert any source to a single grey channel.
    stbi_uc* pixels = stbi_load(TestDataPath("images/" + name + ".png").c_str(), &width, &height, &channels, 1);
    if (pixels == nullptr) return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    stbi_image_free(pixels);
    return image;
}
