#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "ScanInput.h"
#include "support/TestData.h"

using namespace VexilonScan;

namespace {

bool AnySize(int, int) { return true; }
bool AtMost16(int width, int height) { return width <= 16 && height <= 16; }

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A PNG of `channels` channels per pixel, in memory.
std::vector<uint8_t> Png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

}  // namespace

TEST(ScanInput, TransparentPixelsAreLaidOnWhite) {
    // Black at full, no, half and a quarter of opacity, then opaque white.
    const std::vector<uint8_t> rgba = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 64, 255, 255, 255, 255};
    const std::vector<uint8_t> greyAlpha = {0, 255, 0, 0, 0, 128, 0, 64, 255, 255};
    const std::vector<uint8_t> expected = {0, 255, 127, 191, 255};
    for (const auto& png : {Png(5, 1, 4, rgba), Png(5, 1, 2, greyAlpha)}) {
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(png, AnySize, image, error)) << error;
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST(ScanInput, OpaqueGreyIsKeptAsItIs) {
    const std::vector<uint8_t> grey = {0, 1, 127, 128, 254, 255};
    GreyImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(Png(3, 2, 1, grey), AnySize, image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, grey);
}

TEST(ScanInput, PlainPgmIsReadAndScaled) {
    const struct {
        const char* name;
        std::string file;
        int width, height;
        std::vector<uint8_t> pixels;
    } rows[] = {
        {"eight-bit", "P2\n3 2\n255\n0 1 2\n253 254 255\n", 3, 2, {0, 1, 2, 253, 254, 255}},
        {"comments and odd spacing", "P2 # made by hand\n2\t# width\n2 15\r\n0 15\n# row two\n7 8", 2, 2,
         {0, 255, 119, 136}},
        {"sixteen-bit", "P2 2 1 65535 0 65535\n", 2, 1, {0, 255}},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(Bytes(row.file), AnySize, image, error)) << row.name << ": " << error;
        EXPECT_EQ(image.width, row.width) << row.name;
        EXPECT_EQ(image.height, row.height) << row.name;
        EXPECT_EQ(image.pixels, row.pixels) << row.name;
    }
}

TEST(ScanInput, BadOrOversizedImagesAreRefusedWithTheReason) {
    const std::vector<uint8_t> png = Png(4, 4, 1, std::vector<uint8_t>(16));
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string reason;
    } rows[] = {
        {"empty file", {}, "not a readable image"},
        {"not an image", Bytes("hello, world"), "not a readable image"},
        {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + 40), "not a readable image"},
        {"PNG too large", Png(17, 2, 1, std::vector<uint8_t>(34)), "17 x 2 pixels is too large for the library"},
        {"PGM header cut short", Bytes("P2 3 2"), "bad header"},
        {"PGM zero width", Bytes("P2 0 2 255\n"), "bad header"},
        {"PGM maximum zero", Bytes("P2 1 1 0\n0"), "bad header"},
        {"PGM side beyond 2^30", Bytes("P2 99999999999 1 255\n0"), "bad header"},
        {"PGM letters in the header", Bytes("P2 3x 2 255\n0 0 0 0 0 0"), "bad header"},
        {"PGM too large", Bytes("P2 4 17 255\n"), "4 x 17 pixels is too large for the library"},
        {"PGM promising more than it holds", Bytes("P2 16 16 255\n0 0 0 0"), "more than the file holds"},
        {"PGM sample missing", Bytes("P2 2 2 255\n1 2 3 #4\n      "), "sample 4 of 4"},
        {"PGM sample above the maximum", Bytes("P2 2 1 9\n9 10\n"), "sample 2 of 2"},
        {"PGM sample not a number", Bytes("P2 2 1 9\n9 -1\n"), "sample 2 of 2"},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(row.file, AtMost16, image, error)) << row.name;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << row.name;
    }
}

TEST(ScanInput, ReadInputReadsWholeFilesAndNamesWhatFails) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadInput(TestDataPath("images/code128-hello.png"), bytes, error)) << error;
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    EXPECT_FALSE(ReadInput(TestDataPath("images/no-such-image.png"), bytes, error));
    EXPECT_EQ(error, "cannot open: No such file or directory");
}
