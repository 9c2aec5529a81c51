// What the two ways of following characters share: the entry checks of a block, the
// colour and kind of pattern expected after it, the pruning of children of one kind,
// and the bounds that keep the block tree finite on a busy image.
#pragma once

#include <utility>
#include <vector>

#include "oned/OnedBase.h"

// Depth bound of following: the children of a block at a level above this are kept
// but not followed themselves. A chain thus ends at level kVXMaxFollowLevel + 2 at the
// latest (a block at kVXMaxFollowLevel + 1 is followed, its children are not), and a
// symbol of more than kVXMaxFollowLevel + 3 patterns from its start to its stop, both
// counted, is not read: Code 128 beyond 59 symbol characters between the start and the
// check character (a digit pair of code set C, a shift or a code-set switch is one),
// Code 93 beyond 58 characters before its two check characters, Code 39 without a
// check character beyond 60. The bound keeps the block tree, and the recursion that
// grows it, shallow on a busy image; the chain path holds far more.
constexpr int kVXMaxFollowLevel = 59;
// Blocks one decoder may gather while following in one region. A real symbol needs a
// few per character; a busy image could otherwise multiply branches level by level.
constexpr size_t kVXMaxFollowedBlocks = 4096;
// Length of the chain-path buffer made for the chain search.
constexpr size_t kVXChainPathLength = 1500;

// What to look for after a block: the first run's colour, the kind requested from the
// matcher (0: any, 4: add-on digit, 8: add-on delimiter, 9: add-on start) and, for an
// add-on start, that its edge must lie away from the block (the far rule).
struct VXFollowRequest {
    int colour = 0;
    int type = 0;
    bool far = false;
};

// Colour and kind expected after block b (decoder d). A block followed from an add-on
// start or delimiter asks for a delimiter; scan-line following applies that rule only
// past the first level (parentNeedsLevel).
VXFollowRequest VXFollowRequestAfter(const OnedBase& d, const VXCharacterBlock& b, bool parentNeedsLevel);

// Width of the first character after block b over b's own width: a start shorter or
// longer than a character predicts it through the symbology's width ratio (or, without
// one, its element counts); any other block predicts a character as wide as itself.
float VXNextWidthFactor(const OnedBase& d, const VXCharacterBlock& b);

// Appends to the list the thresholds one following step (`followThresholdStep`) above
// and below t that it does not hold yet.
void VXAddNeighbourThresholds(const OnedBase& d, int t, std::vector<int>& thresholds);

// The values of the chain from its start to block index b, start first; empty when the
// parent links are broken.
std::vector<int> VXChainValues(const std::vector<VXCharacterBlock>& blocks, int b);

// Among blocks of one type in the candidate list, only the one with the smallest error
// ratio (quality per line) is kept.
void VXPruneSameType(const std::vector<VXCharacterBlock>& blocks, std::vector<int>& list);

// The lines that cross the place after a block disagree where two children of one kind
// but of different values fit their patterns alike (least mean errors within `tie`):
// the survivor of pruning is then dropped too, rather than one reading taken on a
// coin's toss. `all` holds the children before pruning, `list` the survivors. A tie
// of 0: no test.
void VXDropDisagreeing(const std::vector<VXCharacterBlock>& blocks, const std::vector<int>& all,
                       std::vector<int>& list, float tie);

// The stretch a child's start edge (corners 0 and 2) spans along a block's end edge
// (corners 1 to 3), in parts of that edge: {0, 1} is the whole edge, and is returned
// for an end edge of no length.
std::pair<float, float> VXStretchAlongEnd(const VXCharacterBlock& block, const VXCharacterBlock& child);

// Where two children of one kind but of different values follow a block, the survivor
// of pruning is dropped too when the other's stretch along the bars holds its own
// (within kVXConfinedSlack) and reaches beyond it by more than kVXConfinedReach in all,
// both in parts of the block's end edge: the lines beyond the survivor, on both sides or
// far on one, read another character in its place. Where two symbols overlap, the union
// of their bars forms a character only within the overlap, and the best fit of the place
// can be that one. Children side by side (one above a blot, the other below it) keep the
// better fit as before. Tested by the decoders that test
// ties (a `disagreeingTie` above 0): those of the wide/narrow symbologies, which have no
// check character of their own to refuse such a chain.
constexpr float kVXConfinedReach = 0.25f;
constexpr float kVXConfinedSlack = 0.05f;
void VXDropConfined(const std::vector<VXCharacterBlock>& blocks, const VXCharacterBlock& parent,
                    const std::vector<int>& all, std::vector<int>& list);

// Least mean matching error of a block over the thresholds it was read at.
float VXBestMeanError(const VXCharacterBlock& b);

// Entry checks common to both strategies: 1 when following from block b may go on.
bool VXMayFollow(OnedBase& d, int b);

// The decoding speed that sets the sample spacing of new lines.
inline NSVexilon::DecodingSpeed VXOnedSpeed(const NSVexilon::Config* config) {
    return static_cast<NSVexilon::DecodingSpeed>(config != nullptr ? config->decodingSpeed : NSVexilon::Normal);
}

// True when one more block may be added to the decoder's tree.
inline bool VXFollowBudgetLeft(const OnedBase& d) { return d.blocks.size() < kVXMaxFollowedBlocks; }
