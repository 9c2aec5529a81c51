// A PDF417 candidate found by column pre-location: its column edge lines in order.
#pragma once

#include <vector>

#include "core/VXTypes.h"

struct VXMagnitudeLinePixel {
    float x = 0.0f;
    float y = 0.0f;
    float reserved0 = 0.0f;
    float reserved1 = 0.0f;
    float magnitude = 0.0f;
    int polarity = 0;
};

struct VXMagnitudeLine {
    std::vector<VXMagnitudeLinePixel> pixels;
    VXPoint start;
    VXPoint end;
    float direction = 0.0f;
    float length = 0.0f;
    float magnitudeSum = 0.0f;
    float intercept = 0.0f;
    float slope = 0.0f;
    int polarity = 0;
};

struct VXPDFPreLocation {
    std::vector<VXMagnitudeLine> lines;
    int startPatternLine = -1;
    int stopPatternLine = -1;
    int leftIndicatorLine = -1;
    int rightIndicatorLine = -1;
};
