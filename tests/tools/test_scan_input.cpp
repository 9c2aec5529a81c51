/*
 * Checks how image files held in memory become 8-bit grey pixels, and how bad ones are refused.
 * Small builders make or alter files as byte vectors: PNGs are written in memory, JPEGs are read
 * from disk, the other formats come from imagefiles helpers or literals. Each table row then goes
 * through DecodeImage with a size rule, and the result, sides, pixels or error text are compared.
 * A refusal is expected to leave the image without pixels and to give a reason. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "ScanInput.h"
#include "support/ImageFiles.h"
#include "support/TestData.h"

using namespace VexilonScan;
using imagefiles::Bmp;
using imagefiles::Gif;
using imagefiles::ImageFile;
using imagefiles::Pgm;
using imagefiles::RunLengthBmp;
using imagefiles::Tga;

namespace {

// The size rule for tests where the limit must not be what refuses the file; DecodeImage takes it
// as its second argument.
bool AnySize(int, int) { return true; }
// Tests the upper limit alone: 0 x 2 or -5 x 5 would pass here. The refusals of zero and negative
// sides expected below must therefore come from DecodeImage itself, not from this rule.
bool AtMost16(int width, int height) { return width <= 16 && height <= 16; }

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The image writer's output callback: appends to the std::vector<uint8_t> it is given.
void AppendWritten(void* context, void* data, int size) {
    // The context is the address of the vector that Png passes as &out, so the cast must stay in
    // step with that call.
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A PNG of `channels` channels per pixel, in memory.
std::vector<uint8_t> Png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    // The last argument is the distance in bytes from one row to the next. Rows are packed without
    // padding, so pixels must hold width * channels * height bytes. The callback appends, so the
    // file comes out whole however many pieces it is handed over in.
    stbi_write_png_to_func(AppendWritten, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function returning
    // void. After a failure the caller still gets whatever is in bytes, so later checks may fail
    // too.
    EXPECT_TRUE(ReadInput(TestDataPath(name), bytes, error)) << name << ": " << error;
    return bytes;
}

// JPEGs of one 21 x 13 colour gradient (its grey for the first), made with cjpeg:
// -grayscale; -sample 2x2 (six blocks a unit); -progressive -sample 2x2; and
// -restart 1 -sample 2x1 (a restart marker after every row of units).
std::vector<uint8_t> GradientJpeg(const std::string& kind) { return ReadFixture("images/gradient-" + kind + ".jpg"); }

// Where a JPEG's frame header (the first SOFn segment) starts: its sides are 5 and 7
// bytes on. 0 when there is none.
size_t JpegFrameHeader(const std::vector<uint8_t>& f) {
    // Starts past the two-byte start-of-image marker and steps from segment to segment. It stops
    // at the first byte that is not FF, or when fewer than the four bytes of marker and length are
    // left.
    for (size_t at = 2; at + 4 <= f.size() && f[at] == 0xFF;) {
        const uint8_t code = f[at + 1];
        if (code >= 0xC0 && code <= 0xC2) return at;
        // The big-endian length counts its own two bytes but not the marker's two, hence the 2
        // added. A length of 00 10 moves on by 18 bytes.
        at += 2 + (f[at + 2] << 8 | f[at + 3]);
    }
    // 0 cannot be mistaken for a position, since the walk begins at 2.
    return 0;
}

// The file is refused, with exactly this error and no pixels.
void ExpectRefused(const char* name, const std::vector<uint8_t>& file, const std::string& expected) {
    // Fresh objects for each call, so nothing from an earlier file can satisfy the checks. With
    // AnySize the size limit is never the reason for the refusal. The error is compared whole,
    // unlike the tests that search for a fragment.
    GreyImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(file, AnySize, image, error)) << name;
    EXPECT_EQ(error, expected) << name;
    EXPECT_TRUE(image.pixels.empty()) << name;
}

// The file with its header's sides replaced: a PNG's IHDR or a JPEG's frame header.
std::vector<uint8_t> WithPngSides(std::vector<uint8_t> f, uint32_t width, uint32_t height) {
    // The 8-byte signature, the chunk's length and its type put the width at byte 16 and the
    // height at 20, both big-endian. For i = 0 the shift is 24, the highest byte. The chunk's
    // checksum is not recomputed, so the expected errors rely on the sides being judged regardless
    // of it.
    for (int i = 0; i < 4; ++i) {
        f[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        f[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return f;
}
// Needs a file with a frame header, and sides that fit 16 bits. The height is stored before the
// width, both big-endian: 60000 x 300 is written as 01 2C, then EA 60.
std::vector<uint8_t> WithJpegSides(std::vector<uint8_t> f, int width, int height) {
    const size_t at = JpegFrameHeader(f);
    f[at + 5] = static_cast<uint8_t>(height >> 8), f[at + 6] = static_cast<uint8_t>(height);
    f[at + 7] = static_cast<uint8_t>(width >> 8), f[at + 8] = static_cast<uint8_t>(width);
    return f;
}

}  // namespace

// Black over white at opacity a leaves 255 - a: 128 gives 127 and 64 gives 191. At no opacity the
// pixel is plain white, though its stored colour is black.
TEST(ScanInput, TransparentPixelsAreLaidOnWhite) {
    // Black at full, no, half and a quarter of opacity, then opaque white.
    const std::vector<uint8_t> rgba = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 64, 255, 255, 255, 255};
    // The same five pixels as grey and alpha pairs, so both channel layouts must give the one
    // expected row.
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

// The values lie at the ends and the middle of the range, where an off-by-one from an unneeded
// grey conversion or scaling would show.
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
    // Samples are scaled by 255 / maximum: with a maximum of 15, 7 becomes 119 and 8 becomes 136.
    // That row also has comments within the header and between the samples, a carriage return, and
    // a last sample ended by the end of the file instead of white space.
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

// Binary samples take two bytes when the maximum is above 255: 0x1234 is 4660, and 4660 * 255 /
// 65535 is 18.1, kept as 18. A sample above the maximum is held at 255 here, whereas the plain
// format refuses it.
TEST(ScanInput, BinaryPnmSamplesAreReadMostSignificantByteFirstAndScaled) {
    const auto bytes = [](const std::string& header, std::vector<uint8_t> samples) {
        std::vector<uint8_t> f = Bytes(header);
        f.insert(f.end(), samples.begin(), samples.end());
        return f;
    };
    // The colour results fit weights of 77 for red and 29 for blue out of 256, with the fraction
    // dropped: 255 * 77 / 256 is 76.7, giving 76, and 255 * 29 / 256 is 28.9, giving 28.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> pixels;
    } rows[] = {
        {"two-byte grey", bytes("P5\n2 1\n65535\n", {0x12, 0x34, 0xAB, 0xCD}), {18, 171}},
        {"maximum 15", bytes("P5\n3 1\n15\n", {15, 7, 0}), {255, 119, 0}},
        {"above the maximum", bytes("P5 1 1 9\n", {200}), {255}},
        {"colour", bytes("P6\n2 1\n255\n", {255, 0, 0, 0, 0, 255}), {76, 28}},
        // Grey as the image decoder makes it of the scaled channels 128, 255 and 1.
        {"two-byte colour", bytes("P6\n1 1\n65535\n", {0x80, 0x00, 0xFF, 0xFF, 0x01, 0x00}), {188}},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(row.file, AnySize, image, error)) << row.name << ": " << error;
        // The width has no check of its own: with a height of 1, the pixel count compared next
        // settles it.
        EXPECT_EQ(image.height, 1) << row.name;
        EXPECT_EQ(image.pixels, row.pixels) << row.name;
    }
}

TEST(ScanInput, BadOrOversizedImagesAreRefusedWithTheReason) {
    // The truncated row keeps 40 bytes of this file. The signature and IHDR chunk end at 33, so
    // the sides are known but the pixel data has not begun, and the error can name 4 x 4.
    const std::vector<uint8_t> png = Png(4, 4, 1, std::vector<uint8_t>(16));
    // The order of checks shows in the rows: the 4 x 17 PGM has no samples at all, yet its size is
    // the reason given. In the row with a missing sample, #4 is a comment, so three samples are
    // found although bytes remain. The side of 99999999999 is past 32 bits and must still be
    // reported digit for digit.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string reason;
    } rows[] = {
        {"empty file", {}, "not a readable image"},
        {"not an image", Bytes("hello, world"), "not a readable image"},
        {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + 40),
         "truncated: the file ends before the pixel data of its header's 4 x 4 pixels"},
        {"PNG too large", Png(17, 2, 1, std::vector<uint8_t>(34)), "17 x 2 pixels is too large for the library"},
        {"PGM header cut short", Bytes("P2 3 2"), "bad header"},
        {"PGM zero width", Bytes("P2 0 2 255\n"), "the header's 0 x 2 pixels is not an image size"},
        {"PGM maximum zero", Bytes("P2 1 1 0\n0"), "maximum sample value 0 is not 1 to 65535"},
        {"PGM side beyond 2^30", Bytes("P2 99999999999 1 255\n0"), "99999999999 x 1 pixels is too large"},
        {"PGM letters in the header", Bytes("P2 3x 2 255\n0 0 0 0 0 0"), "the header's 3x x 2 pixels is not"},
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
        // The reasons in the table are fragments, so they are searched for instead of compared
        // whole.
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << row.name;
    }
}

TEST(ScanInput, ReadInputReadsWholeFilesAndNamesWhatFails) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadInput(TestDataPath("images/code128-hello.png"), bytes, error)) << error;
    ASSERT_GT(bytes.size(), 8u);
    // A PNG begins with a byte above the ASCII range, followed by the letters PNG.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    EXPECT_FALSE(ReadInput(TestDataPath("images/no-such-image.png"), bytes, error));
    // The error holds what failed and the system's reason but not the path, so a caller has to add
    // the file's name, as ReadFixture does.
    EXPECT_EQ(error, "cannot open: No such file or directory");
}

TEST(ScanInput, EveryFormatIsReadWholeAndRefusedWhenItsPixelDataIsCutShort) {
    // 5 x 3 pixels: a row width that BMP pads, a gradient that shows a misplaced row.
    const int width = 5, height = 3;
    std::vector<uint8_t> grey(width * height);
    // 15 pixels run from 0 to 17 * 14 = 238 without wrapping, so no two are equal and a swapped
    // row or column cannot go unseen.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(17 * i);
    // The same greys as entries of a 16-grey palette.
    std::vector<uint8_t> sixteenths(grey.size());
    // Entry i of that palette is grey 17 * i, so these indices decode to the same values as grey
    // and one expected vector serves each row. The 15 indices fit in 4 bits.
    for (size_t i = 0; i < grey.size(); ++i) sixteenths[i] = static_cast<uint8_t>(i);
    // The height is kept as text because the truncation error repeats the header's own number: the
    // top-down BMP decodes to a height of 3 but is reported as -3.
    const struct {
        const char* name;
        ImageFile file;
        const char* heightWritten;
    } rows[] = {
        {"BMP bottom-up", Bmp(width, height, grey, false), "3"},
        {"BMP top-down", Bmp(width, height, grey, true), "-3"},
        {"BMP run-length coded, 8 bits", RunLengthBmp(width, height, grey, 8), "3"},
        {"BMP run-length coded, 4 bits", RunLengthBmp(width, height, sixteenths, 4), "3"},
        {"TGA", Tga(width, height, grey, false), "3"},
        {"TGA run-length", Tga(width, height, grey, true), "3"},
        {"GIF", Gif(width, height, grey), "3"},
        {"PGM", Pgm(width, height, grey, false), "3"},
        {"PGM 16-bit", Pgm(width, height, grey, true), "3"},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(row.file.bytes, AnySize, image, error)) << row.name << ": " << error;
        EXPECT_EQ(image.width, width) << row.name;
        EXPECT_EQ(image.height, height) << row.name;
        EXPECT_EQ(image.pixels, grey) << row.name;
        // What follows the pixel data (padding, a trailer) may be missing.
        const std::vector<uint8_t> dataOnly(row.file.bytes.begin(), row.file.bytes.begin() + row.file.dataEnd);
        // dataEnd is the offset just past the last byte of pixel data, so this shortest acceptable
        // file must still decode. The loop below starts one byte shorter and expects refusal at
        // each length.
        EXPECT_TRUE(DecodeImage(dataOnly, AnySize, image, error)) << row.name << ": " << error;
        for (size_t length = 1; length < row.file.dataEnd; ++length) {
            const std::vector<uint8_t> cut(row.file.bytes.begin(), row.file.bytes.begin() + length);
            GreyImage partial;
            EXPECT_FALSE(DecodeImage(cut, AnySize, partial, error)) << row.name << " cut to " << length;
            EXPECT_TRUE(partial.pixels.empty()) << row.name << " cut to " << length;
        }
        // Cut inside the pixel data, the file is named as truncated with its header's
        // sides as written (a top-down BMP writes its height negative).
        const std::vector<uint8_t> cut(row.file.bytes.begin(), row.file.bytes.begin() + row.file.dataEnd - 1);
        // The result is dropped because the loop has already checked this length, dataEnd - 1. The
        // call is made for its error text, which the loop does not look at.
        DecodeImage(cut, AnySize, image, error);
        EXPECT_EQ(error, std::string("truncated: the file ends before the pixel data of its header's 5 x ") +
                             row.heightWritten + " pixels")
            << row.name;
    }
}

TEST(ScanInput, HeaderSidesAreNamedAsWritten) {
    // A 1 x 1 BMP with its sides overwritten at bytes 18 and 22, as little-endian 32-bit numbers.
    // The pixel data stays that of one pixel, so the sides must be judged before the data is.
    auto bmpSides = [](int32_t w, int32_t h) {
        std::vector<uint8_t> f = Bmp(1, 1, {0}, false).bytes;
        for (int i = 0; i < 4; ++i) {
            // Converted to unsigned before the shift so that a negative side gives its two's
            // complement bytes: -5 is written as FB FF FF FF.
            f[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i));
            f[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (8 * i));
        }
        return f;
    };
    // For formats with 16-bit little-endian sides, the width at `at` and the height two bytes on:
    // byte 12 in a TGA, byte 6 in a GIF. 17 is written as 11 00.
    auto withSides = [](std::vector<uint8_t> f, size_t at, int w, int h) {
        f[at] = w & 0xFF, f[at + 1] = w >> 8, f[at + 2] = h & 0xFF, f[at + 3] = h >> 8;
        return f;
    };
    // Several sides are picked to catch narrowing. 4294967297 cut to 32 bits is 1, and 4294967295
    // read as a signed int is -1, both of which AtMost16 would let through. 65536 x 65536 has a
    // product of 2^32, which is 0 in 32 bits. Each must be refused under the number the header
    // gives.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
    } rows[] = {
        {"PGM 0 x 0", Bytes("P5 0 0 255\n"), "the header's 0 x 0 pixels is not an image size"},
        {"PGM negative", Bytes("P5 -1 -1 255\n"), "the header's -1 x -1 pixels is not an image size"},
        {"PGM 2^32 pixels a side", Bytes("P5 4294967296 4294967296 255\nxxxx"),
         "4294967296 x 4294967296 pixels is too large for the library"},
        {"PGM side wrapping to 1", Bytes("P5 4294967297 1 255\nxxxx"), "4294967297 x 1 pixels is too large"},
        {"PGM maximum value 0", Bytes("P5 2 2 0\n\0\0\0\0"), "the header's maximum sample value 0 is not 1 to 65535"},
        {"PPM maximum value above 16 bits", Bytes("P6 1 1 65536\n\0\0\0\0\0\0"),
         "the header's maximum sample value 65536 is not 1 to 65535"},
        {"BMP 0 x 0", bmpSides(0, 0), "the header's 0 x 0 pixels is not an image size"},
        {"BMP negative width", bmpSides(-5, 5), "the header's -5 x 5 pixels is not an image size"},
        {"BMP too large", bmpSides(65536, 65536), "65536 x 65536 pixels is too large for the library"},
        {"TGA 0 x 0", withSides(Tga(1, 1, {0}, false).bytes, 12, 0, 0), "the header's 0 x 0 pixels is not"},
        {"TGA too large", withSides(Tga(1, 1, {0}, false).bytes, 12, 17, 1), "17 x 1 pixels is too large"},
        {"GIF 0 x 0", withSides(Gif(1, 1, {0}).bytes, 6, 0, 0), "the header's 0 x 0 pixels is not"},
        {"GIF too large", withSides(Gif(1, 1, {0}).bytes, 6, 1, 17), "1 x 17 pixels is too large"},
        {"PNG 0 x 3", WithPngSides(Png(1, 1, 1, {0}), 0, 3), "the header's 0 x 3 pixels is not an image size"},
        {"PNG 100000 x 100000", WithPngSides(Png(1, 1, 1, {0}), 100000, 100000),
         "100000 x 100000 pixels is too large for the library"},
        {"PNG sides beyond 2^31", WithPngSides(Png(1, 1, 1, {0}), 4294967295u, 1),
         "4294967295 x 1 pixels is too large for the library"},
        {"JPEG height 0", WithJpegSides(GradientJpeg("grey"), 8, 0), "the header's 8 x 0 pixels is not an image size"},
        {"JPEG too large", WithJpegSides(GradientJpeg("grey"), 60000, 300),
         "60000 x 300 pixels is too large for the library"},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(row.file, AtMost16, image, error)) << row.name;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.name << ": " << error;
    }
}

TEST(ScanInput, PngAndJpegAreReadWholeAndRefusedWhenCutAnywhere) {
    // 21 x 13 pixels: partial blocks and units at the right and bottom edges.
    const int width = 21, height = 13;
    // 273 pixels, so 11 * i and the rgba values pass 255 and wrap in the cast. That is harmless,
    // since this test compares sides and errors, not pixels.
    std::vector<uint8_t> grey(width * height), rgba(4 * width * height);
    for (int i = 0; i < width * height; ++i) {
        grey[i] = static_cast<uint8_t>(11 * i);
        for (int c = 0; c < 4; ++c) rgba[4 * i + c] = static_cast<uint8_t>(c == 3 ? 255 - i : 7 * i + 50 * c);
    }
    // 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk: length, type, 13 bytes of data
    // and checksum. The JPEG rows hold 0, which means the end is worked out from the file in the
    // loop.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        size_t headerEnd;  // cut here or later, the file is named by its sides
    } rows[] = {
        {"PNG grey", Png(width, height, 1, grey), 33},
        {"PNG with alpha", Png(width, height, 4, rgba), 33},
        {"JPEG grey", GradientJpeg("grey"), 0},
        {"JPEG colour, six blocks a unit", GradientJpeg("colour"), 0},
        {"JPEG progressive", GradientJpeg("progressive"), 0},
        {"JPEG with restart markers", GradientJpeg("restarts"), 0},
    };
    for (const auto& row : rows) {
        // Makes sure that the loop over cuts reaches past a PNG's header.
        ASSERT_GT(row.file.size(), 33u) << row.name;
        // A JPEG's sides are known once its frame header segment is whole.
        const size_t frame = JpegFrameHeader(row.file);
        // The marker's two bytes plus the segment's length, which counts itself: for one component
        // the length is 11, so the header ends 13 bytes after its start.
        const size_t headerEnd =
            row.headerEnd != 0 ? row.headerEnd : frame + 2 + (row.file[frame + 2] << 8 | row.file[frame + 3]);
        ASSERT_GT(headerEnd, 10u) << row.name;
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(row.file, AnySize, image, error)) << row.name << ": " << error;
        EXPECT_EQ(image.width, width) << row.name;
        EXPECT_EQ(image.height, height) << row.name;
        // Runs up to one byte short of the whole file, so even a cut in the closing marker or
        // chunk is refused. This is stricter than for the other formats, where what follows the
        // pixel data may be missing.
        for (size_t length = 1; length < row.file.size(); ++length) {
            const std::vector<uint8_t> cut(row.file.begin(), row.file.begin() + length);
            GreyImage partial;
            EXPECT_FALSE(DecodeImage(cut, AnySize, partial, error)) << row.name << " cut to " << length;
            EXPECT_TRUE(partial.pixels.empty()) << row.name << " cut to " << length;
            // For shorter cuts the sides may not be readable yet, so the refusal is checked but
            // not its wording.
            if (length >= headerEnd) {
                EXPECT_EQ(error, "truncated: the file ends before the pixel data of its header's 21 x 13 pixels")
                    << row.name << " cut to " << length;
            }
        }
    }
}

// The claimed sides are just large enough to need another block or unit. In blocks of 8, 13 rows
// take two block rows and 17 take three; in units 16 wide, 21 columns take two units and 33 take
// three. A claim of 21 x 16 would need no more blocks than the file has. The PNG is a complete
// file whose data unpacks to 16 rows of 17 bytes, 272 where 289 are needed, so its error is not
// one of truncation.
TEST(ScanInput, HeadersPromisingMorePixelsThanTheDataHoldAreRefused) {
    // The sides are ones the library takes; the coded data holds fewer blocks or rows.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
    } rows[] = {
        {"JPEG 21 x 13 claiming 60000 x 300", WithJpegSides(GradientJpeg("grey"), 60000, 300),
         "truncated: the file ends before the pixel data of its header's 60000 x 300 pixels"},
        {"JPEG 21 x 13 claiming one block row more", WithJpegSides(GradientJpeg("grey"), 21, 17),
         "truncated: the file ends before the pixel data of its header's 21 x 17 pixels"},
        {"progressive JPEG claiming one unit column more", WithJpegSides(GradientJpeg("progressive"), 33, 13),
         "truncated: the file ends before the pixel data of its header's 33 x 13 pixels"},
        {"JPEG with restart markers claiming one unit row more", WithJpegSides(GradientJpeg("restarts"), 21, 17),
         "truncated: the file ends before the pixel data of its header's 21 x 17 pixels"},
        {"PNG 16 x 16 claiming 16 x 17", WithPngSides(Png(16, 16, 1, std::vector<uint8_t>(256, 128)), 16, 17),
         "cannot decode the pixel data of its header's 16 x 17 pixels (not enough pixels)"},
    };
    for (const auto& row : rows) ExpectRefused(row.name, row.file, row.error);
}

TEST(ScanInput, RunLengthBmpCodesAreFollowedAsWritten) {
    // Header and palette, then the codes: entry i of the 8-bit palette is grey i, of the
    // 4-bit one grey 17 i.
    const auto file = [](int width, int height, int bits, const std::vector<uint8_t>& codes) {
        // A negative height asks for a top-down image, as in the second row of the table. The
        // codes are appended unchecked, so malformed ones can be built the same way.
        std::vector<uint8_t> f = imagefiles::RunLengthBmpHeader(width, height, bits);
        f.insert(f.end(), codes.begin(), codes.end());
        return f;
    };
    // Bottom row: a run two pixels longer than the row. Next: three indices as they are
    // (and the byte that evens them), a move one right and one up, a run of two to the
    // row's end. Top row: one pixel, then the end of the image.
    const std::vector<uint8_t> eightBitCodes = {8, 200, 0, 0,                 //
                                                0, 3, 10, 20, 30, 0, 0, 2, 1, 1, 2, 50, 0, 0,  //
                                                1, 99, 0, 1};
    // The rows in the order in which the codes fill them. The run of 8 stops at the row's 6 pixels
    // and does not spill into the next row, and pixels that the codes skip come out as 0.
    const std::vector<uint8_t> eightBitRows = {200, 200, 200, 200, 200, 200, 10, 20, 30, 0, 0, 0,
                                               0,   0,   0,   0,   50,  50,  99, 0,  0,  0, 0, 0};
    const auto upsideDown = [](std::vector<uint8_t> rows, int width) {
        std::vector<uint8_t> flipped;
        // The test comes before the decrement, so the body sees the last row down to row 0 and the
        // unsigned y never wraps inside it.
        for (size_t y = rows.size() / width; y-- > 0;)
            flipped.insert(flipped.end(), rows.begin() + y * width, rows.begin() + (y + 1) * width);
        return flipped;
    };
    // In the 4-bit row, 5, 0x3A alternates 3 and 10 for five pixels: 51, 170, 51, 170, 51, then an
    // untouched 0. In the last row the second run of 255 starts at the right edge and writes
    // nothing, and the move leaves the image, so the run of 9s is not drawn and no end code is
    // needed.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int width, height;
        std::vector<uint8_t> pixels;  // top row first
    } rows[] = {
        {"8 bits, bottom up", file(6, 4, 8, eightBitCodes), 6, 4, upsideDown(eightBitRows, 6)},
        {"8 bits, top down", file(6, -4, 8, eightBitCodes), 6, 4, eightBitRows},
        // Bottom row: a run of two alternating indices. Top row: three indices as they
        // are in two bytes, five more in three and a byte that evens them, of which
        // three fit the row.
        {"4 bits", file(6, 2, 4, {5, 0x3A, 0, 0, 0, 3, 0x12, 0x30, 0, 5, 0x45, 0x67, 0x80, 0, 0, 1}), 6, 2,
         {17, 34, 51, 68, 85, 102, 51, 170, 51, 170, 51, 0}},
        // Runs and moves past the image's sides end it.
        {"past the sides", file(3, 2, 8, {255, 7, 255, 8, 0, 2, 255, 255, 9, 9}), 3, 2, {0, 0, 0, 7, 7, 7}},
    };
    for (const auto& row : rows) {
        GreyImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(row.file, AnySize, image, error)) << row.name << ": " << error;
        EXPECT_EQ(image.width, row.width) << row.name;
        EXPECT_EQ(image.height, row.height) << row.name;
        EXPECT_EQ(image.pixels, row.pixels) << row.name;
    }

    // The codes are a valid 2 x 2 image, two runs of two and an end code, so the altered header
    // field is the one thing left to refuse. The same holds for wrongDepth.
    std::vector<uint8_t> noTable = file(2, 2, 8, {2, 0, 0, 0, 2, 0, 0, 1});
    // Bytes 10 and 11 are the low half of the offset to the pixel data. 54 is the 14-byte file
    // header plus the 40-byte information header, which leaves no room for a palette.
    noTable[10] = 54, noTable[11] = 0;  // the pixel data straight after the information header
    std::vector<uint8_t> wrongDepth = file(2, 2, 8, {2, 0, 0, 0, 2, 0, 0, 1});
    // Byte 28 is the low byte of the bits per pixel. The compression field still says RLE8, so the
    // two disagree.
    wrongDepth[28] = 4;
    // The codes cut short differ in where they stop: none at all, 200 literal indices announced
    // with two present, and a move that has its step to the right but not its step up.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
    } refused[] = {
        {"no codes", file(2, 2, 8, {}), "truncated: the file ends before the pixel data of its header's 2 x 2 pixels"},
        {"indices past the file's end", file(2, 2, 8, {0, 200, 1, 2}), "truncated: the file ends before"},
        {"a move cut short", file(2, 2, 4, {0, 2, 1}), "truncated: the file ends before"},
        {"no colour table", noTable, "a run-length coded BMP without a colour table"},
        {"4 bits a pixel in RLE8", wrongDepth, "a run-length coded BMP (RLE8) of 4 bits a pixel, not 8"},
    };
    for (const auto& row : refused) {
        GreyImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(row.file, AnySize, image, error)) << row.name;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << row.name;
    }
}

namespace {

// The file with `segment` laid in before its first scan header.
std::vector<uint8_t> BeforeFirstScan(std::vector<uint8_t> f, const std::vector<uint8_t>& segment) {
    // Walks the segments as JpegFrameHeader does, up to the start-of-scan marker FF DA. The new
    // segment thus follows the frame header, and an error about it can name the image's sides.
    size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF && f[at + 1] != 0xDA) at += 2 + (f[at + 2] << 8 | f[at + 3]);
    f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
    return f;
}

std::vector<uint8_t> Concatenated(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(ScanInput, JpegSegmentsOutOfShapeAreRefusedBeforeTheImageDecoderSeesThem) {
    using imagefiles::JpegSegment;
    // The start-of-image and end-of-image markers, which have no length field and so are written
    // out instead of built with JpegSegment.
    const std::vector<uint8_t> start = {0xFF, 0xD8}, end = {0xFF, 0xD9};
    // A Huffman table of 16 code counts of 255: the image decoder would lay its 4080 code
    // lengths out in a table of 257.
    std::vector<uint8_t> counts255 = {0x00};
    // The first byte holds the table's class and number, and the other 16 hold the code counts for
    // lengths of 1 to 16 bits. 16 * 255 is 4080. No symbols follow, so the counts must be refused
    // before any symbols are looked for.
    counts255.resize(17, 255);
    const std::vector<uint8_t> grey = GradientJpeg("grey");
    // Opens the errors of files whose frame header was read first. Files where the bad segment
    // comes earlier, or is the frame header itself, have no sides to name and give "not a readable
    // image".
    const std::string inFrame = "cannot decode the pixel data of its header's 21 x 13 pixels (";
    // The lengths in the errors count the two length bytes, so a payload of 8 bytes is reported as
    // 10. For one component a scan header should be 8 long and a frame header 11. A quantisation
    // table of 8-bit values takes 65 bytes with its leading byte, so 64 is one short. One bit can
    // form two codes, 0 and 1, which is why a count of three is refused.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
    } rows[] = {
        // The last segment a scan header of length 2: its component count would lie past
        // the file's end.
        {"scan header of length 2 at the end",
         Concatenated({start, JpegSegment(0xC0, {8, 0, 16, 0, 16, 1, 1, 0x11, 0}), {0xFF, 0xDA, 0, 2}}),
         "cannot decode the pixel data of its header's 16 x 16 pixels (a scan header segment of length 2 for 0 "
         "components)"},
        {"scan header of length 10 for 1 component", BeforeFirstScan(grey, JpegSegment(0xDA, {1, 1, 0, 0, 63, 0, 0, 0})),
         inFrame + "a scan header segment of length 10 for 1 component)"},
        {"Huffman code counts of 255", Concatenated({start, JpegSegment(0xC4, counts255), end}),
         "not a readable image (a Huffman table segment whose code counts add up to 4080 symbols, more than 256)"},
        // Before the frame header the image decoder passes over bytes between segments.
        {"Huffman code counts of 255 after bytes between segments",
         Concatenated({start, JpegSegment(0xFE, {'x'}), {'j', 'u', 'n', 'k'}, JpegSegment(0xC4, counts255), end}),
         "not a readable image (a Huffman table segment whose code counts add up to 4080 symbols, more than 256)"},
        // The image decoder takes FF fill bytes before the start-of-image marker.
        {"Huffman code counts of 255 after fill bytes", Concatenated({{0xFF}, start, JpegSegment(0xC4, counts255), end}),
         "not a readable image (a Huffman table segment whose code counts add up to 4080 symbols, more than 256)"},
        {"Huffman code counts of 255 in a frame", BeforeFirstScan(grey, JpegSegment(0xC4, counts255)),
         inFrame + "a Huffman table segment whose code counts add up to 4080 symbols, more than 256)"},
        {"three codes of 1 bit",
         BeforeFirstScan(grey, JpegSegment(0xC4, {0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})),
         inFrame + "a Huffman table segment with more codes of 1 bit than 1 bit can form)"},
        {"Huffman table of class 2", BeforeFirstScan(grey, JpegSegment(0xC4, {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                               0, 0, 0, 0, 0, 5})),
         inFrame + "a Huffman table segment with a table of class 2, number 0)"},
        {"Huffman table segment a byte longer than its table",
         BeforeFirstScan(grey, JpegSegment(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9})),
         inFrame + "a Huffman table segment whose tables do not add up to its length)"},
        {"quantisation table a byte short", BeforeFirstScan(grey, JpegSegment(0xDB, std::vector<uint8_t>(64, 1))),
         inFrame + "a quantisation table segment whose tables do not add up to its length)"},
        {"quantisation table of precision 2", BeforeFirstScan(grey, JpegSegment(0xDB, [] {
                                                                   // 65 bytes is the right size for one table of 8-bit
                                                                   // values, which leaves the precision as the fault to
                                                                   // be reported.
                                                                   std::vector<uint8_t> t(65, 1);
                                                                   // The high four bits are the precision and the low
                                                                   // four the table's number, so 0x20 is precision 2,
                                                                   // number 0.
                                                                   t[0] = 0x20;
                                                                   return t;
                                                               }())),
         inFrame + "a quantisation table segment with a table of precision 2, number 0)"},
        {"restart interval of length 5", BeforeFirstScan(grey, JpegSegment(0xDD, {0, 1, 0})),
         inFrame + "a restart interval segment of length 5, not 4)"},
        {"frame header of length 14 for 1 component",
         Concatenated({start, JpegSegment(0xC0, {8, 0, 16, 0, 16, 1, 1, 0x11, 0, 0, 0, 0}), end}),
         "not a readable image (a frame header segment of length 14 for 1 component)"},
    };
    for (const auto& row : rows) ExpectRefused(row.name, row.file, row.error);
}

TEST(ScanInput, CoefficientsNoScanCodesAreZero) {
    // Scans of AC coefficients without the DC scan that would clear each block first: the
    // coefficients are zero, a flat grey, on every run.
    GreyImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(imagefiles::EndOfBandJpeg(24, 16, 2), AnySize, image, error)) << error;
    // JPEG samples are stored shifted down by 128, so a block whose coefficients are zero decodes
    // to 128 throughout.
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(24 * 16, 128));
}

TEST(ScanInput, JpegScansDecodingEachBlockMoreThanSixteenTimesAreRefused) {
    // Scans of end-of-band runs over every block, a few bytes each: 16 over each block
    // are read, a 17th is refused.
    GreyImage image;
    std::string error;
    // 16 x 16 pixels are 4 blocks, so 16 scans decode 64 blocks, exactly the limit of 16 * 4. This
    // must still be read; the first row below adds one scan and reaches 68.
    EXPECT_TRUE(DecodeImage(imagefiles::EndOfBandJpeg(16, 16, 16), AnySize, image, error)) << error;
    // The large image has 512 x 500 = 256000 blocks, and 17 scans of them make 4352000. Its error
    // names the first 17 scans although the file has 200, so the count stops at the scan that
    // passes the limit.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
    } rows[] = {
        {"17 scans of 16 x 16 pixels", imagefiles::EndOfBandJpeg(16, 16, 17),
         "too many scans: its first 17 scans decode 68 blocks of 8 x 8 pixels, more than 16 times the 4 blocks of "
         "its header's 16 x 16 pixels"},
        {"200 scans of 4096 x 4000 pixels", imagefiles::EndOfBandJpeg(4096, 4000, 200),
         "too many scans: its first 17 scans decode 4352000 blocks of 8 x 8 pixels, more than 16 times the 256000 "
         "blocks of its header's 4096 x 4000 pixels"},
    };
    for (const auto& row : rows) ExpectRefused(row.name, row.file, row.error);
    // The committed progressive JPEG (colour, six blocks a unit) decodes its blocks less
    // often and is read.
    EXPECT_TRUE(DecodeImage(GradientJpeg("progressive"), AnySize, image, error)) << error;
}
