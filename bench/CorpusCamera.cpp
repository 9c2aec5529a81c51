/*
 * Turns corpus pictures into grey frames and times the decode entry point over them. Frames come
 * either from the rows of the corpus manifest, which also give the payloads a read is checked
 * against, or from a plain folder listing, which gives pictures alone. The manifest frames suit
 * the loop that counts correct reads, and the folder frames suit the loop that just counts symbols
 * found. Both loops decode the whole set once per benchmark iteration and report their totals per
 * iteration and the time per image.
 */
#include "CorpusCamera.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameInput.h"
#include "engine/Vexilon.h"

namespace vxbench {

namespace {

// The grey pixels of a picture; false when it cannot be read.
bool LoadGrey(const std::string& path, CameraFrame& f) {
    int channels = 0;
    // The final 1 makes stb convert to a single grey channel, so the buffer holds exactly width *
    // height bytes; `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load(path.c_str(), &f.width, &f.height, &channels, 1);
    if (pixels == nullptr) return false;
    f.pixels.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height);
    stbi_image_free(pixels);
    return true;
}

// The manifest's "hex:..." payloads as bytes; other payloads stay as they are.
std::string ExpectedPayload(const std::string& cell) {
    // After the prefix, two hex digits make one byte: "hex:4142" becomes "AB". A lone last digit
    // is dropped, and a pair that does not start with a hex digit makes std::stoi throw.
    if (cell.compare(0, 4, "hex:") != 0) return cell;
    std::string bytes;
    for (size_t i = 4; i + 1 < cell.size(); i += 2) bytes += static_cast<char>(std::stoi(cell.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

std::vector<CameraFrame> CameraFrames(const std::string& symbology) { return CorpusFrames(symbology, "camera"); }

// Columns used: 0 picture path below gen/, 1 symbology, 2 payload, 3 variant, 4 (optional) other
// readings or "-". An empty symbology matches all rows. A manifest that cannot be opened yields no
// rows, hence an empty result, which callers must handle.
std::vector<CameraFrame> CorpusFrames(const std::string& symbology, const std::string& variant) {
    std::vector<CameraFrame> frames;
    const std::string gen = CorpusFolder() + "/gen/";
    std::ifstream manifest(gen + "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        // The size test has to come first, since it guards the indexing of cells 1 and 3.
        if (cells.size() < 4 || (!symbology.empty() && cells[1] != symbology) || cells[3] != variant) continue;
        CameraFrame f;
        if (!LoadGrey(gen + cells[0], f)) continue;
        f.accepted.push_back(ExpectedPayload(cells[2]));
        // Other readings (UPC-E expanded, a check digit kept) are listed ' | ' apart.
        if (cells.size() > 4 && cells[4] != "-")
            for (size_t at = 0; at != std::string::npos;) {
                // For "A | B" the first pass finds the bar at 1, takes "A" and moves to 4; the
                // second finds none, takes the rest and sets `at` to npos, which ends the loop.
                const size_t bar = cells[4].find(" | ", at);
                f.accepted.push_back(ExpectedPayload(cells[4].substr(at, bar == std::string::npos ? bar : bar - at)));
                at = bar == std::string::npos ? bar : bar + 3;
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

void DecodeCamera(benchmark::State& state, const std::string& symbology, NSVexilon::DecoderType type,
                  const std::function<void(NSVexilon::Config&)>& adjust) {
    DecodeVariant(state, symbology, "camera", type, adjust);
}

// `adjust` runs after the symbology is enabled, so it can override that choice; an empty function
// is skipped.
void DecodeVariant(benchmark::State& state, const std::string& symbology, const std::string& variant,
                   NSVexilon::DecoderType type, const std::function<void(NSVexilon::Config&)>& adjust) {
    const std::vector<CameraFrame> frames = CorpusFrames(symbology, variant);
    if (frames.empty()) {
        state.SkipWithError("no such images: the corpus is not beside the project");
        return;
    }
    NSVexilon::Config config;
    config.Enable(type);
    if (adjust) adjust(config);
    DecodeFrames(state, frames, config);
}

void DecodeFrames(benchmark::State& state, const std::vector<CameraFrame>& frames, NSVexilon::Config& config) {
    size_t images = 0, read = 0;
    for (auto _ : state) {
        for (const CameraFrame& f : frames) {
            // Decoding may alter the pixels, so a fresh copy keeps each iteration on the same
            // picture. The copy is part of the measured time.
            std::vector<uint8_t> pixels = f.pixels;
            const std::vector<BaseResult> results =
                Vexilon::DecodeImageMemory(&config, pixels.data(), f.width, f.height);
            // A frame counts as read when one result's text or raw bytes equal an accepted
            // payload; the break keeps several matching results from counting twice.
            for (const BaseResult& r : results)
                if (std::find(f.accepted.begin(), f.accepted.end(), r.textualData) != f.accepted.end() ||
                    std::find(f.accepted.begin(), f.accepted.end(),
                              std::string(r.binaryData.begin(), r.binaryData.end())) != f.accepted.end()) {
                    ++read;
                    break;
                }
            ++images;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(images));
    state.counters["images"] = static_cast<double>(frames.size());
    // Correct reads per pass over the set: 800 reads in 100 iterations show as 8, to compare with
    // "images".
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    // The inverted rate is seconds per image: 200 images in 4 s give 0.02 s.
    state.counters["time/image"] =
        benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<CameraFrame> FolderFrames(const std::string& folder) {
    return PictureFrames(CorpusFolder() + "/" + folder);
}

// An empty prefix takes all .png files, and a folder that cannot be opened gives no frames.
// `accepted` stays empty, so DecodeFrames would have no payload to match these frames against.
std::vector<CameraFrame> PictureFrames(const std::string& folder, const std::string& prefix) {
    std::vector<CameraFrame> frames;
    const std::string path = folder + "/";
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
            if (png && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting keeps the frame order the same between runs.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        CameraFrame f;
        if (LoadGrey(path + name, f)) frames.push_back(std::move(f));
    }
    return frames;
}

// The result has one entry per kind, in the same order, even when the folder is null, so an index
// into `kinds` also fits the result. The added "-" keeps a kind from matching a longer name that
// merely begins with it.
std::vector<std::vector<CameraFrame>> PicturesByKind(const char* folder, const std::vector<std::string>& kinds) {
    std::vector<std::vector<CameraFrame>> all;
    for (const std::string& kind : kinds)
        all.push_back(folder != nullptr ? PictureFrames(folder, kind + "-") : std::vector<CameraFrame>());
    return all;
}

void DecodePictures(benchmark::State& state, const std::vector<CameraFrame>& frames, int speed) {
    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    // The speed is set on a snapshot, so it does not carry over to later runs that start from the
    // shared defaults.
    std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    config->decodingSpeed = speed;
    size_t images = 0, symbols = 0;
    for (auto _ : state) {
        for (const CameraFrame& f : frames) {
            std::vector<uint8_t> pixels = f.pixels;  // auto-levels works in place
            symbols += Vexilon::DecodeImageMemory(config.get(), pixels.data(), f.width, f.height).size();
            ++images;
        }
    }
    state.counters["symbols"] = static_cast<double>(symbols) / static_cast<double>(state.iterations());
    state.counters["time/image"] =
        benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<VXImageProcessingResult> PreprocessPicture(const CameraFrame& frame, NSVexilon::Config* config) {
    std::vector<uint8_t> pixels = frame.pixels;  // auto-levels works in place
    VXImagePtr view = VXMakeFrameView(pixels.data(), frame.width, frame.height, *config);
    VXImagePtr working = VXMakeWorkingImage(view.get());
    return std::unique_ptr<VXImageProcessingResult>(VXFamilies().Preprocess(working.get(), 0, config));
}

// Corners run from top left through top right and bottom right to bottom left, on the last pixel
// rather than past it: 640 x 480 ends at (639, 479).
VXRegion WholeFrameRegion(const VXImage* image) {
    const float right = static_cast<float>(VXFrameColumns(image) - 1);
    const float bottom = static_cast<float>(VXFrameRows(image) - 1);
    VXRegion r;
    r.corners[0] = VXMakePoint(0.0f, 0.0f);
    r.corners[1] = VXMakePoint(right, 0.0f);
    r.corners[2] = VXMakePoint(right, bottom);
    r.corners[3] = VXMakePoint(0.0f, bottom);
    return r;
}

// An empty return means the run is already marked as skipped; callers must check for it before
// using the first frame.
std::vector<CameraFrame> CleanFrames(benchmark::State& state, const std::string& symbology) {
    std::vector<CameraFrame> frames = CorpusFrames(symbology, "clean");
    if (frames.empty()) state.SkipWithError("no clean images: the corpus is not beside the project");
    return frames;
}

}  // namespace vxbench
