// A linear fixture read end to end at every speed, with its own symbology alone and with
// every one on: exactly one result, of that symbology and payload.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

// f(speed, where, results) for the fixture (tests/data/images/<fixture>.png) decoded at
// every speed, with `type` alone and with every symbology on.
template <typename F>
void ForEachReadingAtEverySpeed(const std::string& fixture, NSVexilon::DecoderType type, F f) {
    const GreyImage frame = LoadImageFixture(fixture);
    ASSERT_GT(frame.width, 0) << fixture;
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        for (const bool every : {false, true}) {
            const std::string where = fixture + ", speed " + std::to_string(speed) + (every ? ", every symbology" : "");
            f(speed, where, DecodeFrameAt(frame, speed, {type}, every));
        }
    }
}

// `fixture` is tests/data/images/<fixture>.png.
inline void ExpectOneReadAtEverySpeed(const std::string& fixture, NSVexilon::DecoderType type,
                                      const std::string& payload) {
    ForEachReadingAtEverySpeed(fixture, type, [&](int, const std::string& where, const std::vector<BaseResult>& results) {
        ASSERT_EQ(results.size(), 1u) << where;
        EXPECT_EQ(results[0].barcodeType, type) << where;
        EXPECT_EQ(results[0].textualData, payload) << where;
    });
}
