// Turns one Aztec bullseye into a sampled module grid: the module coordinate system
// from the bullseye's corners, the mode message with orientation and mirroring, the
// reference-grid refinement of full-range symbols, and the sampling.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXTypes.h"
#include "twod/aztec/AztecContainer.h"

class Aztec;

class AztecDetector {
public:
    AztecDetector() = default;
    AztecDetector(AztecContainer* container, Aztec* aztec) : container(container), aztec(aztec) {}

    // One detection and decoding at the container's threshold; 1 on success.
    int DetectByFinder();
    // The same detection, then second looks at the data instead of the plain grid: a
    // compact symbol's grid through its outline, then any symbol's grid with each module
    // judged against its neighbours. For a symbol no threshold read plainly; 1 on success.
    int DetectAndLookAgain();
    // Maps the finder's corners to module coordinates +-(N - s).
    void MakeMatrixFromFinder(float s);
    VXQuad GetModeCorners(VXQuad, VXPoint);
    // Orientation, mirroring and the corrected mode message at scale s; 0 or -1.
    int ExtractParameters(VXQuad, float s);
    std::vector<uint8_t> SampleModeBits();
    int CorrectParameterData(char* bits, int compact);
    int GetParameters(uint8_t* bits);
    int AlignToGrid();
    int SampleGrid(int force);
    void SamplePartialGrid(int x0, int x1, int y0, int y1);
    VXPoint CorrectCorner(VXPoint a, VXPoint corner, VXPoint b, int k);
    int TransitionsCountBetweenPoints(VXPoint p1, VXPoint p2, float step, int expected, float* quality);
    float EstimatePointsQuality(VXPoint* points, int count, int expected);

    AztecContainer* container = nullptr;
    Aztec* aztec = nullptr;

private:
    // 1 dark, 0 light for a module position under a transform; 0 outside the image.
    int SampleModule(const TransformationMatrix& m, float mx, float my) const;
    // The same for an image position.
    int SamplePixel(float x, float y) const;
    int SymbolSize() const;
    // The bullseye's geometry and mode message at the container's threshold, the
    // transform set for sampling; false when no mode message reads.
    bool Locate();
    // The transform moved onto a compact symbol's outline; false when none is found.
    bool FitToOutline();
    // The grid with each module judged against its neighbours.
    void SampleAgainstNeighbours();
    // The symbol's outer corners in the image under the transform in use.
    void PlaceLocation();

    // The crossings TransitionsCountBetweenPoints finds, kept for the next walk: the
    // corner refinement walks some forty lines per corner.
    std::vector<VXPoint> changes_;
};
