#include "ScanInput.h"

#include "BmpRunLength.h"
#include "ImageHeaders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// The image decoder leaves parts of its buffers unwritten for some files (the
// coefficients of a progressive JPEG's component that no DC scan clears, a component no
// scan codes), and decodes them into pixels: its buffers are allocated zeroed, so that
// such pixels are the same on every run rather than whatever the heap held.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace VexilonScan {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The samples of a plain PGM: decimal numbers between whitespace and '#' comments.
class PlainTokens {
public:
    PlainTokens(const std::vector<uint8_t>& bytes, size_t start) : bytes_(bytes), pos_(start) {}

    // The next number, or false at the end of the data or on anything else. Numbers
    // above 2^30 are refused rather than overflowed.
    bool Next(int64_t& value) {
        SkipSpace();
        const size_t start = pos_;
        value = 0;
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            value = value * 10 + (bytes_[pos_++] - '0');
            if (value > (int64_t{1} << 30)) return false;
        }
        return pos_ > start && (pos_ == bytes_.size() || IsSpace(bytes_[pos_]) || bytes_[pos_] == '#');
    }

private:
    static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void SkipSpace() {
        while (pos_ < bytes_.size()) {
            if (IsSpace(bytes_[pos_])) {
                ++pos_;
            } else if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    const std::vector<uint8_t>& bytes_;
    size_t pos_;
};

// A PNM sample of 0 to `maxValue` as a grey of 0 to 255.
uint8_t Scaled(int64_t value, int64_t maxValue) { return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue); }

bool ReadPlainPgm(const std::vector<uint8_t>& bytes, bool (*acceptable)(int, int), GreyImage& image,
                  std::string& error) {
    PnmHeader header;
    if (!ReadPnmHeader(bytes, header)) {
        error = "not a readable plain PGM (bad header)";
        return false;
    }
    int64_t width = 0, height = 0, maxValue = 0;
    error = PnmHeaderFault(header, acceptable, width, height, maxValue);
    if (!error.empty()) return false;
    // Each sample takes a digit and a separator: a header promising more samples than
    // the file can hold is refused before anything is allocated for them.
    const int64_t count = width * height;
    const int64_t room = static_cast<int64_t>(bytes.size() - header.end);
    if (2 * count - 1 > room) {
        error = "plain PGM header promises " + std::to_string(width) + " x " + std::to_string(height) +
                " samples, more than the file holds";
        return false;
    }
    PlainTokens tokens(bytes, header.end);
    std::vector<uint8_t> pixels(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        int64_t v = 0;
        if (!tokens.Next(v) || v > maxValue) {
            error = "plain PGM sample " + std::to_string(i + 1) + " of " + std::to_string(count) +
                    " is missing or above the maximum value";
            return false;
        }
        pixels[static_cast<size_t>(i)] = Scaled(v, maxValue);
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels = std::move(pixels);
    return true;
}

// Binary PGM and PPM (P5, P6) whose header the header check found sound and whose
// samples it found whole: after the maximum value one whitespace byte, then the samples,
// one byte each, or two (the more significant first) above a maximum of 255, three to a
// pixel in a PPM. Samples are scaled to 0..255 as a plain PGM's (one above the maximum
// counts as the maximum), and colour becomes grey as the image decoder makes it. The
// image decoder itself takes two-byte samples in the wrong byte order, leaves the
// maximum value out, and for a PPM of two-byte samples reads past the end of its own
// buffer.
void ReadBinaryPnm(const std::vector<uint8_t>& bytes, GreyImage& image) {
    PnmHeader header;
    ReadPnmHeader(bytes, header);
    int64_t width = 0, height = 0, maxValue = 0;
    PnmHeaderFault(header, [](int, int) { return true; }, width, height, maxValue);
    const bool colour = bytes[1] == '6';
    const size_t sampleBytes = maxValue > 255 ? 2 : 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> pixels(count);
    size_t at = header.end + 1;
    const auto sample = [&] {
        int64_t v = bytes[at];
        if (sampleBytes == 2) v = v << 8 | bytes[at + 1];
        at += sampleBytes;
        return Scaled(v < maxValue ? v : maxValue, maxValue);
    };
    for (size_t i = 0; i < count; ++i) {
        if (!colour) {
            pixels[i] = sample();
            continue;
        }
        const int r = sample(), g = sample(), b = sample();
        pixels[i] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels = std::move(pixels);
}

}  // namespace

bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> owned;
    std::FILE* f = stdin;
    if (path != "-") {
        owned.reset(std::fopen(path.c_str(), "rb"));
        if (!owned) {
            error = std::string("cannot open: ") + std::strerror(errno);
            return false;
        }
        f = owned.get();
    }
    bytes.clear();
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + n > kMaxInputBytes) {
            error = "larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(f)) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool DecodeImage(const std::vector<uint8_t>& bytes, bool (*acceptable)(int, int), GreyImage& image,
                 std::string& error) {
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '2') return ReadPlainPgm(bytes, acceptable, image, error);

    const HeaderCheck header = CheckImageHeader(bytes, acceptable);
    if (!header.fault.empty()) {
        error = header.fault;
        return false;
    }
    if (header.bmpRunLength) return DecodeRunLengthBmp(bytes, header, image, error);
    if (header.known && bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6')) {
        ReadBinaryPnm(bytes, image);
        return true;
    }
    const auto* data = bytes.data();
    const int size = static_cast<int>(bytes.size());  // ReadInput keeps files below 2^31 bytes
    // A file whose header was read above is named by the sides it writes.
    const auto undecodable = [&](const char* reason) {
        error = Undecodable(header, reason);
        return false;
    };
    int width = 0, height = 0, channels = 0;
    if (bytes.empty()) return undecodable("empty");
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) return undecodable(stbi_failure_reason());
    // The sides of the formats read above are checked already (a top-down BMP's height
    // comes back negative here).
    if (!header.known) {
        error = SideFault(std::to_string(width), std::to_string(height), width, height, acceptable);
        if (!error.empty()) return false;
    }
    // stb makes colour grey itself; with an alpha channel it is asked for grey and alpha
    // so that transparency can be laid on white.
    const bool alpha = channels == 2 || channels == 4;
    stbi_uc* decoded = stbi_load_from_memory(data, size, &width, &height, &channels, alpha ? 2 : 1);
    if (decoded == nullptr) return undecodable(stbi_failure_reason());
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    image.width = width;
    image.height = height;
    image.pixels.resize(count);
    if (alpha) {
        for (size_t i = 0; i < count; ++i) {
            const int grey = decoded[2 * i], a = decoded[2 * i + 1];
            image.pixels[i] = static_cast<uint8_t>((grey * a + 255 * (255 - a) + 127) / 255);
        }
    } else {
        std::memcpy(image.pixels.data(), decoded, count);
    }
    stbi_image_free(decoded);
    return true;
}

}  // namespace VexilonScan
