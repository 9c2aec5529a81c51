// Output formats of vexilon-scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/BaseResult.h"

namespace VexilonScan {

// Lower-case hex digits of the bytes, no separators.
std::string Hex(const std::vector<uint8_t>& bytes);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& s);
// One JSON array of {"file","type","name","text","bytes","corners","extras"} objects.
std::string ResultsJson(const std::string& file, const std::vector<BaseResult>& results);
// The array given for a file that could not be decoded: one {"file","error"} object.
std::string ErrorJson(const std::string& file, const std::string& error);

}  // namespace VexilonScan
