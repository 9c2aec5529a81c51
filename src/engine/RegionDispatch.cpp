// DecodeRegion: the scale loop of one region and its 1D, DotCode and PDF417 branches.
#include "engine/RegionDispatch.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "engine/DecoderFamilies.h"
#include "engine/VexilonResult.h"
#include "pdf417/VXPDFLines.h"

namespace {

using NSVexilon::Config;

// Indexed by decoding speed (Fast, Normal, Slow); the fourth entry is the fallback.
constexpr std::array<float, 4> kTwoDScoreThresholds = {0.3f, 0.6f, 0.8f, 0.1f};
constexpr std::array<float, 4> kOneDScoreThresholds = {0.9f, 0.9f, 0.8f, 0.8f};
constexpr std::array<float, 4> kPdfScoreThresholds = {0.5f, 0.3f, 0.25f, 0.4f};
constexpr std::array<int, 4> kPdfStripCounts = {1, 2, 3, 1};
// A second look with other strips where the first found no candidate: Fast's single
// strip through the region's middle can miss the few edges of a small MicroPDF417, and
// Slow's three strips are not laid where Normal's two are. A symbol only a few rows
// tall (24 px) gives column edges barely longer than the shortest kept (20 px), as long
// only where a strip seeds them at the right height: Normal's strips may, Slow's may
// not. That matters only in a region a few rows tall that reaches the frame's edge
// (the edges are traced no closer than a few pixels to the image's border, and with a
// margin they are traced whole): Slow looks again with fewer strips only where the
// region spans at most kPdfFewerStripsMaxSpan pixels across its rows and at least twice
// that along them, as a MicroPDF417 of a few rows does (its narrowest, one column, is
// 38 modules wide), and a corner lies on or beyond the frame's edge. A label frame's
// other regions would each cost a second pre-location.
constexpr std::array<int, 4> kPdfSecondLookStripCounts = {2, 0, 2, 0};
constexpr float kPdfFewerStripsMaxSpan = 32.0f;
// The fewest modules across a 2D symbol.
constexpr int kSmallest2DSymbol = 8;

size_t SpeedIndex(int speed) { return static_cast<unsigned>(speed) < 3u ? static_cast<size_t>(speed) : 3u; }

constexpr size_t LinearCount() {
    size_t n = 0;
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies) n += row.scanPosition >= 0 ? 1 : 0;
    return n;
}

// The linear symbologies in the order the 1D scan is given them: the table's scan column.
constexpr std::array<VXSymbology, LinearCount()> OneDOrder() {
    std::array<VXSymbology, LinearCount()> order{};
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (row.scanPosition >= 0) order[static_cast<size_t>(row.scanPosition)] = static_cast<VXSymbology>(row.type);
    return order;
}
constexpr std::array<VXSymbology, LinearCount()> kOneDOrder = OneDOrder();

bool IsUpcEanType(int type) { return NSVexilon::SymbologyHas(type, NSVexilon::kUpcEan); }

std::vector<VXSymbology> OneDSymbologies(const Config& config) {
    std::vector<VXSymbology> list;
    for (VXSymbology s : kOneDOrder) {
        if (config.upcEanDeblur == 2 && IsUpcEanType(s)) continue;
        if (config.IsEnabled(static_cast<NSVexilon::DecoderType>(s))) list.push_back(s);
    }
    return list;
}

bool ListHas(const std::vector<VXSymbology>& list, int type) {
    for (VXSymbology s : list)
        if (static_cast<int>(s) == type) return true;
    return false;
}

// The template fallback of the scan can report UPC/EAN types nobody asked for.
bool AcceptOneD(const BaseResult& r, const std::vector<VXSymbology>& list, const Config& config) {
    if (!IsUpcEanType(r.decoderType) || config.upcEanDeblur == 2) return true;
    if (r.decoderType == NSVexilon::UpcA || r.decoderType == NSVexilon::Ean13)
        return ListHas(list, NSVexilon::UpcA) || ListHas(list, NSVexilon::Ean13);
    return ListHas(list, r.decoderType);
}

void RunOneDBranch(VXScaleContext& ctx) {
    const std::vector<VXSymbology> list = OneDSymbologies(*ctx.config);
    if (list.empty()) return;
    VXDecoderFamilies& families = VXFamilies();
    auto scan = [&](VXImage* image) {
        return VXAttempt([&] { return families.ScanOned(image, ctx.region, list, ctx.config); },
                         std::vector<BaseResult>());
    };
    std::vector<BaseResult> found = scan(ctx.grey);
    if (found.empty() && ctx.config->enableVINRestrictions != 0) found = scan(ctx.fixed);
    for (const BaseResult& r : found)
        if (AcceptOneD(r, list, *ctx.config)) ctx.Report(r);
}

// DotCode's symbols enter the region's list while it decodes, as the other decoders'
// do after their call: at the scale, painted out of the images, duplicate filter on.
class ScaleSink : public VXResultSink {
public:
    explicit ScaleSink(VXScaleContext& ctx) : ctx_(ctx) {}
    void Accept(const BaseResult& result) override {
        ++offered_;
        if (ctx_.searches != nullptr) ctx_.searches->NoteOffer();
        VexilonResult::addResult(result, ctx_.results, ctx_.scale, ctx_.images, ctx_.config, 0);
    }
    size_t Count() const override { return ctx_.results->size(); }
    // Symbols read so far, kept or not.
    int Offered() const { return offered_; }

private:
    VXScaleContext& ctx_;
    int offered_ = 0;
};

void RunDotcodeBranch(VXScaleContext& ctx) {
    ScaleSink sink(ctx);
    // An attempt that fails part way has still handed over the symbols it read.
    const int n = VXAttempt(
        [&] { return VXFamilies().DecodeDotcode(ctx.grey, ctx.images, ctx.region, ctx.config, ctx.scale, sink); },
        -1);
    ctx.found += n >= 0 ? n : sink.Offered();
}

int LevelOfScale(int s) {
    switch (s) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return -1;
    }
}

bool ScaleUsable(int s, const VXRegion& region, const Config& config) {
    if (static_cast<float>(s) / region.scale <= 2.5f) return true;
    if (config.datamatrixConfig.enabled && config.datamatrixConfig.dpmMode != 0) return true;
    return config.dotcodeConfig.enabled && config.decodingSpeed == NSVexilon::Slow;
}

}  // namespace

void VXRunPdfBranch(VXScaleContext& ctx, int strips, int secondLookStrips) {
    // Pre-location reads the gradient images of the level; without them there is no
    // candidate to look at.
    if (ctx.angles == nullptr || ctx.magnitudes == nullptr) return;
    VXDecoderFamilies& families = VXFamilies();
    auto locate = [&](int n, float minSpan) {
        return VXAttempt(
            [&] {
                return families.LocatePDF417(ctx.fixed, ctx.angles, ctx.magnitudes, *ctx.region, ctx.region->angle,
                                             n, minSpan);
            },
            std::vector<VXPDFPreLocation>());
    };
    std::vector<VXPDFPreLocation> pre = locate(strips, kVXColumnEdgeMinSpan);
    // A one-column MicroPDF417 has four column edges that run through all its rows,
    // unevenly spaced and too few to order; the edges inside its address patterns that
    // complete them run through a few rows only, and one strip can cross the symbol
    // where none of them does. More strips cross more rows, and other strips other
    // heights. A region where a symbol was read, at this scale or an earlier one (a
    // linear one, mostly), has it blanked out and is left.
    const VXPoint* corners = ctx.region->corners;
    const auto fewRows = [&] {
        const float across = std::max(VXDistanceBetweenTwoPoints(corners[0], corners[3]),
                                      VXDistanceBetweenTwoPoints(corners[1], corners[2]));
        const float along = std::min(VXDistanceBetweenTwoPoints(corners[0], corners[1]),
                                     VXDistanceBetweenTwoPoints(corners[3], corners[2]));
        return across <= kPdfFewerStripsMaxSpan && along >= 2.0f * across;
    };
    const auto fewRowsAtFrameEdge = [&] {
        if (ctx.fixed == nullptr || !fewRows()) return false;
        const float lastColumn = static_cast<float>(VXFrameWidth(*ctx.fixed) - 1);
        const float lastRow = static_cast<float>(VXFrameHeight(*ctx.fixed) - 1);
        return std::any_of(corners, corners + 4, [&](const VXPoint& p) {
            return !(p.x > 0.0f && p.y > 0.0f && p.x < lastColumn && p.y < lastRow);
        });
    };
    if (pre.empty() && secondLookStrips > 0 && secondLookStrips != strips && ctx.found == 0 &&
        ctx.region->done == 0 && ctx.config->pdf417MicroConfig.enabled &&
        (secondLookStrips > strips || fewRowsAtFrameEdge()))
        pre = locate(secondLookStrips, kVXColumnEdgeMinSpan);
    // A PDF417 of three rows of 2 px modules is 18 px tall (zint's rows are three
    // modules high), and its column edges are shorter than those pre-location keeps;
    // flush with the frame they are traced over 12 px at most. A region a few rows
    // tall where nothing was found is looked at once more, keeping shorter edges,
    // seeded along its middle alone (the other speeds' strips lie a quarter or a sixth
    // of the region in from its sides, beyond a flush symbol when the region
    // overshoots it).
    if (pre.empty() && ctx.found == 0 && ctx.region->done == 0 && fewRows())
        pre = locate(1, kVXShortColumnEdgeMinSpan);
    if (pre.empty()) return;
    BaseResult out;
    if (VXAttempt([&] { return families.DecodePDF417(ctx.grey, std::move(pre), ctx.config, &out); }, false))
        ctx.Report(out);
}

float VXTwoDScoreThreshold(int speed) { return kTwoDScoreThresholds[SpeedIndex(speed)]; }
float VXOneDScoreThreshold(int speed) { return kOneDScoreThresholds[SpeedIndex(speed)]; }
float VXPdfScoreThreshold(int speed) { return kPdfScoreThresholds[SpeedIndex(speed)]; }
int VXPdfStripCount(int speed) { return kPdfStripCounts[SpeedIndex(speed)]; }
int VXPdfSecondLookStripCount(int speed) { return kPdfSecondLookStripCounts[SpeedIndex(speed)]; }

void VXScaleContext::Report(const BaseResult& result) {
    // Painted out of the images: searches made before no longer hold.
    if (searches != nullptr) searches->NoteOffer();
    VexilonResult::addResult(result, results, scale, images, config, 0);
    ++found;
}

int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results) {
    return DecodeRegion(config, region, images, std::move(scales), results, nullptr);
}

namespace {

// Whether the region lies within the outline of a QR symbol whose finders were found on
// the level's image and whose triplet read nothing there (since the last offer), widened
// by less than a Data Matrix symbol beside it needs. Such a region holds that symbol and
// no Data Matrix one: Data Matrix's fallbacks, which look for a damaged Data Matrix
// symbol, would only outline the QR symbol's finders and data again. The QR decoder and
// Data Matrix's plain attempt have looked at it; a region reaching farther keeps its
// fallbacks.
bool WithinUnreadQR(const VXFinderSearches* searches, VXScaleContext& ctx) {
    return searches != nullptr &&
           searches->WithinUnreadQR(ctx.fixed, ctx.scale, ctx.region->corners, kVXDatamatrixBesideSpan);
}

}  // namespace

bool VXFrameMayHold2D(const VXImagesSet& images) {
    const VXImage* grey = images.grey[0];
    return grey == nullptr || std::min(VXFrameWidth(*grey), VXFrameHeight(*grey)) >= kSmallest2DSymbol;
}

int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results, VXFrameWork* frame) {
    VXHeldFallbacks* held = frame != nullptr ? &frame->held : nullptr;
    if (config == nullptr || images == nullptr || results == nullptr) return 0;
    if (region.done != 0 || scales.empty()) return 0;

    VXPoint original[4];
    for (int c = 0; c < 4; ++c) original[c] = region.corners[c];

    const Config& cfg = *config;
    const bool anyFinderType = cfg.aztecConfig.enabled || cfg.aztecCompactConfig.enabled || cfg.qrConfig.enabled ||
                               cfg.qrMicroConfig.enabled;
    const bool wholeRoi = region.kind == RegionKindWholeROI;
    const bool twoD = VXFrameMayHold2D(*images);
    // The whole region of interest holds every other region: its fallbacks wait until
    // they have all been tried. Not so in direct-part-marking mode, where they set the
    // region's angle for its later scales.
    const bool holdFallbacks = held != nullptr && wholeRoi && cfg.datamatrixConfig.dpmMode == 0;
    bool readEarlier = false;

    for (size_t i = 0; i < scales.size(); ++i) {
        const int s = scales[i];
        if (!ScaleUsable(s, region, cfg)) continue;
        const int level = LevelOfScale(s);
        // A level preprocessing did not make (an empty image set) has nothing to read.
        if (level < 0 || images->grey[level] == nullptr || images->fixed[level] == nullptr) continue;

        for (int c = 0; c < 4; ++c) {
            region.corners[c].x = original[c].x / static_cast<float>(s);
            region.corners[c].y = original[c].y / static_cast<float>(s);
        }
        VXUpdateRegionLimits(&region);

        VXScaleContext ctx{config, &region, images, s, static_cast<int>(i), images->grey[level],
                           images->fixed[level], images->angles[level], images->magnitudes[level], results};
        if (frame != nullptr) ctx.searches = &frame->searches;
        const float score = region.score;

        // Every decoder makes its own attempt first. Data Matrix's fallbacks (second
        // looks, morphological retries) are costly: they run only on a region where
        // nothing has been read, at this scale or an earlier one.
        auto looks = std::make_unique<VXDatamatrixLooks>();
        bool datamatrixTried = false;
        if (twoD && score <= VXTwoDScoreThreshold(cfg.decodingSpeed)) {
            std::vector<VXFinder> finders;
            if (anyFinderType && !wholeRoi) VXRunFinderSearchAndAztec(ctx, finders, cfg.decodingSpeed);
            if (cfg.datamatrixConfig.enabled) datamatrixTried = !VXRunDatamatrixAttempt(ctx, looks.get());
            if (anyFinderType && !wholeRoi) VXRunQRRoads(ctx, finders);
        }
        if (score >= VXOneDScoreThreshold(cfg.decodingSpeed) && !wholeRoi) RunOneDBranch(ctx);
        if (cfg.dotcodeConfig.enabled && wholeRoi) RunDotcodeBranch(ctx);
        if (twoD && (cfg.pdf417Config.enabled || cfg.pdf417MicroConfig.enabled) &&
            score >= VXPdfScoreThreshold(cfg.decodingSpeed) && !wholeRoi)
            VXRunPdfBranch(ctx, VXPdfStripCount(cfg.decodingSpeed), VXPdfSecondLookStripCount(cfg.decodingSpeed));
        if (datamatrixTried && ctx.found == 0 && !readEarlier && !WithinUnreadQR(ctx.searches, ctx)) {
            if (holdFallbacks)
                held->scales.push_back({region, s, static_cast<int>(i), std::move(looks), results});
            else
                VXRunDatamatrixFallbacks(ctx, *looks, ctx.searches);
        }

        if (held != nullptr) held->reported += ctx.found;
        if (ctx.found > 0) {
            region.done = 1;
            readEarlier = true;
        }
    }
    return 0;
}

void VXRunHeldFallbacks(NSVexilon::Config* config, VXImagesSet* images, VXHeldFallbacks& held,
                        const VXFinderSearches* searches) {
    std::vector<VXHeldFallbacks::Scale> scales;
    scales.swap(held.scales);
    if (config == nullptr || images == nullptr || held.reported > 0) return;
    for (VXHeldFallbacks::Scale& h : scales) {
        const int level = LevelOfScale(h.scale);
        VXScaleContext ctx{config, &h.region, images, h.scale, h.position, images->grey[level],
                           images->fixed[level], images->angles[level], images->magnitudes[level], h.results};
        if (WithinUnreadQR(searches, ctx)) continue;
        VXRunDatamatrixFallbacks(ctx, *h.looks, searches);
        held.reported += ctx.found;
        // What one scale read, the later ones would look for again on the symbol
        // painted out.
        if (ctx.found > 0) return;
    }
}
