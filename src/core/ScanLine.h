// The grey profile of an image read along one segment, and its splits into dark and
// light runs at a threshold. Every one-dimensional measurement goes through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"

// One split of a line's samples. The buffers belong to the line that made the split.
struct ScanLineElements {
    float* widths = nullptr;   // run widths in samples (sub-pixel)
    uint8_t* colors = nullptr; // 1: samples below the threshold (dark)
    VXPoint* edges = nullptr;  // edges[k]: where run k begins; edges[count]: past the last sample
    int count = 0;
    int threshold = 0;         // integer threshold of the split
    // The rest of the split's key: a split stopped early must not answer a later call
    // that asked for more runs or for other line ends.
    int limit = 0;
    int exactEnds = 1;
};

class ScanLine {
public:
    // A line with no samples; Construct samples it.
    ScanLine() = default;
    // Samples from-to, sharpened when the region's sharpness is at least 25.
    ScanLine(VXRegion* region, VXImage* image, VXPoint from, VXPoint to, float spacing);
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;
    ~ScanLine();

    // Clips the segment to the image inset by one pixel and samples it every spacing
    // pixels (0: one nearest-pixel sample per pixel); sets invalid when nothing is left.
    void Construct(VXImage* image, VXPoint from, VXPoint to, float spacing, int sharpen);
    // Number of runs at the threshold (0 for an invalid line); the split becomes elements.
    // maxElements <= 0 means no limit; exactEnds 0 adds artificial quiet zones at both ends.
    int GetElementsByThreshold(float threshold, int maxElements, int exactEnds);

    VXPoint start;
    VXPoint end;
    uint8_t* samples = nullptr;      // count values, 16 spare bytes after them
    uint8_t* rawSamples = nullptr;   // before sharpening; == samples when not sharpened
    uint8_t* spareBuffer = nullptr;  // count bytes of scratch space for callers
    int count = 0;
    float length = 0.0f;
    float stepX = 0.0f;
    float stepY = 0.0f;
    float spacing = 0.0f;
    VXImage* image = nullptr;
    int invalid = 1;
    ScanLineElements elements;
    std::vector<ScanLineElements> elementsCache;
    int threshold = 0;
    float angle = 0.0f;
    VXRegion* region = nullptr;

private:
    struct SplitStorage {
        std::vector<float> widths;
        std::vector<uint8_t> colors;
        std::vector<VXPoint> edges;
    };
    void Release();
    void MarkInvalid();
    void Sample();
    void Sharpen();

    std::vector<uint8_t> sampleStore_;
    std::vector<uint8_t> rawStore_;
    std::vector<uint8_t> spareStore_;
    std::vector<std::unique_ptr<SplitStorage>> splitStore_;
};
