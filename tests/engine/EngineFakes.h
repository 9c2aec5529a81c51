// Fake decoders and preprocessing for the engine tests: every call into a decoder is
// logged, and each decoder answers from a small script.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DecoderFamilies.h"
#include "engine/VXClock.h"

// A result of the given type at an axis-aligned rectangle (level coordinates).
BaseResult MakeResult(int type, const std::string& payload, float x0, float y0, float x1, float y1);

// An image set whose grey and illumination-corrected pyramids are filled with `fill`,
// with angle and magnitude images; level n is (w >> n) x (h >> n).
std::unique_ptr<VXImagesSet> MakeImagesSet(int w, int h, uint8_t fill);

// A region with its corners on the rectangle, in level-0 pixels.
VXRegion MakeRegion(float x0, float y0, float x1, float y1, float score, int kind, float scale);

// Logs every call the engine makes into the families and answers from the scripts.
struct FakeDecoders : VXDecoderFamilies {
    std::vector<std::string> log;

    // Scripted answers; an empty function finds nothing.
    std::vector<VXFinder> finders;
    std::vector<VXFindersQR> triplets;
    std::function<bool(const std::string& road, VXImage* image, int scale, BaseResult* out)> answer;
    std::function<std::vector<BaseResult>(VXImage* image, VXRegion* region)> oned;
    Boundary2DResult boundary;
    std::function<VXImageProcessingResult*(VXImage* frame)> process;
    std::function<int(NSVexilon::Config& config, BaseResult& result)> parse;
    float latticeAngle = 0.0f;
    bool timingTracked = false;
    // Called with every log entry as it is made (a test makes a call fail with it).
    std::function<void(const std::string& entry)> onCall;

    // What the calls saw.
    std::vector<int> scales;                       // scale of every Data Matrix attempt
    std::vector<std::vector<int>> finderThresholds;
    std::vector<int> finderKinds, finderRowSteps, finderChecksPerTile, pdfStrips;
    std::vector<VXRegion> finderRegions, pdfRegions, dmRegions;  // the regions as the calls saw them
    std::vector<VXDatamatrixPassOver> passOvers;  // given to every Data Matrix call, looks included
    std::vector<float> pdfAngles;
    std::vector<std::vector<VXSymbology>> onedLists;
    std::vector<int> onedDone;                     // region->done seen by each scan
    std::map<const VXImage*, std::string> imageNames;
    int morphologyCalls = 0;
    int correctLocationCalls = 0;

    VXImagesSet* set = nullptr;  // names the level images in the log when given

    std::string Name(const VXImage* image) const;

    VXImageProcessingResult* Preprocess(VXImage* frame, int useGPU, Config* config) override;
    void Morphology(VXMorphologyStep step, VXImage* first, VXImage* second, VXImage* out, VXRegion* roi) override;
    std::vector<VXFinder> FindFinders(const VXRegion& region, VXImage* image, const std::vector<int>& thresholds,
                                      int kinds, int rowStep, int checksPerTile) override;
    std::vector<VXFindersQR> FindQRTriplets(std::vector<VXFinder>* finders) override;
    Boundary2DResult FindBoundary(Config* config, VXImage* image, VXRegion* region, float sizePercent, int threshold,
                                  int polarity) override;
    bool DecodeAztec(VXImage* image, VXFinder* finder, Config* config, BaseResult* out) override;
    // A triplet that reads nothing reports timingTracked of its timing tracks.
    bool DecodeQR(VXImage* image, const VXQRRoad& road, Config* config, BaseResult* out,
                  bool* timingTracked) override;
    bool DecodeDatamatrix(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                          int attempt, VXDatamatrixLooks* looks, BaseResult* out,
                          const VXDatamatrixPassOver& passOver) override;
    // Logged as "dmlooks", answered as the road "dmlooks".
    bool DecodeDatamatrixLooks(VXDatamatrixLooks& looks, BaseResult* out,
                               const VXDatamatrixPassOver& passOver) override;
    std::vector<VXPDFPreLocation> LocatePDF417(VXImage* image, VXImage* angles, VXImage* magnitudes, VXRegion& region,
                                               float angle, int strips, float minSpan) override;
    bool DecodePDF417(VXImage* image, std::vector<VXPDFPreLocation> preLocations, Config* config,
                      BaseResult* out) override;
    int DecodeDotcode(VXImage* image, VXImagesSet* images, VXRegion* region, Config* config, int scale,
                      VXResultSink& sink) override;
    VXDotsInfo FindDotsLattice(VXRegion& region, VXImage& image) override;
    std::vector<BaseResult> ScanOned(VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies,
                                     Config* config) override;
    int CorrectLocation(VXPoint* location, std::vector<VXPoint>& points) override;
    int Parse(Config& config, BaseResult& result) override;

private:
    void Log(const std::string& entry);
    bool Ask(const std::string& road, VXImage* image, int scale, BaseResult* out);
};

// Puts a set of families behind the engine's calls for the lifetime of the guard.
class FamiliesGuard {
public:
    explicit FamiliesGuard(VXDecoderFamilies& families) { VXInstallDecoderFamiliesForTesting(&families); }
    ~FamiliesGuard() { VXInstallDecoderFamiliesForTesting(nullptr); }
    FamiliesGuard(const FamiliesGuard&) = delete;
    FamiliesGuard& operator=(const FamiliesGuard&) = delete;
};

// A settable clock for the duplicate filter and the cache.
struct FakeClock {
    static int64_t now;
    static int64_t Read() { return now; }
    FakeClock(int64_t start) {
        now = start;
        VXSetClockForTesting(&FakeClock::Read);
    }
    ~FakeClock() { VXSetClockForTesting(nullptr); }
};
