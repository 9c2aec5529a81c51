// Fake preprocessing and decoding for the decode-road tests: every frame gets one
// region over its whole area, and the Data Matrix fake reads one symbol whose payload
// is the frame's first pixel value, at a place that depends on it.
#pragma once

#include <atomic>
#include <new>

#include "EngineFakes.h"
#include "engine/Admission.h"
#include "engine/DecodingQueue.h"
#include "engine/Vexilon.h"

struct RoadFakes : VXDecoderFamilies {
    std::atomic<int> processed{0};
    std::atomic<int> lastWidth{0}, lastHeight{0};
    std::atomic<bool> throwInProcessing{false};
    std::atomic<const NSVexilon::Config*> seenConfig{nullptr};
    std::atomic<int> tasksSeen{-1};  // requests in flight while the last frame was preprocessed

    RoadFakes() { VXInstallDecoderFamiliesForTesting(this); }
    ~RoadFakes() override { VXInstallDecoderFamiliesForTesting(nullptr); }

    VXImageProcessingResult* Preprocess(VXImage* frame, int, Config* config) override {
        ++processed;
        lastWidth = frame->width;
        lastHeight = frame->height;
        seenConfig = config;
        tasksSeen = VXProcessingTasksCount();
        if (throwInProcessing) throw std::bad_alloc();
        auto* result = new VXImageProcessingResult();
        result->set = new VXImagesSet();
        result->set->grey[0] = VXNewImage(frame->width, frame->height);
        VXCopyImage(frame, result->set->grey[0]);
        result->set->fixed[0] = VXNewImage(frame->width, frame->height);
        VXCopyImage(frame, result->set->fixed[0]);
        result->regions.push_back(MakeRegion(0, 0, static_cast<float>(frame->width),
                                             static_cast<float>(frame->height), 0.05f, RegionKind2D, 1));
        return result;
    }

    bool DecodeDatamatrix(VXImage* image, VXImagesSet*, VXRegion*, Config*, int scale, int, VXDatamatrixLooks*,
                          BaseResult* out, const VXDatamatrixPassOver&) override {
        if (scale != 1) return false;
        const int v = image->data[0];
        *out = MakeResult(NSVexilon::Datamatrix, "frame" + std::to_string(v), 2.0f + v % 7, 3, 30, 40);
        return true;
    }
};

// Sets the admission limit for a test and restores it.
struct AdmissionLimit {
    int previous;
    explicit AdmissionLimit(int limit) : previous(NSVexilon::Config::GetGlobalOption(NSVexilon::MaxImageProcessingTasks)) {
        NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, limit);
    }
    ~AdmissionLimit() { NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, previous); }
};

// Waits (bounded) until no request is in flight and every queue item is released.
bool WaitForIdle();
