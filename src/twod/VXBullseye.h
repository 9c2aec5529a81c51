// The shape verdict of the bullseye check without its corner refinement, which
// changes only the corners: the threshold sweeps ask for nothing more. Both checks can
// share the greys they read around one centre.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinder.h"
#include "twod/VXFinderRays.h"

// The greys along the outline's lines through one candidate centre, each position read
// once for every check of that centre: the threshold sweeps and the eleven- and
// seven-ring checks walk the same positions and differ only in the threshold they
// compare with and how far they walk. Holds one image and centre; a check of another
// reads the image itself.
class VXBullseyeGreys {
public:
    // Keeps the positions a check of up to `radius` walks.
    VXBullseyeGreys(const VXImage* image, float x, float y, int rays, float radius);
    // Forgets the values kept and serves another centre, keeping the room.
    void Reset(const VXImage* image, float x, float y, int rays, float radius);
    // True when the lines of this centre and count are the ones kept.
    bool Holds(const VXImage* image, float x, float y, int rays) const;
    // The grey of the centre, read once.
    float Centre() { return centreRead_ ? centre_ : ReadCentre(); }
    // The first step from `from` to `last` of line `line` in direction dir (-1 or +1)
    // whose darkness under `threshold` is not `dark`, or last + 1 when none is; a grey
    // is dark below the threshold, +infinity (light) outside the image's inset. Step s
    // of the line lies at (x + dir * s * vx, y + dir * s * vy).
    int NextChange(int line, int dir, int from, int last, bool dark, float threshold, float vx, float vy);
    // The greys kept for one side of a line, step 1 first.
    std::vector<float> Kept(int line, int dir) const;

    static constexpr int kLines = 48;
    // Positions kept per side at most (a bullseye of 11 px modules); farther ones are
    // read each time.
    static constexpr int kMaxKeptSteps = 256;

private:
    static int Side(int line, int dir) { return 2 * line + (dir > 0 ? 1 : 0); }
    // Reads a position not kept yet, and keeps it when it is the next of its side.
    float Read(int line, int dir, int s, const VXPoint& p);
    // Reads and keeps the centre's grey.
    float ReadCentre();

    const VXImage* image_ = nullptr;
    float x_ = 0.0f;
    float y_ = 0.0f;
    int rays_ = 0;
    int steps_ = 0;  // kept per side
    float centre_ = 0.0f;
    bool centreRead_ = false;
    std::array<int, 2 * kLines> kept_{};
    // Whether every step a side keeps lies in the image's inset, found on first need.
    static constexpr uint8_t kInsideUnknown = 0, kAllInside = 1, kNotAllInside = 2;
    std::array<uint8_t, 2 * kLines> inside_{};
    std::vector<float> greys_;  // side by side, steps_ each
};

// The greys of the last few candidate centres of one search: the rows crossing a
// bullseye at each threshold come back to the same few centres.
class VXBullseyeGreysSet {
public:
    // The greys kept for this centre, or a fresh set for it in place of the oldest.
    VXBullseyeGreys& For(const VXImage* image, float x, float y, int rays, float radius);

private:
    static constexpr size_t kCentres = 4;
    std::vector<std::unique_ptr<VXBullseyeGreys>> kept_;
    size_t next_ = 0;  // replaced next once all are in use
};

// 0 not a bullseye, 1 round, 4 square; the same verdict as
// VXCommon2D::CheckMaxicodeFinder with the same arguments. `greys` may be null.
int VXBullseyeShape(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold,
                    VXBullseyeGreys* greys = nullptr);
// One line of the outline checks: the verdict, ends and length of
// VXCommon2D::MaxicodeVeryfyFinderLine, but refused as soon as its ring counts fail
// the balance check, and without the middle of its central run.
BullseyeLine VXOutlineLine(float x, float y, float angle, float step, float halfSize, int rings,
                           const VXImage* image, float threshold);
// VXCommon2D::CheckMaxicodeFinder with the greys of its centre shared; `greys` may be null.
VXFinder VXCheckBullseye(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold,
                         VXBullseyeGreys* greys);
