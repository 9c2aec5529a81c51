#include "dotcode/Dotcode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "dotcode/BlockAnalyzer.h"

namespace {

constexpr int kBlockSize = 64;
// A seed block needs this many dots to be worth a lattice test.
constexpr size_t kMinSeedDots = 5;
// Reads of one lattice: as found, then with one side grown by two cells, in case the
// trimming took an edge line of the symbol for noise (then one more, untrimmed: see
// the reads of the data grid).
constexpr int kReads = 5;

// The two spectrum peaks of a dot lattice: roughly orthogonal, of comparable strength
// and period.
bool IsLattice(const VXDotsInfo& info) {
    if (info.valid == 0) return false;
    if (static_cast<double>(VXMinAnglesDifferencePi(kVXPiF / 2.0f, info.angleDifference)) >= 0.8) return false;
    if (static_cast<double>(info.strength1) <= 0.001 || static_cast<double>(info.strength2) <= 0.001) return false;
    if (VXPositiveDeviation(info.strength1, info.strength2) >= 2.0f) return false;
    return static_cast<double>(VXPositiveDeviation(info.pitch1, info.pitch2)) < 1.3;
}

// True when the row scan of the block analysis, which keeps twice the largest dot off
// the image's border, covers less than half of the frame.
bool ScanMissesMostOfFrame(const VXImage& image, float maxDotSize) {
    const int margin = static_cast<int>(2.0f * maxDotSize);
    const int frameWidth = VXFrameWidth(image);
    const int frameHeight = VXFrameHeight(image);
    const long long columns = std::max(0, std::min(frameWidth, image.width - margin) - margin);
    const long long rows = std::max(0, std::min(frameHeight, image.height - margin) - margin);
    return 2 * columns * rows < static_cast<long long>(frameWidth) * frameHeight;
}

// The first block index whose square holds `limit`, to the nearest block.
int FirstBlock(int limit) { return limit > 31 ? (limit + kBlockSize / 2) / kBlockSize : 0; }

// The box of the dots inside the bounds, for a symbol whose outline could not be
// mapped from its corner cells.
VXQuad DotsBox(const DotcodeContainer& c, const VXRectInt& b) {
    VXQuad q;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (int y = b.minY; y <= b.maxY; ++y)
        for (int x = b.minX; x <= b.maxX; ++x) {
            if (c.State(x, y) != kVXLatticeDot) continue;
            const VXDot& d = c.Dot(x, y);
            x0 = any ? std::min(x0, d.x) : d.x;
            x1 = any ? std::max(x1, d.x) : d.x;
            y0 = any ? std::min(y0, d.y) : d.y;
            y1 = any ? std::max(y1, d.y) : d.y;
            any = true;
        }
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        q.corners[i].x = xs[i];
        q.corners[i].y = ys[i];
    }
    return q;
}

// Lattice cells x0..x1 by y0..y1, inclusive: one line of the lattice.
struct CellLine {
    int x0, y0, x1, y1;
};

VXPoint Position(const VXDot& d) {
    VXPoint p;
    p.x = d.x;
    p.y = d.y;
    return p;
}

bool SameBounds(const VXRectInt& a, const VXRectInt& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY;
}

bool HoldsDot(const DotcodeContainer& c, const CellLine& line) {
    for (int y = line.y0; y <= line.y1; ++y)
        for (int x = line.x0; x <= line.x1; ++x)
            if (c.State(x, y) == kVXLatticeDot) return true;
    return false;
}

}  // namespace

Dotcode::Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region_, NSVexilon::Config* config, int scale_,
                 VXResultSink* sink_)
    : container(new DotcodeContainer(image, imagesSet, region_, config, scale_)),
      decoder(container),
      region(region_),
      sink(sink_),
      scale(scale_) {}

Dotcode::~Dotcode() { delete container; }

// What bounds the dot measurements of a frame (DotcodeWork counts them). DotCode reads
// the whole region of interest once per scale: at scales 1 and 2 at Fast and Normal, at
// 1, 2, 4 (and 8 on a frame with a side above 999 px) at Slow, each level a quarter of
// the one before. On a level:
// - Block analysis: the blocks of the spiral order, never more than the level's whole
//   64 px blocks (and, on a frame too small for the row scan, a second pass over them);
//   the spiral thins out so that about sqrt(2 x blocks x spiralGrowEvery) are analysed
//   (55, 70 and 82 of the 520 blocks of a 1664 x 1280 level at Fast, Normal and Slow).
//   A block tries at most 14 thresholds (7 around the sampled grey range's middle and
//   7 around the whole range's), and one under which the minority polarity covers
//   more than 15 % of the block is not scanned. Each candidate is a run of at least 2
//   pixels of the minority polarity, and a threshold is scanned on the rows between
//   only when no scan of the block met a candidate (or, below 3 %, on both sets of
//   rows, 61 candidates at most each): at most 307 candidates a threshold, each
//   measured once at most, so at most kMaxBlockQualityTests = 14 x 307 = 4,298 quality
//   tests a block.
// - Lattice searches: gridSearchBudget of them (2, 5, 8), one more for each read that
//   corrects to an empty message, never more than the analysed blocks of 5 dots or
//   more (each seeds one search a pass) and, on a level that read nothing,
//   kDenseRetries = 3 more from other dots of seeds refused for the dots around them,
//   within those budgets. A search probes at most kMaxWalkProbes =
//   80,000 predicted dots in its walks (four to each of the 20,000 cells on its seed's
//   checkerboard; the walks follow the lattice for as long as any cell is newly marked,
//   which nothing else bounds), kMaxFillProbes = 80,000 in gap filling (at most four
//   scans, each measuring an empty cell of the data grid once) and kMaxEdgeProbes =
//   20,000 re-measuring up to the frame's edge (each cell once). A probe makes at most
//   kMaxProbeQualityTests = 27 quality tests (three thresholds at nine positions).
// So a level makes at most 4,298 quality tests for each block analysed and 180,000
// probes of at most 27 quality tests for each search.
// A quality test reads at most 600 bilinear samples (two extent walks of 35 at most,
// both ways, and up to 16 rays of 33 at most: half-pixel steps to 16 px) and finds its
// grey edge in at most 32 comparisons (VXDotEdge). The most seen: about 2,000 quality
// tests in a block of dark pairs on the rows the grey range's sample skips; 25,100 walk
// probes and 16,600 gap-filling probes in a search of a random checkerboard of dots over
// a whole frame, whose lattice fills the search's cells (8,400 quality tests); 12,600
// walk probes reading a symbol of 160 x 110 cells; in the corpus, 477 quality tests a
// block and 1,500 walk probes a search.
void Dotcode::Decode() {
    DotcodeContainer& c = *container;
    VXImage* image = c.image;
    if (image == nullptr || region == nullptr) return;
    const int columns = image->width / kBlockSize, rows = image->height / kBlockSize;
    if (columns < 1 || rows < 1) return;

    // Blocks from the region's centre outward, thinning out with distance.
    const int firstColumn = std::min(FirstBlock(region->minX), columns - 1);
    const int lastColumn = std::min((region->maxX + kBlockSize / 2) / kBlockSize, columns - 1);
    const int firstRow = std::min(FirstBlock(region->minY), rows - 1);
    const int lastRow = std::min((region->maxY + kBlockSize / 2) / kBlockSize, rows - 1);
    if (lastColumn < firstColumn || lastRow < firstRow) return;
    const std::vector<VXPointInt> order =
        VXSpiralIteration2DArray(columns, rows, firstColumn, firstRow, lastColumn, lastRow, c.spiralGrowEvery);

    DotsDetectorConfig config;
    config.x = 0;
    config.y = 0;
    config.width = image->width;
    config.height = image->height;
    config.rowStep = 2;
    config.minDotSize = 2.0f;
    config.maxDotSize = 16.0f;
    config.minQuality = 0.7f;
    config.markScale = 1.0f;
    config.qualityStep = 0.5f;
    config.stepCount = 3;
    config.maxGap = 1;  // read only by the lattice search, which sets its own
    config.lowThreshold = 10;
    config.highThreshold = 250;
    config.rayCount = c.dotSpeedValue;
    config.mode = -1;

    std::vector<std::unique_ptr<BlockAnalyzer>> blocks(static_cast<size_t>(columns) * rows);
    SeedBudgets budgets;
    budgets.block = c.blockBudget;
    budgets.gridSearch = c.gridSearchBudget;
    // The blocks are analysed and their seeds tried with the row scan kept off the
    // image's border. A frame too small for that scan to cover half of it is then, when
    // nothing was read, analysed again with the frame's edge bounding the dots (a symbol
    // drawn flush with a small frame has most of its dots near its edge), and its seeds
    // tried with what is left of the budgets.
    const bool edgePass = ScanMissesMostOfFrame(*image, config.maxDotSize);
    RunSeeds(order, columns, rows, blocks, config, false, !edgePass, budgets);
    if (results.empty() && edgePass && budgets.Positive())
        RunSeeds(order, columns, rows, blocks, config, true, true, budgets);
}

void Dotcode::RunSeeds(const std::vector<VXPointInt>& order, int columns, int rows,
                       std::vector<std::unique_ptr<BlockAnalyzer>>& blocks, DotsDetectorConfig& config,
                       bool frameEdge, bool lastPass, SeedBudgets& budgets) {
    DotcodeContainer& c = *container;
    VXImage* image = c.image;
    DotsDetector detector(image);
    auto blockAt = [&](int column, int row) -> std::unique_ptr<BlockAnalyzer>& {
        return blocks[static_cast<size_t>(row) * columns + column];
    };
    for (const VXPointInt& cell : order) {
        if (cell.x < 0 || cell.x >= columns || cell.y < 0 || cell.y >= rows) continue;
        config.thresholds.clear();
        std::unique_ptr<BlockAnalyzer>& b = blockAt(cell.x, cell.y);
        b.reset(new BlockAnalyzer());
        b->image = image;
        b->frameEdge = frameEdge;
        b->x0 = cell.x * kBlockSize;
        b->y0 = cell.y * kBlockSize;
        b->width = kBlockSize;
        b->height = kBlockSize;
        b->x1 = b->x0 + kBlockSize - 1;
        b->y1 = b->y0 + kBlockSize - 1;
        b->column = cell.x;
        b->row = cell.y;
        // The automatic threshold search reads the block's grey range only.
        b->GetGreyRange();
        const long testsBefore = detector.qualityTests;
        b->GetDotsWithAutomaticThreshold(detector, config);
        ++work.blocks;
        work.mostBlockTests = std::max(work.mostBlockTests, detector.qualityTests - testsBefore);
    }
    work.blockTests += detector.qualityTests;

    const size_t maxResults = c.config != nullptr ? static_cast<size_t>(std::max(c.config->maximumResultsCount, 0)) : 1;
    int& blockBudget = budgets.block;
    int& gridSearchBudget = budgets.gridSearch;
    bool refusedRead = false;
    // The reads of the lattice's data grid: true when a symbol was read.
    auto readGrid = [&] {
        VXQuad quad;
        const VXRectInt found = GetDataGridBoundary(1, &quad);
        if (found.spanX <= 0) return false;
        // After the reads of the trimmed grid, one of the box of all the lattice's
        // dots as it stands: the trimming cuts an inner line of few dots along with
        // the lines beyond it, and a symbol's data can leave a line nearly empty (2
        // dots of 11), which takes its outer lines away.
        VXQuad wholeQuad;
        VXRectInt whole;
        for (int read = 0; read <= kReads; ++read) {
            std::vector<int> codewords;
            if (read < kReads) {
                codewords = GetCodewordsOfRead(found, read);
            } else {
                whole = GetDataGridBoundary(0, &wholeQuad);
                if (whole.spanX > 0 && !SameBounds(whole, found)) codewords = decoder.GetCodewordsFromBoundary(whole);
            }
            if (codewords.empty()) continue;
            const std::vector<uint8_t> bytes = decoder.DecodeCodewords(codewords);
            if (bytes.empty()) {
                // Corrected but empty: the search may look further only while the
                // caller still wants results.
                if (sink != nullptr && sink->Count() >= maxResults) return false;
                blockBudget += 2;
                gridSearchBudget += 1;
                refusedRead = true;
                continue;
            }
            const VXQuad& outline = read < kReads ? quad : wholeQuad;
            AddResult(outline.valid != 0 ? outline : DotsBox(c, read < kReads ? found : whole), bytes, order, columns,
                      rows, blocks);
            return true;
        }
        return false;
    };
    while (budgets.Positive()) {
        // The seed: most dots, weighted by the area of the block's first dot.
        BlockAnalyzer* seed = nullptr;
        float bestScore = 0.0f;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                BlockAnalyzer* b = blockAt(column, row).get();
                if (b == nullptr || b->processed != 0 || b->dots.size() < kMinSeedDots) continue;
                const double size = b->dots[0].size;
                const float score = static_cast<float>(static_cast<double>(b->dots.size()) * size * size);
                if (seed == nullptr || score > bestScore) {
                    seed = b;
                    bestScore = score;
                }
            }
        if (seed == nullptr) break;
        // When every seed left lies on a lattice already refused, the seeds left would
        // only spend the budgets on lattice tests and repeated refusals; after the last
        // pass nothing reads the budgets.
        if (lastPass && SeedsAllRefused(blocks, frameEdge)) break;

        seed->processed = 1;
        // A seed on a lattice already read and refused: the same search, reads and
        // refusal again, only their effect on the budgets is repeated. That effect
        // follows the lattice test below, which is left until the budgets are read.
        const size_t sinkCount = sink != nullptr ? sink->Count() : 0;
        int blockDelta = 0, gridSearchDelta = 0;
        if (RefusedAt(seed->dots[0], frameEdge, sinkCount, blockDelta, gridSearchDelta)) {
            budgets.Defer(std::move(blockAt(seed->column, seed->row)), blockDelta, gridSearchDelta);
            continue;
        }

        // The lattice test: the block's own spectrum, else that of its dots drawn alone.
        if (!LatticeTest(*seed, blockBudget)) continue;
        const int blockBefore = blockBudget, gridSearchBefore = gridSearchBudget;
        refusedRead = false;
        RefusedLattice lattice;
        lattice.frameEdge = frameEdge;
        lattice.sinkCount = sinkCount;

        const bool grown = SearchGrid(seed->dots, seed->dotsInfo, frameEdge);
        gridSearchBudget -= 1;
        if (seedTooDense && denseSeeds.size() < static_cast<size_t>(kDenseRetries))
            denseSeeds.push_back(DenseSeed{seed->dots, seed->dotsInfo, frameEdge, {Position(seed->dots[0])}});
        if (!grown || readGrid()) continue;
        lattice.refusedFirst = refusedRead;
        lattice.firstBlockDelta = blockBudget - blockBefore;
        lattice.firstGridSearchDelta = gridSearchBudget - gridSearchBefore;
        // Measured as far as the image allows, a lattice that ran up to the frame's edge
        // lacks the dots there: its cells near the edge are measured again up to it,
        // beyond which lies the background (the outer dots of a symbol drawn flush with
        // the frame are then measured whole), and it is read again when that found dots.
        if (!frameEdge && ExtendToFrameEdge(seed->dots[0]) && readGrid()) continue;
        if (!refusedRead) continue;
        lattice.blockDelta = blockBudget - blockBefore;
        lattice.gridSearchDelta = gridSearchBudget - gridSearchBefore;
        RememberRefused(std::move(lattice));
    }

    // Nothing read when no pass follows: other dots of the seeds refused for the dots
    // around them seed further searches, while the budgets last.
    if (!lastPass || !results.empty()) return;
    int retries = 0;
    for (DenseSeed& seed : denseSeeds)
        for (int i = NextDenseSeedDot(seed); i > 0 && retries < kDenseRetries; i = NextDenseSeedDot(seed)) {
            if (!budgets.Positive()) return;
            std::vector<VXDot> dots = seed.dots;
            std::swap(dots[0], dots[static_cast<size_t>(i)]);
            seed.tried.push_back(Position(dots[0]));
            // A dot of a lattice read and refused would only grow it again.
            int blockDelta = 0, gridSearchDelta = 0;
            if (RefusedAt(dots[0], seed.frameEdge, sink != nullptr ? sink->Count() : 0, blockDelta, gridSearchDelta))
                continue;
            ++retries;
            const bool grown = SearchGrid(dots, seed.info, seed.frameEdge);
            gridSearchBudget -= 1;
            if (!grown) continue;
            if (readGrid() || (!seed.frameEdge && ExtendToFrameEdge(dots[0]) && readGrid())) return;
        }
}

int Dotcode::NextDenseSeedDot(const DenseSeed& seed) {
    const float apart = 2.0f * std::max(seed.info.pitch1, seed.info.pitch2);
    for (size_t i = 1; i < seed.dots.size(); ++i) {
        const VXDot& d = seed.dots[i];
        bool near = false;
        for (const VXPoint& p : seed.tried) near = near || std::hypot(d.x - p.x, d.y - p.y) < apart;
        if (!near) return static_cast<int>(i);
    }
    return -1;
}

bool Dotcode::LatticeTest(BlockAnalyzer& seed, int& blockBudget) {
    seed.GetAnglesFFT(1);
    if (IsLattice(seed.dotsInfo)) {
        blockBudget -= 1;
        return true;
    }
    seed.GetAnglesFFT(0);
    blockBudget -= 2;
    return IsLattice(seed.dotsInfo);
}

void Dotcode::SeedBudgets::Defer(std::unique_ptr<BlockAnalyzer> seed, int blockDelta, int gridSearchDelta) {
    deferred.push_back(Deferred{std::move(seed), blockDelta, gridSearchDelta});
}

bool Dotcode::SeedBudgets::Positive() {
    // The bounds of the deferred seeds' effects: -1 or -2 for the lattice test, and the
    // refusal's deltas when it finds a lattice.
    long long blockLow = block, blockHigh = block, gridLow = gridSearch, gridHigh = gridSearch;
    for (const Deferred& d : deferred) {
        blockLow += std::min(-2 + d.blockDelta, -2);
        blockHigh += std::max(-1 + d.blockDelta, -2);
        gridLow += std::min(d.gridSearchDelta, 0);
        gridHigh += std::max(d.gridSearchDelta, 0);
    }
    if (blockLow > 0 && gridLow > 0) return true;
    if (blockHigh <= 0 || gridHigh <= 0) return false;
    for (Deferred& d : deferred)
        if (LatticeTest(*d.seed, block)) {
            block += d.blockDelta;
            gridSearch += d.gridSearchDelta;
        }
    deferred.clear();
    return block > 0 && gridSearch > 0;
}

bool Dotcode::SeedsAllRefused(const std::vector<std::unique_ptr<BlockAnalyzer>>& blocks, bool frameEdge) const {
    if (refused.empty()) return false;
    const size_t sinkCount = sink != nullptr ? sink->Count() : 0;
    int blockDelta = 0, gridSearchDelta = 0;
    for (const std::unique_ptr<BlockAnalyzer>& b : blocks)
        if (b != nullptr && b->processed == 0 && b->dots.size() >= kMinSeedDots &&
            !RefusedAt(b->dots[0], frameEdge, sinkCount, blockDelta, gridSearchDelta))
            return false;
    return true;
}

bool Dotcode::RefusedAt(const VXDot& seed, bool frameEdge, size_t sinkCount, int& blockDelta,
                        int& gridSearchDelta) const {
    for (const RefusedLattice& r : refused) {
        if (r.sinkCount != sinkCount) continue;
        // A first-pass lattice stands for the second pass only when its first read, the
        // one the second pass makes, was refused already.
        const bool same = r.frameEdge == frameEdge;
        if (!same && !(frameEdge && r.refusedFirst)) continue;
        for (const VXPoint& p : r.dots)
            if (std::fabs(p.x - seed.x) < 1.0f && std::fabs(p.y - seed.y) < 1.0f) {
                blockDelta = same ? r.blockDelta : r.firstBlockDelta;
                gridSearchDelta = same ? r.gridSearchDelta : r.firstGridSearchDelta;
                return true;
            }
    }
    return false;
}

void Dotcode::RememberRefused(RefusedLattice r) {
    const DotcodeContainer& c = *container;
    for (int y = latticeBounds.minY; y <= latticeBounds.maxY; ++y)
        for (int x = latticeBounds.minX; x <= latticeBounds.maxX; ++x)
            if (c.State(x, y) == kVXLatticeDot) {
                VXPoint p;
                p.x = c.Dot(x, y).x;
                p.y = c.Dot(x, y).y;
                r.dots.push_back(p);
            }
    refused.push_back(std::move(r));
}

void Dotcode::AddResult(const VXQuad& location, const std::vector<uint8_t>& bytes,
                        const std::vector<VXPointInt>& order, int columns, int rows,
                        std::vector<std::unique_ptr<BlockAnalyzer>>& blocks) {
    const DotcodeContainer& c = *container;
    BaseResult result;
    result.barcodeType = NSVexilon::Dotcode;
    result.decoderType = NSVexilon::Dotcode;
    result.barcodeTypeName = "Dotcode";
    for (int i = 0; i < 4; ++i) {
        result.location[i].x = location.corners[i].x;
        result.location[i].y = location.corners[i].y;
    }
    result.binaryData = bytes;
    result.textualData.assign(bytes.begin(), bytes.end());
    result.isGS1 = c.gs1Flag;
    if (c.gs1Flag != 0) result.extra["gs1"] = "1";
    results.push_back(result);
    if (sink != nullptr) sink->Accept(result);

    // Blocks under the symbol's corners are no seeds any more.
    for (const VXPointInt& cell : order) {
        if (cell.x < 0 || cell.x >= columns || cell.y < 0 || cell.y >= rows) continue;
        BlockAnalyzer* b = blocks[static_cast<size_t>(cell.y) * columns + cell.x].get();
        if (b == nullptr) continue;
        const float bx = static_cast<float>(cell.x * kBlockSize), by = static_cast<float>(cell.y * kBlockSize);
        for (const VXPoint& p : location.corners)
            if (p.x >= bx && p.x <= bx + kBlockSize && p.y >= by && p.y <= by + kBlockSize) b->processed = 1;
    }
}

std::vector<int> Dotcode::GetCodewordsOfRead(const VXRectInt& found, int read) {
    if (read == 0) return decoder.GetCodewordsFromBoundary(found);
    VXRectInt b = found;
    CellLine edge{};  // the grown side's new edge line
    switch (read) {
        case 1: b.maxX += 2; b.spanX += 2; edge = {b.maxX, b.minY, b.maxX, b.maxY}; break;
        case 2: b.minX -= 2; b.spanX += 2; edge = {b.minX, b.minY, b.minX, b.maxY}; break;
        case 3: b.maxY += 2; b.spanY += 2; edge = {b.minX, b.maxY, b.maxX, b.maxY}; break;
        case 4: b.minY -= 2; b.spanY += 2; edge = {b.minX, b.minY, b.maxX, b.minY}; break;
        default: return {};
    }
    // Every edge line of a DotCode symbol holds dots. A side grown to a line without any
    // lies past the symbol: its read is mostly erasures, which the correction can
    // complete into a longer message that was never printed.
    if (!HoldsDot(*container, edge)) return {};
    return decoder.GetCodewordsFromBoundary(b);
}
