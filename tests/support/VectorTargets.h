// The vector targets a test compares with the scalar form, and a scope that selects one.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/VXVectorTargets.h"

// The vector targets this build has and this processor runs; empty (every comparison
// passes trivially) on a processor that runs none of them.
inline std::vector<VXVectorTarget> RunnableVectorTargets() {
    std::vector<VXVectorTarget> out;
    for (VXVectorTarget t : VXCompiledVectorTargets())
        if (t != VXVectorTarget::Scalar && VXProcessorRuns(t)) out.push_back(t);
    return out;
}

// Selects a target for one scope and goes back to the default choice afterwards.
class VectorTargetScope {
public:
    explicit VectorTargetScope(VXVectorTarget t) { EXPECT_TRUE(VXSelectVectorTarget(t)) << VXVectorTargetName(t); }
    ~VectorTargetScope() { VXResetVectorTarget(); }
    VectorTargetScope(const VectorTargetScope&) = delete;
    VectorTargetScope& operator=(const VectorTargetScope&) = delete;
};
