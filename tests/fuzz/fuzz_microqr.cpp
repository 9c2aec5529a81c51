// libFuzzer harness: the Micro QR road on one finder record the input places in a
// small grey image (finder corners, format ring, timing tracks, outline fit, grid
// sampling and decoding), and the sampler on a transform the input chooses, as the
// boundary road gives it.
//
// Layout: byte 0 width, byte 1 height (each 1 + value % 96), bytes 2-3 finder centre
// (x, y in the image, halves of a pixel), byte 4 module size (quarters of a pixel),
// byte 5 threshold, byte 6 flags (bit 0 light centre, bits 1-2 Micro version
// 41-44 for the sampler), bytes 7-38 eight floats of the sampler's target corners,
// then grey pixels repeated to fill the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzInputs.h"
#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "twod/qr/QR.h"
#include "twod/qr/QRDetector.h"
#include "twod/qr/QRMatrixReader.h"

namespace {

constexpr size_t kHeader = 39;
constexpr int kMaxSide = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const fuzz_inputs::SmallImage image(data, size, kHeader, kMaxSide);
    NSVexilon::Config config;

    VXFinder finder;
    finder.point = VXMakePoint(data[2] * 0.5f, data[3] * 0.5f);
    finder.x = finder.point.x;
    finder.y = finder.point.y;
    finder.moduleSize = data[4] * 0.25f;
    finder.threshold = data[5];
    finder.centreColour = (data[6] & 1) ? 0 : 1;
    {
        QRContainer container(image.get(), finder);
        container.config = &config;
        QR qr(&container);
        qr.DecodeMicro();
    }

    float corners[8];
    std::memcpy(corners, data + 7, sizeof corners);
    QRContainer container(image.get(), finder);
    container.config = &config;
    const Version version = QRMatrixReader::Version_getVersionForNumber(41 + ((data[6] >> 1) & 3));
    const float n = static_cast<float>(QRMatrixReader::Version_getDimensionForVersion(&version));
    const TransformationMatrix t = quadrilateralToQuadrilateral(0.0f, 0.0f, n, 0.0f, n, n, 0.0f, n, corners[0],
                                                                corners[1], corners[2], corners[3], corners[4],
                                                                corners[5], corners[6], corners[7]);
    QRDetector detector(&container);
    detector.SampleAndSelectFormatMicroQR(t);
    detector.RotateMicroFinderCorners();
    detector.QRsampleGridMicro(t, version, 1);
    return 0;
}
