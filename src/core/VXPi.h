// Pi, for every angle computation of the library: double where the arithmetic is in
// double, float (the nearest float to pi) where it is in float.
#pragma once

constexpr double kVXPi = 3.14159265358979323846;
constexpr float kVXPiF = static_cast<float>(kVXPi);
