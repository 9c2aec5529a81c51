#include "core/VXMutex.h"

// std::mutex has a constexpr constructor: the lock is ready before any static
// initialiser could reach it.
std::mutex VXmutex;
