// Image records over test pixels for the core probes, released with the test.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/VXImage.h"
#include "support/Rasterizer.h"

class TestImage {
public:
    TestImage(int width, int height, uint8_t fill)
        : width_(width), pixels_(static_cast<size_t>(width) * height, fill),
          image_(VXNewImageView(pixels_.data(), width, height)) {}
    explicit TestImage(GreyImage rendered)
        : width_(rendered.width), pixels_(std::move(rendered.pixels)),
          image_(VXNewImageView(pixels_.data(), rendered.width, rendered.height)) {}
    // Moving keeps the pixel buffer, so the record's row table stays valid.
    TestImage(TestImage&& other) noexcept
        : width_(other.width_), pixels_(std::move(other.pixels_)), image_(other.image_) {
        other.image_ = nullptr;
    }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
    TestImage& operator=(TestImage&&) = delete;
    ~TestImage() {
        if (image_ != nullptr) VXReleaseImage(image_);
    }

    VXImage* get() const { return image_; }
    void Set(int x, int y, uint8_t v) { pixels_[static_cast<size_t>(y) * width_ + x] = v; }
    // Fills columns [x0, x1) of every row.
    void FillColumns(int x0, int x1, uint8_t v) {
        for (int y = 0; y < image_->height; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, v);
    }

private:
    int width_;
    std::vector<uint8_t> pixels_;
    VXImage* image_;
};

// A one-row matrix of `count` modules alternating dark and light, dark first.
inline ModuleMatrix AlternatingModules(int count) {
    ModuleMatrix m;
    m.width = count;
    m.height = 1;
    for (int i = 0; i < count; ++i) m.modules.push_back(i % 2 == 0 ? 1 : 0);
    return m;
}
