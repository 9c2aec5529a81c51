/*
 * Turns the decoding speed into a container's starting budgets; the lattice states are left
 * uninitialised, so a search must reset them before they are read.
 */
#include "dotcode/DotcodeContainer.h"

#include <array>

namespace {

struct Budgets {
    int block;
    int gridSearch;
    int spiralGrowEvery;
    int dotRays;
};

// Fast, Normal, Slow, and the fallback for any other speed value.
constexpr std::array<Budgets, 4> kBudgets = {{{4, 2, 3, 7}, {10, 5, 5, 12}, {16, 8, 7, 16}, {10, 5, 5, 12}}};

// The unsigned cast makes negative speeds huge, so -1 takes row 3 just as 7 does.
const Budgets& BudgetsForSpeed(int speed) { return kBudgets[static_cast<unsigned>(speed) < 3u ? speed : 3]; }

}  // namespace

DotcodeContainer::DotcodeContainer(VXImage* image_, VXImagesSet* imagesSet_, VXRegion* region_,
                                   NSVexilon::Config* config_, int scale_)
    : image(image_), imagesSet(imagesSet_), region(region_), scale(scale_), config(config_) {
    const Budgets& b = BudgetsForSpeed(config != nullptr ? config->decodingSpeed : NSVexilon::Normal);
    blockBudget = b.block;
    gridSearchBudget = b.gridSearch;
    spiralGrowEvery = b.spiralGrowEvery;
    dotSpeedValue = b.dotRays;
}

// Dot hands out references to this one record, so it needs static lifetime.
const VXDot DotcodeContainer::kBlank;
