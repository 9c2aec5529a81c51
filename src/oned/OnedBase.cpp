/*
 * Supplies neutral defaults, so a decoder overrides just the steps it needs: the matchers return a
 * default result, Decode rejects, and the two chain hooks neither cancel a chain nor rule out a
 * stop. Both append forms feed one candidate list.
 */
#include "oned/OnedBase.h"

#include <mutex>
#include <utility>

#include "core/VXMutex.h"
#include "oned/OnedChecked.h"

OnedBase::OnedBase(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : image(image_), config(config_), region(region_) {}

OnedBase::~OnedBase() = default;

VXOnedCharResult OnedBase::CheckStart(ScanLine*, int, int, int, int, float, float, int) {
    return VXOnedCharResult();
}

VXOnedCharResult OnedBase::CheckStop(ScanLine*, int, int, int, int, float, float, int, int, int) {
    return VXOnedCharResult();
}

VXOnedCharResult OnedBase::CheckCharacter(ScanLine*, int, int, int, int, float, float, int, int, int, int,
                                          VXCharacterBlock*) {
    return VXOnedCharResult();
}

int OnedBase::Decode(VXOnedDetectorResult*) { return 0; }

int OnedBase::ShouldCancel(std::vector<int>) { return 0; }

int OnedBase::IsStopExpectedAtPosition(int) { return 1; }

// The matchers run on the scan's own thread; the append still takes the process-wide
// lock, held for nothing but the append.
void OnedBase::AddResultToCache(VXOnedCharResult& result) {
    // A std::mutex is not recursive: calling this with VXmutex already held by the same thread
    // would deadlock.
    std::lock_guard<std::mutex> lock(VXmutex);
    candidates.push_back(result);
}

void OnedBase::AddResultToCache(VXOnedCharResult&& result) {
    std::lock_guard<std::mutex> lock(VXmutex);
    // Growth may reallocate the list, so references into candidates must not be kept across an
    // append.
    candidates.push_back(std::move(result));
}
