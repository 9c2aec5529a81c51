// The calls the decode engine makes into preprocessing and the symbology decoders,
// gathered behind one table of functions. The defaults call the real subsystems; a
// test installs its own table to put fake decoders behind the same calls. This header
// is internal to the library and not part of its public interface.
#pragma once

#include <functional>
#include <vector>

#include "core/VXImage.h"
#include "dotcode/VXDotsInfo.h"
#include "engine/BaseResult.h"
#include "engine/Config.h"
#include "imaging/VXImagesSet.h"
#include "imaging/VXRegion.h"
#include "oned/VXSymbology.h"
#include "pdf417/VXPDFPreLocation.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"

struct VXDecoderPorts {
    using Config = NSVexilon::Config;

    // Preprocessing of a working frame; the caller owns the returned record.
    std::function<VXImageProcessingResult*(VXImage* frame, int useGPU, Config* config)> processImage;

    // 2D finder roads. A decoder call returns true and fills `out` when it read a symbol.
    std::function<std::vector<VXFinder>(VXRegion region, VXImage* image, std::vector<int> thresholds, int kinds,
                                        int rowStep)>
        findFinders;
    std::function<std::vector<VXFindersQR>(std::vector<VXFinder>* finders)> qrTriplets;
    std::function<bool(VXImage* image, VXFinder* finder, Config* config, BaseResult* out)> aztec;
    std::function<bool(VXImage* image, const VXFindersQR& triplet, Config* config, BaseResult* out)> qrStandard;
    std::function<bool(VXImage* image, const VXFinder& finder, Config* config, BaseResult* out)> qrMicro;
    std::function<Boundary2DResult(Config* config, VXImage* image, VXRegion* region, float sizePercent,
                                   int threshold, int polarity)>
        detectBoundaries;
    std::function<bool(VXImage* image, const Boundary2DResult& boundary, Config* config, BaseResult* out)>
        qrByBoundary;

    // Data Matrix and its direct-part-marking inputs.
    std::function<bool(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                       int attempt, BaseResult* out)>
        datamatrix;
    std::function<VXDotsInfo(VXRegion& region, VXImage& image)> regionDotsInfo;
    std::function<void(VXImage* src, VXImage* dst, VXRegion* region)> erode;
    std::function<void(VXImage* src, VXImage* dst, VXRegion* region)> dilate;
    std::function<void(VXImage* dilated, VXImage* eroded, VXImage* dst, VXRegion* region)> combine;

    // Linear symbols: the scan's results, in the order found.
    std::function<std::vector<BaseResult>(VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies,
                                          Config* config)>
        onedScan;
    std::function<int(VXPoint* location, std::vector<VXPoint>& edgePoints)> correctLocation;

    // DotCode hands its symbols to result acceptance itself; returns how many it read.
    std::function<int(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                      std::vector<BaseResult>* results)>
        dotcode;

    std::function<std::vector<VXPDFPreLocation>(VXImage* image, VXImage* angles, VXImage* magnitudes,
                                                VXRegion& region, float angle, int strips)>
        pdfColumns;
    std::function<bool(VXImage* image, std::vector<VXPDFPreLocation> preLocations, Config* config, BaseResult* out)>
        pdf;

    std::function<int(Config& config, BaseResult& result)> parse;
};

// The table the engine calls through.
const VXDecoderPorts& VXActiveDecoderPorts();
// The table that calls the real subsystems.
const VXDecoderPorts& VXDefaultDecoderPorts();
// Test hook: replaces the active table (null restores the defaults). The table must
// outlive every request that runs while it is installed.
void VXInstallDecoderPortsForTesting(const VXDecoderPorts* ports);
