// Native entry points of the library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/BaseResult.h"
#include "records/Config.h"

// Receives the results of one asynchronous request, once, on a worker thread, with
// its own copy of the results; the request counts against the admission limit until
// the callback has returned.
using DecodingResultCallback = std::function<void(std::vector<BaseResult> results, int id)>;

namespace Vexilon {

// Decodes one 8-bit grey frame (stride == width) on the caller's thread, waiting for
// an admission place when maxImageProcessingTasks requests are in flight. The request
// decodes from its own copy of the configuration, taken under the configuration's lock
// as the call starts; records/Config.h says which changes other threads may make to
// the configuration meanwhile. A frame that is missing, has a side below 1 or is too
// large gives an empty list.
// Called from inside a result callback of DecodeImageMemoryAsync, on the callback's
// own thread, it does not wait for a place: it runs at once on the place the
// callback's request still holds (and is not counted again), so a callback may decode
// synchronously whatever the limit; with a limit of 1 waiting would never end. A decode
// on another thread that the callback waits for is admitted as usual.
// Failures: when memory runs out, std::bad_alloc leaves this call (the frame's
// results so far are lost; the admission place and the images are released). Any other
// exception inside one decoder ends that decoder's attempt only: the call returns what
// the frame's other attempts read. Any other exception outside the decoders gives an
// empty list.
std::vector<BaseResult> DecodeImageMemory(NSVexilon::Config* config, uint8_t* pixels, int width, int height);

// Queues one frame and returns 0, or refuses it with -1: busy (after a 1 ms pause),
// bad input, or no free queue slot or thread. The request's copy of the configuration
// is taken (as in DecodeImageMemory) before this call returns. The pixels must stay
// valid until the callback for `id` has returned. With `force` the caller has already taken an
// admission place (VXIsDecoderBusyWithAdd); the request then owns that place and
// gives it back itself, also when it returns -1. Nothing leaves the worker thread: a
// failing decoder ends its own attempt as in DecodeImageMemory, and a request that ran
// out of memory (or failed outside the decoders) is called back with no results.
int DecodeImageMemoryAsync(NSVexilon::Config* config, uint8_t* pixels, int width, int height,
                           DecodingResultCallback callback, int id, bool force);

bool IsDecoderBusy();
std::string GetLibVersion();

}  // namespace Vexilon
