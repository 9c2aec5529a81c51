// Payload length limits of a symbology's settings, compared with the payload's byte
// count after check characters are removed; a limit of 0 or less is none.
#pragma once

#include <cstddef>

#include "records/Config.h"

inline bool VXOnedLengthFits(const NSVexilon::SpecificConfig& settings, size_t length) {
    const auto n = static_cast<long long>(length);
    return !(settings.minimumLength > 0 && n < settings.minimumLength) &&
           !(settings.maximumLength > 0 && n > settings.maximumLength);
}
