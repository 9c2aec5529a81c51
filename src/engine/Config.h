// The configuration record lives in the records layer; callers that include it beside
// the decode entry point (engine/Vexilon.h) keep this path.
#pragma once

#include "records/Config.h"
