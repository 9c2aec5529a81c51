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
// On a thread that already holds an admission place it does not wait for one: it runs
// at once on that place (and is not counted again), whatever the limit. Such a thread
// is one inside a result callback of DecodeImageMemoryAsync (the callback's request
// still holds its place), or one that took places with VXIsDecoderBusyWithAdd (below)
// and has neither used them for a forced submission nor given them back: those places
// stay the thread's after the decode. Waiting would otherwise never end where the
// thread itself keeps the limit full (a limit of 1 and one place, or a limit of 2 and
// both). A decode on another thread, which such a thread may wait for, is admitted as
// usual: it waits while the places are held.
// Failures: when memory runs out, std::bad_alloc leaves this call (the frame's
// results so far are lost; the admission place and the images are released). Any other
// exception inside one decoder ends that decoder's attempt only: the call returns what
// the frame's other attempts read. Any other exception outside the decoders gives an
// empty list.
std::vector<BaseResult> DecodeImageMemory(NSVexilon::Config* config, uint8_t* pixels, int width, int height);

// Queues one frame and returns 0, or refuses it with -1: busy (after a 1 ms pause),
// bad input, no callback (null or empty: nobody could receive the results), no memory
// for the request's copy of the frame, or no free queue slot or thread. A refused
// request queues nothing and holds no admission place afterwards. The request's copies
// of the configuration (as in DecodeImageMemory) and of the frame are taken before this
// call returns: the request reads no pixel of the caller's afterwards, so the caller may
// free or reuse the frame as soon as the call returns, and a process may end with
// requests still decoding.
// `force`: the request runs on an admission place the calling thread took beforehand
// with VXIsDecoderBusyWithAdd (below), which then belongs to the request, whether it is
// queued (counted out after its callback) or refused (given back at once). A thread
// that holds no such place gets none from force: its request takes a place of its own,
// as without force.
// Nothing leaves the worker thread: a failing decoder ends its own attempt as in
// DecodeImageMemory, and a request that ran out of memory (or failed outside the
// decoders) is called back with no results.
int DecodeImageMemoryAsync(NSVexilon::Config* config, uint8_t* pixels, int width, int height,
                           DecodingResultCallback callback, int id, bool force);

bool IsDecoderBusy();
std::string GetLibVersion();

}  // namespace Vexilon

// Admission places for forced submissions: a caller that must know it will be admitted
// before it prepares a frame (the Java bridge copies the frame only then) takes a place
// first and submits with `force`.
//
// Takes a place for the calling thread: 0 taken, 1 busy (maxImageProcessingTasks
// requests in flight; nothing taken). The place counts against the limit until the
// thread's next forced DecodeImageMemoryAsync uses it or VXRemoveCPUTask gives it
// back; a thread that ends holding places gives them back. Meanwhile the thread's
// synchronous decodes run on it (DecodeImageMemory, above) and leave it held.
int VXIsDecoderBusyWithAdd();
// Gives back one place the calling thread took with VXIsDecoderBusyWithAdd and has not
// used; does nothing when it holds none (a place a request holds is never freed here,
// and the count never goes below zero). Returns the number of places in use afterwards
// by the whole process (every thread's places and every request in flight), not only
// the calling thread's: with another thread holding a place it returns at least 1.
int VXRemoveCPUTask();
