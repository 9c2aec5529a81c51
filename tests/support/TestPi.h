// Pi for the tests' angle arithmetic, as the nearest float and as a double.
#pragma once

constexpr float kPi = 3.14159265358979f;
constexpr double kPiDouble = 3.14159265358979323846;
