// Parameterised test names from a case's label: letters and digits kept, the rest '_'.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

inline std::string TestNameFrom(std::string label) {
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return label;
}
