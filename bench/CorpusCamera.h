// The read-rate corpus's camera variant (1280 x 720 frames: perspective, 2 px modules,
// tilt, shading, blur, JPEG) for the benchmarks. The corpus lies beside the project
// (shared/corpus) or where VEXILON_CORPUS points; without it a benchmark is skipped.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchCorpus.h"
#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/Config.h"

namespace vxbench {

struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // The payload text, or its bytes where the manifest gives hex, and its other
    // readings.
    std::vector<std::string> accepted;
};

// The images of one variant (the manifest's name: "camera", "small", ...) of one
// symbology (every symbology's when empty) with their expected texts.
std::vector<CameraFrame> CorpusFrames(const std::string& symbology, const std::string& variant);
// The clean images of one symbology; when there are none (no corpus beside the project)
// the benchmark is marked skipped and the list is empty.
std::vector<CameraFrame> CleanFrames(benchmark::State& state, const std::string& symbology);
// The camera images of one symbology (every symbology's when empty).
std::vector<CameraFrame> CameraFrames(const std::string& symbology);
// Every PNG picture of a folder of the corpus (e.g. "photos/falsepositives-1"), in name
// order, without expected texts.
std::vector<CameraFrame> FolderFrames(const std::string& folder);
// Every PNG picture of any folder whose name starts with `prefix`, in name order.
std::vector<CameraFrame> PictureFrames(const std::string& folder, const std::string& prefix = "");
// The pictures of `folder` (none when it is null: a set written by a script, found
// through an environment variable) named "KIND-...", one list for each of `kinds`.
std::vector<std::vector<CameraFrame>> PicturesByKind(const char* folder, const std::vector<std::string>& kinds);
// The frames through the decode entry point per iteration at `speed`, every symbology
// of the default configuration enabled: the time per image and the symbols read.
void DecodePictures(benchmark::State& state, const std::vector<CameraFrame>& frames, int speed);
// A frame's working image as the engine makes it, preprocessed under `config`.
std::unique_ptr<VXImageProcessingResult> PreprocessPicture(const CameraFrame& frame, NSVexilon::Config* config);
// A region over the frame's part of an image of the pyramid (its padding left out).
VXRegion WholeFrameRegion(const VXImage* image);
// Every camera image of the symbology through the decode entry point per iteration,
// with only that symbology enabled: the time per image and how many were read.
// `adjust`, when given, changes the configuration after the symbology is enabled.
// The frames through the decode entry point per iteration under `config`: the time
// per image and how many were read.
void DecodeFrames(benchmark::State& state, const std::vector<CameraFrame>& frames, NSVexilon::Config& config);
void DecodeCamera(benchmark::State& state, const std::string& symbology, NSVexilon::DecoderType type,
                  const std::function<void(NSVexilon::Config&)>& adjust = {});
// The same for the images of any variant ("clean": one small symbol per frame, where
// a road's fixed costs show).
void DecodeVariant(benchmark::State& state, const std::string& symbology, const std::string& variant,
                   NSVexilon::DecoderType type, const std::function<void(NSVexilon::Config&)>& adjust = {});

}  // namespace vxbench
