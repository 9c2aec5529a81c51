/*
 * Draws shapes into small canvases of one known grey value and reads back which pixels changed.
 * The Fast fills are held to their clipping rule, which stops short of the image's last row even
 * though that row exists. The blended functions mix a value in by opacity and keep clear of the
 * border. Pixels sit in one block with rows[] pointing into it and spare rows behind the last one,
 * so a write past the bottom shows up in data[] beyond width * height.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/VXDrawing.h"
#include "support/Deadline.h"
#include "support/Points.h"
#include "imaging/ImageHelpers.h"

namespace {

// Fills the w * h visible pixels and leaves the spare rows at the 0 they were created with, which
// lets the tests spot a write below the image.
ImagePtr Canvas(int w, int h, uint8_t v) {
    ImagePtr img(VXNewImage(w, h));
    for (int i = 0; i < w * h; ++i) img->data[i] = v;
    return img;
}

// Looks at visible pixels only; the spare rows need their own check.
int CountValue(const VXImage* img, uint8_t v) {
    int n = 0;
    for (int i = 0; i < img->width * img->height; ++i) n += img->data[i] == v;
    return n;
}

// The table holds one set after another, and within a set one square cell per diameter, starting
// at 0. A mask sits in the top-left corner of its cell, so its rows are a whole cell width apart
// (10 here), not d apart.
const uint8_t* Disc(int set, int d) {
    return DISC_MASK_TABLE.data() + set * kVXDiscMaskSetSize + d * kVXDiscMaskCell * kVXDiscMaskCell;
}

TEST(DiscMaskTable, ListedMasksAndDiscsOfEveryDiameter) {
    const uint8_t s0d3[] = {105, 0, 105, 0, 0, 0, 105, 0, 105};
    const uint8_t s1d4[] = {97, 235, 235, 97, 235, 255, 255, 235, 235, 255, 255, 235, 97, 235, 235, 97};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Disc(0, 3)[r * 10 + c], s0d3[r * 3 + c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Disc(1, 4)[r * 10 + c], s1d4[r * 4 + c]);
    const uint8_t s0d8row0[] = {255, 204, 78, 9, 9, 78, 204, 255};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Disc(0, 8)[c], s0d8row0[c]);

    // The two sets have opposite polarity: set 0 is 0 inside on 255, set 1 is 255 inside on 0.
    for (int set = 0; set < 2; ++set) {
        const uint8_t background = set == 0 ? 255 : 0;
        const uint8_t inside = set == 0 ? 0 : 255;
        for (int d = 0; d <= 8; ++d) {
            // Diameter 0 still has a one-pixel mask, so it is checked as if it were 1.
            const int extent = d < 1 ? 1 : d;
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c)
                    if (r >= extent || c >= extent) {
                        EXPECT_EQ(Disc(set, d)[r * 10 + c], background) << set << d;
                    }
            // Every disc has a solid centre and is symmetric.
            EXPECT_EQ(Disc(set, d)[(extent / 2) * 10 + extent / 2], inside) << set << " " << d;
            // Row r must equal its mirror row: for d = 8, row 0 matches row 7 and row 3 matches
            // row 4.
            for (int r = 0; r < extent; ++r)
                for (int c = 0; c < extent; ++c)
                    EXPECT_EQ(Disc(set, d)[r * 10 + c], Disc(set, d)[(extent - 1 - r) * 10 + c]) << set << d;
        }
    }
}

TEST(FillRectFast, ClipsAndNeverWritesTheLastRowOrColumn) {
    struct Row {
        int x, y, w, h;
        int expectedPixels;
    };
    // The far edge is exclusive: x = -3 with width 5 ends before column 2, which leaves columns 0
    // and 1 after clipping.
    const Row rows[] = {
        {2, 3, 4, 2, 8},
        {15, 15, 10, 10, 4 * 4},  // reaches past: columns 15..18, rows 15..18
        {-3, -2, 5, 4, 2 * 2},    // negative corner starts at 0
        {19, 0, 5, 5, 0},         // x at width - 1
        {25, 0, 5, 5, 0},
        {0, 0, 0, 5, 0},
    };
    for (const Row& r : rows) {
        ImagePtr img = Canvas(20, 20, 0);
        VXFillRectFast(img.get(), 9, r.x, r.y, r.w, r.h);
        EXPECT_EQ(CountValue(img.get(), 9), r.expectedPixels) << r.x << "," << r.y;
        // Row 19 and column 19 belong to the 20 x 20 image, yet a rectangle reaching past them
        // must leave them at 0.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(img->rows[19][i], 0);
            EXPECT_EQ(img->rows[i][19], 0);
        }
    }
}

TEST(FillCircleFast, StampsClippedMasks) {
    ImagePtr img = Canvas(10, 10, 77);
    // The mask is centred on the point, so at (0, 0) its first row and column fall outside and a 2
    // x 2 part remains: 0, 0 above 0, 105. Those four writes leave 96 of the 100 pixels at 77.
    VXFillCircleFast(img.get(), 0, 0, 0, 3, 0);
    EXPECT_EQ(img->rows[0][0], 0);
    EXPECT_EQ(img->rows[0][1], 0);
    EXPECT_EQ(img->rows[1][0], 0);
    EXPECT_EQ(img->rows[1][1], 105);
    EXPECT_EQ(CountValue(img.get(), 77), 96);

    // Near the right and bottom edges: nothing at column or row 9.
    ImagePtr edge = Canvas(10, 10, 77);
    VXFillCircleFast(edge.get(), 0, 9, 9, 8, 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(edge->rows[9][i], 77);
        EXPECT_EQ(edge->rows[i][9], 77);
    }
    EXPECT_EQ(edge->data[100], 0);  // spare row untouched
    EXPECT_EQ(edge->rows[8][8], 255);

    // Diameters outside the table are ignored.
    ImagePtr none = Canvas(10, 10, 77);
    for (int d : {-1, 9, 1000}) VXFillCircleFast(none.get(), 0, 5, 5, d, 0);
    EXPECT_EQ(CountValue(none.get(), 77), 100);
}

TEST(FillTriangleFast, SpansOfTheRightTriangle) {
    ImagePtr img = Canvas(20, 20, 0);
    VXFillTriangleFast(img.get(), 1, Pt(0, 0), Pt(10, 0), Pt(0, 10));
    // The fill value is 1, so summing a row counts its painted pixels. Row 0 has 10 and each row
    // below has one fewer.
    for (int row = 0; row < 9; ++row) {
        int n = 0;
        for (int x = 0; x < 20; ++x) n += img->rows[row][x];
        EXPECT_EQ(n, 10 - row) << row;
        EXPECT_EQ(img->rows[row][0], 1);
    }
    // The sum ends at 2 for row 8. Row 9, where the pattern would give one more pixel, stays
    // empty.
    EXPECT_EQ(CountValue(img.get(), 1), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2);
}

TEST(FillTriangleFast, DegenerateAndHostileCornersWriteSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        VXPoint a, b, c;
        int expected;  // -1: some pixels, any number
    };
    // The first case has three different heights that all round to row 5, so no span is left.
    // Corners such as 1e30 or 4e9 do not fit an int, and converting such a float is undefined in
    // C++, so they must be bounded before they become rows and columns.
    const Row rows[] = {
        {Pt(1, 5), Pt(10, 5.05f), Pt(15, 4.98f), 0},  // all on one row
        {Pt(nan, 0), Pt(10, 0), Pt(0, 10), 0},
        {Pt(0, inf), Pt(10, 0), Pt(0, 10), 0},
        {Pt(-1e30f, -1e30f), Pt(1e30f, -1e30f), Pt(0, 1e30f), -1},  // covers the image, bounded work
        {Pt(-5e6f, 3), Pt(5e6f, 3), Pt(0, 4e9f), -1},
    };
    for (const Row& r : rows) {
        ImagePtr img = Canvas(16, 16, 0);
        VXFillTriangleFast(img.get(), 1, r.a, r.b, r.c);
        const int n = CountValue(img.get(), 1);
        if (r.expected >= 0) {
            EXPECT_EQ(n, r.expected);
        } else {
            EXPECT_GT(n, 0);
        }
        for (int x = 0; x < 16; ++x) EXPECT_EQ(img->rows[15][x], 0);  // last row never written
        // These 48 bytes are the three spare rows, where a fill running past the bottom would land
        // first.
        for (int i = 0; i < 16 * 3; ++i) EXPECT_EQ(img->data[16 * 16 + i], 0);
    }
}

TEST(FillQuadFast, RoundsCornersAndFillsBothTriangles) {
    ImagePtr img = Canvas(12, 12, 0);
    // Rounding adds 0.5 and drops the fraction, which goes toward zero: -0.7 becomes 0, where a
    // floor would give -1.
    VXQuad q;
    q.corners[0] = Pt(-0.7f, -0.7f);
    q.corners[1] = Pt(5.2f, -0.7f);
    q.corners[2] = Pt(5.2f, 4.4f);
    q.corners[3] = Pt(-0.7f, 4.4f);
    VXFillQuadFast(img.get(), 5, q);
    // -0.7 rounds to 0 (integer part of -0.2), 5.2 to 5 and 4.4 to 4: nothing lies
    // beyond column 5 or row 3, and the top-left corner pixel is painted.
    EXPECT_EQ(img->rows[0][0], 5);
    EXPECT_EQ(img->rows[2][3], 5);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(img->rows[4][i], 0);
        EXPECT_EQ(img->rows[i][6], 0);
    }

    // A corner exactly on the last row: that row stays untouched.
    ImagePtr low = Canvas(12, 12, 0);
    // The two upper corners keep their earlier values; 11 is the last row of this 12-row image,
    // and row 10 must still be painted.
    q.corners[2] = Pt(5, 11);
    q.corners[3] = Pt(0, 11);
    VXFillQuadFast(low.get(), 5, q);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(low->rows[11][x], 0);
    EXPECT_EQ(low->rows[10][2], 5);
}

// A line to an end point far beyond the image draws, at once, the part of it that
// falls inside; one longer than a step count can hold draws nothing.
TEST(BlendedDrawing, FarLinesDrawTheirPartInsideTheImageAtOnce) {
    // From x = 5 there are 25 columns to the right edge and 6 to the left one, so the expected 24
    // and 4 show the line stopping short of the border.
    struct Row {
        float x2;
        int drawn;
    };
    for (const Row row : {Row{3e12f, 24}, Row{-3e12f, 4}, Row{3e30f, 0}}) {
        SCOPED_TRACE(row.x2);
        // The lambda below captures by value and so holds its own reference: the image outlives
        // this scope if the drawing is still running when the assertion gives up.
        std::shared_ptr<VXImage> line(Canvas(30, 30, 0).release(), VXReleaseImage);
        ASSERT_TRUE(FinishesWithin(std::chrono::seconds(10),
                                   [=] { VXDrawLine(5.0f, 5.0f, row.x2, 5.0f, line.get(), 255, 1.0f, 1); }));
        EXPECT_EQ(CountValue(line.get(), 255), row.drawn);
    }
}

TEST(BlendedDrawing, PointsLinesAndTrianglesStayInside) {
    ImagePtr img = Canvas(30, 30, 100);
    // Half of 200 over half of 100 gives 150. A size of 2 covers rows and columns 9 and 10, hence
    // four pixels.
    VXDrawPoint(10.0f, 10.0f, img.get(), 200, 0.5f, 2);
    EXPECT_EQ(img->rows[9][9], 150);
    EXPECT_EQ(img->rows[10][10], 150);
    EXPECT_EQ(CountValue(img.get(), 150), 4);
    // A point that does not fit is skipped whole, not clipped to the part inside.
    VXDrawPoint(1.0f, 10.0f, img.get(), 0, 1.0f, 2);  // too close to the border
    EXPECT_EQ(CountValue(img.get(), 0), 0);

    ImagePtr line = Canvas(30, 30, 0);
    VXDrawLine(5.0f, 5.0f, 15.0f, 5.0f, line.get(), 255, 1.0f, 1);
    EXPECT_EQ(CountValue(line.get(), 255), 10);  // the end point is not drawn
    EXPECT_EQ(line->rows[5][15], 0);

    ImagePtr tri = Canvas(30, 30, 0);
    VXFillTriangle(tri.get(), 255, 1.0f, Pt(5, 5), Pt(20, 5), Pt(5, 20));
    EXPECT_GT(CountValue(tri.get(), 255), 50);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The canvas is already painted, so 7 is used as a value it cannot contain yet: a single such
    // pixel would mean NaN got through.
    VXFillTriangle(tri.get(), 7, 1.0f, Pt(nan, 5), Pt(20, 5), Pt(5, 20));
    VXDrawLine(nan, 0.0f, 5.0f, 5.0f, tri.get(), 7, 1.0f, 1);
    EXPECT_EQ(CountValue(tri.get(), 7), 0);

    ImagePtr quad = Canvas(30, 30, 0);
    VXQuad q;
    q.corners[0] = Pt(5, 5);
    q.corners[1] = Pt(20, 5);
    q.corners[2] = Pt(20, 20);
    q.corners[3] = Pt(5, 20);
    VXFillQuad(quad.get(), 80, 1.0f, 200, 1.0f, 1, q);
    // This pixel lies on the diagonal from corner 0 to corner 2, so a seam between two triangles
    // split there would show. The next check, on the top edge, needs the outline's 200 to win over
    // the fill's 80.
    EXPECT_EQ(quad->rows[12][12], 80);
    EXPECT_EQ(quad->rows[5][10], 200);
}

}  // namespace
