// Front object of one PDF417 / MicroPDF417 attempt over a region's pre-locations.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "pdf417/PDFContainer.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/VXPDFPreLocation.h"
#include "records/Config.h"

class PDF {
public:
    // The pre-locations must be in the pixel coordinates of `image`.
    PDF(VXImage* image, std::vector<VXPDFPreLocation> preLocations, NSVexilon::Config* config);
    ~PDF();
    PDF(const PDF&) = delete;
    PDF& operator=(const PDF&) = delete;

    // Sets `found` when a symbol was read into container->result; the argument is not read.
    int Decode(bool);
    // Builds the MicroPDF417 row-address tables on first use; safe from any thread.
    static void StaticInitialize();

    PDFContainer* container;  // owned
    PDFDetector detector;     // works on `container`
    int found = 0;
};
