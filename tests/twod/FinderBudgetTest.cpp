// What bounds the finder searches on textured frames: the checks each tile grants, the
// column confirmations and centre fixes kept between rows, outline lines refused as
// soon as their ring counts fail, and the refusals a QR alignment pattern's search takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "twod/FinderTestImages.h"
#include "twod/VXBullseye.h"
#include "twod/VXCommon2D.h"
#include "twod/VXFinderColumn.h"
#include "twod/qr/QRDetector.h"

namespace {
namespace finder_budget {

const std::vector<int> kThresholds = {128, 198, 58, 163, 93};
constexpr int kAllKinds = FINDER_AZTEC | FINDER_AZTEC_COMPACT | FINDER_QR;

VXFinderSearchCounts SearchCounts(const ImageView& v, int checksPerTile, std::vector<VXFinder>* found = nullptr) {
    VXFinderSearchCounts counts;
    const std::vector<VXFinder> finders =
        VXCommon2D::SearchForFinderPatternsInRegion(v.Whole(), v.get(), kThresholds, kAllKinds, 2, checksPerTile,
                                                    &counts);
    if (found != nullptr) *found = finders;
    return counts;
}

// The bound, on frames made to bring as many candidates as possible: no tile makes
// more full checks of a kind than it grants, so a frame makes at most that many per
// tile; left unbounded, the same frames make several times as many.
TEST(FinderBudget, TextureChecksStayWithinWhatEachTileGrants) {
    constexpr int kPerTile = 16;
    const struct {
        const char* label;
        float cell;
        float degrees;
    } frames[] = {
        {"3 px cells", 3.0f, 0.0f}, {"5 px cells turned 35 degrees", 5.0f, 35.0f}, {"8 px cells", 8.0f, 0.0f}};
    for (const auto& f : frames) {
        const int width = 320, height = 256;  // 5 x 4 tiles
        const ImageView v(Checkerboard(width, height, f.cell, f.degrees), width, height);
        const int tile = VXCommon2D::kFinderBudgetTile;
        const int tiles = ((width - 1) / tile + 1) * ((height - 1) / tile + 1);
        const VXFinderSearchCounts bounded = SearchCounts(v, kPerTile);
        EXPECT_LE(bounded.mostInATile, kPerTile) << f.label;
        // An outline costs one and a half units.
        EXPECT_LE(bounded.bullseyeChecks, static_cast<long>(tiles) * ((2 * kPerTile + 2) / 3)) << f.label;
        EXPECT_LE(bounded.compactRingChecks, static_cast<long>(tiles)) << f.label;
        EXPECT_LE(bounded.qrChecks, static_cast<long>(tiles) * kPerTile) << f.label;
        EXPECT_GT(bounded.skipped, 0) << f.label;
        const VXFinderSearchCounts free = SearchCounts(v, 0);
        EXPECT_EQ(free.skipped, 0) << f.label;
        EXPECT_GT(free.bullseyeChecks + free.qrChecks, 3 * (bounded.bullseyeChecks + bounded.qrChecks)) << f.label;
        // The runs of a tile that has spent its units of a kind are not tested for it:
        // most of the texture's windows are never seen.
        EXPECT_LT(bounded.windows, free.windows / 2) << f.label;
    }
}

// Texture spends the checks of its own tiles: symbols in other tiles of the same
// search keep every finder they have, the same records as on a frame without texture.
TEST(FinderBudget, SymbolsBesideTextureKeepTheirFinders) {
    for (const char* fixture : {"qr-hello-world", "aztec-full-5", "aztec-compact-3"}) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.quietZone = 4.0f;
        const GreyImage symbol = Render(LoadDumpFixture(fixture), o);
        // The symbol two tiles to the right of a textured band of two tiles.
        const int tile = VXCommon2D::kFinderBudgetTile, left = 2 * tile;
        const int width = left + std::max(symbol.width, 2 * tile), height = std::max(symbol.height, 2 * tile);
        std::vector<uint8_t> plain(static_cast<size_t>(width) * height, 255);
        for (int y = 0; y < symbol.height; ++y)
            std::copy_n(&symbol.pixels[static_cast<size_t>(y) * symbol.width], symbol.width,
                        &plain[static_cast<size_t>(y) * width + left]);
        std::vector<uint8_t> textured = plain;
        const std::vector<uint8_t> board = Checkerboard(width, height, 3.0f, 0.0f);
        for (int y = 0; y < height; ++y)
            std::copy_n(&board[static_cast<size_t>(y) * width], left - tile / 2,
                        &textured[static_cast<size_t>(y) * width]);

        std::vector<VXFinder> alone, beside;
        SearchCounts(ImageView(plain, width, height), 0, &alone);
        const VXFinderSearchCounts counts = SearchCounts(ImageView(textured, width, height), 16, &beside);
        ASSERT_FALSE(alone.empty()) << fixture;
        EXPECT_GT(counts.skipped, 0) << fixture;
        // The texture's own finders, if any, lie left of the symbol.
        std::vector<VXFinder> onSymbol;
        for (const VXFinder& f : beside)
            if (f.x >= left) onSymbol.push_back(f);
        ASSERT_EQ(onSymbol.size(), alone.size()) << fixture;
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(onSymbol[i].kind, alone[i].kind) << fixture;
            EXPECT_EQ(onSymbol[i].x, alone[i].x) << fixture;
            EXPECT_EQ(onSymbol[i].y, alone[i].y) << fixture;
            EXPECT_EQ(onSymbol[i].moduleSize, alone[i].moduleSize) << fixture;
            EXPECT_EQ(onSymbol[i].threshold, alone[i].threshold) << fixture;
        }
    }
}

// A column's reading gives the verdict and centre that confirming the column anew
// gives, from every row of the stretch of its central run that it saw and for any run
// module whose limit it covers: what lets the search keep it for the rows that follow.
// Random columns of runs one to twelve rows long.
TEST(FinderBudget, ColumnReadingsHoldOverTheirStretchAndOtherModules) {
    std::mt19937 random(7);
    const int height = 160;
    std::vector<uint8_t> pixels(static_cast<size_t>(height) * 2);
    std::vector<uint8_t*> rows(height);
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = &pixels[static_cast<size_t>(y) * 2];
    const auto module = [&] { return 0.5f + static_cast<float>(random() % 40) / 8.0f; };
    int checked = 0, confirmed = 0, overrun = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int longest = 1 + trial % 12;
        bool dark = random() % 2 == 0;
        for (int y = 0; y < height;) {
            const int run = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
            for (int k = 0; k < run && y < height; ++k, ++y) pixels[static_cast<size_t>(y) * 2] = dark ? 20 : 230;
            dark = !dark;
        }
        for (const int kinds : {FINDER_AZTEC | FINDER_AZTEC_COMPACT, +FINDER_AZTEC_COMPACT, +FINDER_QR}) {
            const int y = static_cast<int>(random() % height);
            const float read = module();
            const VXColumnReading reading =
                VXReadColumn(rows.data(), 0, y, kinds, VXColumnWindowLimit(read), height - 1, 128, 0);
            ASSERT_LE(reading.first, y);
            ASSERT_GE(reading.last, y);
            overrun += reading.complete ? 0 : 1;
            for (int other = reading.first; other <= reading.last; ++other) {
                for (const float m : {read, module(), module()}) {
                    if (!reading.complete && VXColumnWindowLimit(m) > reading.limit) continue;
                    float offset = 0.0f, fresh = 0.0f;
                    const int verdict = VXColumnVerdict(reading, other, m, &offset);
                    ASSERT_EQ(verdict, VXCommon2D::ConfirmFinderVertically(rows.data(), 0, other, kinds, m, height - 1,
                                                                           128, &fresh, 0))
                        << "trial " << trial << " rows " << y << " and " << other << " module " << m;
                    if (verdict != 0) EXPECT_EQ(offset, fresh);
                    confirmed += verdict != 0 ? 1 : 0;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(confirmed, 10);
    EXPECT_GT(overrun, 10);
}

// The outline's lines, refused as soon as their counts fail, keep the verdict, ends and
// length of the full line: over every direction through crossings and cells of
// textures and through bullseye centres, at several thresholds.
TEST(FinderBudget, OutlineLinesRefusedEarlyAsTheFullLine) {
    const int width = 200, height = 200;
    const ImageView board(Checkerboard(width, height, 4.0f, 20.0f), width, height);
    const ImageView rings = RoundBullseye(width, height, 100.5f, 100.5f, 4.0f, 5);
    const ImageView random = [&] {
        std::mt19937 r(11);
        std::vector<uint8_t> p(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3) {
                const uint8_t grey = r() % 2 == 0 ? 25 : 215;
                for (int dy = 0; dy < 3 && y + dy < height; ++dy)
                    for (int dx = 0; dx < 3 && x + dx < width; ++dx)
                        p[static_cast<size_t>(y + dy) * width + x + dx] = grey;
            }
        return ImageView(std::move(p), width, height);
    }();
    int valid = 0, lines = 0;
    for (const ImageView* v : {&board, &rings, &random})
        for (float cy = 80.5f; cy < 120.0f; cy += 3.7f)
            for (float cx = 80.5f; cx < 120.0f; cx += 4.3f)
                for (const int rings11 : {11, 7})
                    for (const float t : {58.0f, 128.0f, 198.0f})
                        for (int j = 0; j < 48; ++j) {
                            const float angle = static_cast<float>(j * kVXPi / 48);
                            const BullseyeLine full = VXCommon2D::MaxicodeVeryfyFinderLine(
                                cx, cy, angle, 0.5f, 18.0f, nullptr, nullptr, 0, rings11, v->get(), t);
                            const BullseyeLine early = VXOutlineLine(cx, cy, angle, 0.5f, 18.0f, rings11, v->get(), t);
                            ASSERT_EQ(early.valid, full.valid) << cx << "," << cy << " line " << j << " at " << t;
                            ++lines;
                            if (full.valid == 0) continue;
                            ++valid;
                            EXPECT_EQ(early.end1.x, full.end1.x);
                            EXPECT_EQ(early.end1.y, full.end1.y);
                            EXPECT_EQ(early.end2.x, full.end2.x);
                            EXPECT_EQ(early.end2.y, full.end2.y);
                            EXPECT_EQ(early.length, full.length);
                        }
    // Both verdicts are well represented.
    EXPECT_GT(valid, 500);
    EXPECT_GT(lines - valid, 500);
}

// A QR alignment pattern's search looks around the place the finders predict for it:
// over a texture every cell there is a candidate centre at each threshold, and the
// search gives up once 128 of their angled checks have refused; a symbol's own pattern
// is found well before.
TEST(FinderBudget, AlignmentSearchGivesUpAfterItsRefusals) {
    const ImageView board(Checkerboard(200, 200, 3.0f, 0.0f), 200, 200);
    QRContainer texture(board.get(), VXFindersQR());
    QRDetector onTexture(&texture);
    EXPECT_NE(onTexture.FindAlignmentInRegion(3.0f, 100, 100, 10.0f).found, 1);
    EXPECT_EQ(texture.angledRefusals, 128);

    RenderOptions o;
    o.moduleSize = 3.0f;
    const GreyImage g = Render(LoadDumpFixture("qr-v2-L-m4-utf8"), o);
    const ImageView v(g);
    QRContainer symbol(v.get(), VXFindersQR());
    QRDetector onSymbol(&symbol);
    const VXPoint centre = g.MapModule(18.5f, 18.5f);  // version 2: the pattern around module 18, 18
    const VXQRAlign found =
        onSymbol.FindAlignmentInRegion(3.0f, static_cast<int>(centre.x), static_cast<int>(centre.y), 6.0f);
    ASSERT_EQ(found.found, 1);
    EXPECT_LE(VXDistanceBetweenTwoPoints(VXMakePoint(found.x, found.y), centre), 1.5f);
    EXPECT_LT(symbol.angledRefusals, 128);
}

}  // namespace finder_budget
}  // namespace
