// Front object of one DotCode attempt on one region at one scale. It may read several
// symbols in one call and hands each one to the caller's sink as soon as it is read,
// so that the symbol is painted out of the images before the search goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"
#include "dotcode/DotcodeContainer.h"
#include "dotcode/DotcodeDecoder.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/VXDot.h"
#include "dotcode/VXDotsInfo.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "records/ResultSink.h"

struct BlockAnalyzer;

// Counts of one row or column of lattice cells.
struct DotcodeLineStats {
    int total = 0;    // ones + zeros + missing
    int unused = 0;
    int ones = 0;     // cells holding a dot
    int zeros = 0;    // cells visited and found empty
    int missing = 0;  // never visited, on the line's checkerboard parity
    int nonDots = 0;  // zeros + missing
};

// What one DotCode attempt measured, for whoever bounds or weighs its work: the quality
// tests (DotsDetector::GetDotQuality's two extent walks and rays) of the candidate dots
// its blocks' detection met, and the predicted dots its lattice searches probed
// (DotsDetector::GetDotQualityT: at most three thresholds at each of nine positions,
// a quality test each). Decode states what bounds each count.
struct DotcodeWork {
    long blocks = 0;          // block analyses
    long blockTests = 0;      // quality tests of the blocks' candidates
    long mostBlockTests = 0;  // the most one block analysis made
    long searches = 0;        // lattice searches
    long walkProbes = 0;      // dots probed by the searches' walks
    long mostWalkProbes = 0;  // the most one search's walks probed
    long fillProbes = 0;      // by gap filling
    long edgeProbes = 0;      // by the re-measuring up to the frame's edge
    long latticeTests = 0;    // quality tests of all those probes
    long Probes() const { return walkProbes + fillProbes + edgeProbes; }
};

class Dotcode {
public:
    // The bounds of the dot measurements that Decode states. Half of the lattice's
    // cells lie on the checkerboard of a seed's cell, the only ones a search reaches.
    static constexpr long kCheckerboardCells = static_cast<long>(kVXLatticeSize) * kVXLatticeSize / 2;
    static constexpr long kMaxWalkProbes = 4 * kCheckerboardCells;  // enforced
    static constexpr long kMaxFillProbes = 4 * kCheckerboardCells;
    static constexpr long kMaxEdgeProbes = kCheckerboardCells;
    static constexpr long kMaxProbeQualityTests = 27;
    static constexpr long kMaxBlockQualityTests = 14 * 307;

    Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale,
            VXResultSink* sink);
    ~Dotcode();
    Dotcode(const Dotcode&) = delete;
    Dotcode& operator=(const Dotcode&) = delete;

    // Every decoded symbol goes to `results` and to the sink (which accepts it into the
    // caller's list at this object's scale).
    void Decode();

    // Grows a lattice from the first of the seed block's dots along the directions and
    // pitches of its spectrum into the container's lattice arrays. True when the lattice
    // has the density and size of a DotCode symbol. With `frameEdge` the dots are
    // measured up to the frame's edge (DotsDetectorConfig::frameEdge).
    bool SearchGrid(const std::vector<VXDot>& dots, const VXDotsInfo& info, bool frameEdge = false);
    // Set by SearchGrid: its seed was refused because nearly every cell around it holds
    // a dot.
    bool seedTooDense = false;
    // After a lattice search measured as far as the image allows: measures its empty
    // cells near the frame's edge again up to the edge and grows the lattice from its
    // dots there. True when that found dots.
    bool ExtendToFrameEdge(const VXDot& seed);
    // Walks `steps` lattice steps each way along step A and step B (and, when straight,
    // along A - B and A + B) from `origin` in `cell`, marks the cells it probes and
    // continues from every dot it finds while depth < maxDepth. Returns the cells marked.
    int SearchSegment(VXRectInt& bounds, DotsDetectorConfig& config, VXDot origin, VXPointInt cell, VXPoint stepA,
                      VXPoint stepB, int steps, int depth, int straight, int maxDepth);
    // Mean steps between neighbouring dots of the bounds (cells), written into every
    // visited cell's record; empty (and nothing written) with fewer than two of either.
    std::vector<VXPoint> GetAverageDeltas(VXRect bounds);
    static bool AreDeltasValid(VXPoint stepA, VXPoint stepB);
    static float DeltasAngleDifference(VXPoint u, VXPoint v);
    // Chebyshev distance to the nearest dot within n cells; 9999 when there is none.
    int GetClosestGoodDotDistance(VXPointInt cell, int n) const;

    // The symbol's data grid in lattice cells (spanX and spanY 0 when there is none);
    // with quad, also its outline in image pixels (valid 0 when two corners coincide or
    // a corner has no visited cell).
    VXRectInt GetDataGridBoundary(int trim, VXQuad* quad);
    // The codewords of read `read` (0 to 4) of the data grid `found`: read 0 as found,
    // reads 1 to 4 with maxX, minX, maxY or minY moved out by two cells. Empty when the
    // read gives none.
    std::vector<int> GetCodewordsOfRead(const VXRectInt& found, int read);
    DotcodeLineStats DotcodeAnalyzeLine(int x0, int y0, int x1, int y1) const;

    DotcodeContainer* container;  // owned
    DotcodeDecoder decoder;
    VXRegion* region;
    VXResultSink* sink;
    int scale;
    std::vector<BaseResult> results;  // a copy of every symbol read here, in order
    VXRectInt latticeBounds;          // the cells the last lattice search visited
    DotcodeWork work;  // what this object measured
    // The walks of one lattice search probe at most this many predicted dots
    // (kMaxWalkProbes unless a test sets fewer).
    long walkProbeLimit = kMaxWalkProbes;

private:
    // A lattice that was read and corrected but whose message was refused, and what its
    // search and reads did to the budgets. Another seed on one of its dots grows the same
    // symbol again and reads the same refused message: its search is not repeated, only
    // its effect on the budgets. The second pass, with the frame's edge bounding the dots,
    // measures the same symbol again only up to that edge, and reads it once, without
    // the re-measuring of the edge that follows a failed read in the first pass.
    struct RefusedLattice {
        std::vector<VXPoint> dots;  // image positions of its dots
        bool frameEdge = false;
        size_t sinkCount = 0;  // symbols the sink held when it was searched
        int blockDelta = 0;
        int gridSearchDelta = 0;
        // Refused by the first read already (before any re-measuring of the frame's
        // edge), with what that read did to the budgets.
        bool refusedFirst = false;
        int firstBlockDelta = 0;
        int firstGridSearchDelta = 0;
    };
    std::vector<RefusedLattice> refused;
    // A seed block whose first dot was refused for the dots around it (seedTooDense). A
    // symbol's data can print nearly every cell of a small patch, and a small frame has
    // few blocks to seed from: when nothing was read, other dots of the block, away from
    // the refused ones, seed further searches (kDenseRetries a level at most).
    struct DenseSeed {
        std::vector<VXDot> dots;
        VXDotsInfo info;
        bool frameEdge = false;
        std::vector<VXPoint> tried;  // the dots whose searches were refused
    };
    static constexpr int kDenseRetries = 3;
    std::vector<DenseSeed> denseSeeds;  // kDenseRetries at most
    // The next dot of `seed` to seed a search from: one not within two lattice steps of
    // a tried one (whose neighbourhood the refused search covered); -1 when none is left.
    static int NextDenseSeedDot(const DenseSeed& seed);
    long searchWalkStart = 0;  // work.walkProbes when the last lattice search began
    // SearchSegment once the segment is known to be able to probe (the refinement asks
    // that before it reads the origin's record).
    int WalkSegment(VXRectInt& bounds, DotsDetectorConfig& config, const VXDot& origin, VXPointInt cell,
                    VXPoint stepA, VXPoint stepB, int steps, int depth, int straight, int maxDepth);
    // The budgets' changes of a search from `seed` that would repeat a refused lattice's;
    // false when it would not.
    bool RefusedAt(const VXDot& seed, bool frameEdge, size_t sinkCount, int& blockDelta, int& gridSearchDelta) const;
    void RememberRefused(RefusedLattice r);
    // True when every block still a seed candidate would repeat a refused lattice (and
    // there is one).
    bool SeedsAllRefused(const std::vector<std::unique_ptr<BlockAnalyzer>>& blocks, bool frameEdge) const;

    // Hands a symbol read at `location` to `results` and the sink; blocks of `order`
    // under its corners are no seeds any more.
    void AddResult(const VXQuad& location, const std::vector<uint8_t>& bytes, const std::vector<VXPointInt>& order,
                   int columns, int rows, std::vector<std::unique_ptr<BlockAnalyzer>>& blocks);
    // The budgets of the seed search. The lattice test of a seed on a refused lattice
    // changes only the budgets (the refusal's deltas apply when the test finds a
    // lattice): it is deferred with the seed's block and made only when the budgets'
    // bounds leave their test undecided.
    struct SeedBudgets {
        int block = 0;
        int gridSearch = 0;
        struct Deferred {
            std::unique_ptr<BlockAnalyzer> seed;
            int blockDelta;
            int gridSearchDelta;
        };
        std::vector<Deferred> deferred;

        void Defer(std::unique_ptr<BlockAnalyzer> seed, int blockDelta, int gridSearchDelta);
        // Both budgets above 0, the deferred tests included.
        bool Positive();
    };
    // The seed's lattice test: its spectrum (1 from the block budget), else that of its
    // dots drawn alone (2 in all). True when either shows a lattice.
    static bool LatticeTest(BlockAnalyzer& seed, int& blockBudget);

    // Analyses the blocks of `order` into `blocks` (their dots found with `frameEdge`,
    // DotsDetectorConfig::frameEdge), then tries seeds while both budgets last.
    // `lastPass`: no pass follows this one, so the budgets left are not read afterwards.
    void RunSeeds(const std::vector<VXPointInt>& order, int columns, int rows,
                  std::vector<std::unique_ptr<BlockAnalyzer>>& blocks, DotsDetectorConfig& config, bool frameEdge,
                  bool lastPass, SeedBudgets& budgets);
};
