// The part of a configuration that preprocessing reads.
#pragma once

#include "imaging/VXImageProcessing.h"
#include "records/Config.h"

// The options of the configuration's enabled symbologies and settings; a null
// configuration enables nothing.
VXPreprocessingOptions VXPreprocessingOptionsFor(const NSVexilon::Config* config);
