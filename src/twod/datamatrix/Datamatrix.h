// Front object of one Data Matrix attempt on one region at one scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/Config.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDecoder.h"
#include "twod/datamatrix/DatamatrixDetector.h"
#include "twod/datamatrix/GridMatrix.h"

class Datamatrix {
public:
    Datamatrix(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale);
    ~Datamatrix();
    Datamatrix(const Datamatrix&) = delete;
    Datamatrix& operator=(const Datamatrix&) = delete;

    // 1 when a symbol was decoded (resultCount > 0, the symbol in container->result).
    // The argument changes nothing. DecodeOwn followed, when it read nothing, by
    // SecondLooks.
    int Decode(int attempt);
    // As Decode, on an image reworked (by morphology) from one whose second looks at
    // this region read nothing already. The symbol's place and orientation are those of
    // that image: the last looks that follow them (the region turned off a diagonal,
    // the growth at the grid's own orientation) and the own-corner reads of whole
    // counted grids repeat what was looked at there, and are left out. What the
    // reworked modules change, the outlines grown and counted, is looked at again.
    int DecodeReworked(int attempt);
    // The attempt at its thresholds alone, returning as Decode. The boundaries it found
    // but could not read are kept for SecondLooks.
    int DecodeOwn(int attempt);
    // The second looks at what DecodeOwn left (each unread boundary on its own grid,
    // then the search away from the region's middle, then the growth turned to the
    // orientation of the symbol's own grid), returning as Decode. The caller
    // may run other decoders in between, as long as the image and region stay as they
    // were; without a preceding DecodeOwn it reads nothing.
    int SecondLooks();
    // Whether a second look at the boundary can sample its modules: they must lie a
    // pixel or more apart along one of its sides at least. The look samples one point a
    // module and fits the outline a module at a time; a boundary whose modules are
    // under a pixel both ways (a count made on noise, or a symbol this image is too
    // coarse for) has none to sample, while its look would be the costliest of all,
    // over every module of a large grid. What a second look may try on one boundary
    // is otherwise as ReadOwnGrid says.
    static bool LookCanSample(const Boundary2DResult& boundary);
    // Whether the second looks at two boundaries, each read with its mirroring, are one
    // and the same on one image: the same corners to the bit, size and polarity. The
    // look reads nothing else, so the second of them would fail as the first did.
    static bool SameLook(const Boundary2DResult& a, int aMirrored, const Boundary2DResult& b, int bMirrored);

    // The error correction's outcome depends on nothing but the codewords and the size
    // they were read at. A counted grid is read at every rotation and offset, at each
    // threshold, and the second looks read one boundary under several corners: many
    // readings repeat one already refused. The readings refused at the attempt's
    // thresholds, and those refused in the second looks, are kept (keyed by a hash,
    // compared in full) and not corrected again; the memo is released when the
    // thresholds are done and again when the looks are.
    class RefusedReadings {
    public:
        bool Contains(int size, const std::vector<uint8_t>& codewords) const;
        void Add(int size, const std::vector<uint8_t>& codewords);
        void Clear();

    private:
        struct Entry {
            uint64_t hash;
            int size;
            size_t offset;
            size_t length;
        };
        static uint64_t Hash(int size, const std::vector<uint8_t>& codewords);
        std::vector<Entry> entries_;
        std::vector<uint8_t> bytes_;
    };

    // Boundaries left unread, given their corners in the image's pixels (empty: none).
    // The caller sets it for the looks that rescue a damaged symbol (the second looks,
    // the reads of a reworked image) where another decoder found a symbol of its own
    // and could not read it: a boundary lying on that symbol outlines its patterns and
    // data, and no Data Matrix symbol.
    std::function<bool(const VXPoint* corners)> passOver;

    DatamatrixContainer* container;
    DatamatrixDetector detector;
    DatamatrixDecoder decoder;
    VXRegion* region;
    int resultCount = 0;

private:
    // A boundary whose grid did not decode, with how the detector saw it.
    struct Unread {
        Boundary2DResult boundary;
        int mirrored;
    };

    // DecodeOwn's attempt at each threshold in turn.
    int DecodeAtThresholds(int attempt);
    // The boundary detected at threshold t read (and, for a dark square the frame's
    // edge closed, the light one), as ReadBoundary; the growths take the symbol's data
    // as `acrossData` says, and *differs is set when they would have grown otherwise.
    int ReadDetected(int t, int attempt, bool acrossData, bool* differs);
    // ReadDetected at threshold t on the region turned by an eighth of a turn
    // (DatamatrixDetector::TurnedRegion); false without reading for any other region.
    bool ReadOnTurnedRegion(int t);
    // The grey thresholds of one attempt, in the order they are tried.
    std::vector<int> Thresholds() const;
    // Samples the grid of a found boundary as its kind asks (measured clock tracks,
    // fitted or counted grid) and reads it; returns as ReadGrid (0 also for a boundary
    // not found or of no table size). A boundary of the symbol's own size that does
    // not decode is added to `unread`.
    int ReadBoundary(const Boundary2DResult& boundary, int threshold, std::vector<Unread>& unread);
    // ReadOwnGrid on each boundary in turn, with the polarity and mirroring it was
    // found with; true once one decodes. A boundary SameLook finds among those this
    // object has looked at already is not looked at again.
    bool ReadOwnGrids(const std::vector<Unread>& unread);
    // Reads the sampled grid at the placements the boundary allows; 1 decoded, 0 not,
    // -1 when the grid's size is no table size (the attempt ends).
    int ReadGrid(const Boundary2DResult& boundary, int threshold);
    // The boundary's grid read again, when the attempt's reading failed: sampled through
    // the boundary's corners and binarised at the mean of its modules, then through
    // the corners fitted to the symbol's outline; a square symbol also in the turn
    // under which its outline reads clearest. A symbol read here is located at the
    // corners it was sampled through. Returns as ReadGrid; 0 without reading for a
    // boundary LookCanSample refuses.
    int ReadOwnGrid(const Boundary2DResult& boundary);
    void FillResult(const Boundary2DResult& boundary);

    // The blocks of `codewords` read at `size` corrected into container->data; left
    // empty when the correction refuses them.
    void CorrectReading(const DMVersion& size, std::vector<uint8_t>& codewords, std::vector<DMDataBlock>& blocks);
    RefusedReadings refused_;
    bool keepRefused_ = false;  // while the attempt's thresholds or the second looks are read
    bool reworked_ = false;     // DecodeReworked

    // The module centres of the grids the second looks sample.
    GridMatrix::Centres centres_;

    // What DecodeOwn leaves to SecondLooks.
    std::vector<Unread> unread_;
    // The grids counted over a whole square symbol that did not read, for the last look.
    std::vector<Unread> countedUnread_;
    std::optional<int> firstThreshold_;
    // The boundaries the second looks have read, on this object's image.
    std::vector<Unread> looked_;
};
