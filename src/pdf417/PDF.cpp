#include "pdf417/PDF.h"

#include <algorithm>
#include <utility>

#include "core/ErrorCorrectionConfig.h"
#include "core/ErrorsCorrectionVXM.h"
#include "pdf417/PDFBitStream.h"

namespace {

// The prime-field corrector handles one block of at most p - 1 codewords.
constexpr int kMaxMatrixCodewords = 928;

bool Enabled(const NSVexilon::Config* config, NSVexilon::DecoderType type) {
    return config != nullptr && config->IsEnabled(type);
}

// Error-correction codewords of the matrix the detector read.
int CheckWords(const PDFContainer& c) { return c.isMicro == 1 ? c.ecLevel : (2 << std::clamp(c.ecLevel, 0, 8)); }

// A matrix larger than one correction block, or one that cannot hold its own check
// words, is no symbol.
bool PossibleMatrix(const PDFContainer& c) {
    const int total = static_cast<int>(c.codewords.size());
    const int checkWords = CheckWords(c);
    return total <= kMaxMatrixCodewords && checkWords >= 1 && checkWords < total;
}

}  // namespace

PDF::PDF(VXImage* image, std::vector<VXPDFPreLocation> preLocations, NSVexilon::Config* config)
    : container(new PDFContainer()), detector(container) {
    container->image = image;
    container->config = config;
    container->preLocations = std::move(preLocations);
}

PDF::~PDF() { delete container; }

int PDF::Decode(bool) {
    StaticInitialize();
    PDFContainer& c = *container;
    if (c.preLocations.empty()) return 0;
    const bool pdf417 = Enabled(c.config, NSVexilon::DecoderType::PDF417);
    const bool micro = Enabled(c.config, NSVexilon::DecoderType::PDF417Micro);
    int status = 0;
    for (VXPDFPreLocation& preLocation : c.preLocations) {
        // A detection that read an impossible matrix (indicator values misread, from
        // the columns taken in the wrong order) found nothing: the other readings of
        // the candidate are still tried.
        auto detected = [&](int s) {
            if (s > 0 && !PossibleMatrix(c)) return 0;
            return s;
        };
        status = 0;
        if (pdf417) status = detected(detector.DetectByPrelocation(preLocation));
        if (status <= 0) {
            if (micro) status = detected(detector.DetectMicro(preLocation));
            if (status <= 0) {
                // A symbol turned by half a turn reads its columns in the other order.
                std::reverse(preLocation.lines.begin(), preLocation.lines.end());
                if (pdf417) status = detected(detector.DetectByPrelocation(preLocation));
                if (status <= 0 && micro) status = detected(detector.DetectMicro(preLocation));
            }
        }
        if (status <= 0) continue;

        std::vector<int> values;
        values.reserve(c.codewords.size());
        for (const VXPDFCodeword& cw : c.codewords) values.push_back(cw.value);
        const int checkWords = CheckWords(c);
        const int total = static_cast<int>(values.size());
        ErrorsCorrectionVXM corrector(pdfErrorCorrectionConfig);
        status = corrector.Correct(values, checkWords);
        if (status <= 0) continue;
        for (size_t k = 0; k < values.size(); ++k) c.codewords[k].value = values[k];
        if (c.isMicro == 1) {
            VXPDFCodeword descriptor;
            descriptor.value = total - checkWords + 1;
            c.codewords.insert(c.codewords.begin(), descriptor);
        }
        status = PDFBitStream::Decode(c);
        if (status <= 0) continue;
        found = 1;
        for (int k = 0; k < 4; ++k) c.result.location[k] = c.corners.corners[k];
        const int type = c.isMicro == 1 ? 16 : 15;
        c.result.barcodeType = type;
        c.result.decoderType = type;
        c.result.barcodeTypeName = c.isMicro == 1 ? "PDF 417 Micro" : "PDF 417";
        break;
    }
    return status;
}
