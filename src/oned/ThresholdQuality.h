// Matching error of the readings made at one grey threshold.
#pragma once

struct ThresholdQuality {
    int threshold = 0;
    float sum = 0.0f;   // total error of the readings
    float mean = 0.0f;  // sum / count
    int count = 0;      // readings
};
