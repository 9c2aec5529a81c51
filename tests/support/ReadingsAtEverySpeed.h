// A fixture decoded end to end at every speed, with one symbology alone and with every
// one on, each reading handed to the test with a line naming its setting.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "records/BaseResult.h"
#include "records/Symbologies.h"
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
