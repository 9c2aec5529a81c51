// Names for the rows of parameterised tests. Unless told otherwise GoogleTest names
// rows 0, 1, ..., which says nothing about the row; a name must be made of letters,
// digits and '_'. These make a row's name from its description, so that it reads as
// what the row tests, stays the same from run to run and can be selected
// (--gtest_filter, ctest -R).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The text as a test name: a '-' starting a word reads "minus", a '.' between digits
// "p", and every other run of characters that are not letters or digits becomes one
// '_' (none at either end).
std::string TestName(const std::string& text);

// The parts, written one after the other with operator<<, as a test name:
// RowName("speed ", -2) is "speed_minus2", RowName(640, "x", 480) "640x480".
template <class... Parts>
std::string RowName(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return TestName(out.str());
}

// Names each row by its printed form (the row type needs a PrintTo or operator<<).
struct NameRowsByPrint {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return TestName(::testing::PrintToString(info.param));
    }
};
