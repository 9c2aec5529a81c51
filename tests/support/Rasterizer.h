// Renders symbol module matrices (from `zint --dump` fixtures) into grey camera-like
// images with known geometry, for decoder and localiser tests.
//
// Image coordinates: pixel (x, y) covers [x, x+1) x [y, y+1); its centre is
// (x + 0.5, y + 0.5). Module coordinates: column u in [0, width], row v in [0, height]
// of the matrix; a linear symbol's single row spans the whole bar height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VXTypes.h"

struct ModuleMatrix {
    int width = 0;   // modules per row
    int height = 0;  // rows; 1 for a linear symbol
    std::vector<uint8_t> modules;  // row-major, 1 = dark

    bool Empty() const { return width <= 0 || height <= 0; }
    bool At(int column, int row) const { return modules[static_cast<size_t>(row) * width + column] != 0; }
};

// Parses the text of `zint --dump`: one line per row, hex digits of four modules each
// (spaces ignored, the last digit padded with zero modules). Lines starting with '#'
// are comments; "# width N" fixes the module width. Without it (or a non-zero
// `width`), the width runs to the rightmost dark module of any row. Returns an empty
// matrix on malformed text.
ModuleMatrix ParseZintDump(const std::string& text, int width = 0);

// Loads tests/data/dumps/<name>.txt (written by scripts/make-fixtures).
ModuleMatrix LoadDumpFixture(const std::string& name);

struct RenderOptions {
    float moduleSize = 3.0f;   // pixels per module
    float quietZone = 10.0f;   // light margin around the symbol, in modules
    float barHeight = 40.0f;   // height of a linear symbol (one-row matrix), in modules
    float rowHeight = 1.0f;    // height of each row of a multi-row matrix, in modules (3 for PDF417)
    float rotationDeg = 0.0f;  // clockwise as seen in the image, about the symbol's centre
    // Perspective: when set, the symbol's corners (matrix top-left, top-right,
    // bottom-right, bottom-left) land exactly on these image points; moduleSize and
    // rotationDeg are then ignored, and a zero canvas size fits the quiet zone from (0, 0).
    bool useCorners = false;
    VXPoint corners[4];
    int canvasWidth = 0;       // 0: fit the symbol and its quiet zone
    int canvasHeight = 0;
    float dark = 0.0f;         // grey of dark modules (contrast and brightness)
    float light = 255.0f;      // grey of light modules and the background
    bool invert = false;       // light symbol on a dark background
    bool mirror = false;       // mirrored left to right
    // Mild bend, as of a label on a bottle: the picture's rows bow by up to this many
    // pixels (half a sine wave across the canvas). The corners are then not exact.
    float warp = 0.0f;
    float blurSigma = 0.0f;    // Gaussian blur, in pixels
    float noiseSigma = 0.0f;   // additive Gaussian noise, in grey levels
    uint32_t seed = 1;         // noise seed: the same options give the same image
    int supersample = 4;       // sub-samples per pixel side (anti-aliasing)
    // Dot-printed symbols: when positive, a dark module is a disc of this diameter (in
    // modules, at most 1) centred in its cell instead of a filled square.
    float dotDiameter = 0.0f;
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // stride == width
    // Where the symbol's own corners ended up: matrix top-left, top-right,
    // bottom-right, bottom-left (a mirrored symbol lists them counter-clockwise).
    VXPoint corners[4];

    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Image position of a point given in the matrix's module coordinates.
    VXPoint MapModule(float column, float row) const;
    // Columns [x0, x0 + w) and rows [y0, y0 + h), which must lie inside the image (the
    // symbol's corners and transform are not carried over).
    GreyImage Cropped(int x0, int y0, int w, int h) const;
    // The image without its first or last `pixels` columns (side 0: left, 1: right) or
    // rows (2: top, 3: bottom), as a frame cutting through a symbol leaves it.
    GreyImage CutAway(int side, int pixels) const;
    // The image on a white frame `border` pixels wider on every side (the symbol's
    // corners and transform are not carried over).
    GreyImage WithWhiteBorder(int border) const;

    // Set by Render: matrix module coordinates -> image, a 3x3 row-major homography.
    double toImage[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

GreyImage Render(const ModuleMatrix& matrix, const RenderOptions& options = RenderOptions());

// Debugging aids: write the image as binary PGM or as PNG; false on failure.
bool WritePgm(const std::string& path, const GreyImage& image);
bool WritePng(const std::string& path, const GreyImage& image);

// Loads tests/data/images/<name>.png (as a generator drew it) as grey, colour mapped to
// its luminance; an empty image (width 0) when it cannot be read. The symbol's corners
// and transform are not known.
GreyImage LoadImageFixture(const std::string& name);
