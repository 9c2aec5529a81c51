// Base of every linear decoder. It holds the parameters a symbology sets to steer the
// shared pipeline, the working lists of one scan (candidate cache, blocks, chains,
// decoded chains) and the pipeline's shared steps; the families override the pattern
// matchers and each symbology adds its Decode. A decoder is built for one region by
// the scan driver and deleted with it.
#pragma once

#include <vector>

#include "core/ScanLine.h"
#include "core/VXBarsAngle.h"
#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"
#include "oned/OnedChecked.h"
#include "oned/OnedQuietWalk.h"
#include "oned/ThresholdQuality.h"
#include "oned/VXCharacterBlock.h"
#include "oned/VXCharacterType.h"
#include "oned/VXOnedCharResult.h"
#include "oned/VXOnedDetectorResult.h"
#include "records/Config.h"

// `symbology` of a decoder whose class has not set one: no symbology has this number.
constexpr int kVXNoSymbology = -1;

class OnedBase {
public:
    OnedBase(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    virtual ~OnedBase();
    OnedBase(const OnedBase&) = delete;
    OnedBase& operator=(const OnedBase&) = delete;

    // Pattern matchers, overridden by the families; the base finds nothing. from and
    // to bound the run index of the pattern's first run (both included), direction is
    // +1 or -1 along the line, colour the first run's colour (-1: either),
    // expectedWidth in samples (<= 0: none), tolerance the largest width deviation;
    // with addToCache every accepted candidate goes to `candidates`. Without it the
    // caller reads the value, edges, width and score of the find, not its bars angle,
    // which is then not measured (it costs a gradient walk along the pattern).
    virtual VXOnedCharResult CheckStart(ScanLine* line, int from, int to, int direction, int colour,
                                        float expectedWidth, float tolerance, int addToCache);
    virtual VXOnedCharResult CheckStop(ScanLine* line, int from, int to, int direction, int colour,
                                       float expectedWidth, float tolerance, int addToCache, int level,
                                       int blockIndex);
    virtual VXOnedCharResult CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                            float expectedWidth, float tolerance, int addToCache, int level,
                                            int expectedType, int blockIndex, VXCharacterBlock* block);
    // The start search's side of startRecord and startReplay, for cached searches:
    // RecordStart notes position i; ReplayStarts tries the recorded positions in order
    // and returns true, or returns false when there is nothing to replay.
    void RecordStart(int addToCache, int i) {
        if (addToCache != 0 && startRecord != nullptr) startRecord->push_back(i);
    }
    template <class Try>
    bool ReplayStarts(int addToCache, Try tryAt) const {
        if (addToCache == 0 || startReplay == nullptr) return false;
        for (int i : *startReplay) tryAt(i);
        return true;
    }
    // Fills the text fields and sets `valid` for a readable chain; the base rejects all.
    virtual int Decode(VXOnedDetectorResult* result);
    // Non-zero when a partial chain (start first) can no longer become a symbol.
    virtual int ShouldCancel(std::vector<int> values);
    // Whether a stop may follow at this chain position.
    virtual int IsStopExpectedAtPosition(int position);

    // Candidate cache and block grouping.
    void AddResultToCache(VXOnedCharResult& result);
    // The same for a result the caller no longer reads: moved into the cache.
    void AddResultToCache(VXOnedCharResult&& result);
    void GroupCharacterCache(VXCharacterType type, int mode);
    void MergeBlocks(int unused);
    bool BlocksOverlap(VXCharacterBlock* a, VXCharacterBlock* b);
    bool BlocksNearby(VXCharacterBlock* a, VXCharacterBlock* b);
    void BlocksUnion(VXCharacterBlock* a, VXCharacterBlock* b);
    void CleanupBlocks(float minSpan);
    int GetBestThreshold(VXCharacterBlock& block);
    static ThresholdQuality MakeThresholdQuality(int threshold, float error, int count);

    // Width of run i read as the quiet zone before a start or after a stop: unbounded
    // when frameEdgeQuietZone is set and the run reaches the frame's edge, otherwise
    // as measured. Inline: the start and stop walks test it at every position.
    float QuietZoneWidth(const ScanLine* line, int i) const {
        if (frameEdgeQuietZone != 0 && VXRunReachesFrameEdge(line, i)) return kVXUnboundedRun;
        return VXElementWidth(line, i);
    }

    // Block expansion.
    void ExpandBlock(VXCharacterBlock* block, int level);
    int ExpandBlockWithNewResult(VXCharacterBlock* block, const VXOnedCharResult& result);

    // Character following from a start block.
    int SearchCharacters(int startBlock);
    int CheckNextCharacterOnScanlines(int block);
    int CheckNextCharacter(int block);
    int CheckNextStop(int block);

    // Chain building and decode hand-off.
    int PutNextblock(int block, int depth);
    int BuildDetectionResults();

    // Refits the corners of a 1D result from its edge points; 1 when they were
    // replaced, 0 when there were too few points.
    static int CorrectLocation(VXPoint* location, std::vector<VXPoint>& edgePoints);

    // Per-symbology parameters: defaults here, set by each class's InitOnedParams.
    int elementsPerCharacter = 2;   // runs of a data character, gap not counted
    int startElements = 1;
    int stopElements = 1;
    int charactersAfterStart = 0;   // characters a start check reads after the start
    int minStartElements = 1;
    int minStopElements = 1;
    int minCharacterElements = 1;
    int minDataCharacters = 1;
    int minBlockLines = 2;
    int quietZoneRatio = 2;
    // 1: a light run that reaches the frame's edge counts as a full quiet zone, so that
    // a symbol cropped tight to the frame is read; where the outermost bar itself
    // touches the edge, that run is the one of no width the 1D lines put beside it
    // (ScanLine::frameEdgeLightRuns), measured 0 wide for the others. Only symbologies
    // whose two ends are marked by patterns that occur nowhere inside a symbol, and
    // whose reading is checked, set it: Code 128, Code 93, Code 39 with Code 32,
    // Codabar, and UPC/EAN for the start guard and the end guard of EAN-13, UPC-A and
    // EAN-8. Cut by the frame, such a symbol keeps no start or stop on the cut side, so
    // what remains of it reads as nothing. Where a cut can fake an end (an Interleaved
    // 2 of 5 cut in a space, an EAN-13 cut after its centre guard read as a UPC-E1, a
    // 5-digit add-on cut to two digits), the quiet zone the frame shows must be whole:
    // UPC-E and UPC-E1, add-ons, the 2 of 5 family, ITF-14, MSI, Code 11 and Telepen.
    int frameEdgeQuietZone = 0;
    // 1: a block none of whose thresholds carries weight in GetBestThreshold keeps its
    // line count and takes the threshold of its least mean error.
    int unweightedThresholdKeepsLines = 0;
    float toleranceOverride = -1.0f;
    int hasAddOn = 0;
    int addOnGapFactor = 0;
    int gapInWidth = 0;
    int symbology = kVXNoSymbology;
    int gapElements = 0;
    int useShouldCancel = 0;
    float startWidthRatio = 0.0f;
    float stopWidthRatio = 0.0f;
    // A terminating bar that follows the runs the stop is matched on (Code 128: 2
    // modules after a stop matched on 11; Code 93: 1 after 9). An accepted chain's end
    // side is moved out by its width, so that the result's corners enclose every bar;
    // 0: the stop's matched runs end the symbol.
    int terminatingBarModules = 0;
    int stopMatchedModules = 0;
    int crossCheckCharacter = 0;
    int crossCheckStop = 0;
    // A data character read on a stretch of the bars much shorter or longer than its
    // neighbours' was read where another symbol, a fold or a smudge changed the bars
    // on the other lines that cross it, unless it fits its pattern about as well as
    // the rest of its chain: a chain holding one whose least mean matching error
    // exceeds the chain's median by more than this is refused (the families' errors
    // have their own scales). 0: not tested (UPC/EAN, whose add-ons are shorter).
    float crossingFitMargin = 0.15f;
    // Two children of one kind but of different values whose least mean errors lie
    // this close fit alike: the lines that cross the place disagree, and neither is
    // taken. 0: not tested (modular errors of camera frames are too coarse for it).
    float disagreeingTie = 0.03f;
    int followThresholdStep = 16;
    int thresholdStep = 16;
    int thresholdSteps = 2;
    int extraThresholdSteps = 0;

    // Working lists of one scan.
    std::vector<VXOnedCharResult> candidates;   // the candidate cache
    std::vector<VXCharacterBlock> groups;       // blocks of the latest grouping pass
    std::vector<VXCharacterBlock> blocks;       // start blocks, then everything followed
    std::vector<ScanLine*>* scanLines = nullptr;  // the driver's lines; not owned
    float lineSpacing = 0.0f;                   // between neighbouring scan lines, pixels
    // Across the bars from the region's first scan line to its last, pixels: no block is
    // taller. Negative when the lines are not the driver's.
    float linesSpan = -1.0f;
    std::vector<std::vector<int>> chains;       // paths of indices into `blocks`
    std::vector<VXOnedDetectorResult> detectorResults;
    std::vector<int> path;                      // chain-path buffer of the chain search

    // Start positions shared by lines that split alike. With startRecord set, a cached
    // start search appends, in the order tried, every position whose runs passed the
    // tests read from the split alone (the quiet zone, the pattern, the characters after
    // it); what follows reads the pixels around the line. With startReplay set, it
    // tries only those positions, in that order: on a line whose split equals the one
    // recorded (the same widths, colours and frame edges) every other position fails
    // the same tests, so the candidates cached are the ones a full search caches. Set
    // by the scan driver around its own start search only.
    std::vector<int>* startRecord = nullptr;
    const std::vector<int>* startReplay = nullptr;
    // Set by the scan driver while it scans a frame one pixel high (wide), whose lines
    // after the first split alike with it: what a decoder computes from run widths alone
    // may then be kept and used again on the next line. barsAngleMemo keeps the bar
    // directions measured along those lines (the same bars along the same pixels); null
    // elsewhere (each is then measured).
    bool twinLines = false;
    VXBarsAngleMemo* barsAngleMemo = nullptr;
    // Lent by the scan driver to every decoder around each split's start search: the
    // positions whose quiet zone passes a test, worked out once for the decoders that
    // test alike. Null elsewhere (each walk then tests the runs itself).
    VXQuietStartsMemo* quietStarts = nullptr;

    // Borrowed from the scan driver.
    VXImage* image = nullptr;
    NSVexilon::Config* config = nullptr;
    VXRegion* region = nullptr;
};

// Merge source's per-threshold errors into target's: one entry per threshold, sums and
// counts added, means recomputed.
void AddThresholdQualityCharacters(VXCharacterBlock& target, const VXOnedCharResult& source);
void AddThresholdQualityCharacters(VXCharacterBlock& target, VXCharacterBlock& source);
void AddThresholdQualityCharacters(VXOnedCharResult& target, VXOnedCharResult& source);
