#include "oned/OnedMain.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/VXGeometry.h"
#include "core/VXQuadOverlap.h"
#include "oned/OnedDecoderTable.h"

namespace {

constexpr int kMidGrey = 128;
// Modules of light a short symbol's lines must reach beyond its bars: the widest quiet
// zone the decoders ask for (ten modules), with some room.
constexpr float kQuietZoneReach = 12.0f;
// The least reach, in modules, worth a second reading.
constexpr float kLeastFurtherReach = 3.0f;
// Bars a line crosses on the shortest symbols (a Code 93 or Code 128 of one character
// has 15 or 16, a UPC-E 17).
constexpr int kShortSymbolBars = 12;

int LineCount(const NSVexilon::Config& config) {
    int n = config.decodingSpeed == NSVexilon::Fast ? 5 : config.decodingSpeed == NSVexilon::Slow ? 9 : 7;
    // Vehicle numbers are short and often printed on worn labels: twice the lines.
    if (config.enableVINRestrictions != 0) n *= 2;
    return n;
}

bool UpcEanEnabled(const NSVexilon::Config& config) {
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if ((row.traits & NSVexilon::kUpcEan) != 0 && config.IsEnabled(row.type)) return true;
    return false;
}

// 128, 128 + s, 128 - s, ..., 128 + k s, 128 - k s.
std::vector<int> Thresholds(int s, int k) {
    std::vector<int> list = {kMidGrey};
    for (int i = 1; i <= k; ++i) {
        list.push_back(kMidGrey + i * s);
        list.push_back(kMidGrey - i * s);
    }
    return list;
}

VXPoint Lerp(VXPoint a, VXPoint d, float t) {
    VXPoint p = a;
    p.x = a.x + t * d.x;
    p.y = a.y + t * d.y;
    return p;
}

}  // namespace

OnedMain::OnedMain(VXImage* image_, VXRegion* region_, std::vector<VXSymbology> symbologies_,
                   NSVexilon::Config* config_)
    : region(region_), image(image_), symbologies(std::move(symbologies_)), config(config_) {
    MakeDecoders();
}

void OnedMain::MakeDecoders() {
    decoders.clear();
    std::vector<int> madeKeys;
    for (VXSymbology s : symbologies) {
        const VXOnedDecoderRow* row = VXOnedDecoderFor(s);
        if (row == nullptr) continue;
        if (row->shareKey >= 0) {
            if (std::find(madeKeys.begin(), madeKeys.end(), row->shareKey) != madeKeys.end()) continue;
            madeKeys.push_back(row->shareKey);
        }
        decoders.push_back(row->make(image, config, region));
    }
}

OnedMain::~OnedMain() = default;

bool OnedMain::SymbologyActive(VXSymbology symbology) const {
    return std::find(symbologies.begin(), symbologies.end(), symbology) != symbologies.end();
}

int OnedMain::CheckStartsOnLine(ScanLine* line) {
    CheckStartsOnLine(line, nullptr, nullptr);
    return 0;
}

void OnedMain::CheckStartsOnLine(ScanLine* line, SplitStarts* record, const SplitStarts* replay) {
    if (line == nullptr || line->count < 2) return;
    const int runs = line->elements.count;
    // One split for every decoder: a quiet-zone test is worked out once for the
    // decoders that make it alike.
    quietStarts_.Clear();
    for (size_t k = 0; k < decoders.size(); ++k) {
        OnedBase& d = *decoders[k];
        d.quietStarts = &quietStarts_;
        // Forwards into slot 2k, backwards into 2k + 1.
        std::vector<int>* recorded = record != nullptr ? &record->starts[2 * k] : nullptr;
        const std::vector<int>* replayed = replay != nullptr ? &replay->starts[2 * k] : nullptr;
        d.startRecord = recorded;
        d.startReplay = replayed;
        d.CheckStart(line, 1, runs - 2, +1, -1, 0.0f, 0.0f, 1);
        if (recorded != nullptr) d.startRecord = recorded + 1;
        if (replayed != nullptr) d.startReplay = replayed + 1;
        d.CheckStart(line, 1, runs - 2, -1, -1, 0.0f, 0.0f, 1);
        d.startRecord = nullptr;
        d.startReplay = nullptr;
        d.quietStarts = nullptr;
    }
}

void OnedMain::KeepSplit(const ScanLine& line, SplitStarts& memo) const {
    const ScanLineElements& split = line.elements;
    memo.key = split;
    const size_t runs = split.count > 0 && split.widths != nullptr && split.colors != nullptr
                            ? static_cast<size_t>(split.count)
                            : 0;
    memo.widths.assign(split.widths, split.widths + runs);
    memo.colors.assign(split.colors, split.colors + runs);
    memo.starts.assign(2 * decoders.size(), {});
}

bool OnedMain::SameSplit(const ScanLineElements& split, const SplitStarts& memo) {
    const ScanLineElements& key = memo.key;
    if (split.count != key.count || split.threshold != key.threshold || split.limit != key.limit ||
        split.exactEnds != key.exactEnds || split.endRuns != key.endRuns ||
        split.firstRunAtFrameEdge != key.firstRunAtFrameEdge || split.lastRunAtFrameEdge != key.lastRunAtFrameEdge ||
        split.frameEdgeLightRuns != key.frameEdgeLightRuns)
        return false;
    const size_t runs = memo.widths.size();
    if (split.count > 0 &&
        (split.widths == nullptr || split.colors == nullptr || runs != static_cast<size_t>(split.count)))
        return false;
    return runs == 0 || (std::memcmp(split.widths, memo.widths.data(), runs * sizeof(float)) == 0 &&
                         std::memcmp(split.colors, memo.colors.data(), runs) == 0);
}

void OnedMain::Scan() {
    results.clear();
    if (region == nullptr || image == nullptr || config == nullptr) {
        for (const std::unique_ptr<OnedBase>& d : decoders) d->candidates.clear();
        scanLines.clear();
        lineStore_.clear();
        laid_.clear();
        return;
    }

    // Lines parallel to the side from corner 0 to corner 1, the first on it; a blurred
    // sharp region may hold a UPC/EAN whose guards the template pass needs room for.
    const VXPoint a = region->corners[0], b = region->corners[1];
    const bool wide = region->sharpness > 40.0f && config->upcEanDeblur > 0 && UpcEanEnabled(*config);
    VXPoint a1 = a, b1 = b;
    VXExpandLine(a1, b1, wide ? 20.0f : 10.0f);
    ReadLines(a1, b1);

    if (results.empty() && region->done == 0 && region->sharpness > 40.0f && config->upcEanDeblur > 0 &&
        UpcEanEnabled(*config))
        TemplatePass();

    // The lines overhang the region by a tenth of its length: a few modules of a short
    // symbol, whose region hugs its bars. They then end inside its quiet zone, which
    // the decoders measure too narrow and refuse its start or stop. When nothing was
    // read, the lines were laid short of a quiet zone and one ends on a light run too
    // narrow for one, or inside a bar, the region is read once more on lines that reach
    // it. A region read at an earlier scale has its symbol painted out.
    if (results.empty() && region->done == 0) {
        // No farther than the region is long: the narrowest run of a line over no
        // symbol may be any width.
        const float side = VXDistanceBetweenTwoPoints(a1, b1);
        const float reach =
            std::min(QuietZoneShortfall(VXDistanceBetweenTwoPoints(a, a1)), VXDistanceBetweenTwoPoints(a, b));
        if (reach > 0.0f && side >= 1.0f) {
            const float ux = (b1.x - a1.x) / side, uy = (b1.y - a1.y) / side;
            a1.x -= reach * ux;
            a1.y -= reach * uy;
            b1.x += reach * ux;
            b1.y += reach * uy;
            MakeDecoders();
            ReadLines(a1, b1);
        }
    }

    for (const std::unique_ptr<OnedBase>& dec : decoders) dec->scanLines = nullptr;
    scanLines.clear();
    lineStore_.clear();
    laid_.clear();
}

float OnedMain::QuietZoneShortfall(float overhang) {
    if (scanLines.empty()) return 0.0f;
    // Widths are counted in samples.
    const float spacing = scanLines.front()->spacing;
    if (!(spacing > 0.0f)) return 0.0f;
    const float laid = overhang / spacing;
    float shortfall = 0.0f;
    for (ScanLine* line : scanLines) {
        line->GetElementsByThreshold(static_cast<float>(kMidGrey), 0, 1);
        const ScanLineElements& e = line->elements;
        if (e.count < 3 || e.widths == nullptr || e.colors == nullptr) continue;
        // The narrowest bar stands for the module, on a line that crosses as many bars
        // as the shortest symbols have.
        float module = std::numeric_limits<float>::infinity();
        int bars = 0;
        for (int k = 1; k + 1 < e.count; ++k) {
            if (e.colors[k] == 0) continue;
            module = std::min(module, e.widths[k]);
            ++bars;
        }
        if (bars < kShortSymbolBars || !(module > 0.0f)) continue;
        const float needed = kQuietZoneReach * module;
        // Lines laid that far beyond the region reach a quiet zone wherever the symbol
        // ends inside it: a short light run at their end is something else's.
        if (laid >= needed) continue;
        // A line that ends on a light run needs it that wide; one that ends inside a bar
        // has not left the symbol, and needs at least that much more than it was given
        // beyond the region. An end the frame's edge cut is as far as the symbol goes.
        // A few modules more would not tell.
        auto end = [&](int k, int atFrameEdge) {
            if (atFrameEdge != 0) return;
            const float missing = needed - (e.colors[k] == 0 ? e.widths[k] : laid);
            if (missing >= kLeastFurtherReach * module) shortfall = std::max(shortfall, missing);
        };
        end(0, line->startAtFrameEdge);
        end(e.count - 1, line->endAtFrameEdge);
    }
    return shortfall * spacing;
}

void OnedMain::ReadLines(VXPoint a1, VXPoint b1) {
    for (const std::unique_ptr<OnedBase>& d : decoders) d->candidates.clear();
    scanLines.clear();
    lineStore_.clear();
    laid_.clear();

    const int n = LineCount(*config);
    const VXPoint a = region->corners[0], b = region->corners[1], c = region->corners[2], d = region->corners[3];
    const VXPoint downA{d.x - a.x, d.y - a.y};
    const VXPoint downB{c.x - b.x, c.y - b.y};
    const auto speed = static_cast<NSVexilon::DecodingSpeed>(config->decodingSpeed);
    const float spacing = VXGetLineStepForDecodingSpeed(speed);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const LaidLine laid{Lerp(a1, downA, t), Lerp(b1, downB, t)};
        // Lines along a frame one pixel high (wide) all read its one row: the first one
        // read lends its samples to the others.
        const ScanLine* twin = lineStore_.empty() ? nullptr : lineStore_.front().get();
        auto line = std::make_unique<ScanLine>(region, image, laid.from, laid.to, spacing, twin);
        if (line->invalid || line->count <= 0) continue;
        // A symbol may reach the frame's edge with its outermost bar.
        line->frameEdgeLightRuns = 1;
        laid_.push_back(laid);
        scanLines.push_back(line.get());
        lineStore_.push_back(std::move(line));
    }

    // Along a frame one pixel high (wide) the lines after the first read its samples and
    // split them alike: the decoders keep what they compute from runs alone, and the bar
    // directions they measure along the lines by the pixel row (column) each walk reads.
    ScanLine* const source = scanLines.empty() ? nullptr : scanLines.front();
    const bool twins = scanLines.size() > 1 && scanLines[1]->Twin() == source;
    barsAngles_.Clear();
    for (const std::unique_ptr<OnedBase>& dec : decoders) {
        dec->twinLines = twins;
        dec->barsAngleMemo = twins ? &barsAngles_ : nullptr;
    }

    // The first decoder's threshold steps set the list every line is split at.
    if (!decoders.empty()) {
        OnedBase& first = *decoders.front();
        if (config->decodingSpeed == NSVexilon::Fast) {
            first.thresholdStep = 32;
            first.thresholdSteps = 1;
        } else if (config->decodingSpeed == NSVexilon::Normal || config->decodingSpeed == NSVexilon::Slow) {
            first.thresholdStep = 16;
            first.thresholdSteps = 2;
        }
        // Doubled once in VIN mode, from the same base for every line.
        const int baseSteps = first.thresholdSteps;
        // On such twin lines only the positions whose runs passed a decoder's tests on
        // the first line can pass them on theirs, and only those are tried there.
        std::vector<SplitStarts> memos;
        for (ScanLine* line : scanLines) {
            first.thresholdSteps = config->enableVINRestrictions != 0 ? 2 * baseSteps : baseSteps;
            const std::vector<int> list = Thresholds(first.thresholdStep, first.thresholdSteps);
            if (twins && line == source) memos.resize(list.size());
            for (size_t k = 0; k < list.size(); ++k) {
                line->GetElementsByThreshold(static_cast<float>(list[k]), 0, 1);
                SplitStarts* record = nullptr;
                const SplitStarts* replay = nullptr;
                if (twins && line == source) {
                    KeepSplit(*line, memos[k]);
                    record = &memos[k];
                } else if (twins && line->Twin() == source && k < memos.size() && SameSplit(line->elements, memos[k])) {
                    replay = &memos[k];
                }
                CheckStartsOnLine(line, record, replay);
            }
        }
    }

    const float lineSpacing = VXDistanceBetweenTwoPoints(0.0f, 0.0f, downA.x / static_cast<float>(n),
                                                         downA.y / static_cast<float>(n));
    for (size_t index = 0; index < decoders.size(); ++index) {
        OnedBase& dec = *decoders[index];
        dec.linesSpan = lineSpacing * static_cast<float>(n - 1);
        dec.GroupCharacterCache(VXCharStart, 0);
        dec.MergeBlocks(0);
        for (VXCharacterBlock& g : dec.groups) dec.ExpandBlock(&g, 0);
        dec.MergeBlocks(0);
        dec.CleanupBlocks(5.0f);
        dec.blocks.clear();
        for (const VXCharacterBlock& g : dec.groups)
            if (g.valid == 1 && g.type == VXCharStart && g.level == 0) dec.blocks.push_back(g);
        const size_t starts = dec.blocks.size();
        for (size_t j = 0; j < starts; ++j) {
            dec.scanLines = &scanLines;
            dec.lineSpacing = lineSpacing;
            dec.SearchCharacters(static_cast<int>(j));
        }
        dec.BuildDetectionResults();
        ProcessSymbologyResults(static_cast<int>(index), results);
        FollowAddOnsFarther(index);
    }

    for (const std::unique_ptr<OnedBase>& dec : decoders) {
        dec->twinLines = false;
        dec->barsAngleMemo = nullptr;
    }
    barsAngles_.Clear();
}

void OnedMain::ProcessSymbologyResults(int index, std::vector<BaseResult>& out) {
    if (index < 0 || static_cast<size_t>(index) >= decoders.size()) return;
    for (VXOnedDetectorResult& d : decoders[index]->detectorResults) {
        if (d.valid != 1) continue;
        BaseResult b;
        b.barcodeType = d.barcodeType;
        b.decoderType = d.decoderType;
        b.barcodeTypeName = d.typeName;
        b.binaryData = d.bytes;
        b.textualData = d.text;
        for (int k = 0; k < 4; ++k) b.location[k] = d.location[k];
        b.locationPoints = d.locationPoints;
        // A symbol that starts with FNC1 is a GS1 element string: flagged for the
        // formatter as well as in the extras.
        if (d.isGS1 != 0) {
            b.isGS1 = 1;
            b.extra["gs1"] = "1";
        }
        for (const auto& kv : d.extra) b.extra.insert(kv);

        bool placed = false;
        for (BaseResult& e : out) {
            if (!VXQuadsOverlap(e.location, b.location)) continue;
            if (e.textualData == b.textualData || b.textualData.size() < e.textualData.size()) {
                placed = true;
                break;
            }
            if (b.textualData.size() > e.textualData.size()) {
                e = b;
                placed = true;
                break;
            }
        }
        if (!placed) out.push_back(std::move(b));
    }
}
