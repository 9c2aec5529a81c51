#include <gtest/gtest.h>

#include <vector>

#include "core/ScanLine.h"
#include "oned/OnedBase.h"
#include "oned/OnedFollowingShared.h"
#include "support/Points.h"
#include "support/TestNames.h"

namespace {

// Accepts every chain handed to it and records the values it saw.
class AcceptAll : public OnedBase {
public:
    explicit AcceptAll(NSVexilon::Config* config) : OnedBase(nullptr, config, nullptr) { symbology = 4; }
    int Decode(VXOnedDetectorResult* r) override {
        seen.push_back(r->values);
        r->valid = 1;
        return 1;
    }
    std::vector<std::vector<int>> seen;
};

// A block at chain position level, x0..x1 between lines y0 and y1, followed from
// parent; value is its index so that chains read as index lists.
VXCharacterBlock Node(int level, int type, int parent, int votes, float y1 = 20.0f) {
    VXCharacterBlock b;
    const float x0 = 10.0f * static_cast<float>(level);
    b.corners[0] = Pt(x0, 0);
    b.corners[1] = Pt(x0 + 10, 0);
    b.corners[2] = Pt(x0, y1);
    b.corners[3] = Pt(x0 + 10, y1);
    b.level = level;
    b.type = type;
    b.parent = parent;
    b.votes = votes;
    b.valid = 1;
    return b;
}

struct Tree {
    explicit Tree(std::vector<VXCharacterBlock> blocks) : decoder(&config) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i].value = static_cast<int>(i);
            if (blocks[i].parent >= 0) blocks[blocks[i].parent].children.push_back(static_cast<int>(i));
        }
        decoder.blocks = blocks;
        decoder.path.assign(kVXChainPathLength, 0);
    }
    NSVexilon::Config config;
    AcceptAll decoder;
};

constexpr int S = VXCharStart, D = VXCharData, P = VXCharStop;

struct ChainRow {
    const char* label;
    std::vector<VXCharacterBlock> blocks;
    std::vector<std::vector<int>> chains;  // handed to Decode
    int recorded = -1;                      // when more are recorded than decoded
};

void PrintTo(const ChainRow& row, std::ostream* os) { *os << row.label; }

class ChainBuilding : public testing::TestWithParam<ChainRow> {};

TEST_P(ChainBuilding, RecordsStartToStopPaths) {
    Tree t(GetParam().blocks);
    const int n = t.decoder.BuildDetectionResults();
    const int recorded = GetParam().recorded >= 0 ? GetParam().recorded : static_cast<int>(GetParam().chains.size());
    EXPECT_EQ(n, recorded);
    EXPECT_EQ(t.decoder.seen, GetParam().chains);
    EXPECT_EQ(t.decoder.detectorResults.size(), GetParam().chains.size());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ChainBuilding,
    testing::Values(
        ChainRow{"a start alone", {Node(0, S, -1, 1)}, {}},
        ChainRow{"start, data, stop", {Node(0, S, -1, 1), Node(1, D, 0, 0), Node(2, P, 1, 1)}, {{0, 1, 2}}},
        ChainRow{"a stop without quiet-zone votes", {Node(0, S, -1, 1), Node(1, D, 0, 0), Node(2, P, 1, 0)}, {}},
        ChainRow{"no stop", {Node(0, S, -1, 1), Node(1, D, 0, 1)}, {}},
        // Past a recorded stop the walk goes on; a leaf below it with votes is a chain.
        ChainRow{"leaf below a stop",
                 {Node(0, S, -1, 1), Node(1, P, 0, 1), Node(2, D, 1, 1)},
                 {{0, 1}, {0, 1, 2}}},
        ChainRow{"two branches in list order",
                 {Node(0, S, -1, 1), Node(1, D, 0, 0), Node(1, D, 0, 0), Node(2, P, 1, 1), Node(2, P, 2, 1)},
                 {{0, 1, 3}, {0, 2, 4}}},
        ChainRow{"two start blocks", {Node(0, S, -1, 1), Node(0, S, -1, 1), Node(1, P, 0, 1), Node(1, P, 1, 1)},
                 {{0, 2}, {1, 3}}},
        // The start blocks fill the whole list: the walk stops at its end.
        ChainRow{"only starts", {Node(0, S, -1, 1), Node(0, S, -1, 1)}, {}},
        ChainRow{"first and last ten times apart in height",
                 {Node(0, S, -1, 1), Node(1, P, 0, 1, 200.0f)}, {}, 1}),
    NameRowsByPrint());

TEST(ChainBuilding, LocationIsTheOuterCornersOfTheEnds) {
    Tree t({Node(0, S, -1, 1), Node(1, D, 0, 0), Node(2, P, 1, 1)});
    t.decoder.BuildDetectionResults();
    ASSERT_EQ(t.decoder.detectorResults.size(), 1u);
    const VXOnedDetectorResult& r = t.decoder.detectorResults[0];
    const float expected[4][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.location[k].x, expected[k][0]);
        EXPECT_EQ(r.location[k].y, expected[k][1]);
    }
    // Two points per block along the first line, then back along the last.
    ASSERT_EQ(r.locationPoints.size(), 12u);
    EXPECT_EQ(r.locationPoints[5].x, 30.0f);
    EXPECT_EQ(r.locationPoints[6].x, 30.0f);
    EXPECT_EQ(r.locationPoints[6].y, 20.0f);
    EXPECT_EQ(r.locationPoints[11].x, 0.0f);
    EXPECT_EQ(r.blockIndices, (std::vector<int>{0, 1, 2}));
}

TEST(ChainBuilding, PathDepthBoundsTheWalk) {
    Tree t({Node(0, S, -1, 1), Node(1, P, 0, 1)});
    t.decoder.path.assign(1, 0);  // room for the start only
    EXPECT_EQ(t.decoder.PutNextblock(0, 0), 0);
    EXPECT_EQ(t.decoder.PutNextblock(1, 1), 0);
    EXPECT_TRUE(t.decoder.chains.empty());
}

// Whether following from block 1 starts at all: a started pass empties the candidate
// cache, so a sentinel left in it tells.
bool FollowingStarts(Tree& t, int block) {
    ScanLine empty;
    std::vector<ScanLine*> lines = {&empty};
    t.decoder.scanLines = &lines;
    t.decoder.lineSpacing = 5.0f;
    t.decoder.candidates.assign(1, VXOnedCharResult());
    t.decoder.CheckNextCharacterOnScanlines(block);
    t.decoder.scanLines = nullptr;
    return t.decoder.candidates.empty();
}

TEST(Following, EntryChecks) {
    struct Row {
        const char* label;
        int startValueAfter;  // first character the start check read
        int type;             // of block 1
        int valid;
        bool starts;
    };
    for (const Row& row : {Row{"first character as read with the start", 1, D, 1, true},
                           Row{"another first character", 7, D, 1, false}, Row{"a stop", 1, P, 1, false},
                           Row{"an invalid block", 1, D, 0, false}}) {
        Tree t({Node(0, S, -1, 1), Node(1, row.type, 0, 0)});
        t.decoder.charactersAfterStart = 1;
        t.decoder.blocks[0].valueAfterStart = row.startValueAfter;
        t.decoder.blocks[1].valid = row.valid;
        EXPECT_EQ(FollowingStarts(t, 1), row.starts) << row.label;
    }
}

TEST(FollowingPruning, KeepsTheBestBlockOfEachType) {
    std::vector<VXCharacterBlock> blocks(4);
    const int types[] = {D, D, P, D};
    const float quality[] = {4.0f, 1.0f, 3.0f, 2.0f};
    for (int i = 0; i < 4; ++i) {
        blocks[i].type = types[i];
        blocks[i].quality = quality[i];
        blocks[i].lines = 2;
    }
    std::vector<int> list = {0, 1, 2, 3};
    VXPruneSameType(blocks, list);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
}

// A parent whose end edge runs down x = 10 from y 0 to 100, and two children beside it
// along the bars (y0..y1), the first the survivor of pruning. The survivor is dropped
// only where the other child of another value holds its stretch and reaches well past it.
TEST(FollowingPruning, DropsASurvivorConfinedWithinAnotherValue) {
    struct Row {
        const char* label;
        float survivor0, survivor1, other0, other1;
        int otherValue, otherType;
        bool kept;
    };
    const Row rows[] = {
        {"within the other, which reaches far past it", 20, 60, 0, 100, 9, D, false},
        {"within the other, which reaches far past one end", 0, 60, 0, 100, 9, D, false},
        {"within the other, which reaches a little past it", 10, 90, 0, 100, 9, D, true},
        {"beside the other (one above a blot, one below it)", 0, 40, 45, 100, 9, D, true},
        {"overlapping the other without lying within it", 30, 80, 0, 60, 9, D, true},
        {"holding the other", 0, 100, 20, 60, 9, D, true},
        {"within one of its own value", 20, 60, 0, 100, 5, D, true},
        {"within one of another kind", 20, 60, 0, 100, 9, P, true},
    };
    for (const Row& row : rows) {
        VXCharacterBlock parent;
        parent.corners[0] = Pt(0, 0);
        parent.corners[1] = Pt(10, 0);
        parent.corners[2] = Pt(0, 100);
        parent.corners[3] = Pt(10, 100);
        std::vector<VXCharacterBlock> blocks(2);
        auto place = [](VXCharacterBlock& b, float y0, float y1) {
            b.corners[0] = Pt(10, y0);
            b.corners[1] = Pt(20, y0);
            b.corners[2] = Pt(10, y1);
            b.corners[3] = Pt(20, y1);
        };
        place(blocks[0], row.survivor0, row.survivor1);
        place(blocks[1], row.other0, row.other1);
        blocks[0].type = D;
        blocks[0].value = 5;
        blocks[1].type = row.otherType;
        blocks[1].value = row.otherValue;
        std::vector<int> list = {0};
        VXDropConfined(blocks, parent, {0, 1}, list);
        EXPECT_EQ(list.size() == 1, row.kept) << row.label;
    }
}

}  // namespace
