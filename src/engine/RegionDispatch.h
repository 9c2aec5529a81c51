// Per-region decoder dispatch: which decoders look at one candidate region, on which
// pyramid level, in which order.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/VXRegion.h"
#include "engine/DecoderFamilies.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/VXFinder.h"

// The Data Matrix fallbacks of the whole-ROI region at the scales where nothing was
// read, held until every region of the frame has been tried, and the count of symbols
// the regions reported meanwhile.
struct VXHeldFallbacks {
    struct Scale {
        VXRegion region;  // the region's copy at this scale
        int scale;
        int position;
        std::unique_ptr<VXDatamatrixLooks> looks;
        std::vector<BaseResult>* results;  // the region's result list
    };
    std::vector<Scale> scales;
    int reported = 0;
};

// The finder searches of one frame, with the Aztec attempts on their bullseyes. Regions
// of a frame often overlap, and several can reach beyond the frame on all sides: their
// searches at one level then scan the same box. While no symbol has been offered since
// (every symbol offered is painted out of the images), such a search finds the same
// finders and the Aztec attempts on them read what they read before; the list they left
// is kept. The regions' scale contexts count the symbols they offer here.
class VXFinderSearches {
public:
    struct Key {
        const VXImage* image;
        VXFinderSearchBox box;
        int kinds;
        int speed;
        bool operator==(const Key& o) const {
            return image == o.image && box == o.box && kinds == o.kinds && speed == o.speed;
        }
    };
    // The finders kept for the key, null when none or when a symbol was offered since.
    const std::vector<VXFinder>* Find(const Key& key) const;
    // Keeps the finders of a search made since the `offers`-th symbol was offered.
    void Keep(const Key& key, unsigned offers, const std::vector<VXFinder>& finders);
    // The QR finders of every search kept on `image` (none once a symbol was offered
    // since), in the order they were kept; a finder found by more than one search
    // comes once, as first found.
    std::vector<VXFinder> QRFindersOn(const VXImage* image) const;
    // Whether the searches kept on some image, since the last symbol was offered, found
    // from one to `most` QR finders (each counted once).
    bool HoldsFewQRFinders(size_t most) const;
    void NoteOffer() { ++offers_; }
    unsigned Offers() const { return offers_; }

    // The Aztec attempts and the QR triplet and Micro roads read only the image and the
    // finders they are given, whichever region offered them, and overlapping regions'
    // searches find the same finders again. An attempt that read nothing on an image
    // reads the same nothing there again while no symbol has been offered since (every
    // symbol offered is painted out): it is remembered and not made again. The QR
    // boundary road reads the region, and is not remembered.
    // `scale` is the image's: the frame's pixels per pixel of it (1, 2, 4 or 8).
    bool ReadNothingBefore(const VXImage* image, const VXQRRoad& road) const;
    void NoteReadNothing(const VXImage* image, const VXQRRoad& road, int scale);
    // An Aztec attempt turns its bullseye's corners to the orientation it found: a
    // bullseye remembered is left as the attempt left it.
    bool AztecReadNothingBefore(const VXImage* image, VXFinder* bullseye) const;
    void NoteAztecReadNothing(const VXImage* image, const VXFinder& offered, const VXFinder& left, int scale);
    // The two questions below are asked of the symbols whose attempts read nothing on
    // `image` (of `scale`), and on the frame's finer levels (of a smaller scale), whose
    // positions are carried to `image`'s pixels: the symbol is where it was, and its
    // modules, shrunk on the coarser level, are often too small there to find its finders.
    // Whether all four `corners`, in the pixels of `image`, lie within the outline of a
    // QR symbol whose triplet read nothing (the parallelogram through its finders'
    // centres, widened by the three and a half modules from a finder's centre to the
    // symbol's edge) widened by `margin` pixels more.
    bool WithinUnreadQR(const VXImage* image, int scale, const VXPoint* corners, float margin) const;
    // Whether the middle of the four `corners`, in the pixels of `image`, lies less than
    // `modules` modules (the bullseye's own) from the centre of a bullseye whose Aztec
    // attempt read nothing, as the attempt left it.
    bool CentredNearUnreadBullseye(const VXImage* image, int scale, const VXPoint* corners, float modules) const;

private:
    struct Kept {
        Key key;
        unsigned offers = 0;
        std::vector<VXFinder> finders;
    };
    // A frame keeps a few searches (a camera frame's regions make three or four): they
    // are held in place, beside the frame's other work, and only the rest on the heap,
    // so keeping them adds nothing to a request's peak memory.
    static constexpr size_t kHeldInPlace = 4;
    std::array<Kept, kHeldInPlace> inPlace_;
    size_t inPlaceCount_ = 0;
    std::vector<Kept> more_;
    // The attempts that read nothing since the offer counted in unreadOffers_: a QR
    // triplet (three finders), a Micro QR finder, or an Aztec bullseye (as offered, then
    // as left), their finders in unreadFinders_ from `first`.
    enum class Attempt { Triplet, Micro, Aztec };
    struct Unread {
        const VXImage* image;
        Attempt attempt;
        size_t first;
        int scale;  // the image's
    };
    // How much to multiply the positions of `u` by to carry them to the pixels of
    // `image` of `scale`: 0 when they do not carry (another image of its own or a
    // coarser scale).
    static float CarriedTo(const Unread& u, const VXImage* image, int scale);
    // The attempt's unread entry offered `finders` on `image`; null when there is none.
    const Unread* FindUnread(const VXImage* image, Attempt attempt, const VXFinder* finders, size_t count) const;
    void NoteUnread(const VXImage* image, Attempt attempt, const VXFinder* finders, size_t count, int scale);
    std::vector<Unread> unread_;
    std::vector<VXFinder> unreadFinders_;
    unsigned unreadOffers_ = 0;
    unsigned offers_ = 0;
};

// What the regions of one frame share while they are decoded one after the other.
struct VXFrameWork {
    VXHeldFallbacks held;
    VXFinderSearches searches;
};

// Tries the region at every usable scale of `scales` (1, 2, 4, 8) and hands every
// symbol found to result acceptance into `results`. Always returns 0.
int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results);
// The same; with `frame`, the whole-ROI region's Data Matrix fallbacks are held in its
// `held` (outside direct-part-marking mode), every region adds the symbols it reported
// there, and the finder searches are shared as VXFinderSearches says.
int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results, VXFrameWork* frame);
// The held fallbacks, scale by scale until one reads, when no region reported a
// symbol; empties `held` either way. With `searches`, a scale whose region lies within
// an unread QR symbol is passed over, as in DecodeRegion.
void VXRunHeldFallbacks(NSVexilon::Config* config, VXImagesSet* images, VXHeldFallbacks& held,
                        const VXFinderSearches* searches = nullptr);

// What the branches of one region at one scale share.
struct VXScaleContext {
    NSVexilon::Config* config;
    VXRegion* region;          // the dispatcher's copy, corners at this scale
    VXImagesSet* images;
    int scale;                 // 1, 2, 4 or 8
    int position;              // position of the scale in the scale list
    VXImage* grey;             // the level's images
    VXImage* fixed;
    VXImage* angles;
    VXImage* magnitudes;
    std::vector<BaseResult>* results;
    int found = 0;             // symbols reported at this scale
    VXFinderSearches* searches = nullptr;  // the frame's, when it keeps them (and counts the offers)
    // The finders are a kept search's: the region that searched them offered every one
    // to the QR triplet and Micro roads, and nothing was read since.
    bool findersKept = false;

    // Offers a decoder's symbol to result acceptance and counts it, kept or not.
    void Report(const BaseResult& result);
};

// False for a frame thinner than the smallest 2D symbol at a pixel a module (8 modules
// across: a Data Matrix rectangle, a four-row MicroPDF417; every other 2D symbol is
// wider), such as a scanner's line: the 2D and PDF417 branches and the whole-frame
// roads read nothing there and are not run. True without a level-0 image.
bool VXFrameMayHold2D(const VXImagesSet& images);

// Score thresholds and budgets indexed by decoding speed; any value outside 0..2,
// negative ones included, takes the fallback.
float VXTwoDScoreThreshold(int speed);
float VXOneDScoreThreshold(int speed);
float VXPdfScoreThreshold(int speed);
// The scan segments PDF417 pre-location lays across a region, and across a region
// where they found no candidate (0: no second look).
int VXPdfStripCount(int speed);
int VXPdfSecondLookStripCount(int speed);
// The full checks of each kind the finder search grants the candidates of one tile.
int VXFinderChecksPerTile(int speed);

// The finder-pattern roads, split around the Data Matrix branch: the search (with the
// thresholds and row step of `searchSpeed`) and the Aztec attempts first, the QR roads
// after.
void VXRunFinderSearchAndAztec(VXScaleContext& ctx, std::vector<VXFinder>& finders, int searchSpeed);
void VXRunQRRoads(VXScaleContext& ctx, std::vector<VXFinder>& finders);

// The plain Data Matrix attempt; true when it read a symbol. Its second looks are held
// in `looks` for VXRunDatamatrixFallbacks or VXRunDatamatrixLooks.
bool VXRunDatamatrixAttempt(VXScaleContext& ctx, VXDatamatrixLooks* looks);
// The held second looks alone, leaving the boundaries `passOver` names unread; true
// when they read a symbol.
bool VXRunDatamatrixLooks(VXScaleContext& ctx, VXDatamatrixLooks& looks, const VXDatamatrixPassOver& passOver);
// Data Matrix's fallbacks for a region where nothing was read at this scale: the held
// second looks, then the direct-part-marking retries on morphologically processed
// images (each with its own second looks). With `searches`, they leave unread the
// boundaries lying on a symbol another decoder found on the level and could not read
// (VXDatamatrixPassOverUnread).
void VXRunDatamatrixFallbacks(VXScaleContext& ctx, VXDatamatrixLooks& looks, const VXFinderSearches* searches);

// A region (or boundary) reaching less than this beyond a symbol's outline on every
// side cannot hold a Data Matrix symbol of modules of 1.5 px or more beside it: the
// smallest, 10 x 10 modules, and a module of margin take 16.5 px.
constexpr float kVXDatamatrixBesideSpan = 16.0f;
// Every Aztec symbol reaches this many modules or more from its bullseye's centre on
// every side: the smallest, a compact symbol of one layer, is 15 modules across.
constexpr float kVXAztecLeastReach = 7.5f;

// The boundaries Data Matrix's rescuing looks leave unread on `level` (of `scale`), the
// image the finders were searched on (and the images reworked from it), as `searches`
// knows it (on that level and the finer ones): a boundary whose corners all lie within
// the outline of a QR symbol whose triplet read nothing, widened by
// kVXDatamatrixBesideSpan, or whose middle lies within kVXAztecLeastReach modules of a
// bullseye whose Aztec attempt read nothing. The
// first outlines the QR symbol's finders or data; the second would be a symbol centred
// inside an Aztec symbol (its bullseye's rings, or a square of its data). Empty
// without searches.
VXDatamatrixPassOver VXDatamatrixPassOverUnread(const VXFinderSearches* searches, const VXImage* level, int scale);

// PDF417 pre-location along the region's angle on `strips` scan segments, and the
// decode of its candidates. Where they find none in a region where nothing was read and
// MicroPDF417 is enabled, a `secondLookStrips` other than `strips` (and above 0) lays
// that many again: more strips anywhere, fewer only across a region a few rows tall.
void VXRunPdfBranch(VXScaleContext& ctx, int strips, int secondLookStrips = 0);

// The region covering the region of interest of a level's image, in its pixels.
VXRegion VXRoiRegion(const VXImage* image);
