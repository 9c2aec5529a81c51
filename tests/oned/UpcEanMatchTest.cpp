// The UPC/EAN matchers on lines drawn from module widths: the symbol matcher's
// patterns and bounds, starts and stops with their quiet zones, and each kind of
// character the follower asks for at the chain positions where it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "core/ScanLine.h"
#include "oned/UpcEan.h"
#include "oned/UpcEanPatterns.h"
#include "support/Points.h"
#include "support/Rasterizer.h"

namespace {
namespace upc_ean_match {

constexpr int kModule = 3;        // pixels
constexpr float kSpacing = 0.5f;  // two samples a pixel

// A line across an image of dark and light runs of the given widths in modules, light
// first. Runs read back in samples (2 a pixel, 6 a module), the first and the last
// whole: the line reaches the image's edges.
struct RunLine {
    explicit RunLine(const std::vector<int>& modules) : image(Width(modules), 5, 255) {
        int x = 0;
        for (size_t k = 0; k < modules.size(); ++k) {
            if (k % 2 == 1) image.FillColumns(x, x + kModule * modules[k], 0);
            x += kModule * modules[k];
        }
        line.Construct(image.get(), Pt(0, 2.5f), Pt(static_cast<float>(x), 2.5f), kSpacing, 0);
        count = line.GetElementsByThreshold(128, 0, 1);
    }
    static int Width(const std::vector<int>& modules) {
        int w = 0;
        for (int m : modules) w += kModule * m;
        return w;
    }
    TestImage image;
    ScanLine line;
    int count = 0;
};

// The runs of a one-row fixture in modules, between quiet zones of q modules.
std::vector<int> FixtureRuns(const char* fixture, int q) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    std::vector<int> runs = {q};
    for (int u = 0; u < m.width; ++u) {
        if (m.At(u, 0) != (runs.size() % 2 == 0)) runs.push_back(0);
        ++runs.back();
    }
    runs.push_back(q);
    return runs;
}

struct Scene {
    explicit Scene(const std::vector<int>& modules) : line(modules), decoder(line.image.get(), &config, nullptr) {}
    NSVexilon::Config config;
    RunLine line;
    UpcEan decoder;
};

TEST(UpcEanMatch, SymbolMatcherReadsEveryDigitBothWays) {
    for (int parity = 0; parity < 2; ++parity) {
        for (int d = 0; d < 10; ++d) {
            const auto& set = parity == 0 ? kUpcEanSetA[d] : kUpcEanSetB[d];
            // 2.5 samples a module; a run on each side to satisfy the bounds.
            std::vector<float> w = {9.0f};
            for (uint8_t m : set) w.push_back(2.5f * m);
            w.push_back(9.0f);
            const UpcEanSymbolMatch f = UpcEan::CheckSymbol(Digit, w.data() + 1, 7, 4, 1, 0, 0, 6, 1);
            ASSERT_EQ(f.found, 1) << d;
            EXPECT_EQ(f.code, d + 10 * parity);
            EXPECT_EQ(f.parity, parity);
            EXPECT_FLOAT_EQ(f.moduleWidth, 2.5f);
            EXPECT_NEAR(f.error, 0.0f, 1e-6f);
            // Read backwards from its last run a digit's widths reverse: set A becomes
            // set B and back.
            const UpcEanSymbolMatch b = UpcEan::CheckSymbol(Digit, w.data() + 4, 7, 4, -1, 0, 0, 6, 4);
            ASSERT_EQ(b.found, 1) << d;
            EXPECT_EQ(b.code, d + 10 * (1 - parity));
        }
    }
}

// A digit is matched against all twenty rows at once: code and error must be exactly
// those of the best row by GetSymbolError (lowest error, the first of equals), on
// clean, blurred and broken widths alike.
TEST(UpcEanMatch, DigitMatchIsTheBestRowOfGetSymbolError) {
    int found = 0, refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const auto& set = (trial / 10) % 2 == 0 ? kUpcEanSetA[trial % 10] : kUpcEanSetB[trial % 10];
        float w[4];
        unsigned noise = 2654435761u * static_cast<unsigned>(trial + 1);
        for (int k = 0; k < 4; ++k) {
            noise = noise * 1103515245u + 12345u;
            const float shift = static_cast<float>((noise >> 16) % 2001) / 1000.0f - 1.0f;  // -1 .. 1 module
            w[k] = std::max(0.05f, 2.5f * (static_cast<float>(set[k]) + shift * static_cast<float>(trial % 4) / 3.0f));
        }
        const std::vector<float> runs = {9.0f, w[0], w[1], w[2], w[3], 9.0f};
        const UpcEanSymbolMatch m = UpcEan::CheckSymbol(Digit, runs.data() + 1, 7, 4, 1, 0, 0, 6, 1);

        const float u = (((w[0] + w[1]) + w[2]) + w[3]) / 7.0f;
        float pairs[3], norm[4];
        for (int k = 0; k < 3; ++k) pairs[k] = (w[k] + w[k + 1]) / u;
        for (int k = 0; k < 4; ++k) norm[k] = w[k] / u;
        int best = -1;
        float bestError = 0.0f;
        for (int r = 0; r < 20; ++r) {
            const auto& row = r < 10 ? kUpcEanSetA[r] : kUpcEanSetB[r - 10];
            const int widths[4] = {row[0], row[1], row[2], row[3]};
            const int sums[3] = {row[0] + row[1], row[1] + row[2], row[2] + row[3]};
            const float e = UpcEan::GetSymbolError(norm, pairs, widths, sums, 4);
            if (best < 0 || e < bestError) {
                best = r;
                bestError = e;
            }
        }
        if (bestError > 0.2f) {
            EXPECT_EQ(m.found, 0) << trial;
            ++refused;
            continue;
        }
        ASSERT_EQ(m.found, 1) << trial;
        EXPECT_EQ(m.code, best) << trial;
        EXPECT_EQ(m.error, bestError) << trial;  // the very same float
        ++found;
    }
    // Both outcomes were exercised.
    EXPECT_GT(found, 0);
    EXPECT_GT(refused, 0);
}

TEST(UpcEanMatch, SymbolMatcherBoundsGuardsAndModule) {
    const float w[] = {9, 2, 2, 2, 9, 2, 2, 4, 9};
    // A normal guard at run 1 and an add-on guard at run 5.
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 3, 1, 0, 0, 9, 1).code, 100);
    EXPECT_EQ(UpcEan::CheckSymbol(AddOnGuard, w + 5, 4, 3, 1, 0, 0, 9, 5).code, 103);
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 5, 3, 3, 1, 0, 0, 9, 5).found, 0);
    // Forwards the run after the symbol must exist; backwards the run before it.
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 3, 1, 0, 0, 5, 1).found, 1);
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 3, 1, 0, 0, 4, 1).found, 0);
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 3, 3, 3, -1, 0, 0, 9, 3).found, 1);
    const float atEdge[] = {2, 2, 2, 9};
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, atEdge, 3, 3, 1, 0, 0, 4, 0).found, 1);
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, atEdge + 2, 3, 3, -1, 0, 0, 4, 2).found, 0);
    // Module width 2: within 1.3 of 2.5, not of 2.7.
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 3, 1, 2.5f, 1.3f, 9, 1).found, 1);
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 3, 1, 2.7f, 1.3f, 9, 1).found, 0);
    // An element count that is not the type's.
    EXPECT_EQ(UpcEan::CheckSymbol(NormalGuard, w + 1, 3, 4, 1, 0, 0, 9, 1).found, 0);
}

TEST(UpcEanMatch, SymbolError) {
    const int pattern[] = {3, 2, 1, 1}, pairs[] = {5, 3, 2};
    // Close in widths and pairs: (2 x 0.5 + 0.25) x 0.33 / 7.
    const float close[] = {3.25f, 1.75f, 1, 1}, closePairs[] = {5, 2.75f, 2};
    EXPECT_FLOAT_EQ(UpcEan::GetSymbolError(close, closePairs, pattern, pairs, 4), 1.25f * 0.33f / 7);
    // A width off by 0.5, the pairs close: the weight is 0.5.
    const float loose[] = {3.5f, 1.5f, 1, 1}, loosePairs[] = {5, 2.75f, 2};
    EXPECT_FLOAT_EQ(UpcEan::GetSymbolError(loose, loosePairs, pattern, pairs, 4), 2.25f * 0.5f / 7);
    // Neither close.
    const float far[] = {2, 3, 1, 1}, farPairs[] = {5, 4, 2};
    EXPECT_FLOAT_EQ(UpcEan::GetSymbolError(far, farPairs, pattern, pairs, 4), 10000.0f / 7);
}

TEST(UpcEanMatch, StartBothWays) {
    // EAN-13 5901234123457: left digits 9 (A), 0 and 1 (B), right ones 1 2 3 4 5 7.
    const std::vector<int> runs = FixtureRuns("ean13-5901234123457", 10);
    for (int direction : {+1, -1}) {
        Scene s(runs);
        ASSERT_EQ(s.line.count, static_cast<int>(runs.size()));
        // Forwards the walk begins at the left guard, backwards at the right one.
        s.decoder.CheckStart(&s.line.line, 1, s.line.count - 2, direction, -1, 0, 0, 1);
        ASSERT_FALSE(s.decoder.candidates.empty()) << direction;
        // Read from the left guard the first digit is 9 in set A; from the right
        // guard, backwards, 7 in set B. Further candidates may follow inside the
        // symbol wherever a wide space precedes a 1-1-1 bar pattern and three digits.
        const VXOnedCharResult& c = s.decoder.candidates[0];
        EXPECT_EQ(c.value, 100);
        EXPECT_EQ(c.type, VXCharStart);
        EXPECT_EQ(c.elements, 3);
        EXPECT_EQ(c.valueAfterStart, direction > 0 ? 9 : 17);
        EXPECT_NEAR(c.width, 9.0f, 1.0f);
        EXPECT_GT(c.leadingRatio, 8.0f);
        EXPECT_EQ(c.trailingRatio, 0.0f);
    }
}

TEST(UpcEanMatch, StartFarAlongALongLine) {
    // Runs of one module before and after the symbol put its guards several hundred runs
    // from either end of the line, where the walk marks quiet zones a block at a time: a
    // quiet zone of three times the guard's first bar passes, one of once does not.
    for (int quiet : {3, 1}) {
        std::vector<int> runs(300, 1);
        const std::vector<int> symbol = FixtureRuns("ean13-5901234123457", quiet);
        runs.insert(runs.end(), symbol.begin(), symbol.end());
        runs.insert(runs.end(), 300, 1);
        for (int direction : {+1, -1}) {
            Scene s(runs);
            ASSERT_EQ(s.line.count, static_cast<int>(runs.size()));
            s.decoder.CheckStart(&s.line.line, 1, s.line.count - 2, direction, -1, 0, 0, 1);
            const int firstDigit = direction > 0 ? 9 : 17;
            const bool found = std::any_of(s.decoder.candidates.begin(), s.decoder.candidates.end(),
                                           [&](const VXOnedCharResult& c) {
                                               return c.value == 100 && c.valueAfterStart == firstDigit;
                                           });
            EXPECT_EQ(found, quiet == 3) << quiet << " " << direction;
        }
    }
}

TEST(UpcEanMatch, StartNeedsQuietZoneAndThreeDigits) {
    std::vector<int> runs = FixtureRuns("ean13-5901234123457", 10);
    runs[0] = 2;  // one module before the guard: less than twice its first bar
    // It reaches the image's edge: a full quiet zone for EAN-13's guard, measured when
    // the frame's edge does not count.
    Scene narrow(runs);
    const VXOnedCharResult atEdge = narrow.decoder.CheckStart(&narrow.line.line, 1, 1, 1, -1, 0, 0, 0);
    EXPECT_EQ(atEdge.value, 100);
    EXPECT_EQ(atEdge.frameEdgeRuns, kVXLeadingRunAtFrameEdge);
    EXPECT_NEAR(atEdge.leadingRatio, 2.0f, 0.3f);  // as measured, for UPC-E's 6 modules
    narrow.decoder.frameEdgeQuietZone = 0;
    EXPECT_EQ(narrow.decoder.CheckStart(&narrow.line.line, 1, 1, 1, -1, 0, 0, 0).value, -1);
    runs[0] = 10;
    // Break the third digit: its four runs become one module each.
    for (int k = 12; k < 16; ++k) runs[static_cast<size_t>(k)] = 1;
    Scene broken(runs);
    EXPECT_EQ(broken.decoder.CheckStart(&broken.line.line, 1, 1, 1, -1, 0, 0, 0).value, -1);
}

TEST(UpcEanMatch, StopNeedsTrailingQuietZone) {
    // The quiet zone is an inner run, measured whole (the line's last run is cut short).
    const std::vector<int> guard = {10, 1, 1, 1, 6, 1, 3};
    Scene s(guard);
    const VXOnedCharResult r = s.decoder.CheckStop(&s.line.line, 1, 1, 1, -1, 0, 0, 0, 14, -1);
    EXPECT_EQ(r.value, 100);
    EXPECT_EQ(r.type, VXCharStop);
    EXPECT_EQ(r.level, 14);
    EXPECT_NEAR(r.trailingRatio, 6.0f, 0.5f);
    Scene tight({10, 1, 1, 1, 1, 1});
    EXPECT_EQ(tight.decoder.CheckStop(&tight.line.line, 1, 1, 1, -1, 0, 0, 0, 14, -1).value, -1);
}

TEST(UpcEanMatch, StopBeginsWithABar) {
    // Read from the space at run 2, the guard's three runs pass and run 5, a bar, is as
    // wide as a quiet zone: a stop only where the caller's colour is not asked for.
    Scene s({10, 1, 1, 1, 1, 6, 1});
    EXPECT_EQ(s.decoder.CheckStop(&s.line.line, 2, 2, 1, -1, 0, 0, 0, 14, -1).value, 100);
    EXPECT_EQ(s.decoder.CheckStop(&s.line.line, 2, 2, 1, 1, 0, 0, 0, 14, -1).value, -1);
    EXPECT_EQ(s.decoder.CheckStop(&s.line.line, 2, 2, 1, 0, 0, 0, 0, 14, -1).value, 100);
    Scene guard({10, 1, 1, 1, 6, 1, 3});
    EXPECT_EQ(guard.decoder.CheckStop(&guard.line.line, 1, 1, 1, 1, 0, 0, 0, 14, -1).value, 100);
}

// One request of the follower at run 1 of the line: the value found, -1 for none.
int Request(const std::vector<int>& runs, int type, int level) {
    Scene s(runs);
    return s.decoder.CheckCharacter(&s.line.line, 1, 1, 1, -1, -1.0f, 1.7f, 0, level, type, -1, nullptr).value;
}

TEST(UpcEanMatch, CharactersWhereTheyBelong) {
    const std::vector<int> centre = {1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 4};
    const std::vector<int> special = {1, 1, 1, 1, 1, 1, 1, 9};
    const std::vector<int> end = {1, 1, 1, 1, 9};
    const std::vector<int> digit = {1, 3, 2, 1, 1, 5};
    const std::vector<int> guardOnly = {1, 1, 1, 1, 1, 5};
    struct Case {
        const char* label;
        const std::vector<int>& runs;
        int type;
        int level;
        int value;
    };
    for (const Case& c : {
             Case{"digit", digit, VXCharData, 3, 0},
             Case{"centre of EAN-13", centre, VXCharCentreGuard, 7, 101},
             Case{"centre of EAN-8", centre, VXCharCentreGuard, 5, 101},
             Case{"no centre at 6", centre, VXCharCentreGuard, 6, -1},
             Case{"UPC-E end", special, VXCharUpcEEnd, 7, 102},
             Case{"no UPC-E end at 8", special, VXCharUpcEEnd, 8, -1},
             Case{"EAN-13 end", end, VXCharStop, 14, 100},
             Case{"EAN-8 end", end, VXCharStop, 10, 100},
             Case{"no end at 12", end, VXCharStop, 12, -1},
             Case{"end without quiet zone", guardOnly, VXCharStop, 14, -1},
             Case{"any: centre first", centre, VXCharUpcEanAny, 7, 101},
             Case{"any: digit", digit, VXCharUpcEanAny, 3, 0},
         })
        EXPECT_EQ(Request(c.runs, c.type, c.level), c.value) << c.label;
}

TEST(UpcEanMatch, AddOnParts) {
    // Quiet zone, add-on guard 1-1-2, digit 1 (set A 2-2-2-1), delimiter, digit 2.
    const std::vector<int> addOn = {9, 1, 1, 2, 2, 2, 2, 1, 1, 1, 2, 1, 2, 2, 9};
    Scene s(addOn);
    auto at = [&](int i, int type, int level) {
        return s.decoder.CheckCharacter(&s.line.line, i, i, 1, -1, -1.0f, 1.7f, 0, level, type, -1, nullptr).value;
    };
    EXPECT_EQ(at(1, VXCharAddOnStart, 15), 103);
    EXPECT_EQ(at(1, VXCharAddOnStart, 11), 103);
    EXPECT_EQ(at(1, VXCharAddOnStart, 8), 103);
    EXPECT_EQ(at(1, VXCharAddOnStart, 14), -1);
    EXPECT_EQ(at(4, VXCharData, 16), 1);
    EXPECT_EQ(at(8, VXCharAddOnDelimiter, 17), 104);
    EXPECT_EQ(at(10, VXCharData, 18), 2);
    // A delimiter needs a digit after it.
    EXPECT_EQ(at(12, VXCharAddOnDelimiter, 19), -1);
    // The add-on guard's quiet zone lies before it: at the line's first run there is
    // none to read.
    Scene first({2, 1, 2, 2, 2, 2, 1, 9});
    EXPECT_EQ(first.decoder.CheckCharacter(&first.line.line, 0, 0, 1, -1, -1.0f, 1.7f, 0, 15, VXCharAddOnStart, -1,
                                           nullptr)
                  .value,
              -1);
}

TEST(UpcEanMatch, CharacterWalkStopsBeforeTo) {
    // A digit 0 (set A 3-2-1-1) at run 1, wide quiet zones around it.
    Scene s({20, 3, 2, 1, 1, 20});
    auto walk = [&](int from, int to, int colour) {
        return s.decoder.CheckCharacter(&s.line.line, from, to, 1, colour, -1.0f, 1.7f, 0, 2, VXCharData, -1, nullptr)
            .value;
    };
    EXPECT_EQ(walk(0, 1, -1), -1);  // to is excluded
    EXPECT_EQ(walk(0, 2, -1), 0);
    EXPECT_EQ(walk(1, 1, -1), 0);   // from and to equal: that one run
    EXPECT_EQ(walk(1, 0, -1), -1);  // an end behind the start visits nothing
    EXPECT_EQ(walk(1, 1, 0), -1);   // run 1 is dark
    EXPECT_EQ(walk(1, 1, 1), 0);
}

}  // namespace upc_ean_match
}  // namespace
