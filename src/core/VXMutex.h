// The library's process-wide lock. It is a leaf: whoever holds it takes no other lock
// and calls nothing that might, so it cannot take part in a deadlock.
#pragma once

#include <mutex>

extern std::mutex VXmutex;
