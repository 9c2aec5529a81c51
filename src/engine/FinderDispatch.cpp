// The finder-pattern roads of one region at one scale: finder search, Aztec on every
// bullseye, then QR on every triplet, Micro QR on every single QR finder and, when
// neither read anything, QR from the symbol's boundary.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "engine/DecoderFamilies.h"
#include "engine/RegionDispatch.h"
#include "imaging/VXImageProcessing.h"

namespace {

using NSVexilon::Config;

// Finder-search effort by decoding speed (Fast, Normal, Slow, any other value).
constexpr std::array<int, 4> kRowSteps = {3, 2, 1, 1};
// Full checks of each kind a search grants the candidates of one tile: what bounds the
// search on textured frames (VXCommon2D::SearchForFinderPatternsInRegion). Slow reads
// every row where Normal reads every other, but a symbol's finders cost its tile little
// more there (the column and check memos serve the rows between): the same grant
// leaves it as much room, and a texture no more checks, nor false finders for the QR
// roads to pair, than at Normal.
constexpr std::array<int, 4> kChecksPerTile = {16, 16, 16, 16};

// Built on first use and never destroyed: a detached worker may still search while the
// process exits and runs its static destructors.
const std::vector<int>& FinderThresholds(int speed) {
    static const auto* fast = new std::vector<int>{128, 198, 58};
    static const auto* full = new std::vector<int>{128, 198, 58, 163, 93};
    return (speed == NSVexilon::Normal || speed == NSVexilon::Slow) ? *full : *fast;
}

int FinderRowStep(int speed) { return kRowSteps[static_cast<unsigned>(speed) < 3u ? speed : 3]; }

int FinderKinds(const Config& c) {
    int kinds = 0;
    if (c.aztecConfig.enabled) kinds |= FINDER_AZTEC;
    if (c.aztecCompactConfig.enabled) kinds |= FINDER_AZTEC_COMPACT;
    if (c.qrConfig.enabled || c.qrMicroConfig.enabled) kinds |= FINDER_QR;
    return kinds;
}

// The finders of a decoded triplet are no longer offered to Micro QR.
// Whether `finders` holds `f` already: one of them lies within either's radius of it (two
// searches, or two regions, finding the same pattern).
bool HoldsFinder(const std::vector<VXFinder>& finders, const VXFinder& f) {
    return std::any_of(finders.begin(), finders.end(), [&](const VXFinder& g) {
        return VXDistanceBetweenTwoPoints(f.point, g.point) <= std::max(f.radius, g.radius);
    });
}

void RetireTriplet(const VXFindersQR& triplet, std::vector<VXFinder>& finders) {
    for (VXFinder& f : finders)
        for (const VXFinder& t : triplet.finders)
            if (f.index == t.index) f.kind = 0;
}

// Grey threshold for the boundary growth: the mid-range of a block at the region's
// centre, kept within the byte range whatever the block statistics gave.
int BoundaryThreshold(const VXScaleContext& ctx) {
    VXQuad quad;
    for (int c = 0; c < 4; ++c) quad.corners[c] = ctx.region->corners[c];
    const VXQuad block = VXLargestBlockInQuad(quad, 16, 30);
    const auto otsu = VXBlockOtsuThreshold(ctx.grey->data, ctx.grey->width, ctx.grey->height, block);
    return std::clamp(static_cast<int>(otsu[1]), 0, 255);
}

// The localiser can split a large symbol of large modules over regions that each hold
// some of its finders: the two of one side in a strip, the third in the rest. The QR
// finders that other regions' searches found on this image complete the triplets of
// this region's own; only triplets of finders of both are tried (this region's own
// triplets were tried already, and the other regions tried theirs). A frame's regions
// are searched one after the other, so the region searched last of those that hold a
// part sees all of them.
template <typename Decode>
bool DecodeTripletsAcrossRegions(VXScaleContext& ctx, std::vector<VXFinder>& finders, const Decode& decode) {
    if (ctx.searches == nullptr) return false;
    if (std::none_of(finders.begin(), finders.end(), [](const VXFinder& f) { return f.kind == FINDER_QR; }))
        return false;
    // The whole list stays: every finder inside a triplet's outline vetoes it.
    std::vector<VXFinder> joined = finders;
    int others = 0;  // the first index of the other regions' finders
    for (const VXFinder& f : finders) others = std::max(others, f.index + 1);
    for (const VXFinder& f : ctx.searches->QRFindersOn(ctx.fixed)) {
        if (HoldsFinder(finders, f)) continue;
        joined.push_back(f);
        joined.back().index = others + static_cast<int>(joined.size() - finders.size()) - 1;
    }
    if (joined.size() == finders.size()) return false;
    VXDecoderFamilies& families = VXFamilies();
    const std::vector<VXFindersQR> triplets =
        VXAttempt([&] { return families.FindQRTriplets(&joined); }, std::vector<VXFindersQR>());
    bool found = false;
    for (const VXFindersQR& triplet : triplets) {
        int fromOwn = 0;
        for (const VXFinder& f : triplet.finders) fromOwn += f.index < others ? 1 : 0;
        if (fromOwn == 0 || fromOwn == 3) continue;
        BaseResult out;
        if (!decode(VXQRRoad::Of(triplet), &out)) continue;
        ctx.Report(out);
        found = true;
        RetireTriplet(triplet, finders);
    }
    return found;
}

}  // namespace

int VXFinderChecksPerTile(int speed) { return kChecksPerTile[static_cast<unsigned>(speed) < 3u ? speed : 3]; }

void VXRunFinderSearchAndAztec(VXScaleContext& ctx, std::vector<VXFinder>& finders, int searchSpeed) {
    const Config& cfg = *ctx.config;
    VXDecoderFamilies& families = VXFamilies();
    // A finder flush with the frame's edge lies beyond a region that stops short of it.
    VXRegion searched = *ctx.region;
    VXRegionToFrameEdge(*ctx.region, *ctx.fixed, ctx.scale, &searched);
    const int kinds = FinderKinds(cfg);
    const VXFinderSearches::Key key{ctx.fixed, families.FinderSearchBox(searched, ctx.fixed), kinds, searchSpeed};
    const unsigned offers = ctx.searches != nullptr ? ctx.searches->Offers() : 0;
    if (ctx.searches != nullptr) {
        if (const std::vector<VXFinder>* kept = ctx.searches->Find(key)) {
            finders = *kept;
            ctx.findersKept = true;
            return;
        }
    }
    finders = VXAttempt(
        [&] {
            return families.FindFinders(searched, ctx.fixed, FinderThresholds(searchSpeed), kinds,
                                        FinderRowStep(searchSpeed), VXFinderChecksPerTile(searchSpeed));
        },
        std::vector<VXFinder>());

    if (cfg.aztecConfig.enabled || cfg.aztecCompactConfig.enabled) {
        for (VXFinder& f : finders) {
            if (f.kind != FINDER_AZTEC && f.kind != FINDER_AZTEC_COMPACT) continue;
            if (ctx.searches != nullptr && ctx.searches->AztecReadNothingBefore(ctx.fixed, &f)) continue;
            const VXFinder offered = f;
            BaseResult out;
            if (VXAttempt([&] { return families.DecodeAztec(ctx.fixed, &f, ctx.config, &out); }, false))
                ctx.Report(out);
            else if (ctx.searches != nullptr)
                ctx.searches->NoteAztecReadNothing(ctx.fixed, offered, f, ctx.scale);
        }
    }
    // Kept as the Aztec attempts left them (they turn a bullseye's corners to the
    // symbol's orientation), unless a symbol was offered meanwhile.
    if (ctx.searches != nullptr && ctx.searches->Offers() == offers) ctx.searches->Keep(key, offers, finders);
}

const std::vector<VXFinder>* VXFinderSearches::Find(const Key& key) const {
    for (size_t i = 0; i < inPlaceCount_; ++i)
        if (inPlace_[i].offers == offers_ && inPlace_[i].key == key) return &inPlace_[i].finders;
    for (const Kept& k : more_)
        if (k.offers == offers_ && k.key == key) return &k.finders;
    return nullptr;
}

std::vector<VXFinder> VXFinderSearches::QRFindersOn(const VXImage* image) const {
    std::vector<VXFinder> found;
    auto add = [&](const Kept& k) {
        if (k.offers != offers_ || k.key.image != image) return;
        for (const VXFinder& f : k.finders) {
            if (f.kind != FINDER_QR) continue;
            if (!HoldsFinder(found, f)) found.push_back(f);
        }
    };
    for (size_t i = 0; i < inPlaceCount_; ++i) add(inPlace_[i]);
    for (const Kept& k : more_) add(k);
    return found;
}

bool VXFinderSearches::HoldsFewQRFinders(size_t most) const {
    std::vector<const VXImage*> images;
    const auto note = [&](const Kept& k) {
        if (k.offers == offers_ && std::find(images.begin(), images.end(), k.key.image) == images.end())
            images.push_back(k.key.image);
    };
    for (size_t i = 0; i < inPlaceCount_; ++i) note(inPlace_[i]);
    for (const Kept& k : more_) note(k);
    for (const VXImage* image : images) {
        const size_t found = QRFindersOn(image).size();
        if (found >= 1 && found <= most) return true;
    }
    return false;
}

const VXFinderSearches::Unread* VXFinderSearches::FindUnread(const VXImage* image, Attempt attempt,
                                                              const VXFinder* finders, size_t count) const {
    if (unreadOffers_ != offers_) return nullptr;
    for (const Unread& u : unread_) {
        if (u.image != image || u.attempt != attempt) continue;
        size_t k = 0;
        while (k < count && VXSameFinderValues(unreadFinders_[u.first + k], finders[k])) ++k;
        if (k == count) return &u;
    }
    return nullptr;
}

void VXFinderSearches::NoteUnread(const VXImage* image, Attempt attempt, const VXFinder* finders, size_t count,
                                  int scale) {
    if (unreadOffers_ != offers_) {
        unread_.clear();
        unreadFinders_.clear();
        unreadOffers_ = offers_;
    }
    unread_.push_back(Unread{image, attempt, unreadFinders_.size(), scale});
    unreadFinders_.insert(unreadFinders_.end(), finders, finders + count);
}

bool VXFinderSearches::ReadNothingBefore(const VXImage* image, const VXQRRoad& road) const {
    if (road.kind == VXQRRoad::Triplet) return FindUnread(image, Attempt::Triplet, road.triplet->finders, 3) != nullptr;
    if (road.kind == VXQRRoad::Micro) return FindUnread(image, Attempt::Micro, road.finder, 1) != nullptr;
    return false;
}

void VXFinderSearches::NoteReadNothing(const VXImage* image, const VXQRRoad& road, int scale) {
    if (road.kind == VXQRRoad::Triplet) NoteUnread(image, Attempt::Triplet, road.triplet->finders, 3, scale);
    if (road.kind == VXQRRoad::Micro) NoteUnread(image, Attempt::Micro, road.finder, 1, scale);
}

bool VXFinderSearches::AztecReadNothingBefore(const VXImage* image, VXFinder* bullseye) const {
    const Unread* u = FindUnread(image, Attempt::Aztec, bullseye, 1);
    if (u == nullptr) return false;
    *bullseye = unreadFinders_[u->first + 1];
    return true;
}

void VXFinderSearches::NoteAztecReadNothing(const VXImage* image, const VXFinder& offered, const VXFinder& left,
                                            int scale) {
    const VXFinder both[2] = {offered, left};
    NoteUnread(image, Attempt::Aztec, both, 2, scale);
}

float VXFinderSearches::CarriedTo(const Unread& u, const VXImage* image, int scale) {
    if (u.image == image) return 1.0f;
    if (!(u.scale > 0 && u.scale < scale)) return 0.0f;
    return static_cast<float>(u.scale) / static_cast<float>(scale);
}

namespace {

// What the questions below read of a finder: its centre and module.
struct CarriedFinder {
    float x;
    float y;
    float moduleSize;
};

// A finder's centre and module carried by `f` to a coarser level: each of its pixels
// averages f^-2 of the finer level's, the first centred half a pixel in from the
// finer first's edge.
CarriedFinder Carried(const VXFinder& finder, float f) {
    if (f == 1.0f) return {finder.x, finder.y, finder.moduleSize};
    return {(finder.x + 0.5f) * f - 0.5f, (finder.y + 0.5f) * f - 0.5f, finder.moduleSize * f};
}

}  // namespace

bool VXFinderSearches::CentredNearUnreadBullseye(const VXImage* image, int scale, const VXPoint* corners,
                                                 float modules) const {
    if (unreadOffers_ != offers_) return false;
    VXPoint middle{0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        middle.x += corners[k].x / 4.0f;
        middle.y += corners[k].y / 4.0f;
    }
    for (const Unread& u : unread_) {
        if (u.attempt != Attempt::Aztec) continue;
        const float f = CarriedTo(u, image, scale);
        if (f == 0.0f) continue;
        const CarriedFinder left = Carried(unreadFinders_[u.first + 1], f);
        if (std::hypot(middle.x - left.x, middle.y - left.y) < modules * left.moduleSize) return true;
    }
    return false;
}

bool VXFinderSearches::WithinUnreadQR(const VXImage* image, int scale, const VXPoint* corners, float margin) const {
    if (unreadOffers_ != offers_) return false;
    for (const Unread& u : unread_) {
        if (u.attempt != Attempt::Triplet) continue;
        const float f = CarriedTo(u, image, scale);
        if (f == 0.0f) continue;
        // The finders' centres lie 3.5 modules inside the symbol's corners: the outline
        // runs that much, and the margin, beyond them along both sides.
        const CarriedFinder corner = Carried(unreadFinders_[u.first], f);
        const CarriedFinder a = Carried(unreadFinders_[u.first + 1], f);
        const CarriedFinder b = Carried(unreadFinders_[u.first + 2], f);
        const VXPoint along{a.x - corner.x, a.y - corner.y};
        const VXPoint down{b.x - corner.x, b.y - corner.y};
        const float la = std::hypot(along.x, along.y), lb = std::hypot(down.x, down.y);
        if (!(std::fabs(along.x * down.y - along.y * down.x) > 0.0f) || !(la > 0.0f) || !(lb > 0.0f)) continue;
        const float reach = 3.5f * corner.moduleSize + margin;
        const float ea = reach / la, eb = reach / lb;
        auto at = [&](float s, float t) {
            return VXPoint{corner.x + s * along.x + t * down.x, corner.y + s * along.y + t * down.y};
        };
        const VXQuadTest outline(at(-ea, -eb), at(1.0f + ea, -eb), at(1.0f + ea, 1.0f + eb), at(-ea, 1.0f + eb));
        bool within = true;
        for (int k = 0; k < 4 && within; ++k) within = outline(corners[k]);
        if (within) return true;
    }
    return false;
}

void VXFinderSearches::Keep(const Key& key, unsigned offers, const std::vector<VXFinder>& finders) {
    if (offers != offers_) return;
    // What was kept before something was offered no longer holds.
    const auto stale = [&](const Kept& k) { return k.offers != offers_; };
    const auto heldEnd = inPlace_.begin() + static_cast<std::ptrdiff_t>(inPlaceCount_);
    const auto keptEnd = std::remove_if(inPlace_.begin(), heldEnd, stale);
    for (auto it = keptEnd; it != heldEnd; ++it) *it = Kept{};
    inPlaceCount_ = static_cast<size_t>(keptEnd - inPlace_.begin());
    more_.erase(std::remove_if(more_.begin(), more_.end(), stale), more_.end());
    Kept kept{key, offers, finders};
    if (inPlaceCount_ < kHeldInPlace) {
        inPlace_[inPlaceCount_] = std::move(kept);
        ++inPlaceCount_;
    } else {
        more_.push_back(std::move(kept));
    }
}

void VXRunQRRoads(VXScaleContext& ctx, std::vector<VXFinder>& finders) {
    const Config& cfg = *ctx.config;
    VXDecoderFamilies& families = VXFamilies();
    bool qrFound = false;
    VXFinderSearches* searches = ctx.searches;
    // The finders (by index) of triplets that read nothing though both timing tracks
    // crossed a grid sampled between them: a QR symbol's finders, each with the
    // symbol's data beside it, which no Micro QR symbol can share.
    std::vector<int> ofUnreadQR;
    auto decode = [&](const VXQRRoad& road, BaseResult* out) {
        if (searches != nullptr && searches->ReadNothingBefore(ctx.fixed, road)) return false;
        bool timingTracked = false;
        const bool read = VXAttempt(
            [&] { return families.DecodeQR(ctx.fixed, road, ctx.config, out, &timingTracked); }, false);
        if (!read && searches != nullptr) searches->NoteReadNothing(ctx.fixed, road, ctx.scale);
        if (!read && timingTracked && road.kind == VXQRRoad::Triplet)
            for (const VXFinder& f : road.triplet->finders) ofUnreadQR.push_back(f.index);
        return read;
    };

    // One examination per finder and image: the triplets and Micro symbols of a kept
    // search's finders were asked for by the region that made it, and read nothing;
    // asked again they would give the same nothing. Only the boundary road depends on
    // the region.
    const bool examined = ctx.findersKept;
    if (cfg.qrConfig.enabled && !examined) {
        const std::vector<VXFindersQR> triplets =
            VXAttempt([&] { return families.FindQRTriplets(&finders); }, std::vector<VXFindersQR>());
        for (const VXFindersQR& triplet : triplets) {
            BaseResult out;
            if (!decode(VXQRRoad::Of(triplet), &out)) continue;
            ctx.Report(out);
            qrFound = true;
            RetireTriplet(triplet, finders);
        }
        if (!qrFound) qrFound = DecodeTripletsAcrossRegions(ctx, finders, decode);
    }

    if (cfg.qrMicroConfig.enabled && !examined) {
        for (const VXFinder& f : finders) {
            if (f.kind != FINDER_QR) continue;
            if (std::find(ofUnreadQR.begin(), ofUnreadQR.end(), f.index) != ofUnreadQR.end()) {
                // Passed over as its attempt would end, so that a region finding the
                // same finder does not make it either.
                if (searches != nullptr) searches->NoteReadNothing(ctx.fixed, VXQRRoad::Of(f), ctx.scale);
                continue;
            }
            BaseResult out;
            if (!decode(VXQRRoad::Of(f), &out)) continue;
            ctx.Report(out);
            qrFound = true;
        }
    }

    if (qrFound || (!cfg.qrConfig.enabled && !cfg.qrMicroConfig.enabled)) return;
    const int threshold = BoundaryThreshold(ctx);
    const Boundary2DResult boundary = VXAttempt(
        [&] { return families.FindBoundary(ctx.config, ctx.grey, ctx.region, 25.0f, threshold, -1); },
        Boundary2DResult());
    if (boundary.found == 0 || boundary.aligned == 0) return;
    // A QR symbol centred within the smallest Aztec symbol around a bullseye found here
    // would overlap that symbol: a boundary so centred outlines the Aztec symbol (its
    // rings, or a square of its data), whose attempt read nothing.
    if (searches != nullptr &&
        searches->CentredNearUnreadBullseye(ctx.fixed, ctx.scale, boundary.quad.corners, kVXAztecLeastReach))
        return;
    BaseResult out;
    if (decode(VXQRRoad::Of(boundary), &out)) ctx.Report(out);
}
