// Where a decoder that reads several symbols in one call hands each one over as soon
// as it is read: the caller's result acceptance paints it out of the images and
// counts it before the decoder looks further.
#pragma once

#include <cstddef>

#include "records/BaseResult.h"

class VXResultSink {
public:
    virtual ~VXResultSink() = default;
    // Offers one symbol, at the coordinates of the image the decoder read, to the
    // caller's result list (which may drop it as a repeat or an overlap).
    virtual void Accept(const BaseResult& result) = 0;
    // The number of results the caller's list holds now.
    virtual size_t Count() const = 0;
};
