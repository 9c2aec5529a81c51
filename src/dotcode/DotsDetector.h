// Finds isolated round dots in a grey image and measures them: row scans at given
// thresholds propose runs of dot length, integer run tests along the axes and the
// diagonals filter them, and a ray test rates their roundness.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXImage.h"
#include "dotcode/VXDot.h"

// The ray lengths of one quality test live in a fixed array of this many entries.
constexpr int kVXMaxDotRays = 32;

// Whether a sample of grey v lies on the side of a dot of `kind` (1 dark, 0 light) under
// `threshold`, and the grey edge that decides the same by one comparison: dark dots take
// the greys below it, light dots those above. The edge is searched among the floats:
// `greysTried`, when given, grows by the number of greys the search compared.
bool VXBelongsToDot(float v, int kind, int threshold);
float VXDotEdge(int kind, int threshold, long* greysTried = nullptr);

// The columns [first, end) of x0 + 1 .. x1 - 1 that the row scan walks: those c with
// neither c < band nor c >= side - band (in floats). Empty when first == end.
void VXDotScanColumns(int x0, int x1, float band, int side, int& first, int& end);

// VXDotRunEnd (DotRowRuns.h) for rows whose pixels and marks can be read up to
// `readable` (>= end): a run's last pixels before `end` are compared sixteen at a time
// too, the lanes from `end` on left out, instead of one by one.
int VXDotRunEndWithin(const uint8_t* row, const uint8_t* marks, int from, int end, int readable, int t, int kind);

struct DotsDetectorConfig {
    int x = 0;  // scan rectangle, pixels
    int y = 0;
    int width = 0;
    int height = 0;
    int rowStep = 2;
    float minDotSize = 2.0f;   // shortest run that is a candidate
    float maxDotSize = 16.0f;  // longest run that is a candidate, and the limit of every extent walk
    float minQuality = 0.7f;   // a dot needs a quality above this; 1 - minQuality of the rays may miss
    float markScale = 1.0f;    // scale of the square painted into the mask over an accepted dot
    float qualityStep = 0.5f;  // sampling step of the lattice search's measurements
    int stepCount = 3;         // read by the lattice search only
    int maxGap = 1;            // read by the lattice search only
    int lowThreshold = 10;     // GetDotQualityT skips thresholds outside [low, high]
    int highThreshold = 250;
    std::vector<int> thresholds;  // FindDots scans with these, in order
    int rayCount = 12;            // rays of the quality test, at most kVXMaxDotRays
    int mode = -1;                // -1 both polarities, 0 light dots only, 1 dark dots only
    // The frame's edge bounds the dots: beyond it lies the background (a symbol drawn
    // flush with the frame), so the tests stop there, the row scan keeps off the frame's
    // edge instead of the image's border, and by less on a small frame. Off, every test
    // refuses what could leave the image and reads the working image's padding beyond
    // the frame as image.
    bool frameEdge = false;
};

class DotsDetector {
public:
    explicit DotsDetector(VXImage* image);
    ~DotsDetector();
    DotsDetector(const DotsDetector&) = delete;
    DotsDetector& operator=(const DotsDetector&) = delete;

    // Every dot of the scan rectangle, by threshold, then row, then column. Clears the
    // mask inside the rectangle first and marks every tested spot in it. The image must
    // not change while the detector is used: candidates measured by one search are
    // remembered for the next.
    std::vector<VXDot> FindDots(DotsDetectorConfig& config);

    // thresholds {t, t + 12, t - 12} and the range [t - 12, t + 12].
    static void SetThresholds(DotsDetectorConfig& config, int t);

    // Best quality over the thresholds in range at (x, y); when none gives a dot, over
    // eight positions at `radius` around it (one, below it, for radius <= 0.3). Moves x
    // and y onto the measured dot and reports its threshold; size is passed through.
    // Returns 0 and changes nothing when no measurement is positive. `measures`, when
    // given, grows by the quality tests made: at most one per threshold in range at each
    // of the nine positions.
    static float GetDotQualityT(DotsDetectorConfig& config, VXImage* image, int kind, int* thresholds, int count,
                                int& threshold, float step, float& x, float& y, float& size, float radius,
                                long* measures = nullptr);

    // Quality of the dot at (x, y) under one threshold. Centres x and y and sets size to
    // the mean of the two axis extents when both extent tests pass.
    static float GetDotQuality(DotsDetectorConfig& config, VXImage* image, int kind, int threshold, float step,
                               float& x, float& y, float& size);

    // Extent of the dot from (x, y) along `angle` (and back, when bothWays, which also
    // moves (x, y) to the middle); 0 when it is shorter than size / 2 or longer than
    // min(maxDotSize, 2 size). With `frameEdge` a walk ends at the frame's edge, and 0
    // when (x, y) lies beyond the frame; without, 0 when the walk could leave the image.
    static float GetLineSize(DotsDetectorConfig& config, VXImage* image, int kind, int threshold, float step,
                             float& x, float& y, float angle, float size, int bothWays);

    // Integer run through (x, y) along (dx, dy); with recheck, then along (1, 0) from the
    // new centre. 1 when the run has dot length; moves the centre to the run's middle
    // and sets size to the run length.
    int CheckLine(DotsDetectorConfig& config, int kind, int threshold, int& x, int& y, int dx, int dy, int& size,
                  int recheck);
    // How many of the two diagonals through (x, y) have dot length (0, 1 or 2).
    int CheckDiagonals(DotsDetectorConfig& config, int kind, int threshold, int& x, int& y, int& size);

    // How many runs of dot length the last FindDots tested as candidates.
    int candidateRuns = 0;
    // Quality tests the candidates of every FindDots so far took (those whose result a
    // measure kept for the same decisions gave take none).
    long qualityTests = 0;

    VXImage* image;  // not owned
    // Owned; a non-zero byte is the width of the square painted over a tested dot. Only
    // the parts FindDots has scanned or painted are defined.
    VXImage* mask;

private:
    static constexpr int kMaskTile = 32;
    int tilesPerRow = 0;
    // Per tile of the mask: never touched (its bytes undefined), blank (every byte 0), or
    // painted on since it was last blank.
    enum : uint8_t { kUntouchedTile = 0, kBlankTile = 1, kPaintedTile = 2 };
    std::vector<uint8_t> blankTiles;

    // Makes the mask's tiles under x0..x1 by y0..y1 (inclusive, clipped) blank where they
    // were never touched.
    void BlankMask(int x0, int y0, int x1, int y1);
    // Makes the mask 0 over x0..x1 by y0..y1 (inclusive, inside the mask), writing only
    // where it may not be yet: tiles never touched are made blank whole, painted ones
    // cleared where they meet the rectangle; blank ones hold only zeros already.
    void ClearMask(int x0, int y0, int x1, int y1);
    // The square marking a tested spot; its value is the width the row scan jumps.
    void PaintMark(double left, double top, int side);
    void TestCandidate(DotsDetectorConfig& config, int kind, int threshold, int cx, int cy, int size,
                       std::vector<VXDot>& found);

    // The quality measures of candidates, by centre, size and polarity, with the greys
    // their decisions turned on: the searches of a block under neighbouring thresholds
    // test most dots again at the same centre, and a threshold that takes every decision
    // of an earlier measure alike gives its result without a walk.
    struct CandidateMeasure {
        unsigned generation = 0;  // in use while it equals measureGeneration
        int x = 0, y = 0, size = 0, kind = 0;
        float in = 0.0f, out = 0.0f;  // its decisions' bounds
        float quality = 0.0f, outX = 0.0f, outY = 0.0f, outSize = 0.0f;
    };
    static constexpr int kMeasureSlots = 256;
    CandidateMeasure measures[kMeasureSlots];
    unsigned measureGeneration = 1;
    // The settings a measure reads besides the threshold, as the remembered ones took them.
    int measuredRays = 0;
    float measuredMinQuality = 0.0f;
    float measuredMaxDotSize = 0.0f;
    bool measuredFrameEdge = false;
    // GetDotQuality at the centre (cx, cy) of a candidate of `size`, through the measures
    // (the candidate test's step follows from the size).
    float MeasureCandidate(DotsDetectorConfig& config, int kind, int threshold, float step, int cx, int cy,
                           int size, float& x, float& y, float& fsize);
    bool HasPolarity(const DotsDetectorConfig& config, int kind, int threshold, int x, int y) const;
};
