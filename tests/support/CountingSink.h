// A result sink that keeps only how many results it was given: for tests that measure
// a decoder's work and not what it read.
#pragma once

#include <cstddef>

#include "records/ResultSink.h"

class CountingSink : public VXResultSink {
public:
    void Accept(const BaseResult&) override { ++count; }
    size_t Count() const override { return count; }
    size_t count = 0;
};
