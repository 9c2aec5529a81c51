// Code 128 codeword chains for the decoder tests.
#pragma once

#include <vector>

// Appends the modulo-103 check character and the stop to start + data.
inline std::vector<int> Code128Symbol(std::vector<int> values) {
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += values[i] * static_cast<int>(i);
    values.push_back(sum % 103);
    values.push_back(106);
    return values;
}
