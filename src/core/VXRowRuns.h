// The runs of light and dark pixels along part of an image row.
#pragma once

#include <cstdint>
#include <vector>

// Run lengths and first pixels of row pixels [left, right) (right - left at least 1): a
// pixel is light when above t. runs and starts need room for right - left entries;
// bits is scratch space. Returns the number of runs.
int VXRowRuns(const uint8_t* row, int left, int right, int t, int* runs, int* starts, std::vector<uint8_t>& bits);
