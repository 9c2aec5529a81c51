/*
 * Scores how far four corners in outline order are from a square: zero for a perfect one, growing
 * with uneven sides and skewed angles.
 */
#include <cmath>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"

float VXCalculateSquareSimilarity(VXPoint* corners) {
    constexpr float kRightAngle = kVXPiF / 2;
    float sides[4];
    float mean = 0.0f;
    for (int i = 0; i < 4; ++i) {
        sides[i] = VXDistanceBetweenTwoPoints(corners[i], corners[(i + 1) % 4]);
        mean += sides[i];
    }
    mean /= 4.0f;
    float sideDeviation = 0.0f;
    float angleDeviation = 0.0f;
    for (int i = 0; i < 4; ++i) {
        sideDeviation += std::fabs(sides[i] - mean);
        const float angle = VXCalculateAngle(corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]);
        angleDeviation += std::fabs(angle - kRightAngle);
    }
    // Dividing by the mean makes the side term independent of size: sides 2, 1, 2, 1 give 2 / 1.5.
    return sideDeviation / mean + angleDeviation / kRightAngle;
}
