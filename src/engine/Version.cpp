#include "engine/Vexilon.h"

// The build passes the version of the project (CMakeLists.txt, project(VERSION)).
#ifndef VEXILON_VERSION
#error "VEXILON_VERSION must be defined by the build"
#endif

namespace Vexilon {

std::string GetLibVersion() { return VEXILON_VERSION; }

}  // namespace Vexilon
