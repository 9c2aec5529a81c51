// Code 128 codeword chains for the decoder tests.
#pragma once

#include <vector>

// Code 128 character values: starts and stop, code switches and function characters
// (FNC4 is the code switch of the set it is in).
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102;
constexpr int kFnc4B = 100, kFnc4A = 101;

// Appends the modulo-103 check character and the stop to start + data.
inline std::vector<int> Code128Symbol(std::vector<int> values) {
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += values[i] * static_cast<int>(i);
    values.push_back(sum % 103);
    values.push_back(kStop);
    return values;
}
