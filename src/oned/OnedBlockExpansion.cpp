// Block expansion: the scan lines of a region are few, so a block covers only the
// stretch of the bars between its outer lines. Short probe lines laid parallel to
// the block's edge, one step further out each time, read the block's own pattern and
// widen it as far as the bars go.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedBase.h"
#include "oned/OnedBlockGeometry.h"
#include "oned/OnedChecked.h"

namespace {

constexpr float kMinStep = 4.0f;
constexpr float kOneLineSpan = 5.0f;        // below: the block was seen on one line
constexpr int kMaxMisses = 3;               // probes in a row that find nothing end a side
constexpr float kProbeTolerance = 1.2f;
constexpr float kMaxStartOffset = 2.0f;     // px between the found pattern and the expected edge
constexpr float kNoScore = 1e8f;

VXPoint Moved(VXPoint p, float distance, float angle) {
    return VXMakePoint(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle));
}

// Whether the segment a-b lies wholly beyond one side of the frame's pixels, where a
// line laid along it keeps no samples: a probe there finds nothing.
bool BeyondFrame(const VXImage* image, VXPoint a, VXPoint b) {
    if (image == nullptr) return false;
    const float width = static_cast<float>(VXFrameWidth(*image));
    const float height = static_cast<float>(VXFrameHeight(*image));
    return (a.x < 0.0f && b.x < 0.0f) || (a.y < 0.0f && b.y < 0.0f) || (a.x > width && b.x > width) ||
           (a.y > height && b.y > height);
}

bool HasValue(const VXOnedCharResult& r, int value) {
    return std::find(r.values.begin(), r.values.end(), value) != r.values.end();
}

// Start and stop candidates fit blocks of their own type or of the type that is both;
// that type fits any of the three; every other type only itself.
bool TypesFit(int candidate, int block) {
    if (candidate == VXCharStart || candidate == VXCharStop) return block == candidate || block == VXCharStartStop;
    if (candidate == VXCharStartStop)
        return block == VXCharStart || block == VXCharStop || block == VXCharStartStop;
    return candidate == block;
}

}  // namespace

int OnedBase::ExpandBlockWithNewResult(VXCharacterBlock* block, const VXOnedCharResult& result) {
    VXCharacterBlock& b = *block;
    const VXOnedCharResult& r = result;
    if (r.value != b.value || r.direction != b.direction || !TypesFit(r.type, b.type)) return 0;
    if (charactersAfterStart != 0 && r.type == VXCharStart && r.valueAfterStart != b.valueAfterStart) return 0;

    // A block tall enough to have reliable edge lines holds new members to them.
    if (VXDistanceBetweenTwoPoints(b.corners[0], b.corners[2]) > 10.0f &&
        (VXPointDistanceFromLine(r.startEdge, b.corners[0], b.corners[2]) > 1.5f ||
         VXPointDistanceFromLine(r.endEdge, b.corners[1], b.corners[3]) > 1.5f))
        return 0;

    const VXPoint m = VXCandidateMidpoint(r);
    if (!VXInsideBlock(b, m)) {
        if (VXPositiveDeviation(std::min(VXBlockSide01(b), VXBlockSide23(b)), r.width) > 1.5f) return 0;
        const float d1 = VXDistanceBetweenTwoPoints(m, VXBlockM01(b));
        const float d2 = VXDistanceBetweenTwoPoints(m, VXBlockM23(b));
        const bool side01 = d2 > d1 || VXOnPositiveSideOf01(b, r.startEdge);
        VXSetBlockSide(b, side01, r);
    }
    b.lines += 1;
    b.quality += r.score;
    AddThresholdQualityCharacters(b, result);
    return 1;
}

namespace {

// One probe line of a block side: where it runs and where the pattern should begin.
struct Probe {
    VXPoint a, b, expected;
};

}  // namespace

void OnedBase::ExpandBlock(VXCharacterBlock* block, int level) {
    VXCharacterBlock& blk = *block;
    const float spacing =
        VXGetLineStepForDecodingSpeed(static_cast<NSVexilon::DecodingSpeed>(config ? config->decodingSpeed : 1));
    const int sharpen = region != nullptr && region->sharpness >= 25.0f ? 1 : 0;
    const bool startBlock = blk.type == VXCharStart;
    const float baseTolerance = level == 0 ? 3.0f : 1.5f;
    // Start blocks are probed at several thresholds around their own; other blocks at
    // their own threshold unless the symbology asks for more.
    const int steps = startBlock ? thresholdSteps : extraThresholdSteps;

    // Reads the block's pattern at run 1, 2 or 3 of a probe line, at the block's
    // threshold and the steps around it; 1 when a reading widened the block.
    // The thresholds of the current probe; kept across probes so that its storage is
    // not allocated again for each of them.
    std::vector<int> thresholds;
    auto searchProbe = [&](ScanLine& line, VXPoint expected) {
        thresholds.assign(1, blk.threshold);
        for (int k = 1; k <= steps; ++k) {
            thresholds.push_back(blk.threshold + k * thresholdStep);
            thresholds.push_back(blk.threshold - k * thresholdStep);
        }
        VXOnedCharResult best;
        bool haveBest = false;
        float bestScore = kNoScore;
        for (int t : thresholds) {
            const int n = line.GetElementsByThreshold(static_cast<float>(VXClampThreshold(t)), 0, 1);
            if (n <= blk.elements) continue;
            for (int p = 1; p <= 3; ++p) {
                // A reading counts only where its pattern begins at the expected edge:
                // the edge is the split's alone, so it is tested before the pattern.
                if (!VXHasEdge(&line, p) ||
                    !(VXDistanceBetweenTwoPoints(VXElementEdge(&line, p), expected) <= kMaxStartOffset))
                    continue;
                VXOnedCharResult r;
                if (level == 0 && elementsPerCharacter != startElements) {
                    if (n <= startElements + p) continue;
                    // The probe may begin inside the quiet zone: the run before the
                    // start counts as unbounded.
                    VXElementWidthOverride quiet(&line, p - 1, kVXUnboundedRun);
                    r = CheckStart(&line, p, p, +1, blk.colour, 0.0f, kProbeTolerance, 0);
                    if (charactersAfterStart != 0 && r.valueAfterStart != blk.valueAfterStart) continue;
                } else if (level > 0 && blk.type == VXCharStop && (elementsPerCharacter != stopElements || gapInWidth)) {
                    if (n <= stopElements + p) continue;
                    VXElementWidthOverride quiet(&line, stopElements + p, kVXUnboundedRun);
                    // Either colour: the probe only widens a stop already found, and where
                    // its bars slant the edge expected for it can fall on the gap before the
                    // wide bar, a run early.
                    r = CheckStop(&line, p, p, +1, -1, 0.0f, kProbeTolerance, 0, level, -1);
                } else if (startBlock) {
                    r = CheckStart(&line, p, p, +1, blk.colour, 0.0f, kProbeTolerance, 0);
                } else {
                    r = CheckCharacter(&line, p, p, +1, blk.colour, 0.0f, kProbeTolerance, 0, level, blk.type, -1,
                                       &blk);
                }
                if (!HasValue(r, blk.value) || r.value < 0) continue;
                if (!(r.score < bestScore)) continue;
                bestScore = r.score;
                best = std::move(r);
                haveBest = true;
            }
            if (!haveBest) continue;
            if (charactersAfterStart != 0 && best.type == VXCharStart && best.valueAfterStart != blk.valueAfterStart)
                continue;
            best.direction = blk.direction;
            if (ExpandBlockWithNewResult(&blk, best) == 1) return true;
        }
        return false;
    };

    ScanLine line;  // the probe line, made again for every probe, keeping its buffers
    line.region = region;
    line.frameEdgeLightRuns = 1;
    // Grows one side (s = -1: side 01, s = +1: side 23) until three probes in a row
    // miss. Each probe lies `step` (at least 2 px) further out, so the probes leave
    // the image after a bounded number and then miss: the loop ends on any picture.
    auto growSide = [&](int s, float step, float margin) {
        const VXPoint& c0 = blk.corners[0];
        const VXPoint& c1 = blk.corners[1];
        const VXPoint& c2 = blk.corners[2];
        const VXPoint& c3 = blk.corners[3];
        const VXPoint base = s < 0 ? c0 : c2;
        const VXPoint tip = s < 0 ? c1 : c3;
        const float theta = std::atan2(tip.y - base.y, tip.x - base.x);
        float width = VXDistanceBetweenTwoPoints(base, tip);
        if (level == 0 && elementsPerCharacter != startElements)
            width = width / startElements * elementsPerCharacter;

        float a1, a2;
        if (VXBlockEdgeSpan(blk) < kOneLineSpan) {
            a1 = a2 = theta + kVXPiF / 2;
        } else {
            a1 = std::atan2(c2.y - c0.y, c2.x - c0.x);
            a2 = std::atan2(c3.y - c1.y, c3.x - c1.x);
        }
        const float gamma = a1 - kVXPiF / 2;  // along the lines
        if (s < 0) {
            a1 -= kVXPiF;
            a2 -= kVXPiF;
        }
        const float tolerance = blk.type == VXCharStop ? 3.5f : baseTolerance;
        const float factor = startBlock && charactersAfterStart != 0 ? 2.0f : 1.0f;

        Probe probe{Moved(base, -margin, gamma), Moved(base, width * factor * tolerance + margin, theta), base};
        int misses = 0;
        while (misses < kMaxMisses) {
            probe.a = Moved(probe.a, step, a1);
            probe.expected = Moved(probe.expected, step, a1);
            probe.b = Moved(probe.b, step, a2);
            if (BeyondFrame(image, probe.a, probe.b)) {
                ++misses;
                continue;
            }
            line.Construct(image, probe.a, probe.b, spacing, sharpen);
            if (searchProbe(line, probe.expected))
                misses = 0;
            else
                ++misses;
        }
    };

    // The steps halve until they are small: a few passes for any block width. A
    // block whose edges are not finite gives no step and is not probed.
    const float limit = VXBlockEdgeSpan(blk) < kOneLineSpan ? 2.0f : 4.0f;
    for (float step = std::max(kMinStep, 0.5f * VXBlockSide01(blk)); std::isfinite(step) && step >= limit;
         step *= 0.5f) {
        if (blk.valid == 0) return;
        float margin = 3.0f;
        // A start needs its quiet zone in front of it on the probe.
        if (blk.level == 0 && startBlock)
            margin = quietZoneRatio * (VXBlockSide01(blk) + VXBlockSide23(blk)) * 0.5f / startElements * 1.5f;
        growSide(-1, step, margin);
        growSide(+1, step, margin);
    }
    if (blk.valid == 0) return;
    GetBestThreshold(blk);
}
