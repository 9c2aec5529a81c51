#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXImage.h"
#include "support/TestNames.h"
#include "imaging/ImageHelpers.h"

// AddressSanitizer as either compiler reports it.
#if defined(__SANITIZE_ADDRESS__)
#define VX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_ASAN 1
#endif
#endif
#ifdef VX_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A frame whose every pixel tells where it came from.
std::vector<uint8_t> Gradient(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    return pixels;
}

}  // namespace

TEST(VXImage, OwnedImageIsZeroedWithThreeSpareRows) {
    ImagePtr image(VXNewImage(5, 4));
    EXPECT_EQ(image->ownsData, 1);
    EXPECT_EQ(image->size, 20);
    EXPECT_EQ(image->allocatedSize, 5 * 7);
    EXPECT_EQ(image->reserved, 0);
    EXPECT_EQ(image->externalBuffer, nullptr);
    EXPECT_EQ(image->cropped, 0);
    for (int i = 0; i < image->allocatedSize; ++i) ASSERT_EQ(image->data[i], 0) << i;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(image->rows[r], image->data + r * 5);
    EXPECT_EQ(image->roi[2], 100.0f);
}

TEST(VXImage, ReleasingAViewKeepsTheCallersPixels) {
    std::vector<uint8_t> pixels = Gradient(8, 3);
    const std::vector<uint8_t> before = pixels;
    VXImage* view = VXNewImageView(pixels.data(), 8, 3);
    EXPECT_EQ(view->ownsData, 0);
    EXPECT_EQ(view->allocatedSize, 0);
    EXPECT_EQ(view->rows[2], pixels.data() + 16);
    VXReleaseImage(view);  // AddressSanitizer reports a free of the caller's buffer
    EXPECT_EQ(pixels, before);
    VXReleaseImage(nullptr);
}

TEST(VXImage, CopyOfTheSameSizeLeavesSpareRowsAndCopiesTheRoi) {
    std::vector<uint8_t> pixels = Gradient(16, 8);
    ImagePtr src(VXNewImageView(pixels.data(), 16, 8));
    src->roi[0] = 12.5f;
    src->roi[3] = 40.0f;
    ImagePtr dst(VXNewImage(16, 8));
    std::fill(dst->data, dst->data + dst->allocatedSize, 0xAB);
    VXCopyImage(src.get(), dst.get());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), dst->data));
    for (int i = 16 * 8; i < dst->allocatedSize; ++i) ASSERT_EQ(dst->data[i], 0xAB) << i;
    EXPECT_EQ(dst->roi[0], 12.5f);
    EXPECT_EQ(dst->roi[3], 40.0f);
    EXPECT_EQ(dst->rows[7], dst->data + 7 * 16);
}

struct ExpandRow {
    int srcW, srcH, dstW, dstH;
    float roi[4];  // expected roi of dst for a source roi of 0, 0, 100, 100
};

void PrintTo(const ExpandRow& r, std::ostream* os) {
    *os << r.srcW << "x" << r.srcH << " into " << r.dstW << "x" << r.dstH;
}

class ExpandImage : public ::testing::TestWithParam<ExpandRow> {};

TEST_P(ExpandImage, PadsRightWithTheLastPixelAndDownWithTheLastRow) {
    const ExpandRow row = GetParam();
    std::vector<uint8_t> pixels = Gradient(row.srcW, row.srcH);
    ImagePtr src(VXNewImageView(pixels.data(), row.srcW, row.srcH));
    ImagePtr dst(VXNewImage(row.dstW, row.dstH));
    std::fill(dst->data, dst->data + dst->allocatedSize, 0xAB);
    VXExpandImage(src.get(), dst.get());

    for (int y = 0; y < row.dstH; ++y) {
        const int sy = std::min(y, row.srcH - 1);
        for (int x = 0; x < row.dstW; ++x) {
            const int sx = std::min(x, row.srcW - 1);
            ASSERT_EQ(dst->rows[y][x], pixels[static_cast<size_t>(sy) * row.srcW + sx]) << x << "," << y;
        }
    }
    // The three spare rows are not written.
    for (int i = row.dstW * row.dstH; i < dst->allocatedSize; ++i) ASSERT_EQ(dst->data[i], 0xAB);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(dst->roi[i], row.roi[i]) << "roi " << i;
    // The padding is no image: the frame ends where the source's pixels do.
    EXPECT_EQ(VXFrameWidth(*dst), row.srcW);
    EXPECT_EQ(VXFrameHeight(*dst), row.srcH);
    ImagePtr copy(VXNewImage(row.dstW, row.dstH));
    VXCopyImage(dst.get(), copy.get());
    EXPECT_EQ(VXFrameWidth(*copy), row.srcW);
    EXPECT_EQ(VXFrameHeight(*copy), row.srcH);
}

INSTANTIATE_TEST_SUITE_P(VXImage, ExpandImage,
                         ::testing::Values(ExpandRow{130, 100, 256, 128, {0, 0, 50.78125f, 78.125f}},
                                           ExpandRow{256, 100, 256, 128, {0, 0, 100, 78.125f}},
                                           ExpandRow{100, 128, 128, 128, {0, 0, 78.125f, 100}},
                                           // Frames one pixel wide padded across as thin
                                           // frames are (rows of 8 to 16), and two wide.
                                           ExpandRow{1, 300, 8, 301, {0, 0, 12.5f, 99.667774f}},
                                           ExpandRow{1, 50, 12, 50, {0, 0, 8.333333f, 100}},
                                           ExpandRow{1, 40, 16, 40, {0, 0, 6.25f, 100}},
                                           ExpandRow{2, 300, 8, 300, {0, 0, 25, 100}}),
    NameRowsByPrint());

TEST(VXImage, FrameExtentScalesWithTheImageAndNeverExceedsIt) {
    ImagePtr image(VXNewImage(64, 32));
    EXPECT_EQ(VXFrameWidth(*image), 64);  // unset: the whole image
    EXPECT_EQ(VXFrameHeight(*image), 32);
    image->frame = VXFrameExtent{45, 100};
    EXPECT_EQ(VXFrameWidth(*image), 45);
    EXPECT_EQ(VXFrameHeight(*image), 32);
    struct Row {
        int power, width, height;
    };
    // Halving rounds up: the pixel that averages the last real column with its repeat
    // holds real pixels only.
    for (const Row& r : {Row{-1, 23, 50}, Row{-2, 12, 25}, Row{-3, 6, 13}, Row{0, 45, 100}, Row{1, 90, 200}}) {
        const VXFrameExtent e = VXScaledFrameExtent(*image, r.power);
        EXPECT_EQ(e.width, r.width) << r.power;
        EXPECT_EQ(e.height, r.height) << r.power;
    }
    image->frame = VXFrameExtent();
    EXPECT_EQ(VXScaledFrameExtent(*image, -1).width, 0);  // still the whole image
}

TEST(VXImage, ExpandRescalesAnInnerRoiToTheSamePixels) {
    std::vector<uint8_t> pixels = Gradient(130, 100);
    ImagePtr src(VXNewImageView(pixels.data(), 130, 100));
    const float roi[4] = {10, 20, 50, 40};
    std::copy(roi, roi + 4, src->roi);
    ImagePtr dst(VXNewImage(256, 128));
    VXExpandImage(src.get(), dst.get());
    // Left edge at 13 px and width 65 px in both images.
    EXPECT_FLOAT_EQ(dst->roi[0] * 256 / 100, 13.0f);
    EXPECT_FLOAT_EQ(dst->roi[1] * 128 / 100, 20.0f);
    EXPECT_FLOAT_EQ(dst->roi[2] * 256 / 100, 65.0f);
    EXPECT_FLOAT_EQ(dst->roi[3] * 128 / 100, 40.0f);
}

TEST(VXImage, ExpandIntoASmallerImageCopiesTheTopLeftCorner) {
    std::vector<uint8_t> pixels = Gradient(40, 30);
    ImagePtr src(VXNewImageView(pixels.data(), 40, 30));
    ImagePtr dst(VXNewImage(32, 16));
    VXExpandImage(src.get(), dst.get());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(dst->rows[y][x], pixels[y * 40 + x]);
}

TEST(VXImage, RoiCropIsAlignedAndStaysInsideTheSource) {
    std::vector<uint8_t> pixels = Gradient(300, 200);
    ImagePtr src(VXNewImageView(pixels.data(), 300, 200));
    const float roi[4] = {50, 50, 50, 50};  // pixels 150..300 x 100..200
    std::copy(roi, roi + 4, src->roi);
    ImagePtr crop(VXGetExpandedAndROICroppedImage(src.get(), 10.0f));
    EXPECT_EQ(crop->cropped, 1);
    EXPECT_EQ(crop->ownsData, 1);
    EXPECT_EQ(crop->width % 128, 0);
    EXPECT_EQ(crop->height % 128, 0);
    EXPECT_EQ(crop->offsetX, 135);  // 150 - 10 % of 150
    EXPECT_EQ(crop->offsetY, 90);
    // The window's pixels come from the source; beyond the source they stay 0.
    for (int y = 0; y < crop->height; ++y)
        for (int x = 0; x < crop->width; ++x) {
            const int sx = x + crop->offsetX, sy = y + crop->offsetY;
            const uint8_t expected = (sx < 300 && sy < 200) ? pixels[sy * 300 + sx] : 0;
            ASSERT_EQ(crop->rows[y][x], expected) << x << "," << y;
        }
    // The roi still covers the source's region of interest.
    EXPECT_FLOAT_EQ(crop->roi[0] * crop->width / 100 + crop->offsetX, 150.0f);
    EXPECT_FLOAT_EQ(crop->roi[1] * crop->height / 100 + crop->offsetY, 100.0f);
    EXPECT_FLOAT_EQ(crop->roi[2] * crop->width / 100, 150.0f);
    EXPECT_FLOAT_EQ(crop->roi[3] * crop->height / 100, 100.0f);
}

TEST(VXImage, RoiCropStartingLeftOfTheImageStartsAtZero) {
    std::vector<uint8_t> pixels = Gradient(200, 100);
    ImagePtr src(VXNewImageView(pixels.data(), 200, 100));
    ImagePtr crop(VXGetExpandedAndROICroppedImage(src.get(), 20.0f));
    EXPECT_EQ(crop->offsetX, 0);
    EXPECT_EQ(crop->offsetY, 0);
    EXPECT_EQ(crop->width, 256);   // 0 .. 240 rounded up
    EXPECT_EQ(crop->height, 128);  // 0 .. 120 rounded up
}

// Whatever the margin, the window is cut from the source: it is never larger than the
// source rounded up to 128 in either direction; a margin that is not a number takes the
// whole source.
TEST(VXImage, RoiCropWindowIsBoundedByTheSource) {
    std::vector<uint8_t> pixels = Gradient(300, 200);
    ImagePtr src(VXNewImageView(pixels.data(), 300, 200));
    const float roi[4] = {50, 50, 50, 50};
    std::copy(roi, roi + 4, src->roi);
    for (const float margin : {1000.0f, 1e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(margin);
        ImagePtr crop(VXGetExpandedAndROICroppedImage(src.get(), margin));
        EXPECT_EQ(crop->offsetX, 0);
        EXPECT_EQ(crop->offsetY, 0);
        ASSERT_EQ(crop->width, 384);
        ASSERT_EQ(crop->height, 256);
        EXPECT_EQ(crop->rows[199][299], pixels[199 * 300 + 299]);
    }
}

// Frame-sized buffers are reused from one image to the next: whatever a released image
// held must never show through a new one, zeroed or written-to.
TEST(VXImage, ReusedFrameBuffersComeBackZeroedOrWithZeroSpareRows) {
    for (const auto& size : {std::pair<int, int>{640, 480}, std::pair<int, int>{1280, 723}}) {
        const int w = size.first, h = size.second;
        for (int round = 0; round < 3; ++round) {
            VXImage* dirty = VXNewImage(w, h);
            std::fill(dirty->data, dirty->data + dirty->allocatedSize, 0xC3);
            VXReleaseImage(dirty);

            ImagePtr zeroed(VXNewImage(w, h));
            ASSERT_EQ(zeroed->allocatedSize, w * (h + 3));
            EXPECT_EQ(std::count(zeroed->data, zeroed->data + zeroed->allocatedSize, 0), zeroed->allocatedSize)
                << w << "x" << h;
            std::fill(zeroed->data, zeroed->data + zeroed->allocatedSize, 0x5A);
            zeroed.reset();

            ImagePtr written(VXNewImageForWriting(w, h));
            EXPECT_EQ(written->rows[h - 1], written->data + static_cast<size_t>(h - 1) * w);
            const uint8_t* spare = written->data + static_cast<size_t>(w) * h;
            EXPECT_EQ(std::count(spare, spare + 3 * w, 0), 3 * w) << w << "x" << h;
        }
    }
}

// Images made and released on several threads at once share the reuse pool safely.
TEST(VXImage, ImagesMadeOnManyThreadsAtOnceStayTheirOwn) {
    std::vector<std::thread> threads;
    std::atomic<int> faults{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int i = 0; i < 40; ++i) {
                VXImage* image = (i & 1) ? VXNewImageForWriting(320, 240 + (i % 3)) : VXNewImage(320, 240 + (i % 3));
                const uint8_t mark = static_cast<uint8_t>(t * 40 + i + 1);
                std::fill(image->data, image->data + image->size, mark);
                std::this_thread::yield();
                if (std::count(image->data, image->data + image->size, mark) != image->size) ++faults;
                VXReleaseImage(image);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);
}

// Under AddressSanitizer, whichever compiler built the library, a buffer the pool
// holds is poisoned, so a read of a released image is reported; taken again, it is
// readable.
TEST(VXImage, PooledBuffersArePoisonedWhileHeld) {
#ifdef VX_TEST_ASAN
    VXImagePoolTrim();
    VXImage* released = VXNewImage(1024, 512);
    uint8_t* data = released->data;
    const size_t bytes = static_cast<size_t>(released->allocatedSize);
    VXReleaseImage(released);
    EXPECT_TRUE(__asan_address_is_poisoned(data));
    EXPECT_TRUE(__asan_address_is_poisoned(data + bytes - 1));
    ImagePtr again(VXNewImage(1024, 512));
    ASSERT_EQ(again->data, data);
    EXPECT_FALSE(__asan_address_is_poisoned(data + bytes - 1));
#else
    GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

// Released frame-sized buffers are held for reuse until the pool is trimmed.
TEST(VXImage, PoolHoldsReleasedFrameBuffersUntilTrimmed) {
    VXImagePoolTrim();
    EXPECT_EQ(VXImagePoolHeldBytes(), 0u);
    VXReleaseImage(VXNewImage(1024, 512));
    EXPECT_EQ(VXImagePoolHeldBytes(), static_cast<size_t>(1024) * (512 + 3));
    VXReleaseImage(VXNewImage(8, 8));  // small buffers go straight back to the allocator
    EXPECT_EQ(VXImagePoolHeldBytes(), static_cast<size_t>(1024) * (512 + 3));
    VXImagePoolTrim();
    EXPECT_EQ(VXImagePoolHeldBytes(), 0u);
}

// A pool filled with buffers of one frame size still keeps a buffer of a new size: the
// buffers held longest leave to make room, so the new size is reused from then on and
// the pool never holds more than its limit.
TEST(VXImage, PoolFullOfAnEarlierSizeMakesRoomForANewOne) {
    VXImagePoolTrim();
    const size_t oldBytes = static_cast<size_t>(2048) * (1024 + 3);  // about 2 MB
    std::vector<ImagePtr> earlier;
    for (int i = 0; i < 40; ++i) earlier.emplace_back(VXNewImage(2048, 1024));
    earlier.clear();  // 80 MB released: the pool keeps what fits its limit
    const size_t full = VXImagePoolHeldBytes();
    ASSERT_GE(full, 30 * oldBytes);
    ASSERT_EQ(full % oldBytes, 0u);

    // Larger than the room the old buffers leave under the pool's 64 MB.
    const size_t newBytes = static_cast<size_t>(1000) * (2000 + 3);
    VXImage* first = VXNewImage(1000, 2000);
    uint8_t* kept = first->data;
    VXReleaseImage(first);
    EXPECT_EQ(VXImagePoolHeldBytes(), full - oldBytes + newBytes);  // one old buffer left
    for (int i = 0; i < 3; ++i) {
        ImagePtr again(VXNewImage(1000, 2000));
        EXPECT_EQ(again->data, kept);
    }
    EXPECT_EQ(VXImagePoolHeldBytes(), full - oldBytes + newBytes);
    VXImagePoolTrim();
    EXPECT_EQ(VXImagePoolHeldBytes(), 0u);
}

// Reads bounded by the frame: the same values as the plain interpolation wherever that
// reads frame pixels only; within half a pixel of the frame's edge the edge pixels
// stand for the neighbours beyond; past the edge (the padding included) nothing is
// inside. A 7 x 5 frame in a 10 x 8 image whose padding is all 0.
TEST(VXImage, FrameBoundedReadsStopAtTheFramesEdge) {
    std::vector<uint8_t> pixels(10 * 8, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) pixels[static_cast<size_t>(y) * 10 + x] = static_cast<uint8_t>(20 + 30 * x + 7 * y);
    VXImage* image = VXNewImageView(pixels.data(), 10, 8);
    image->frame = VXFrameExtent{7, 5};
    for (float y = 1.0f; y <= 3.0f; y += 0.25f)
        for (float x = 1.0f; x <= 5.0f; x += 0.37f) {
            EXPECT_EQ(VXFrameBilinear(image, x, y), VXBilinear(image, x, y)) << x << " " << y;
            EXPECT_EQ(VXFrameBilinearCentred(image, x + 0.5f, y + 0.5f), VXBilinearCentred(image, x + 0.5f, y + 0.5f));
        }
    // The last column and row, read up to half a pixel beyond their centres.
    EXPECT_FLOAT_EQ(VXFrameBilinear(image, 6.4f, 2.0f), 20.0f + 180.0f + 14.0f);
    EXPECT_FLOAT_EQ(VXFrameBilinear(image, -0.5f, -0.5f), 20.0f);
    EXPECT_FLOAT_EQ(VXFrameBilinear(image, 3.0f, 4.4f), 20.0f + 90.0f + 28.0f);
    EXPECT_TRUE(VXInsideFrame(image, -0.5f, -0.5f));
    EXPECT_TRUE(VXInsideFrame(image, 6.49f, 4.49f));
    EXPECT_FALSE(VXInsideFrame(image, 6.5f, 2.0f));
    EXPECT_FALSE(VXInsideFrame(image, 2.0f, 4.5f));
    EXPECT_FALSE(VXInsideFrame(image, -0.51f, 2.0f));
    EXPECT_FALSE(VXInsideFrame(image, std::numeric_limits<float>::quiet_NaN(), 2.0f));
    EXPECT_TRUE(VXInsideFrameCentred(image, 0.0f, 4.99f));
    EXPECT_FALSE(VXInsideFrameCentred(image, 7.0f, 1.0f));
    // Dark inside by the threshold, and what the caller says beyond.
    EXPECT_TRUE(VXIsDarkInFrameCentred(image, 0.5f, 0.5f, 21.0f, false));
    EXPECT_FALSE(VXIsDarkInFrameCentred(image, 7.5f, 0.5f, 255.0f, false));
    EXPECT_TRUE(VXIsDarkInFrameCentred(image, 7.5f, 0.5f, 0.0f, true));
    // Without an extent the frame is the whole image.
    image->frame = VXFrameExtent{};
    EXPECT_TRUE(VXInsideFrame(image, 9.4f, 7.4f));
    EXPECT_EQ(VXFrameColumns(image), 10);
    EXPECT_EQ(VXFrameRows(image), 8);
    VXReleaseImage(image);
}
