// The grey profile of an image read along one segment, and its splits into dark and
// light runs at a threshold. Every one-dimensional measurement goes through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"

// One split of a line's samples. The buffers belong to the line that made the split; a
// line that took its twin's split (see ScanLine::Construct) owns only its edges and
// reads the twin's widths and colours.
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
    // 0: every run measured. Otherwise only the first and the last endRuns runs (their
    // widths, colours and the edges around them); the runs between hold no values.
    int endRuns = 0;
    // 1 when the first (last) run reaches the frame's edge: it may go on beyond the
    // frame, its width is only what the frame shows (with exactEnds 1, up to the outer
    // border of the outermost pixel). The last run of a split stopped by its limit
    // does not reach it.
    int firstRunAtFrameEdge = 0;
    int lastRunAtFrameEdge = 0;
    // The line's frameEdgeLightRuns when the split was made (part of its key).
    int frameEdgeLightRuns = 0;
};

// The n positions (x, y), (x + dx, y + dy), ... of a line into xs and ys, each the
// previous plus the step in single precision, as a loop of additions rounds them;
// x and y become the position after the last.
void VXLinePositions(float& x, float& y, float dx, float dy, int n, float* xs, float* ys);

struct VXLineKernels;

class ScanLine {
public:
    // A line with no samples; Construct samples it.
    ScanLine() = default;
    // Samples from-to, sharpened when the region's sharpness is at least 25; `twin` as
    // for Construct.
    ScanLine(VXRegion* region, VXImage* image, VXPoint from, VXPoint to, float spacing,
             const ScanLine* twin = nullptr);
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;
    ~ScanLine();

    // Clips the segment to the frame's pixels (VXFrameWidth x VXFrameHeight: not the
    // image's padding) and samples it every spacing pixels (0: one nearest-pixel sample
    // per pixel); sets invalid when nothing is left. A line along a frame one pixel
    // high (wide), laid beside `twin` with the same ends and steps along the frame,
    // reads the same samples: it reads them where the twin holds them instead of
    // sampling again, and the splits the twin has made are taken too (the twin's widths
    // and colours, the edges copied onto this line). The twin must outlive the line and
    // must not be made again while the line is read.
    void Construct(VXImage* image, VXPoint from, VXPoint to, float spacing, int sharpen,
                   const ScanLine* twin = nullptr);
    // Number of runs at the threshold (0 for an invalid line); the split becomes elements.
    // maxElements <= 0 means no limit; exactEnds 0 adds artificial quiet zones at both ends.
    int GetElementsByThreshold(float threshold, int maxElements, int exactEnds);
    // The split of GetElementsByThreshold with only its first and last endRuns runs
    // measured, for callers that read nothing between them (endRuns <= 0: every run).
    int GetEndElementsByThreshold(float threshold, int maxElements, int exactEnds, int endRuns);
    // Halfway between the darkest and the lightest sample, margin samples from either
    // end left out: (darkest + lightest) / 2, 127 when no sample is left.
    int MiddleGrey(int margin) const;
    // The number of runs GetElementsByThreshold returns for the threshold and limit
    // with exact ends, counted without measuring them; the line's elements stay as
    // they are.
    int CountRunsByThreshold(float threshold, int maxElements);
    // The line whose samples this one took (see Construct); nullptr when it read its own.
    const ScanLine* Twin() const { return twin_; }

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
    // 1 when the clipped segment starts (ends) on the frame's edge, leaving the frame
    // there (not running along a side).
    int startAtFrameEdge = 0;
    int endAtFrameEdge = 0;
    // 1: a dark run that reaches the frame's edge is read as a bar the frame cut off
    // from its light margin. Splits with exact ends put a light run of no width before
    // (after) it, which then is the first (last) run and reaches the frame's edge in
    // its place; the limit counts the runs after such a first run. A setting of the
    // caller's, kept when the line is made again; 0 by default.
    int frameEdgeLightRuns = 0;

private:
    // A byte buffer that grows but never shrinks or clears: a line made again (Construct
    // called on a line that was used) keeps its buffers, and nothing is zero-filled
    // that is written before it is read.
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
        uint8_t* Reserve(size_t n);
    };
    void Release();
    void MarkInvalid();
    void Sample();
    void Sharpen();
    // Reads the twin's samples (and unsharpened samples) when it reads what this line
    // would; false, nothing taken, otherwise.
    bool TakeTwinSamples(const ScanLine* twin, bool sharpened);
    // The twin's split of every run under this key, its widths and colours shared and
    // its edges copied onto this line; false when the twin has none.
    bool TakeTwinSplit(int t, int limit, int exactEnds);
    int Split(float threshold, int maxElements, int exactEnds, int endRuns);
    // Whether the split at t puts a light run of no width before the first run, or
    // after the last one (not when the limit stopped it).
    bool LightRunBefore(int t, int exactEnds) const;
    bool LightRunAfter(int t, int exactEnds, bool stopped) const;
    // The colour bits of the samples at t (1 .. 255) from the vector form, kept for the
    // next call at the same t; nullptr without a vector form.
    const uint8_t* ColourBits(int t);
    // Colour changes at t (1 .. 255) between the samples from `from` on and the ones
    // before them, up to the first `limit` of them, in the vector form.
    int ColourChanges(const VXLineKernels& vector, int t, int from, int limit) const;

    Buffer sampleStore_;  // samples, 16 spare bytes, then the spare buffer
    Buffer rawStore_;
    Buffer bitStore_;  // colour bits of the samples at bitsThreshold_
    int bitsThreshold_ = -1;  // -1: bitStore_ holds no bits of these samples
    std::vector<Buffer> splitStore_;  // one per split: edges, widths, colours
    size_t splitsUsed_ = 0;
    // Samples added to a run that reaches the frame's edge at the start or the end.
    float startReach_ = 0.0f;
    float endReach_ = 0.0f;
    // Where sampling stops: the one column (row) of a frame one pixel wide (high).
    float lastColumn_ = 0.0f;
    float lastRow_ = 0.0f;
    // The line whose samples this one took, whose splits it takes too.
    const ScanLine* twin_ = nullptr;
};
