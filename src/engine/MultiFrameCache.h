// The process-wide multi-frame result cache and its helpers.
#pragma once

#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXTypes.h"
#include "records/BaseResult.h"

// Runs the cache step on a frame's results under the cache's own lock.
void VXApplyMultiFrameCache(std::vector<BaseResult>& current, int frameWidth, int frameHeight);
// Test hook: empties the process-wide cache.
void VXClearMultiFrameCacheForTesting();

bool VXResultsAreClose(const BaseResult& a, const BaseResult& b, float maxDist);
bool VXResultInResults(const BaseResult& result, const std::vector<BaseResult>& list);
// Four indexes of the largest near-rectangular quadrilateral among the points;
// equal first and second indexes mean none was found.
std::vector<int> VXFindBestRectangleIndexes(const std::vector<VXPoint>& points);
// Transform from the old corners onto the current ones of the best rectangle of the
// paired lists; a11 is NaN when there is none.
TransformationMatrix VXGetTransformMatrixFromResults(const std::vector<BaseResult>& current,
                                                     const std::vector<BaseResult>& old);
