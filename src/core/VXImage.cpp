#include "core/VXImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

// AddressSanitizer as either compiler reports it: GCC defines __SANITIZE_ADDRESS__,
// clang answers __has_feature (and defines the macro only from version 15 on).
#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef VX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Frame-sized buffers come back to a small pool instead of the system allocator: a
// fresh large allocation is mapped memory whose every page faults and is zeroed by the
// kernel on first touch, and a request makes a dozen such images. Buffers are matched
// by their exact size, which repeats from frame to frame of one camera. When the pool
// is full, the buffers held longest make room for the one released: after the frame
// size changes (another camera mode, a gallery of photos) the sizes of earlier frames
// would otherwise fill it for good, and every buffer of the new size would fault again
// on every request.
constexpr size_t kPooledFrom = size_t{64} << 10;  // smaller buffers are cheap to allocate
constexpr size_t kPoolLimit = size_t{64} << 20;   // free bytes kept for later requests

class BufferPool {
public:
    uint8_t* Take(size_t bytes) {
        if (bytes >= kPooledFrom) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = free_.size(); i-- > 0;) {
                if (free_[i].first != bytes) continue;
                uint8_t* buffer = free_[i].second;
                free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
                held_ -= bytes;
                VX_UNPOISON(buffer, bytes);
                return buffer;
            }
        }
        return new uint8_t[bytes];
    }

    void Give(uint8_t* buffer, size_t bytes) {
        if (bytes >= kPooledFrom && bytes <= kPoolLimit) {
            std::vector<std::pair<size_t, uint8_t*>> evicted;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                try {
                    size_t oldest = 0;  // entries [0, oldest) leave, the longest held first
                    size_t freed = 0;
                    while (held_ - freed + bytes > kPoolLimit) freed += free_[oldest++].first;
                    evicted.assign(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(oldest));
                    free_.emplace_back(bytes, buffer);
                    free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(oldest));
                    held_ += bytes;
                    held_ -= freed;
                    VX_POISON(buffer, bytes);
                    buffer = nullptr;
                } catch (...) {
                    evicted.clear();  // nothing left the pool
                }
            }
            for (auto& entry : evicted) {
                VX_UNPOISON(entry.second, entry.first);
                delete[] entry.second;
            }
            if (buffer == nullptr) return;
        }
        delete[] buffer;
    }

    void Trim() {
        std::vector<std::pair<size_t, uint8_t*>> kept;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            kept.swap(free_);
            held_ = 0;
        }
        for (auto& entry : kept) {
            VX_UNPOISON(entry.second, entry.first);
            delete[] entry.second;
        }
    }

    size_t Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<size_t, uint8_t*>> free_;
    size_t held_ = 0;
};

// Never destroyed: worker threads may still release images while the process exits.
BufferPool& Pool() {
    static BufferPool* pool = new BufferPool();
    return *pool;
}

VXImage* NewOwnedImage(int width, int height) {
    VXImage* image = new VXImage();
    image->ownsData = 1;
    image->width = width;
    image->height = height;
    image->size = width * height;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height + 3);
    image->allocatedSize = static_cast<int>(bytes);
    try {
        image->data = Pool().Take(bytes);
        VXBuildRows(image);
    } catch (...) {
        VXReleaseImage(image);
        throw;
    }
    return image;
}

}  // namespace

#include "core/VXBilinear.h"

void VXBuildRows(VXImage* image) {
    delete[] image->rows;
    image->rows = nullptr;
    if (image->height <= 0) return;
    image->rows = new uint8_t*[static_cast<size_t>(image->height)];
    // One addition a row: an image a few pixels wide has thousands of them.
    uint8_t* row = image->data;
    const size_t width = static_cast<size_t>(image->width);
    for (int i = 0; i < image->height; ++i, row += width) image->rows[i] = row;
}

VXImage* VXNewImage(int width, int height) {
    VXImage* image = NewOwnedImage(width, height);
    std::memset(image->data, 0, static_cast<size_t>(image->allocatedSize));  // spare rows included
    return image;
}

VXImage* VXNewImageForWriting(int width, int height) {
    VXImage* image = NewOwnedImage(width, height);
    const size_t pixels = static_cast<size_t>(image->allocatedSize) - static_cast<size_t>(3) * static_cast<size_t>(width);
    std::memset(image->data + pixels, 0, static_cast<size_t>(3) * static_cast<size_t>(width));
    return image;
}

size_t VXImagePoolHeldBytes() { return Pool().Held(); }

void VXImagePoolTrim() { Pool().Trim(); }

VXImage* VXNewImageView(uint8_t* data, int width, int height) {
    VXImage* image = new VXImage();
    image->ownsData = 0;
    image->data = data;
    image->width = width;
    image->height = height;
    image->size = width * height;
    image->allocatedSize = 0;
    VXBuildRows(image);
    return image;
}

void VXReleaseImage(VXImage* image) {
    if (image == nullptr) return;
    if (image->data != nullptr) {
        delete[] image->rows;
        image->rows = nullptr;
        if (image->ownsData == 1) {
            Pool().Give(image->data, static_cast<size_t>(image->allocatedSize));
            image->data = nullptr;
        }
    } else {
        delete[] image->rows;  // a row table never outlives its record
        image->rows = nullptr;
    }
    delete image;
}

int VXFrameWidth(const VXImage& image) {
    return image.frame.width > 0 ? std::min(image.frame.width, image.width) : image.width;
}

int VXFrameHeight(const VXImage& image) {
    return image.frame.height > 0 ? std::min(image.frame.height, image.height) : image.height;
}

VXFrameExtent VXScaledFrameExtent(const VXImage& src, int power) {
    power = std::clamp(power, -16, 16);
    auto scale = [power](int v) {
        if (v <= 0 || power == 0) return std::max(0, v);
        if (power > 0) return static_cast<int>(std::min<int64_t>(int64_t{v} << power, INT32_MAX));
        const int divisor = 1 << -power;
        return v / divisor + (v % divisor != 0 ? 1 : 0);
    };
    VXFrameExtent e;
    e.width = scale(src.frame.width);
    e.height = scale(src.frame.height);
    return e;
}

void VXCopyImage(VXImage* src, VXImage* dst) {
    std::memcpy(dst->data, src->data, static_cast<size_t>(src->width) * static_cast<size_t>(src->height));
    VXBuildRows(dst);
    std::copy(src->roi, src->roi + 4, dst->roi);
    dst->cropped = src->cropped;
    dst->offsetX = src->offsetX;
    dst->offsetY = src->offsetY;
    dst->frame = src->frame;
}

void VXExpandImage(VXImage* src, VXImage* dst) {
    const float rx = static_cast<float>(src->width) / static_cast<float>(dst->width);
    const float ry = static_cast<float>(src->height) / static_cast<float>(dst->height);
    dst->roi[0] = src->roi[0] * rx;
    dst->roi[1] = src->roi[1] * ry;
    dst->roi[2] = src->roi[2] * rx;
    dst->roi[3] = src->roi[3] * ry;
    // The source's pixels end where its frame ends; what is added is padding.
    dst->frame.width = std::min(dst->width, src->offsetX + VXFrameWidth(*src));
    dst->frame.height = std::min(dst->height, src->offsetY + VXFrameHeight(*src));

    if (dst->width > src->width || dst->height > src->height) {
        // A frame one pixel wide (a thin frame's working image is 8 wide) has a pixel
        // a row: it and its repeats are written as two words of eight, which overlap
        // where the row is shorter than sixteen, without calls.
        const int reach = dst->width - src->offsetX;
        const bool column = src->width == 1 && !src->cropped && reach >= 8 && reach <= 16;
        for (int r = src->offsetY; r < dst->height; ++r) {
            const int i = std::min(r - src->offsetY, src->height - 1);
            uint8_t* out = dst->data + static_cast<size_t>(r) * dst->width;
            const uint8_t* in = src->data + static_cast<size_t>(i) * src->width;
            if (column) {
                const uint64_t repeated = uint64_t{in[0]} * 0x0101010101010101u;
                std::memcpy(out + src->offsetX, &repeated, sizeof repeated);
                std::memcpy(out + dst->width - 8, &repeated, sizeof repeated);
                continue;
            }
            std::memcpy(out + src->offsetX, in, static_cast<size_t>(src->width));
            if (!src->cropped) {
                const uint8_t last = in[src->width - 1];
                for (int c = src->offsetX + src->width; c < dst->width; ++c) out[c] = last;
            }
        }
    } else if (dst->width < src->width || dst->height < src->height) {
        for (int r = 0; r < dst->height; ++r)
            std::memcpy(dst->data + static_cast<size_t>(r) * dst->width,
                        src->data + static_cast<size_t>(r) * src->width, static_cast<size_t>(dst->width));
    }
}

VXImage* VXGetExpandedAndROICroppedImage(VXImage* src, float margin) {
    const float roiLeft = src->roi[0] * src->width / 100.0f;
    const float roiTop = src->roi[1] * src->height / 100.0f;
    const float roiW = src->roi[2] * src->width / 100.0f;
    const float roiH = src->roi[3] * src->height / 100.0f;
    const float mx = roiW * margin / 100.0f;
    const float my = roiH * margin / 100.0f;

    // Window widened by the margin and cut to the source, so that no margin makes it
    // larger than the source; each side rounded up to a multiple of 128.
    auto window = [](float start, float length, int limit, int& outStart, int& outLength) {
        double s = std::floor(static_cast<double>(start));
        double e = std::ceil(static_cast<double>(start) + length);
        if (!std::isfinite(s) || !std::isfinite(e)) {
            s = 0;
            e = limit;
        }
        s = std::clamp(s, 0.0, static_cast<double>(limit));
        e = std::clamp(e, s, static_cast<double>(limit));
        const int len = std::max(1, static_cast<int>(e - s));
        outStart = static_cast<int>(s);
        outLength = (len + 127) / 128 * 128;
    };
    int x0, w, y0, h;
    window(roiLeft - mx, roiW + 2 * mx, src->width, x0, w);
    window(roiTop - my, roiH + 2 * my, src->height, y0, h);

    VXImage* out = VXNewImage(w, h);
    // Read the source only inside its bounds; the rest of the window stays 0.
    for (int r = 0; r < h; ++r) {
        const int sy = y0 + r;
        if (sy < 0 || sy >= src->height) continue;
        const int sx0 = std::max(0, x0);
        const int sx1 = std::min(src->width, x0 + w);
        if (sx1 > sx0)
            std::memcpy(out->data + static_cast<size_t>(r) * w + (sx0 - x0),
                        src->data + static_cast<size_t>(sy) * src->width + sx0, static_cast<size_t>(sx1 - sx0));
    }
    out->cropped = 1;
    out->offsetX = x0;
    out->offsetY = y0;
    out->roi[0] = (roiLeft - x0) * 100.0f / w;
    out->roi[1] = (roiTop - y0) * 100.0f / h;
    out->roi[2] = roiW * 100.0f / w;
    out->roi[3] = roiH * 100.0f / h;
    return out;
}

int VXImage::GetPixelBilinearBinary_noCheck(float x, float y, float threshold, int invert) const {
    const float value = VXInsideInset(this, x, y) ? VXBilinear(this, x, y) : 0.0f;
    return (threshold > value ? 1 : 0) ^ (invert != 0 ? 1 : 0);
}
