// The engine's only way into the layers below it. Dispatch, result acceptance and both
// decode roads call the members of VXFamilies() and nothing else of imaging, the
// decoder families or the parsers. Each decoder family has one entry, which builds the
// family's front object and runs its decode call once; the other members are the few
// services the dispatch needs of a layer (preprocessing, morphology, finder search,
// pre-location, lattice angle, location refit). The bodies are in DecoderFamilies.cpp.
//
// Engine tests derive from VXDecoderFamilies, override the members they fake and
// install the object for the lifetime of a test; members they leave alone run the real
// code. This header is internal to the library.
//
// Conventions: a decoder entry returns true when it read a symbol and then fills
// `out` with the front object's result record, in the coordinates of the image it was
// given; it changes nothing else the caller owns. The 1D scan returns every symbol it
// read, in order. DotCode hands its symbols to the sink while it decodes and returns
// how many it read.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "dotcode/VXDotsInfo.h"
#include "imaging/VXImagesSet.h"
#include "oned/VXSymbology.h"
#include "pdf417/VXPDFPreLocation.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "records/ResultSink.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"

// One of the three QR roads: a finder triplet (QR), one QR finder (Micro QR) or a
// located symbol boundary. The road refers to its input; it lives for one call.
struct VXQRRoad {
    enum Kind { Triplet, Micro, Boundary };
    Kind kind;
    const VXFindersQR* triplet = nullptr;
    const VXFinder* finder = nullptr;
    const Boundary2DResult* boundary = nullptr;

    static VXQRRoad Of(const VXFindersQR& t) { return {Triplet, &t, nullptr, nullptr}; }
    static VXQRRoad Of(const VXFinder& f) { return {Micro, nullptr, &f, nullptr}; }
    static VXQRRoad Of(const Boundary2DResult& b) { return {Boundary, nullptr, nullptr, &b}; }
};

class Datamatrix;

// Boundaries Data Matrix's rescuing looks leave unread, by their corners in the pixels
// of the image read.
using VXDatamatrixPassOver = std::function<bool(const VXPoint* corners)>;

// A Data Matrix attempt that read nothing, kept with the region it ran on so that its
// second looks can run later, after the other decoders of the region; empty until a
// held attempt fills it. Lives for one region at one scale.
class VXDatamatrixLooks {
public:
    VXDatamatrixLooks();
    ~VXDatamatrixLooks();
    VXDatamatrixLooks(const VXDatamatrixLooks&) = delete;
    VXDatamatrixLooks& operator=(const VXDatamatrixLooks&) = delete;

private:
    friend class VXDecoderFamilies;
    VXRegion region_;
    std::unique_ptr<Datamatrix> held_;
};

// The direct-part-marking morphology steps. Erode and Dilate read `first`; Combine
// reads the dilated image in `first` and the eroded one in `second`.
enum class VXMorphologyStep { Erode, Dilate, Combine };

class VXDecoderFamilies {
public:
    using Config = NSVexilon::Config;

    VXDecoderFamilies() = default;
    VXDecoderFamilies(const VXDecoderFamilies&) = delete;
    VXDecoderFamilies& operator=(const VXDecoderFamilies&) = delete;
    virtual ~VXDecoderFamilies() = default;

    // imaging: the working frame's image set and candidate regions (the caller owns
    // the record), and one morphology step into `out` over the region `roi`.
    virtual VXImageProcessingResult* Preprocess(VXImage* frame, int useGPU, Config* config);
    virtual void Morphology(VXMorphologyStep step, VXImage* first, VXImage* second, VXImage* out, VXRegion* roi);

    // twod (shared by Aztec and QR): the finders of a region, the QR triplets among
    // them, and the boundary of a QR symbol the finders missed.
    virtual std::vector<VXFinder> FindFinders(const VXRegion& region, VXImage* image, const std::vector<int>& thresholds,
                                              int kinds, int rowStep, int checksPerTile);
    // The pixels FindFinders scans for the region: its finders depend on the region
    // through them alone.
    virtual VXFinderSearchBox FinderSearchBox(const VXRegion& region, const VXImage* image);
    virtual std::vector<VXFindersQR> FindQRTriplets(std::vector<VXFinder>* finders);
    virtual Boundary2DResult FindBoundary(Config* config, VXImage* image, VXRegion* region, float sizePercent,
                                          int threshold, int polarity);

    // twod/aztec: Aztec::Decode from one bullseye.
    virtual bool DecodeAztec(VXImage* image, VXFinder* finder, Config* config, BaseResult* out);
    // twod/qr: QR::DecodeStandard, DecodeMicro or DecodeByBoundary, by road. A triplet
    // that reads nothing sets *timingTracked (when given) to whether some grid it
    // sampled was crossed by both timing tracks, which only a QR symbol shows.
    virtual bool DecodeQR(VXImage* image, const VXQRRoad& road, Config* config, BaseResult* out,
                          bool* timingTracked = nullptr);
    // twod/datamatrix: Datamatrix::Decode(attempt) on one region at one scale. With
    // `looks`, the second looks of an attempt that read nothing are held there instead
    // of run; DecodeDatamatrixLooks runs them (and empties `looks`). Without, the image
    // is one reworked after those looks read nothing (Datamatrix::DecodeReworked).
    // `passOver` names the boundaries the reads of a reworked image, and the second
    // looks, leave unread (Datamatrix::passOver); empty, none.
    virtual bool DecodeDatamatrix(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                                  int attempt, VXDatamatrixLooks* looks, BaseResult* out,
                                  const VXDatamatrixPassOver& passOver);
    virtual bool DecodeDatamatrixLooks(VXDatamatrixLooks& looks, BaseResult* out,
                                       const VXDatamatrixPassOver& passOver);

    // pdf417: the candidates of column pre-location (column edges at least `minSpan`
    // long), and PDF::Decode over them.
    virtual std::vector<VXPDFPreLocation> LocatePDF417(VXImage* image, VXImage* angles, VXImage* magnitudes,
                                                       VXRegion& region, float angle, int strips, float minSpan);
    virtual bool DecodePDF417(VXImage* image, std::vector<VXPDFPreLocation> preLocations, Config* config,
                              BaseResult* out);

    // dotcode: Dotcode::Decode, and the dot-lattice angle of a region (read by the Data
    // Matrix direct-part-marking retries).
    virtual int DecodeDotcode(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                              VXResultSink& sink);
    virtual VXDotsInfo FindDotsLattice(VXRegion& region, VXImage& image);

    // oned: OnedMain::Scan over the listed symbologies, and the refit of a 1D result's
    // corners from its scan-line points.
    virtual std::vector<BaseResult> ScanOned(VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies,
                                             Config* config);
    virtual int CorrectLocation(VXPoint* location, std::vector<VXPoint>& points);

    // parsers: NSVexilon::Parser::Parse of an accepted result.
    virtual int Parse(Config& config, BaseResult& result);
};

// The families the engine calls: the real ones unless a test installed its own.
VXDecoderFamilies& VXFamilies();
// Test hook: puts `families` behind every engine call (null restores the real ones).
// The object must outlive every request that runs while it is installed.
void VXInstallDecoderFamiliesForTesting(VXDecoderFamilies* families);

// Runs one call into a family: one decoder attempt. Memory exhaustion leaves the
// request as std::bad_alloc. Any other failure inside the family (an array size it
// could not form included) ends that attempt only: it gives `failed`, and what the
// frame decoded before it stays.
template <typename Attempt, typename Result>
Result VXAttempt(Attempt&& attempt, Result failed) {
    try {
        return attempt();
    } catch (const std::bad_array_new_length&) {
        return failed;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return failed;
    }
}
