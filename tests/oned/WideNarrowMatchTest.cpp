// The wide/narrow matchers on lines drawn from run widths: starts, characters and stops
// of Code 39 and Codabar, and the table options other symbologies use (interleaved
// digit pairs, rows of their own length, ties).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "core/ScanLine.h"
#include "oned/Codabar.h"
#include "oned/Code25.h"
#include "oned/Interleaved25.h"
#include "oned/CodabarPatterns.h"
#include "oned/Code39.h"
#include "oned/Code39Patterns.h"
#include "support/Points.h"

namespace {

constexpr int kGuard = 43;
constexpr int kA = 10;
constexpr float kSpacing = 0.5f;  // samples per pixel: 2

// A line across an image whose columns are dark and light runs of the given widths in
// pixels, light first. Each run is read back as 2 samples per pixel, the first and the
// last whole: the line reaches the image's edges.
struct RunLine {
    explicit RunLine(const std::vector<int>& runs) : image(Width(runs), 5, 255) {
        int x = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            if (k % 2 == 1) image.FillColumns(x, x + runs[k], 0);
            x += runs[k];
        }
        line.Construct(image.get(), Pt(0, 2.5f), Pt(static_cast<float>(x), 2.5f), kSpacing, 0);
        count = line.GetElementsByThreshold(128, 0, 1);
    }
    static int Width(const std::vector<int>& runs) {
        int w = 0;
        for (int r : runs) w += r;
        return w;
    }
    TestImage image;
    ScanLine line;
    int count = 0;
};

// Runs of Code 39 characters, narrow n and wide w pixels, each followed by a narrow gap
// (the last one by the quiet zone q); a quiet zone q first.
std::vector<int> Code39Runs(const std::vector<int>& values, int n, int w, int q) {
    std::vector<int> runs = {q};
    for (size_t c = 0; c < values.size(); ++c) {
        for (int j = 0; j < 9; ++j) runs.push_back(kCode39Patterns[values[c]][j] ? w : n);
        runs.push_back(c + 1 < values.size() ? n : q);
    }
    return runs;
}

std::vector<int> Reversed(std::vector<int> runs) { return std::vector<int>(runs.rbegin(), runs.rend()); }

struct Scene {
    explicit Scene(const std::vector<int>& runs, int vin = 0) : line(runs) {
        config.enableVINRestrictions = vin;
        decoder = std::make_unique<Code39>(line.image.get(), &config, nullptr);
    }
    NSVexilon::Config config;
    RunLine line;
    std::unique_ptr<Code39> decoder;
};

TEST(WideNarrowMatch, Code39StartForwardsAndBackwards) {
    const std::vector<int> runs = Code39Runs({kGuard, kA, 11, kGuard}, 3, 7, 40);
    for (int direction : {+1, -1}) {
        Scene s(direction > 0 ? runs : Reversed(runs));
        ASSERT_EQ(s.line.count, static_cast<int>(runs.size()));
        s.decoder->CheckStart(&s.line.line, 1, s.line.count - 2, direction, -1, 0, 0, 1);
        ASSERT_EQ(s.decoder->candidates.size(), 1u) << direction;
        const VXOnedCharResult& c = s.decoder->candidates[0];
        EXPECT_EQ(c.value, kGuard);
        EXPECT_EQ(c.type, VXCharStart);
        EXPECT_EQ(c.valueAfterStart, kA);
        EXPECT_EQ(c.direction, direction);
        EXPECT_EQ(c.colour, 1);
        EXPECT_EQ(c.elements, 9);
        // 6 narrow and 3 wide runs and the gap after them, in pixels.
        EXPECT_NEAR(c.width, 6 * 3 + 3 * 7 + 3, 0.6f);
    }
}

TEST(WideNarrowMatch, Code39StartNeedsTwiceItsWiderFirstRunsOfQuietZone) {
    // The guard's first two runs are a narrow bar and a wide space of 7 pixels: 14 of
    // quiet zone are needed, and 14 reaching the image's edge are enough when the
    // frame's edge is not taken as a quiet zone. Code 39 takes it: then any light run
    // reaching the edge will do.
    struct Row {
        int quietZone;
        int frameEdge;
        size_t found;
    };
    for (const Row& row : {Row{13, 0, 0}, Row{14, 0, 1}, Row{13, 1, 1}, Row{2, 1, 1}}) {
        Scene s(Code39Runs({kGuard, kA, kGuard}, 3, 7, row.quietZone));
        EXPECT_EQ(s.decoder->frameEdgeQuietZone, 1);
        s.decoder->frameEdgeQuietZone = row.frameEdge;
        s.decoder->CheckStart(&s.line.line, 1, s.line.count - 2, +1, -1, 0, 0, 1);
        EXPECT_EQ(s.decoder->candidates.size(), row.found) << row.quietZone << " " << row.frameEdge;
    }
    // In VIN mode the quiet zone need only match those runs.
    Scene vin(Code39Runs({kGuard, kA, kGuard}, 3, 7, 9), 1);
    vin.decoder->CheckStart(&vin.line.line, 1, vin.line.count - 2, +1, -1, 0, 0, 1);
    EXPECT_EQ(vin.decoder->candidates.size(), 1u);
}

TEST(WideNarrowMatch, Code39StartNeedsACharacterAfterIt) {
    // The first character drawn at half the scale: its width is far from the start's.
    std::vector<int> runs = Code39Runs({kGuard}, 6, 14, 60);
    runs.back() = 6;  // the gap
    for (int j = 0; j < 9; ++j) runs.push_back(kCode39Patterns[kA][j] ? 7 : 3);
    runs.push_back(60);
    Scene s(runs);
    s.decoder->CheckStart(&s.line.line, 1, s.line.count - 2, +1, -1, 0, 0, 1);
    EXPECT_TRUE(s.decoder->candidates.empty());
}

TEST(WideNarrowMatch, GuardAsACharacterIsAStartAtLevelZeroAndAStopLater) {
    Scene s(Code39Runs({kGuard, kA, kGuard}, 3, 7, 40));
    ASSERT_EQ(s.line.count, 1 + 3 * 10);
    const int first = 1, last = 21;
    const VXOnedCharResult start = s.decoder->CheckCharacter(&s.line.line, first, first, +1, -1, 0, 0, 0, 0, -1, -1, nullptr);
    EXPECT_EQ(start.value, kGuard);
    EXPECT_EQ(start.type, VXCharStart);
    const VXOnedCharResult stop = s.decoder->CheckCharacter(&s.line.line, last, last, +1, -1, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(stop.value, kGuard);
    EXPECT_EQ(stop.type, VXCharStop);
    EXPECT_EQ(stop.quietZone, 1);
    // The first guard at level 1 is followed by a narrow gap, not a quiet zone.
    const VXOnedCharResult early = s.decoder->CheckCharacter(&s.line.line, first, first, +1, -1, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(early.value, -1);
    const VXOnedCharResult data = s.decoder->CheckCharacter(&s.line.line, 11, 11, +1, -1, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(data.value, kA);
    EXPECT_EQ(data.type, VXCharData);
    EXPECT_EQ(data.values, std::vector<int>{kA});
}

TEST(WideNarrowMatch, CharacterChecks) {
    struct Row {
        const char* label;
        int narrow, wide;
        int colour;        // required colour of the first run
        float expected;    // expected width in samples, 0: none
        int value;
    };
    // 'A' between guards; its runs sum to 6 narrow and 3 wide.
    for (const Row& row : {
             Row{"clean", 3, 7, -1, 0, kA},
             Row{"dark first", 3, 7, 1, 0, kA},
             Row{"light first", 3, 7, 0, 0, -1},
             Row{"width as expected", 3, 7, -1, 2 * (6 * 3 + 3 * 7), kA},
             Row{"twice the expected width", 3, 7, -1, (6 * 3 + 3 * 7), -1},
         }) {
        Scene s(Code39Runs({kGuard, kA, kGuard}, row.narrow, row.wide, 60));
        const VXOnedCharResult c =
            s.decoder->CheckCharacter(&s.line.line, 11, 11, +1, row.colour, row.expected, 1.2f, 0, 1, -1, -1, nullptr);
        EXPECT_EQ(c.value, row.value) << row.label;
    }
}

TEST(WideNarrowMatch, CharacterNeedsAGapBetweenNarrowAndWide) {
    // 'A' at narrow 10 and wide 21 pixels; then its first space widened to 15 and its
    // wide space narrowed to 16: every row would still fit, but the runs no longer fall
    // into two classes on either side of their middle (16 / 15 < 1.1).
    std::vector<int> runs = Code39Runs({kGuard, kA, kGuard}, 10, 21, 100);
    Scene clean(runs);
    EXPECT_EQ(clean.decoder->CheckCharacter(&clean.line.line, 11, 11, +1, -1, 0, 0, 0, 1, -1, -1, nullptr).value, kA);
    runs[12] = 15;
    runs[16] = 16;
    Scene close(runs);
    EXPECT_EQ(close.decoder->CheckCharacter(&close.line.line, 11, 11, +1, -1, 0, 0, 0, 1, -1, -1, nullptr).value, -1);
}

TEST(WideNarrowMatch, CharacterFollowedByAWideGapEndsNothing) {
    // The gap after 'A' more than 3 times its widest space: no character boundary.
    std::vector<int> runs = Code39Runs({kGuard, kA, kGuard}, 3, 7, 60);
    runs[20] = 22;
    Scene s(runs);
    EXPECT_EQ(s.decoder->CheckCharacter(&s.line.line, 11, 11, +1, -1, 0, 0, 0, 1, -1, -1, nullptr).value, -1);
    runs[20] = 20;
    Scene t(runs);
    EXPECT_EQ(t.decoder->CheckCharacter(&t.line.line, 11, 11, +1, -1, 0, 0, 0, 1, -1, -1, nullptr).value, kA);
}

TEST(WideNarrowMatch, Code39StopBothWays) {
    const std::vector<int> runs = Code39Runs({kGuard, kA, kGuard}, 3, 7, 40);
    for (int direction : {+1, -1}) {
        Scene s(direction > 0 ? runs : Reversed(runs));
        const int at = direction > 0 ? 21 : 9;
        const VXOnedCharResult c = s.decoder->CheckStop(&s.line.line, at, at, direction, -1, 0, 0, 0, 1, -1);
        EXPECT_EQ(c.value, kGuard) << direction;
        EXPECT_EQ(c.type, VXCharStop);
        EXPECT_EQ(c.quietZone, 1);
        EXPECT_NEAR(c.width, 6 * 3 + 3 * 7, 0.6f);
    }
}

TEST(WideNarrowMatch, IataStopWideBarMustMeasureWide) {
    // IATA 2 of 5's stop is a wide bar, a narrow space and a narrow bar, matched on its
    // bars alone. Looked for behind a symbol, its start read backwards (two narrow
    // bars), or a wide bar measured under the narrow one, is no stop: the symbol would
    // be read backwards. A stop already found, read again on a probe beside it, keeps
    // the ratio bounds alone (a probe across bars of a pixel measures them roughly).
    struct Case {
        int first, last;  // bar widths in pixels, in reading order
        bool stop, known;
    };
    for (const Case& c : {Case{9, 3, true, true}, Case{5, 3, true, true}, Case{3, 3, false, true},
                          Case{3, 4, false, true}, Case{3, 9, false, true}, Case{30, 3, false, false}}) {
        RunLine line({40, 3, 3, 3, 3, 3, 3, c.first, 3, c.last, 40});
        NSVexilon::Config config;
        for (const int addToCache : {1, 0}) {
            Code25 iata(line.image.get(), &config, nullptr, 1);
            const VXOnedCharResult r = iata.CheckStop(&line.line, 7, 7, +1, -1, 0, 0, addToCache, 1, -1);
            const bool expected = addToCache ? c.stop : c.known;
            EXPECT_EQ(r.value, expected ? 13 : -1) << c.first << " " << c.last << " addToCache " << addToCache;
            EXPECT_EQ(iata.candidates.size(), addToCache && c.stop ? 1u : 0u) << c.first << " " << c.last;
        }
    }
}

TEST(WideNarrowMatch, StopBeginsWithTheColourAsked) {
    // From the space at run 2, IATA's stop rows read a wide and a narrow space around a
    // bar, and the long bar at run 5 measures as their quiet zone. A follower asks for
    // a stop that begins with a bar, and there is none.
    RunLine line({40, 3, 9, 3, 3, 40, 40});
    NSVexilon::Config config;
    struct Case {
        int colour;
        bool stop;
    };
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        Code25 iata(line.image.get(), &config, nullptr, 1);
        EXPECT_EQ(iata.CheckStop(&line.line, 2, 2, +1, c.colour, 0, 0, 1, 1, -1).value, c.stop ? 13 : -1)
            << "colour " << c.colour;
    }
    RunLine stop({40, 3, 3, 9, 3, 3, 40});
    Code25 iata(stop.image.get(), &config, nullptr, 1);
    EXPECT_EQ(iata.CheckStop(&stop.line, 3, 3, +1, 1, 0, 0, 1, 1, -1).value, 13);
}

TEST(WideNarrowMatch, CodabarGuardsMixed) {
    // A, 1, B with narrow 3 and wide 8 pixels, gaps 3, quiet zones 40.
    const int rows[3] = {16, 1, 17};
    std::vector<int> runs = {40};
    for (int c = 0; c < 3; ++c) {
        for (int j = 0; j < 7; ++j) runs.push_back(kCodabarPatterns[rows[c]][j] ? 8 : 3);
        runs.push_back(c < 2 ? 3 : 40);
    }
    RunLine line(runs);
    NSVexilon::Config config;
    Codabar decoder(line.image.get(), &config, nullptr);
    decoder.CheckStart(&line.line, 1, line.count - 2, +1, -1, 0, 0, 1);
    ASSERT_EQ(decoder.candidates.size(), 1u);
    EXPECT_EQ(decoder.candidates[0].value, 16);
    EXPECT_EQ(decoder.candidates[0].valueAfterStart, 1);
    const VXOnedCharResult stop = decoder.CheckCharacter(&line.line, 17, 17, +1, 1, 0, 0, 0, 2, -1, -1, nullptr);
    EXPECT_EQ(stop.value, 17);
    EXPECT_EQ(stop.type, VXCharStop);
}

// A decoder with the table options of the 2 of 5 family and of Telepen, to drive the
// matcher's general paths.
class TableDecoder : public OnedWideNarrow {
public:
    explicit TableDecoder(VXImage* image) : OnedWideNarrow(image, &config_, nullptr) {
        elementsPerCharacter = 10;
        minCharacterElements = 10;
        firstColourCount = 5;
        secondColourCount = 5;
        classifySecondColour = 1;
        minWideNarrowRatio = 1.5f;
        maxWideNarrowRatio = 4.5f;
        for (auto& row : patterns)
            for (float& e : row) e = -1.0f;
    }
    void Row(int r, const std::vector<float>& entries) {
        for (size_t j = 0; j < entries.size(); ++j) patterns[r][j] = entries[j];
        patternCount = characterPatternCount = std::max(characterPatternCount, r + 1);
    }

private:
    NSVexilon::Config config_;
};

// 2 of 5 digits 0 to 9, 1 = wide.
const float kDigits[10][5] = {{0, 0, 1, 1, 0}, {1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {1, 1, 0, 0, 0}, {0, 0, 1, 0, 1},
                              {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}};

// Bars of one digit interleaved with spaces of another, narrow 3 and wide 8 pixels.
std::vector<int> PairRuns(const float* bars, const float* spaces) {
    std::vector<int> runs = {40};
    for (int j = 0; j < 5; ++j) {
        runs.push_back(bars[j] > 0 ? 8 : 3);
        runs.push_back(spaces[j] > 0 ? 8 : 3);
    }
    runs.push_back(40);
    return runs;
}

TEST(WideNarrowMatch, InterleavedPairsReadOneDigitPerColour) {
    const float noDigit[5] = {1, 1, 1, 0, 0};  // three wide spaces
    struct Case {
        const float* spaces;
        int value;
    };
    for (const Case& c : {Case{kDigits[8], 138}, Case{noDigit, -1}}) {
        RunLine line(PairRuns(kDigits[3], c.spaces));
        TableDecoder d(line.image.get());
        d.interleavedPairs = 1;
        d.twoWideOfFive = 1;
        // Both digits of a pair are classified by a row's even entries.
        for (int r = 0; r < 10; ++r) {
            std::vector<float> row;
            for (int j = 0; j < 5; ++j) row.insert(row.end(), {kDigits[r][j], 0});
            d.Row(r, row);
        }
        const VXOnedCharResult r = d.CheckCharacter(&line.line, 1, 1, +1, -1, 0, 0, 0, 1, -1, -1, nullptr);
        EXPECT_EQ(r.value, c.value);
    }
}

TEST(WideNarrowMatch, EqualScoresKeepTheLowerRow) {
    RunLine line(PairRuns(kDigits[3], kDigits[8]));
    TableDecoder d(line.image.get());
    // The same ten-element row twice: digit 3 in the bars, 8 in the spaces.
    std::vector<float> row;
    for (int j = 0; j < 5; ++j) {
        row.push_back(kDigits[3][j]);
        row.push_back(kDigits[8][j]);
    }
    d.Row(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    d.Row(1, row);
    d.Row(2, row);
    EXPECT_EQ(d.CheckCharacter(&line.line, 1, 1, +1, -1, 0, 0, 0, 1, -1, -1, nullptr).value, 1);
}

TEST(WideNarrowMatch, RowsOfTheirOwnLength) {
    // A character of 4 runs (bar n, space w, bar w, space n) followed by two more runs.
    RunLine line({40, 3, 8, 8, 3, 3, 8, 40});
    TableDecoder d(line.image.get());
    d.variableLength = 1;
    d.firstColourCount = 2;
    d.secondColourCount = 2;
    d.elementsPerCharacter = 6;
    d.minCharacterElements = 4;
    d.Row(0, {0, 0, 0, 0, 0, 0});
    d.Row(1, {0, 1, 1, 0});
    const VXOnedCharResult r = d.CheckCharacter(&line.line, 1, 1, +1, -1, 0, 0, 0, 1, -1, -1, nullptr);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(r.elements, 4);
}

TEST(WideNarrowMatch, DatalogicStartIsNotItsStopSeenBackwards) {
    // Datalogic 2 of 5 starts with three narrow elements and stops with a wide bar, a
    // narrow space and a narrow bar. Seen from the symbol's right end, the stop begins
    // with a narrow bar and a narrow space, then the wide bar: where that bar measures
    // wide by the characters' own test, the three runs are no start.
    struct Case {
        int third;  // the third run's width in pixels, the first two 3 px
        bool start;
    };
    for (const Case& c : {Case{3, true}, Case{5, true}, Case{6, false}, Case{7, false}}) {
        // The start, a narrow gap, digits 1 and 0, and the quiet zone.
        RunLine line({40, 3, 3, c.third, 3, 9, 3, 3, 3, 9, 3, 3, 3, 3, 9, 9, 3, 3, 40});
        NSVexilon::Config config;
        Interleaved25 datalogic(line.image.get(), &config, nullptr, 0, 1, 0);
        const VXOnedCharResult r = datalogic.CheckStart(&line.line, 1, 1, +1, -1, 0, 0, 0);
        EXPECT_EQ(r.value >= 0, c.start) << c.third;
    }
}

TEST(WideNarrowMatch, NothingOutsideTheLine) {
    Scene s(Code39Runs({kGuard, kA, kGuard}, 3, 7, 40));
    for (int at : {-100, -1, 0, s.line.count - 1, s.line.count, 1 << 30}) {
        for (int direction : {+1, -1}) {
            EXPECT_EQ(s.decoder->CheckCharacter(&s.line.line, at, at, direction, -1, 0, 0, 0, 1, -1, -1, nullptr).value,
                      -1);
            EXPECT_EQ(s.decoder->CheckStop(&s.line.line, at, at, direction, -1, 0, 0, 0, 1, -1).value, -1);
        }
    }
    s.decoder->CheckStart(&s.line.line, -1000, 1000, +1, -1, 0, 0, 1);
    s.decoder->CheckStart(&s.line.line, -1000, 1000, -1, -1, 0, 0, 1);
    // The symbol lies forwards on the line: one start, found from either end of the range.
    EXPECT_EQ(s.decoder->candidates.size(), 1u);
    ScanLine empty;
    EXPECT_EQ(s.decoder->CheckStart(&empty, 1, 10, +1, -1, 0, 0, 0).value, -1);
}

}  // namespace
