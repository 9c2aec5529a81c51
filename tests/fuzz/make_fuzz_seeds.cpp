// Writes seed inputs for the fuzz harnesses from the committed fixtures, each in its
// harness's input layout (FrameInput.h, FuzzInputs.h), into one folder per harness:
//   vexilon-fuzz-seeds OUT_DIR   ->  OUT_DIR/fuzz_decode_frame/..., OUT_DIR/fuzz_aztec/...
// A decoder family that gains a harness gains a writer in the table at the end.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameInput.h"
#include "FuzzInputs.h"
#include "dotcode/DotLattice.h"
#include "dotcode/Dotcode.h"
#include "support/ImageFiles.h"
#include "support/PDF417Symbols.h"
#include "support/Rasterizer.h"
#include "support/SpoiltSymbols.h"
#include "support/TestData.h"
#include "twod/AztecCases.h"
#include "twod/AztecGrid.h"
#include "twod/DMGrid.h"
#include "twod/QRGrid.h"
#include "twod/aztec/AztecDecoder.h"

using namespace fuzz_inputs;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the seeds of one harness into its folder; counts failures.
class SeedFolder {
public:
    SeedFolder(const std::string& root, const std::string& harness) : dir(root + "/" + harness) {
        ::mkdir(dir.c_str(), 0755);
    }
    void Write(const std::string& name, const Bytes& bytes) {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f == nullptr || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
            ++failures;
        }
    }
    std::string dir;
    int failures = 0;
};

// A missing fixture counts as a failure of the folder (once).
ModuleMatrix Fixture(const std::string& name, SeedFolder& out) {
    const ModuleMatrix m = LoadDumpFixture(name);
    if (m.Empty()) {
        std::fprintf(stderr, "vexilon-fuzz-seeds: fixture %s is missing\n", name.c_str());
        ++out.failures;
    }
    return m;
}

// Frames: one fixture of each family drawn small, at each speed in turn.
void FrameSeeds(SeedFolder& out) {
    struct Seed {
        const char* dump;
        float module;
        float rotation;
        float rowHeight;
        float dot;  // dot diameter, 0 for square modules
    };
    const Seed seeds[] = {{"code128-hello", 2.0f, 0.0f, 1, 0},  {"code128-one", 2.0f, 0.0f, 1, 0},
                          {"code128-digits", 2.0f, 12.0f, 1, 0}, {"code128-shift", 2.0f, 90.0f, 1, 0},
                          {"code128-fnc4", 1.5f, 0.0f, 1, 0},   {"code128-gs1", 2.0f, -8.0f, 1, 0},
                          {"code39-plain", 2.0f, 0.0f, 1, 0},   {"code93-text", 2.0f, 5.0f, 1, 0},
                          {"codabar-digits", 2.0f, 0.0f, 1, 0}, {"ean13-5901234123457", 2.0f, 0.0f, 1, 0},
                          {"qr-v1-M-m1-alnum", 3.0f, 10.0f, 1, 0}, {"qr-hello-world", 3.0f, 0.0f, 1, 0},
                          {"microqr-m3-L-m3", 3.0f, 0.0f, 1, 0}, {"aztec-hello", 3.0f, 20.0f, 1, 0},
                          {"aztec-compact-2", 3.0f, 0.0f, 1, 0}, {"datamatrix-vexilon", 3.0f, 0.0f, 1, 0},
                          {"pdf417-hello", 1.5f, 0.0f, 3, 0},   {"dotcode-vexilon", 4.0f, 0.0f, 1, 0.8f}};
    int speed = 0;
    for (const Seed& s : seeds) {
        RenderOptions o;
        o.moduleSize = s.module;
        o.rotationDeg = s.rotation;
        o.barHeight = 12.0f;
        o.quietZone = 4.0f;
        o.rowHeight = s.rowHeight;
        o.dotDiameter = s.dot;
        const ModuleMatrix m = Fixture(s.dump, out);
        if (m.Empty()) continue;
        const GreyImage image = Render(m, o);
        if (image.width < 1 || image.width > kFuzzMaxSide || image.height < 1 || image.height > kFuzzMaxSide) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: %s renders outside the fuzzer's frame sizes\n", s.dump);
            ++out.failures;
            continue;
        }
        Bytes bytes = WriteFrameHeader(image.width, image.height, speed);
        speed = (speed + 1) % 3;
        bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
        out.Write(s.dump, bytes);
    }
    // Plain frames: uniform, and a small ramp.
    Bytes white = WriteFrameHeader(32, 32, 1);
    white.insert(white.end(), 32 * 32, 255);
    out.Write("white", white);
    Bytes ramp = WriteFrameHeader(64, 48, 2);
    for (int i = 0; i < 64 * 48; ++i) ramp.push_back(static_cast<uint8_t>(i * 7));
    out.Write("ramp", ramp);
}

// fuzz_codewords: QR and Micro QR module grids (target 5) and their corrected data
// codewords (target 4).
void CodewordSeeds(SeedFolder& out) {
    const char* fixtures[] = {"microqr-m1-m0",    "microqr-m2-L-m1",  "microqr-m3-M-m0",       "microqr-m4-Q-m3",
                              "qr-v1-L-m0-numeric", "qr-v1-H-m3-kanji", "qr-v2-M-m5-eci7",      "qr-v1-Q-m6-gs1",
                              "qr-v2-H-m7-structapp", "qr-v1-L-m4-utf8", "qr-v7-Q-m2-byte"};
    for (const char* name : fixtures) {
        const ModuleMatrix m = Fixture(name, out);
        if (m.Empty()) continue;
        std::unique_ptr<QRContainer> c = ContainerFromMatrix(m);
        Bytes grid = {5, static_cast<uint8_t>(c->dimension), static_cast<uint8_t>(c->isMicro ? 1 : 0)};
        const int side = c->dimension == 11 ? 12 : c->dimension;
        for (int a = 0; a < side; ++a)
            for (int b = 0; b <= c->dimension && b < kQRMaxDimension; ++b) grid.push_back(c->moduleGrid[a][b]);
        out.Write(std::string(name) + "-grid", grid);
        if (QRDecoder(c.get()).Decode() != 1) continue;
        Bytes stream = {4, static_cast<uint8_t>(c->version.number)};
        stream.insert(stream.end(), c->codewords.begin(), c->codewords.end());
        out.Write(std::string(name) + "-stream", stream);
    }
}

// fuzz_aztec: every fixture's module grid and its corrected data bits.
void AztecSeeds(SeedFolder& out) {
    for (const AztecCase& c : AztecSymbols()) {
        auto container = std::make_unique<AztecContainer>();
        std::memset(container->grid, 255, sizeof container->grid);
        NSVexilon::Config config;
        container->config = &config;
        const ModuleMatrix m = Fixture(c.fixture, out);
        if (m.Empty()) continue;
        if (LoadAztecGrid(m, c.compact, container.get()) != 0) {
            ++out.failures;
            continue;
        }
        const int size = AztecSymbolSize(container->layers, c.compact);
        Bytes grid = {kAztecGrid, static_cast<uint8_t>((c.compact ? 1 : 0) | container->layers << 1),
                      static_cast<uint8_t>(container->dataCodewords & 0xFF),
                      static_cast<uint8_t>(container->dataCodewords >> 8)};
        // Whole columns of the symbol; the harness leaves the columns past it unsampled.
        std::vector<int> modules;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < kAztecGridSize; ++y) modules.push_back(container->grid[x][y] == 1 ? 1 : 0);
        PackBits(modules, grid);
        out.Write(std::string(c.fixture) + "-grid", grid);

        AztecDecoder decoder(container.get());
        if (decoder.DecodeBitMatrix() != 1 || decoder.correctedBits == nullptr) continue;
        Bytes bits = {kAztecBits};
        PackBits(*decoder.correctedBits, bits);
        out.Write(std::string(c.fixture) + "-bits", bits);
    }
}

// fuzz_dotcode: every fixture as a lattice, its raw reading (mask value, data and check
// words) and its data codewords.
void DotcodeSeeds(SeedFolder& out) {
    const char* fixtures[] = {"dotcode-vexilon", "dotcode-text", "dotcode-sets", "dotcode-long",    "dotcode-mask0",
                              "dotcode-mask1",   "dotcode-narrow", "dotcode-gs1", "dotcode-gs1-fields"};
    NSVexilon::Config config;
    for (const char* name : fixtures) {
        const ModuleMatrix m = Fixture(name, out);
        if (m.Empty()) continue;
        if (m.width > 160 || m.height > 160) {
            ++out.failures;
            continue;
        }
        Bytes lattice = {kDotcodeLattice, static_cast<uint8_t>(m.width - 1), static_cast<uint8_t>(m.height - 1)};
        PackBits(std::vector<int>(m.modules.begin(), m.modules.end()), lattice);
        out.Write(std::string(name) + "-lattice", lattice);

        Dotcode dotcode(nullptr, nullptr, nullptr, &config, 1, nullptr);
        PlaceInLattice(*dotcode.container, m, 20, 20);
        VXQuad quad;
        const VXRectInt bounds = dotcode.GetDataGridBoundary(1, &quad);
        if (bounds.spanX <= 0) continue;
        Bytes raw = {kDotcodeCorrection};
        for (int v : dotcode.decoder.ReadCodewords(bounds, false))
            raw.push_back(static_cast<uint8_t>(v < 0 ? kDotcodeUnreadable : v));
        out.Write(std::string(name) + "-raw", raw);
        Bytes message = {kDotcodeMessage};
        for (int v : dotcode.decoder.GetCodewordsFromBoundary(bounds)) message.push_back(static_cast<uint8_t>(v));
        out.Write(std::string(name) + "-message", message);
    }
}

// fuzz_gs1: the element strings of the GS1 fixtures.
void GS1Seeds(SeedFolder& out) {
    const std::string payloads[] = {"01095011015300031725123110ABC123", "010950110153000310AB-12\x1d" "21XY9",
                                    "0109501101530003" "10AB1\x1d" "21XY9", "00123456789012345675",
                                    "3103000123" "15260101" "\x1d" "400ORDER-7"};
    int i = 0;
    for (const std::string& p : payloads) out.Write("gs1-" + std::to_string(i++), Bytes(p.begin(), p.end()));
}

// fuzz_result_merging: a complete three-symbol message (code parities 1 ^ 2 ^ 4 = 7)
// beside a plain result, for each target.
void MergingSeeds(SeedFolder& out) {
    const auto part = [](int index, int parity) {
        return Bytes{0, 0x0F, static_cast<uint8_t>(index + 8), 11, 15, static_cast<uint8_t>(parity + 8), 2,
                     static_cast<uint8_t>('a' + index), static_cast<uint8_t>('A' + index),
                     static_cast<uint8_t>(10 * index), 0, static_cast<uint8_t>(10 * index + 8), 0,
                     static_cast<uint8_t>(10 * index + 8), 8, static_cast<uint8_t>(10 * index), 8};
    };
    const Bytes plain = {0x84, 0x80, 3, 'x', 'y', 'z', 20, 20, 60, 20, 60, 40, 20, 40};
    for (uint8_t target = 0; target < 3; ++target) {
        Bytes seed = {target, 0x82};
        for (const Bytes& b : {part(2, 4), plain, part(0, 1), part(1, 2)}) seed.insert(seed.end(), b.begin(), b.end());
        out.Write("merge-" + std::to_string(target), seed);
    }
}

// fuzz_qr_boundary: small symbols with a finder inked over, on the symbol's outline,
// dark on light and light on dark (layout in the harness).
void QRBoundarySeeds(SeedFolder& out) {
    struct Seed {
        const char* dump;
        float module;
        int finderRow;  // the inked finder's top row: 0, or n - 7 for a QR symbol's bottom-left
        bool invert;
    };
    const Seed seeds[] = {{"qr-v1-M-m1-alnum", 3.0f, 14, false},
                          {"qr-v2-Q-m2-byte", 3.0f, 18, true},
                          {"microqr-m2-L-m1", 4.0f, 0, false},
                          {"microqr-m4-Q-m3", 4.0f, 0, true}};
    for (const Seed& s : seeds) {
        const ModuleMatrix m = Fixture(s.dump, out);
        if (m.Empty()) continue;
        GreyImage g = Render(m, ViewOptions({"", 0.0f, false, s.invert}, s.module, 4.0f));
        PaintModules(g, 0, s.finderRow, 7, 7, s.invert ? 255 : 0);
        if (g.width > 128 || g.height > 128) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: %s does not fit the boundary harness\n", s.dump);
            ++out.failures;
            continue;
        }
        Bytes seed = {static_cast<uint8_t>(g.width - 1), static_cast<uint8_t>(g.height - 1)};
        for (const VXPoint& c : g.corners) {
            // The outline places pixels at their index, the rendering at their centre.
            const float xy[2] = {c.x - 0.5f, c.y - 0.5f};
            const auto* bytes = reinterpret_cast<const uint8_t*>(xy);
            seed.insert(seed.end(), bytes, bytes + sizeof xy);
        }
        seed.push_back(static_cast<uint8_t>((s.invert ? 1 : 0) | 4 | 8));
        seed.insert(seed.end(), g.pixels.begin(), g.pixels.end());
        out.Write(std::string("outline-") + s.dump, seed);
    }
}

// fuzz_datamatrix: every Data Matrix fixture's corrected data codewords (target 0) and
// its module grid upright, mirrored and inverted (target 1).
void DatamatrixSeeds(SeedFolder& out) {
    const char* fixtures[] = {"dm-10x10",  "dm-12x26",   "dm-8x18",      "dm-26x26",  "dm-52x52",    "dm-144x144",
                              "dm-8x120",  "dm-ascii",   "dm-base256",   "dm-c40",    "dm-text",     "dm-x12",
                              "dm-edifact", "dm-eci7",   "dm-eci26",     "dm-eci170", "dm-gs1-short", "dm-macro05",
                              "dm-macro06", "dm-structapp", "dm-upper-shift"};
    for (const char* name : fixtures) {
        const ModuleMatrix m = Fixture(name, out);
        if (m.Empty()) continue;
        const DMReading reading = DMRead(DMGridFromMatrix(m));
        if (reading.data.empty()) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: %s does not read\n", name);
            ++out.failures;
            continue;
        }
        Bytes encodation = {kDatamatrixEncodation};
        encodation.insert(encodation.end(), reading.data.begin(), reading.data.end());
        out.Write(std::string(name) + "-data", encodation);

        // The size's row in the table; flags 0x10 keep the sampled size exact.
        size_t row = 0;
        while (row < DM_VERSION_TABLE.size() && (DM_VERSION_TABLE[row].symbolColumns != m.width ||
                                                 DM_VERSION_TABLE[row].symbolRows != m.height))
            ++row;
        if (row == DM_VERSION_TABLE.size()) continue;
        const struct {
            const char* suffix;
            bool mirrored;
            bool inverted;
        } views[] = {{"-grid", false, false}, {"-mirrored", true, false}, {"-inverted", false, true}};
        for (const auto& view : views) {
            // A mirrored symbol reaches the sampler transposed: only squares keep their size row.
            if (view.mirrored && m.width != m.height) continue;
            const GridMatrix grid = DMGridFromMatrix(m, view.mirrored, view.inverted);
            Bytes bytes = {kDatamatrixGrid, static_cast<uint8_t>(row),
                           static_cast<uint8_t>(0x10 | (view.inverted ? 1 : 0) | (view.mirrored ? 2 : 0)), 0, 0};
            for (float v : grid.values) bytes.push_back(static_cast<uint8_t>(v));
            out.Write(std::string(name) + view.suffix, bytes);
        }
    }
}

// fuzz_pdf417: every PDF417 fixture's codewords as the bit stream reads them (target 0)
// and with their check codewords for the correction (target 1); the run widths of the
// first data codeword of three rows, one of each cluster (target 2).
void PDF417Seeds(SeedFolder& out) {
    const char* fixtures[] = {"pdf417-hello",      "pdf417-text",       "pdf417-numeric",  "pdf417-byte901",
                              "pdf417-byte924",    "pdf417-eci3",       "pdf417-eci26",    "pdf417-eci-segments",
                              "pdf417-eci-lower-text", "pdf417-macro-first", "pdf417-macro-last", "pdf417-shift-first",
                              "pdf417-aamva",      "pdf417-ec7",        "pdf417-cols1",    "pdf417-rows3"};
    for (const char* name : fixtures) {
        const ModuleMatrix m = Fixture(name, out);
        if (m.Empty()) continue;
        const pdf417test::SymbolRows symbol = pdf417test::ReadSymbolRows(m);
        if (symbol.rows < 3 || symbol.data.empty()) {
            ++out.failures;
            continue;
        }
        const auto codewords = [&](Bytes bytes) {
            for (const VXPDFCodeword& cw : symbol.data) {
                const int v = cw.value < 0 ? 1023 : cw.value;
                bytes.push_back(static_cast<uint8_t>(v >> 8));
                bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            }
            return bytes;
        };
        out.Write(std::string(name) + "-stream", codewords({kPDF417BitStream}));
        // The error correction level is the left indicator of the second row, modulo 30, over 3.
        const int ecLevel = symbol.left[1].value % 30 / 3;
        out.Write(std::string(name) + "-corrected", codewords({kPDF417Correction, PDF417CheckByte(ecLevel)}));

        const int start = 2 * pdf417test::kCodewordModules;  // past the start pattern and the indicator
        for (int row = 0; row < 3; ++row) {
            // Step 1 from index 0: eight runs, each in eighths of a module.
            Bytes bytes = {kPDF417Pattern, 0, 0};
            int run = 0;
            bool dark = true;
            for (int x = start; x < start + pdf417test::kCodewordModules; ++x) {
                if (m.At(x, row) != dark) {
                    bytes.push_back(static_cast<uint8_t>(8 * run));
                    dark = !dark;
                    run = 0;
                }
                ++run;
            }
            bytes.push_back(static_cast<uint8_t>(8 * run));
            out.Write(std::string(name) + "-pattern" + std::to_string(row), bytes);
        }
    }
}

// fuzz_scan_input: the committed images the command-line decoder reads, and a small
// image in each format it reads, written byte by byte.
void ScanInputSeeds(SeedFolder& out) {
    for (const char* name : {"code128-hello.png", "code128-hello.jpg", "code128-hello-rle8.bmp", "three-symbols.png",
                             "gradient-grey.jpg", "gradient-colour.jpg", "gradient-progressive.jpg",
                             "gradient-restarts.jpg"}) {
        FILE* f = std::fopen(TestDataPath(std::string("images/") + name).c_str(), "rb");
        Bytes bytes;
        if (f != nullptr) {
            uint8_t chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(f);
        }
        if (bytes.empty()) {
            std::fprintf(stderr, "vexilon-fuzz-seeds: image %s is missing\n", name);
            ++out.failures;
            continue;
        }
        out.Write(name, bytes);
    }
    // 7 x 5 pixels: BMP rows padded, runs and stretches in the run-length codings.
    const int width = 7, height = 5;
    Bytes grey(width * height), sixteenths(width * height);
    for (int i = 0; i < width * height; ++i) {
        sixteenths[i] = static_cast<uint8_t>(i % 3 == 0 ? 15 : i % 16);
        grey[i] = static_cast<uint8_t>(17 * sixteenths[i]);
    }
    out.Write("image.bmp", imagefiles::Bmp(width, height, grey, false).bytes);
    out.Write("image-rle8.bmp", imagefiles::RunLengthBmp(width, height, grey, 8).bytes);
    out.Write("image-rle4.bmp", imagefiles::RunLengthBmp(width, height, sixteenths, 4).bytes);
    out.Write("image.tga", imagefiles::Tga(width, height, grey, false).bytes);
    out.Write("image-rle.tga", imagefiles::Tga(width, height, grey, true).bytes);
    out.Write("image.gif", imagefiles::Gif(width, height, grey).bytes);
    out.Write("image.pgm", imagefiles::Pgm(width, height, grey, false).bytes);
    out.Write("image-16.pgm", imagefiles::Pgm(width, height, grey, true).bytes);
    const std::string plain = "P2\n# plain\n3 2\n15\n0 5 10\n15 7 3\n";
    out.Write("plain.pgm", Bytes(plain.begin(), plain.end()));
    out.Write("end-of-band.jpg", imagefiles::EndOfBandJpeg(24, 16, 3));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexilon-fuzz-seeds OUT_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir(root.c_str(), 0755);
    const std::pair<const char*, std::function<void(SeedFolder&)>> writers[] = {
        {"fuzz_decode_frame", FrameSeeds}, {"fuzz_codewords", CodewordSeeds}, {"fuzz_aztec", AztecSeeds},
        {"fuzz_dotcode", DotcodeSeeds},    {"fuzz_gs1", GS1Seeds},            {"fuzz_result_merging", MergingSeeds},
        {"fuzz_qr_boundary", QRBoundarySeeds}, {"fuzz_datamatrix", DatamatrixSeeds},  {"fuzz_pdf417", PDF417Seeds},
        {"fuzz_scan_input", ScanInputSeeds}};
    int failures = 0;
    for (const auto& w : writers) {
        SeedFolder folder(root, w.first);
        w.second(folder);
        failures += folder.failures;
    }
    return failures == 0 ? 0 : 1;
}
