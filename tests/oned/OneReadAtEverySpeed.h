// A linear fixture read end to end at every speed, with its own symbology alone and with
// every one on: exactly one result, of that symbology and payload.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/BaseResult.h"
#include "support/ReadingsAtEverySpeed.h"

// `fixture` is tests/data/images/<fixture>.png.
inline void ExpectOneReadAtEverySpeed(const std::string& fixture, NSVexilon::DecoderType type,
                                      const std::string& payload) {
    ForEachReadingAtEverySpeed(fixture, type, [&](int, const std::string& where, const std::vector<BaseResult>& results) {
        ASSERT_EQ(results.size(), 1u) << where;
        EXPECT_EQ(results[0].barcodeType, type) << where;
        EXPECT_EQ(results[0].textualData, payload) << where;
    });
}
