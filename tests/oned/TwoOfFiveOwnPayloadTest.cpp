// Degraded 2 of 5 frames that were read with a payload other than the one drawn: each
// must give its own payload or nothing, at every speed, with its own symbology alone,
// beside the one it was mistaken for and with every symbology on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OneReadAtEverySpeed.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace two_of_five_own_payload {

const int kSpeeds[] = {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow};

std::string Listed(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}

// The frame decoded at `speed` with `alone` on (or every symbology), misshaped
// following on or off.
std::vector<BaseResult> DecodeWith(const GreyImage& frame, int speed, NSVexilon::DecoderType alone, bool every,
                                   int misshaped) {
    NSVexilon::Config config;
    if (every)
        for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    else
        config.Enable(alone);
    config.enableMisshaped1D = misshaped;
    config.decodingSpeed = speed;
    std::vector<uint8_t> pixels = frame.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), frame.width, frame.height);
}

std::string Where(int speed, int misshaped, bool every) {
    return "speed " + std::to_string(speed) + ", misshaped " + std::to_string(misshaped) +
           (every ? ", every symbology" : "");
}

using Results = std::vector<BaseResult>;

// f(where, results, misshaped, every) for the fixture (tests/data/images/<fixture>.png)
// decoded at every speed, misshaped following off and on, `alone` on by itself and every
// symbology on.
template <typename F>
void ForEachSetting(const std::string& fixture, NSVexilon::DecoderType alone, F f) {
    const GreyImage frame = LoadImageFixture(fixture);
    ASSERT_GT(frame.width, 0) << fixture;
    for (const int misshaped : {0, 1})
        for (const int speed : kSpeeds)
            for (const bool every : {false, true})
                f(Where(speed, misshaped, every), DecodeWith(frame, speed, alone, every, misshaped), misshaped,
                  every);
}

// zint -b 4 --vers=1 -d 588960730899026 beside a Telepen symbol, turned -19 deg, low
// contrast, JPEG 52. At Slow the IATA start, read from its right end, passed as the
// stop (two narrow bars taken for wide and narrow, the wide measuring the narrower),
// and the symbol was read backwards: 2086992673609224, each digit its mirror.
TEST(TwoOfFiveOwnPayload, IataIsNotReadBackwards) {
    const GreyImage frame = LoadImageFixture("two-of-five/iata25-beside-telepen-jpeg");
    ASSERT_GT(frame.width, 0);
    for (const int speed : kSpeeds) {
        for (const bool every : {false, true}) {
            const std::string where = "speed " + std::to_string(speed) + (every ? ", every symbology" : "");
            const auto results = DecodeFrameAt(frame, speed, {NSVexilon::IATA25}, every);
            int iata = 0;
            for (const BaseResult& r : results) {
                if (r.barcodeType != NSVexilon::IATA25) continue;
                ++iata;
                EXPECT_EQ(r.textualData, "5889607308990268") << where;
            }
            // Alone, every speed read it before the backward reading took its place.
            EXPECT_EQ(iata, every ? std::min(iata, 1) : 1) << where << Listed(results);
        }
    }
}

// zint -b 2 -d 4667499467666928 turned -14 deg, in perspective, blurred (3), low
// contrast, noise, JPEG 39. The end of its stop passed COOP's narrow-wide-wide stop with
// the bar COOP wants wide measuring a quarter of the one it wants narrow, and the digits,
// five-element patterns that COOP's table gives other digits, were read as COOP 2 of 5
// 2661255261666548.
TEST(TwoOfFiveOwnPayload, MatrixIsNotReadAsCoop) {
    const GreyImage frame = LoadImageFixture("two-of-five/matrix25-blurred-jpeg");
    ASSERT_GT(frame.width, 0);
    for (const int speed : kSpeeds) {
        const std::string where = "speed " + std::to_string(speed);
        for (const auto& results : {DecodeFrameAt(frame, speed, {NSVexilon::COOP25}, false),
                                    DecodeFrameAt(frame, speed, {NSVexilon::Matrix25, NSVexilon::COOP25}, false),
                                    DecodeFrameAt(frame, speed, {NSVexilon::COOP25}, true)}) {
            for (const BaseResult& r : results) {
                EXPECT_EQ(r.barcodeType, NSVexilon::Matrix25) << where << Listed(results);
                EXPECT_EQ(r.textualData, "4667499467666928") << where << Listed(results);
            }
        }
    }
}

// zint -b 6 --scale=1 -d 7896316906541, turned 64 deg, degraded (blur, contrast, noise),
// JPEG 89. At Slow with misshaped following on, its stop, read from the symbol's right
// end (a narrow bar, a narrow space, then the wide bar), passed as a start of three
// narrow elements, its start as the stop, and the symbol was read backwards:
// 1540690170923, each digit its mirror.
TEST(TwoOfFiveOwnPayload, DatalogicIsNotReadBackwards) {
    ForEachSetting("two-of-five/datalogic25-turned-jpeg", NSVexilon::Datalogic25,
                   [&](const std::string& where, const Results& results, int misshaped, bool every) {
        int read = 0;
        for (const BaseResult& r : results) {
            if (r.barcodeType != NSVexilon::Datalogic25) continue;
            ++read;
            EXPECT_EQ(r.textualData, "7896316906541") << where;
        }
        // Followed along its bars, Datalogic alone reads it at every speed.
        if (misshaped && !every) {
            EXPECT_EQ(read, 1) << where << Listed(results);
        }
    });
}

// zint -b 7 --scale=3 -d 00991182238, upright, blurred, with noise, JPEG 51. With
// misshaped following on, at Normal, it was read as IATA 2 of 5 "11885": on one line
// blur closed the space between Code 25's two wide start bars to a sliver, and the two
// bars, equal to each other, passed for IATA's two narrow ones (IATA's spaces carry
// nothing and were not compared).
TEST(TwoOfFiveOwnPayload, Code25IsNotReadAsIata) {
    ForEachSetting("two-of-five/code25-blurred-noise-jpeg", NSVexilon::IATA25,
                   [&](const std::string& where, const Results& results, int misshaped, bool every) {
        for (const BaseResult& r : results) {
            EXPECT_EQ(r.barcodeType, NSVexilon::Code25) << where << Listed(results);
            EXPECT_EQ(r.textualData, "00991182238") << where << Listed(results);
        }
    });
}

// zint -b 3 --scale=0.5 -d 025759117455 and zint -b 89 --scale=0.5 -d 4188993269496
// (1 px modules) with a 60 px border, turned a quarter. Sampled coarsely at Fast, the
// narrow bars of the start measure half a run unit apart, a ratio the characters would
// call wide: the start is still no stop seen backwards, and both read at every speed.
TEST(TwoOfFiveOwnPayload, OnePixelStartsAreNotStopsSeenBackwards) {
    ExpectOneReadAtEverySpeed("two-of-five/interleaved25-1px", NSVexilon::Interleaved25, "025759117455");
    ExpectOneReadAtEverySpeed("two-of-five/itf14-1px", NSVexilon::ITF14, "41889932694962");
}

// Two IATA 2 of 5 symbols drawn by zint (3.1 px modules) overlapping, under JPEG 28;
// the crop holds the whole of "712199040459" and the left part of the other laid over
// its right half. With misshaped following on, it was read at Fast and Normal as
// "712199": a line from its sixth digit found a stop that began on a space, three runs
// the union of both symbols' bars, and took the other symbol's wide bar after them for
// its quiet zone.
TEST(TwoOfFiveOwnPayload, OverlappedIataIsNotCutShort) {
    ForEachSetting("two-of-five/iata25-overlapped-jpeg", NSVexilon::IATA25,
                   [&](const std::string& where, const Results& results, int misshaped, bool every) {
        int read = 0;
        for (const BaseResult& r : results) {
            EXPECT_EQ(r.barcodeType, NSVexilon::IATA25) << where << Listed(results);
            EXPECT_EQ(r.textualData, "712199040459") << where << Listed(results);
            ++read;
        }
        // Followed along its bars, it reads whole at every speed.
        if (misshaped) {
            EXPECT_EQ(read, 1) << where << Listed(results);
        }
    });
}

// Two ITF-14 symbols drawn by zint (1.8 px modules) overlapping, under JPEG 15: the
// crop holds "52801581021780" whole and, on its left, most of another whose right part
// lies under it. With misshaped following on, at Fast, the other was read as
// Interleaved 2 of 5 "613512": a line along its top edge missed the seventh digit's
// bars and found a stop-like group past them, 15 px beyond the sixth digit, with the
// light edge above the bars for its quiet zone.
TEST(TwoOfFiveOwnPayload, OverlappedItfIsNotCutShort) {
    ForEachSetting("two-of-five/itf14-overlapped-jpeg", NSVexilon::Interleaved25,
                   [&](const std::string& where, const Results& results, int misshaped, bool every) {
        // ITF-14 is read as Interleaved 2 of 5 where only Interleaved 2 of 5 is on.
        ASSERT_EQ(results.size(), 1u) << where << Listed(results);
        EXPECT_EQ(results[0].textualData, "52801581021780") << where << Listed(results);
    });
}

}  // namespace two_of_five_own_payload
}  // namespace
