/*
 * Connects the engine to the decoders, imaging and parsers: the decode members build a front
 * object on the given image, run it, and copy its result record out only when something was read.
 * The front objects last for one call, except a Data Matrix attempt that read nothing, which can
 * stay in a VXDatamatrixLooks until DecodeDatamatrixLooks finishes it. The engine reaches these
 * members through VXFamilies(), which picks between the one real object and an installed
 * replacement.
 */
#include "engine/DecoderFamilies.h"

#include <atomic>
#include <memory>
#include <utility>

#include "dotcode/Dotcode.h"
#include "imaging/VXImageProcessing.h"
#include "imaging/VXImageProcessing_SW.h"
#include "oned/OnedBase.h"
#include "oned/OnedMain.h"
#include "parsers/Parser.h"
#include "pdf417/PDF.h"
#include "pdf417/VXGetPDFColumns.h"
#include "records/PreprocessingOptions.h"
#include "twod/VXCommon2D.h"
#include "twod/aztec/Aztec.h"
#include "twod/datamatrix/Datamatrix.h"
#include "twod/qr/QR.h"

VXImageProcessingResult* VXDecoderFamilies::Preprocess(VXImage* frame, int useGPU, Config* config) {
    return VXImageProcessing::ProcessImage(frame, useGPU, VXPreprocessingOptionsFor(config));
}

void VXDecoderFamilies::Morphology(VXMorphologyStep step, VXImage* first, VXImage* second, VXImage* out,
                                   VXRegion* roi) {
    // Erode and Dilate ignore second, so callers may pass null there; only Combine needs both
    // inputs.
    switch (step) {
        case VXMorphologyStep::Erode: VXImageProcessing_SW::ErodeImage(first, out, 1, roi); break;
        case VXMorphologyStep::Dilate: VXImageProcessing_SW::DilateImage(first, out, 1, roi); break;
        case VXMorphologyStep::Combine: VXImageProcessing_SW::CombineErodedDilatedImage(first, second, out, roi); break;
    }
}

std::vector<VXFinder> VXDecoderFamilies::FindFinders(const VXRegion& region, VXImage* image,
                                                     const std::vector<int>& thresholds, int kinds, int rowStep,
                                                     int checksPerTile) {
    return VXCommon2D::SearchForFinderPatternsInRegion(region, image, thresholds, kinds, rowStep, checksPerTile);
}

VXFinderSearchBox VXDecoderFamilies::FinderSearchBox(const VXRegion& region, const VXImage* image) {
    return VXCommon2D::FinderSearchBox(region, image);
}

std::vector<VXFindersQR> VXDecoderFamilies::FindQRTriplets(std::vector<VXFinder>* finders) {
    return VXCommon2D::GetQRFinderTriplets(finders);
}

Boundary2DResult VXDecoderFamilies::FindBoundary(Config* config, VXImage* image, VXRegion* region, float sizePercent,
                                                 int threshold, int polarity) {
    return VXCommon2D::DetectBoundaries(config, image, region, sizePercent, threshold, polarity);
}

bool VXDecoderFamilies::DecodeAztec(VXImage* image, VXFinder* finder, Config* config, BaseResult* out) {
    Aztec aztec(image, finder, config);
    aztec.Decode();
    // On a failed read out is left untouched, so the caller must go by the return value and not by
    // the record.
    if (aztec.decoded == 0) return false;
    *out = aztec.container->result;
    return true;
}

bool VXDecoderFamilies::DecodeQR(VXImage* image, const VXQRRoad& road, Config* config, BaseResult* out,
                                 bool* timingTracked) {
    // A located boundary needs no finder, so this road builds its front object straight on the
    // image and never writes timingTracked.
    if (road.kind == VXQRRoad::Boundary) {
        QR qr(image, *road.boundary, config);
        qr.DecodeByBoundary(*road.boundary);
        if (qr.found == 0) return false;
        *out = qr.container->result;
        return true;
    }
    // The triplet and Micro roads decode into a container the caller keeps; it holds a
    // full-size module grid, so it lives on the heap.
    auto container = road.kind == VXQRRoad::Triplet ? std::make_unique<QRContainer>(image, *road.triplet)
                                                    : std::make_unique<QRContainer>(image, *road.finder);
    // The front object is built from the container, so the configuration is put in place first.
    // The container is also declared before qr and therefore destroyed after it, which keeps the
    // pointer qr was given valid throughout.
    container->config = config;
    QR qr(container.get());
    if (road.kind == VXQRRoad::Triplet)
        qr.DecodeStandard();
    else
        qr.DecodeMicro();
    if (qr.found == 0) {
        // Written only when a triplet reads nothing. After a successful read, or on the Micro
        // road, the caller's variable keeps its old value, so it has to be initialised before the
        // call.
        if (timingTracked != nullptr && road.kind == VXQRRoad::Triplet) *timingTracked = container->timingTracked;
        return false;
    }
    *out = container->result;
    return true;
}

// Defined here and not in the header, where Datamatrix is only declared: destroying the unique_ptr
// needs the complete type.
VXDatamatrixLooks::VXDatamatrixLooks() = default;
VXDatamatrixLooks::~VXDatamatrixLooks() = default;

bool VXDecoderFamilies::DecodeDatamatrix(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config,
                                         int scale, int attempt, VXDatamatrixLooks* looks, BaseResult* out,
                                         const VXDatamatrixPassOver& passOver) {
    // Without a place to hold the attempt, the whole read happens now and the object is dropped on
    // return, whatever it found.
    if (looks == nullptr) {
        Datamatrix datamatrix(image, images, region, config, scale);
        datamatrix.passOver = passOver;
        datamatrix.DecodeReworked(attempt);
        if (datamatrix.resultCount <= 0) return false;
        *out = datamatrix.container->result;
        return true;
    }
    // The held attempt reads its own copy of the region: the caller's may change
    // before the second looks run.
    looks->held_.reset();
    // The held object points at this copy, so the old attempt is dropped before the copy is
    // overwritten, and looks must stay where it is while an attempt is held. Since region_ is
    // declared before held_, it also outlives the attempt on destruction.
    looks->region_ = *region;
    auto datamatrix = std::make_unique<Datamatrix>(image, images, &looks->region_, config, scale);
    datamatrix->passOver = passOver;
    datamatrix->DecodeOwn(attempt);
    // After a successful read nothing is held, so a later DecodeDatamatrixLooks on the same looks
    // returns false at once. The same is true if the decode throws, because held_ was reset
    // beforehand.
    if (datamatrix->resultCount > 0) {
        *out = datamatrix->container->result;
        return true;
    }
    looks->held_ = std::move(datamatrix);
    return false;
}

bool VXDecoderFamilies::DecodeDatamatrixLooks(VXDatamatrixLooks& looks, BaseResult* out,
                                              const VXDatamatrixPassOver& passOver) {
    // Taking the attempt out first empties looks on every path, exceptions included, so the second
    // looks of one attempt run at most once. A null here means that nothing was held.
    const std::unique_ptr<Datamatrix> datamatrix = std::move(looks.held_);
    if (datamatrix == nullptr) return false;
    // Replaces the filter the attempt was built with. The first attempt runs with an empty one,
    // and the fallbacks supply theirs once the region's other decoders have run.
    datamatrix->passOver = passOver;
    datamatrix->SecondLooks();
    if (datamatrix->resultCount <= 0) return false;
    *out = datamatrix->container->result;
    return true;
}

std::vector<VXPDFPreLocation> VXDecoderFamilies::LocatePDF417(VXImage* image, VXImage* angles, VXImage* magnitudes,
                                                              VXRegion& region, float angle, int strips,
                                                              float minSpan) {
    return VXGetPDFColumns(image, angles, magnitudes, region, angle, strips, minSpan);
}

bool VXDecoderFamilies::DecodePDF417(VXImage* image, std::vector<VXPDFPreLocation> preLocations, Config* config,
                                     BaseResult* out) {
    // The candidates arrive by value and are moved on, so the caller's list is copied at most
    // once, when it is passed in.
    PDF pdf(image, std::move(preLocations), config);
    pdf.Decode(true);
    if (pdf.found == 0) return false;
    *out = pdf.container->result;
    return true;
}

int VXDecoderFamilies::DecodeDotcode(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                                     VXResultSink& sink) {
    Dotcode dotcode(image, images, region, config, scale, &sink);
    dotcode.Decode();
    // Only the count is returned: the symbols themselves went to the sink during Decode, and the
    // object's own list ends with this call.
    return static_cast<int>(dotcode.results.size());
}

VXDotsInfo VXDecoderFamilies::FindDotsLattice(VXRegion& region, VXImage& image) {
    return VXGetRegionDotsInfo(region, image);
}

std::vector<BaseResult> VXDecoderFamilies::ScanOned(VXImage* image, VXRegion* region,
                                                    std::vector<VXSymbology> symbologies, Config* config) {
    OnedMain oned(image, region, std::move(symbologies), config);
    oned.Scan();
    // A member of a local object is not moved implicitly on return, so the explicit move avoids
    // copying every result record just before oned is destroyed.
    return std::move(oned.results);
}

int VXDecoderFamilies::CorrectLocation(VXPoint* location, std::vector<VXPoint>& points) {
    return OnedBase::CorrectLocation(location, points);
}

int VXDecoderFamilies::Parse(Config& config, BaseResult& result) { return NSVexilon::Parser::Parse(config, result); }

namespace {

// Null means the real families are in use. The release store and the acquire load pair up, so a
// worker that sees an installed object also sees it fully constructed.
std::atomic<VXDecoderFamilies*> installed{nullptr};

}  // namespace

VXDecoderFamilies& VXFamilies() {
    // Never destroyed: detached workers may still decode while the process exits.
    static VXDecoderFamilies* real = new VXDecoderFamilies();
    // The pointer is read afresh on every call, so installing or restoring families takes effect
    // at the next call, even in the middle of a running request.
    VXDecoderFamilies* f = installed.load(std::memory_order_acquire);
    return f != nullptr ? *f : *real;
}

void VXInstallDecoderFamiliesForTesting(VXDecoderFamilies* families) {
    installed.store(families, std::memory_order_release);
}
