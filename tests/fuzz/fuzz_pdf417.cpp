// libFuzzer harness: the PDF417 stages that symbol data reaches without an image.
// The first byte chooses the target: the bit-stream decoder, error correction then the
// bit-stream decoder, or pattern matching on run widths. Layout in FuzzInputs.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInputs.h"
#include "core/ErrorsCorrectionVXM.h"
#include "pdf417/PDFBitStream.h"
#include "pdf417/PDFContainer.h"
#include "pdf417/PDFDetector.h"

namespace {

// Two bytes, high byte first, make one codeword; an odd last byte is dropped, so fewer than two
// bytes give an empty list.
std::vector<VXPDFCodeword> Codewords(const uint8_t* data, size_t size) {
    std::vector<VXPDFCodeword> out;
    for (size_t i = 0; i + 1 < size; i += 2) {
        VXPDFCodeword cw;
        const int v = ((data[i] << 8) | data[i + 1]) % 1024;
        // Values 929 to 1023 become -1, an erasure as the corrector takes it: bytes 07 A1 are
        // 1953, 929 after the modulo, so -1, while 03 A0 stays 928.
        cw.value = v > 928 ? -1 : v;
        out.push_back(cw);
    }
    return out;
}

void FuzzBitStream(const uint8_t* data, size_t size) {
    PDFContainer container;
    container.codewords = Codewords(data, size);
    PDFBitStream::Decode(container);
}

void FuzzCorrectThenDecode(const uint8_t* data, size_t size) {
    if (size < 1) return;
    PDFContainer container;
    container.codewords = Codewords(data + 1, size - 1);
    std::vector<int> values;
    for (const VXPDFCodeword& cw : container.codewords) values.push_back(cw.value);
    ErrorsCorrectionVXM corrector(pdfErrorCorrectionConfig);
    if (corrector.Correct(values, fuzz_inputs::PDF417CheckCount(data[0])) != 1) return;
    // Correct works on the plain values in place, so they are copied back by index; this needs
    // values to come back no longer than container.codewords.
    for (size_t i = 0; i < values.size(); ++i) container.codewords[i].value = values[i];
    PDFBitStream::Decode(container);
}

void FuzzCheckSymbol(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int step = 1 + data[0] % 3;
    std::vector<float> widths;
    // Widths come in eighths, from 0 to 31.875, so zero and fractional runs are tried too.
    for (size_t i = 2; i < size; ++i) widths.push_back(static_cast<float>(data[i]) / 8.0f);
    const int index = data[1] % 4;
    // Keeps subscript index + 7 * step, the eighth width counted in steps from index, inside the
    // vector: index 3 with step 3 needs 25 widths.
    if (widths.size() < static_cast<size_t>(index + 7 * step + 1)) return;
    PDFDetector::CheckSymbol(widths.data(), index, step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case fuzz_inputs::kPDF417BitStream: FuzzBitStream(data + 1, size - 1); break;
        case fuzz_inputs::kPDF417Correction: FuzzCorrectThenDecode(data + 1, size - 1); break;
        default: FuzzCheckSymbol(data + 1, size - 1); break;
    }
    return 0;
}
