// Fake decoders and preprocessing for the engine tests: every call into a decoder is
// logged, and each decoder answers from a small script.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DecoderPorts.h"
#include "engine/VXClock.h"

// A result of the given type at an axis-aligned rectangle (level coordinates).
BaseResult MakeResult(int type, const std::string& payload, float x0, float y0, float x1, float y1);

// An image set whose grey and illumination-corrected pyramids are filled with `fill`,
// with angle and magnitude images; level n is (w >> n) x (h >> n).
std::unique_ptr<VXImagesSet> MakeImagesSet(int w, int h, uint8_t fill);

// A region with its corners on the rectangle, in level-0 pixels.
VXRegion MakeRegion(float x0, float y0, float x1, float y1, float score, int kind, float scale);

struct FakeDecoders {
    std::vector<std::string> log;

    // Scripted answers; an empty function finds nothing.
    std::vector<VXFinder> finders;
    std::vector<VXFindersQR> triplets;
    std::function<bool(const std::string& road, VXImage* image, int scale, BaseResult* out)> answer;
    std::function<std::vector<BaseResult>(VXImage* image, VXRegion* region)> oned;
    Boundary2DResult boundary;
    std::function<VXImageProcessingResult*(VXImage* frame)> process;
    float latticeAngle = 0.0f;

    // What the calls saw.
    std::vector<int> scales;                       // scale of every Data Matrix attempt
    std::vector<std::vector<int>> finderThresholds;
    std::vector<int> finderKinds, finderRowSteps, pdfStrips;
    std::vector<std::vector<VXSymbology>> onedLists;
    std::vector<int> onedDone;                     // region->done seen by each scan
    std::map<const VXImage*, std::string> imageNames;
    int morphologyCalls = 0;
    int correctLocationCalls = 0;

    VXImagesSet* set = nullptr;  // names the level images in the log when given

    VXDecoderPorts Ports();
    std::string Name(const VXImage* image) const;
};

// Installs the fakes for the lifetime of the guard.
class PortsGuard {
public:
    explicit PortsGuard(FakeDecoders& fakes) : ports_(fakes.Ports()) { VXInstallDecoderPortsForTesting(&ports_); }
    ~PortsGuard() { VXInstallDecoderPortsForTesting(nullptr); }

private:
    VXDecoderPorts ports_;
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
