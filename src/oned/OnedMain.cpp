#include "oned/OnedMain.h"

#include <utility>

OnedMain::OnedMain(VXImage* image_, VXRegion* region_, std::vector<VXSymbology> symbologies_,
                   NSVexilon::Config* config_)
    : image(image_), region(region_), symbologies(std::move(symbologies_)), config(config_) {}

OnedMain::~OnedMain() = default;

// No linear decoder is built yet: the scan finds nothing.
void OnedMain::Scan() {}
