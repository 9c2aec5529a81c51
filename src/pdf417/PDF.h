// Front object of one PDF417 / MicroPDF417 attempt over a region's pre-locations.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "pdf417/VXPDFPreLocation.h"
#include "records/BaseResult.h"
#include "records/Config.h"

struct PDFContainer {
    VXImage* image = nullptr;
    NSVexilon::Config* config = nullptr;
    std::vector<VXPDFPreLocation> preLocations;
    BaseResult result;
};

class PDF {
public:
    PDF(VXImage* image, std::vector<VXPDFPreLocation> preLocations, NSVexilon::Config* config);
    ~PDF();
    PDF(const PDF&) = delete;
    PDF& operator=(const PDF&) = delete;

    // Sets `found` when a symbol was read into container->result; the argument is not read.
    int Decode(bool);

    PDFContainer* container;
    int found = 0;
};
