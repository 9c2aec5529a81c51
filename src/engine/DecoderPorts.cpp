/*
 * Fills a table of function objects with adapters to the concrete decoders and image routines, and
 * keeps the pointer that selects which table is in use. Most decoder adapters follow one path:
 * build the decoder on the stack, run it, test its found flag or count, and copy the result out
 * only on success. The image and search adapters forward their arguments directly. A lookup reads
 * the shared atomic pointer and falls back to the lazily built default table when it is null.
 */
#include "engine/DecoderPorts.h"

#include <atomic>
#include <utility>

#include "dotcode/Dotcode.h"
#include "imaging/VXImageProcessing.h"
#include "imaging/VXImageProcessing_SW.h"
#include "oned/OnedBase.h"
#include "oned/OnedMain.h"
#include "parsers/Parser.h"
#include "pdf417/PDF.h"
#include "pdf417/VXGetPDFColumns.h"
#include "twod/VXCommon2D.h"
#include "twod/aztec/Aztec.h"
#include "twod/datamatrix/Datamatrix.h"
#include "twod/qr/QR.h"

namespace {

using NSVexilon::Config;

// Shared tail of the standard and Micro adapters. The container belongs to the caller and must
// outlive this call's decoder, which holds a pointer to it; the config is stored in it before the
// decoder is constructed.
bool RunQR(QRContainer& container, Config* config, bool micro, BaseResult* out) {
    container.config = config;
    QR qr(&container);
    if (micro)
        qr.DecodeMicro();
    else
        qr.DecodeStandard();
    // On a miss `out` keeps whatever the caller had in it, so the return value has to be checked
    // first.
    if (qr.found == 0) return false;
    *out = container.result;
    return true;
}

// The lambdas capture nothing and build their decoders per call, so the table itself carries no
// state from one request to the next.
VXDecoderPorts MakeDefaultPorts() {
    VXDecoderPorts p;
    p.processImage = [](VXImage* frame, int useGPU, Config* config) {
        return VXImageProcessing::ProcessImage(frame, useGPU, config);
    };
    p.findFinders = [](VXRegion region, VXImage* image, std::vector<int> thresholds, int kinds, int rowStep) {
        return VXCommon2D::SearchForFinderPatternsInRegion(region, image, std::move(thresholds), kinds, rowStep);
    };
    p.qrTriplets = [](std::vector<VXFinder>* finders) { return VXCommon2D::GetQRFinderTriplets(finders); };
    // The finder goes in by pointer, so changes the decoder makes to it stay visible to the caller
    // even when this returns false.
    p.aztec = [](VXImage* image, VXFinder* finder, Config* config, BaseResult* out) {
        Aztec aztec(image, finder, config);
        aztec.Decode();
        if (aztec.decoded == 0) return false;
        *out = aztec.container->result;
        return true;
    };
    p.qrStandard = [](VXImage* image, const VXFindersQR& triplet, Config* config, BaseResult* out) {
        QRContainer container(image, triplet);
        return RunQR(container, config, false, out);
    };
    p.qrMicro = [](VXImage* image, const VXFinder& finder, Config* config, BaseResult* out) {
        QRContainer container(image, finder);
        return RunQR(container, config, true, out);
    };
    p.detectBoundaries = [](Config* config, VXImage* image, VXRegion* region, float sizePercent, int threshold,
                            int polarity) {
        return VXCommon2D::DetectBoundaries(config, image, region, sizePercent, threshold, polarity);
    };
    p.qrByBoundary = [](VXImage* image, const Boundary2DResult& boundary, Config* config, BaseResult* out) {
        QR qr(image, boundary, config);
        qr.DecodeByBoundary(boundary);
        if (qr.found == 0) return false;
        *out = qr.container->result;
        return true;
    };
    p.datamatrix = [](VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                      int attempt, BaseResult* out) {
        Datamatrix dm(image, images, region, config, scale);
        dm.Decode(attempt);
        // A count of 0 or below is a miss; a count of 2 still hands back just the container's one
        // result.
        if (dm.resultCount <= 0) return false;
        *out = dm.container->result;
        return true;
    };
    p.regionDotsInfo = [](VXRegion& region, VXImage& image) { return VXGetRegionDotsInfo(region, image); };
    p.erode = [](VXImage* src, VXImage* dst, VXRegion* region) {
        VXImageProcessing_SW::ErodeImage(src, dst, 1, region);
    };
    p.dilate = [](VXImage* src, VXImage* dst, VXRegion* region) {
        VXImageProcessing_SW::DilateImage(src, dst, 1, region);
    };
    // Dilated comes first and eroded second, the reverse of the function's name; both are the same
    // pointer type, so a swap would compile unnoticed.
    p.combine = [](VXImage* dilated, VXImage* eroded, VXImage* dst, VXRegion* region) {
        VXImageProcessing_SW::CombineErodedDilatedImage(dilated, eroded, dst, region);
    };
    p.onedScan = [](VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies, Config* config) {
        OnedMain oned(image, region, std::move(symbologies), config);
        oned.Scan();
        // A member is not moved implicitly on return; without the move the whole vector would be
        // copied just before the scanner is destroyed.
        return std::move(oned.results);
    };
    p.correctLocation = [](VXPoint* location, std::vector<VXPoint>& points) {
        return OnedBase::CorrectLocation(location, points);
    };
    p.dotcode = [](VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                   std::vector<BaseResult>* results) {
        Dotcode dotcode(image, images, region, config, scale, results);
        dotcode.Decode();
        return static_cast<int>(dotcode.results.size());
    };
    p.pdfColumns = [](VXImage* image, VXImage* angles, VXImage* magnitudes, VXRegion& region, float angle,
                      int strips) { return VXGetPDFColumns(image, angles, magnitudes, region, angle, strips); };
    p.pdf = [](VXImage* image, std::vector<VXPDFPreLocation> preLocations, Config* config, BaseResult* out) {
        PDF pdf(image, std::move(preLocations), config);
        pdf.Decode(true);
        if (pdf.found == 0) return false;
        *out = pdf.container->result;
        return true;
    };
    p.parse = [](Config& config, BaseResult& result) { return NSVexilon::Parser::Parse(config, result); };
    return p;
}

std::atomic<const VXDecoderPorts*> activePorts{nullptr};

}  // namespace

const VXDecoderPorts& VXDefaultDecoderPorts() {
    // Initialisation of a local static is thread-safe, so concurrent first callers share one fully
    // built table.
    static const VXDecoderPorts ports = MakeDefaultPorts();
    return ports;
}

const VXDecoderPorts& VXActiveDecoderPorts() {
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another thread installs a table in between.
    const VXDecoderPorts* p = activePorts.load(std::memory_order_acquire);
    return p != nullptr ? *p : VXDefaultDecoderPorts();
}

void VXInstallDecoderPortsForTesting(const VXDecoderPorts* ports) {
    // The release store pairs with the acquire load: a thread that sees the pointer also sees the
    // table entries written before it. References obtained earlier keep naming the previous table.
    activePorts.store(ports, std::memory_order_release);
}
