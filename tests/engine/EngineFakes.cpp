/*
 * Stands in for the engine's decoders so that tests can script the answers and check the calls.
 * Most overrides first log an entry, then record arguments a test may inspect, then answer from a
 * scripted function or a preset value. Morphology writes no pixels: it names its output image in
 * imageNames, and Name later turns that image back into text for the log. Level images get
 * readable names once the test has pointed set at its image set.
 */
#include "EngineFakes.h"

#include "support/Regions.h"

#include <cstring>

// Shared by all FakeClock objects, since Read is static and has no object to ask; each constructor
// overwrites it, so no time carries over from an earlier test.
int64_t FakeClock::now = 0;

BaseResult MakeResult(int type, const std::string& payload, float x0, float y0, float x1, float y1) {
    BaseResult r;
    r.barcodeType = type;
    r.decoderType = type;
    r.binaryData.assign(payload.begin(), payload.end());
    r.textualData = payload;
    // Corners go round the rectangle: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
    r.location[0].x = x0;
    r.location[0].y = y0;
    r.location[1].x = x1;
    r.location[1].y = y0;
    r.location[2].x = x1;
    r.location[2].y = y1;
    r.location[3].x = x0;
    r.location[3].y = y1;
    return r;
}

static VXImage* Filled(int w, int h, uint8_t fill) {
    VXImage* im = VXNewImage(w, h);
    std::memset(im->data, fill, static_cast<size_t>(w) * h);
    return im;
}

std::unique_ptr<VXImagesSet> MakeImagesSet(int w, int h, uint8_t fill) {
    auto set = std::make_unique<VXImagesSet>();
    // Sizes round down at each level, so a width of 25 is followed by 12. Angles and magnitudes
    // are zero whatever the fill.
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
        set->grey[l] = Filled(w >> l, h >> l, fill);
        set->fixed[l] = Filled(w >> l, h >> l, fill);
        set->angles[l] = Filled(w >> l, h >> l, 0);
        set->magnitudes[l] = Filled(w >> l, h >> l, 0);
    }
    return set;
}

VXRegion MakeRegion(float x0, float y0, float x1, float y1, float score, int kind, float scale) {
    // RegionBox takes scale before score, the reverse of this function's own order.
    VXRegion r = RegionBox(x0, y0, x1, y1, scale, score);
    r.kind = kind;
    return r;
}

std::string FakeDecoders::Name(const VXImage* image) const {
    // Names given by Morphology come first. They are keyed by address, so an image allocated where
    // a named one was freed inherits its name until it is renamed.
    auto it = imageNames.find(image);
    if (it != imageNames.end()) return it->second;
    if (set != nullptr) {
        for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
            if (image == set->grey[l]) return "grey" + std::to_string(l);
            if (image == set->fixed[l]) return "fixed" + std::to_string(l);
        }
    }
    return "?";
}

void FakeDecoders::Log(const std::string& entry) {
    // Stored before the hook runs, so a hook that throws still leaves the entry in the log, while
    // the fake's later recording and answer are skipped.
    log.push_back(entry);
    if (onCall) onCall(entry);
}

bool FakeDecoders::Ask(const std::string& road, VXImage* image, int scale, BaseResult* out) {
    return answer ? answer(road, image, scale, out) : false;
}

VXImageProcessingResult* FakeDecoders::Preprocess(VXImage* frame, int, Config*) {
    if (process) return process(frame);
    auto* r = new VXImageProcessingResult();
    r->set = new VXImagesSet();
    return r;
}

void FakeDecoders::Morphology(VXMorphologyStep step, VXImage* first, VXImage*, VXImage* out, VXRegion*) {
    ++morphologyCalls;
    const std::string src = Name(first);
    if (step == VXMorphologyStep::Combine) {
        // Keeps the pass number: "dilated2" gives "combined2". The first image must therefore
        // carry a dilated name; substr throws on one shorter than 7 characters, such as "?".
        imageNames[out] = "combined" + src.substr(std::string("dilated").size());
        Log("make:" + imageNames[out]);
        return;
    }
    const std::string kind = step == VXMorphologyStep::Erode ? "eroded" : "dilated";
    // Repeating a step counts up, changing it starts again: eroding "grey0" gives "eroded1",
    // eroding that gives "eroded2", and dilating that gives "dilated1".
    int pass = 1;
    if (src.rfind(kind, 0) == 0) pass = std::stoi(src.substr(kind.size())) + 1;
    imageNames[out] = kind + std::to_string(pass);
    Log("make:" + imageNames[out] + "<" + src);
}

std::vector<VXFinder> FakeDecoders::FindFinders(const VXRegion& region, VXImage*, const std::vector<int>& thresholds,
                                                int kinds, int rowStep, int checksPerTile) {
    Log("finders");
    finderRegions.push_back(region);
    finderThresholds.push_back(thresholds);
    finderKinds.push_back(kinds);
    finderRowSteps.push_back(rowStep);
    finderChecksPerTile.push_back(checksPerTile);
    return finders;
}

std::vector<VXFindersQR> FakeDecoders::FindQRTriplets(std::vector<VXFinder>*) {
    Log("triplets");
    return triplets;
}

Boundary2DResult FakeDecoders::FindBoundary(Config*, VXImage*, VXRegion*, float, int, int) {
    Log("boundary");
    return boundary;
}

bool FakeDecoders::DecodeAztec(VXImage* image, VXFinder* finder, Config*, BaseResult* out) {
    Log("aztec" + std::to_string(finder->index));
    return Ask("aztec", image, 0, out);
}

bool FakeDecoders::DecodeQR(VXImage* image, const VXQRRoad& road, Config*, BaseResult* out, bool* tracked) {
    switch (road.kind) {
        case VXQRRoad::Triplet: {
            const VXFindersQR& t = *road.triplet;
            // Indices are joined without a separator, so finders 0, 1 and 2 log "qr012"; only
            // single digits stay unambiguous.
            Log("qr" + std::to_string(t.finders[0].index) + std::to_string(t.finders[1].index) +
                          std::to_string(t.finders[2].index));
            const bool read = Ask("qr", image, 0, out);
            // Written only after a failed read; on success the caller's value stays as it was.
            if (!read && tracked != nullptr) *tracked = timingTracked;
            return read;
        }
        case VXQRRoad::Micro:
            Log("micro" + std::to_string(road.finder->index));
            return Ask("micro", image, 0, out);
        case VXQRRoad::Boundary:
            Log("qrboundary");
            return Ask("qrboundary", image, 0, out);
    }
    return false;
}

bool FakeDecoders::DecodeDatamatrix(VXImage* image, VXImagesSet*, VXRegion* region, Config*, int scale, int,
                                    VXDatamatrixLooks*, BaseResult* out, const VXDatamatrixPassOver& passOver) {
    Log("dm:" + Name(image));
    // Looks calls append here too but not to scales, so the two lists stop matching by index once
    // one is made.
    passOvers.push_back(passOver);
    dmRegions.push_back(*region);
    scales.push_back(scale);
    return Ask("dm", image, scale, out);
}

bool FakeDecoders::DecodeDatamatrixLooks(VXDatamatrixLooks&, BaseResult* out, const VXDatamatrixPassOver& passOver) {
    Log("dmlooks");
    passOvers.push_back(passOver);
    // The script gets a null image on this road and must not read it.
    return Ask("dmlooks", nullptr, 0, out);
}

std::vector<VXPDFPreLocation> FakeDecoders::LocatePDF417(VXImage*, VXImage*, VXImage*, VXRegion& region,
                                                         float angle, int strips, float) {
    Log("pdfcolumns");
    pdfStrips.push_back(strips);
    pdfRegions.push_back(region);
    pdfAngles.push_back(angle);
    // One default location whatever the arguments, leaving the outcome to the "pdf" answer.
    return std::vector<VXPDFPreLocation>(1);
}

bool FakeDecoders::DecodePDF417(VXImage* image, std::vector<VXPDFPreLocation>, Config*, BaseResult* out) {
    Log("pdf");
    return Ask("pdf", image, 0, out);
}

int FakeDecoders::DecodeDotcode(VXImage* image, VXImagesSet*, VXRegion*, Config*, int scale, VXResultSink&) {
    Log("dotcode");
    // The scripted result stays local and never reaches the sink; the caller sees only the count.
    BaseResult out;
    return Ask("dotcode", image, scale, &out) ? 1 : 0;
}

VXDotsInfo FakeDecoders::FindDotsLattice(VXRegion&, VXImage&) {
    Log("dots");
    VXDotsInfo info;
    info.angle1 = latticeAngle;
    info.valid = 1;
    return info;
}

std::vector<BaseResult> FakeDecoders::ScanOned(VXImage* image, VXRegion* region, std::vector<VXSymbology> list,
                                               Config*) {
    Log("oned:" + Name(image));
    onedLists.push_back(list);
    // Read before the script runs, which may change the region.
    onedDone.push_back(region->done);
    return oned ? oned(image, region) : std::vector<BaseResult>{};
}

int FakeDecoders::CorrectLocation(VXPoint*, std::vector<VXPoint>&) {
    ++correctLocationCalls;
    return 0;
}

int FakeDecoders::Parse(Config& config, BaseResult& result) { return parse ? parse(config, result) : 2; }
