// Locating committed fixtures under tests/data.
#pragma once

#include <string>

std::string TestDataPath(const std::string& relative);
