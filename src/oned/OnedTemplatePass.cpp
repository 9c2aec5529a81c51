// The UPC/EAN template pass of the 1D scan: line reads by templates, kept only where
// the lines agree.
#include <memory>

#include "core/VXGeometry.h"
#include "oned/OnedMain.h"
#include "oned/UpcEan.h"

namespace {

// Tested twice: before the re-read of the scan lines and before a result is reported. Two agreeing
// scan lines plus the middle line are enough to reach it.
constexpr size_t kAgreeingLines = 3;

bool SameDigits(const TMLineScanResult& a, const TMLineScanResult& b) { return a.digits == b.digits; }

const char* TypeName(int type) {
    switch (type) {
        case NSVexilon::UpcA: return "UPC-A";
        case NSVexilon::UpcE: return "UPC-E";
        case NSVexilon::UpcE1: return "UPC-E1";
        case NSVexilon::Ean13: return "EAN-13";
        case NSVexilon::Ean8: return "EAN-8";
        default: return "";
    }
}

}  // namespace

// Spans the reads by the two lines whose start points lie farthest apart, to within a whole unit.
// A single read pairs with itself, so the quad collapses onto that line; an empty list gives a
// default quad.
VXQuad OnedMain::GetLocationFromTMResults(std::vector<TMLineScanResult>& lineResults) {
    VXQuad q;
    if (lineResults.empty()) return q;
    size_t bi = 0, bj = 0;
    int longest = 0;  // kept whole: a nearly equal pair later does not replace the first
    for (size_t i = 0; i < lineResults.size(); ++i)
        for (size_t j = 0; j < lineResults.size(); ++j) {
            const float d = VXDistanceBetweenTwoPoints(lineResults[i].startPoint, lineResults[j].startPoint);
            if (d > static_cast<float>(longest)) {
                bi = i;
                bj = j;
                longest = static_cast<int>(d);
            }
        }
    // The corners go round the outline: out along one line, back along the other. Listing both
    // starts first would make the sides cross.
    q.corners[0] = lineResults[bi].startPoint;
    q.corners[1] = lineResults[bi].stopPoint;
    q.corners[2] = lineResults[bj].stopPoint;
    q.corners[3] = lineResults[bj].startPoint;
    return q;
}

// Gathers reads that carry the same digits, tries one extra line, then re-reads the scan lines at
// the location found. Each early return leaves results and region->done untouched.
void OnedMain::TemplatePass() {
    using namespace NSVexilon;
    std::vector<BarcodeType> types;
    for (BarcodeType t : {UpcA, Ean13, UpcE, UpcE1, Ean8})
        if (config->IsEnabled(t)) types.push_back(t);
    if (types.empty()) return;

    TMLineScanResult reference;
    std::vector<TMLineScanResult> agreeing;
    VXQuad location;
    bool located = false;
    for (ScanLine* line : scanLines) {
        // The location stays null until two reads agree, since one line gives a quad without
        // height.
        TMLineScanResult r = Templates::TMDecodeLine(line, types, located ? &location : nullptr, &reference, false);
        if (r.found != 1) continue;
        // One contradicting read drops all the earlier ones and, through the empty list, ends the
        // pass without a result. Lines that read nothing are merely skipped.
        if (reference.found == 1 && !SameDigits(r, reference)) {
            agreeing.clear();
            break;
        }
        reference = r;
        agreeing.push_back(r);
        // From the first read on, later lines are tried for that symbology alone.
        types.assign(1, static_cast<BarcodeType>(r.barcodeType));
        if (agreeing.size() >= 2) {
            location = GetLocationFromTMResults(agreeing);
            located = true;
        }
    }
    if (agreeing.empty()) return;

    reference = agreeing.front();
    if (scanLines.size() >= 2) {
        // One more line halfway between the first two.
        const ScanLine& l0 = *scanLines[0];
        const ScanLine& l1 = *scanLines[1];
        const auto speed = static_cast<DecodingSpeed>(config->decodingSpeed);
        ScanLine middle(region, image, VXMiddlePoint(l0.start, l1.start), VXMiddlePoint(l0.end, l1.end),
                        VXGetLineStepForDecodingSpeed(speed));
        if (middle.invalid == 0 && middle.count > 0) {
            TMLineScanResult r = Templates::TMDecodeLine(&middle, types, nullptr, &reference, false);
            // The line is gone after this pass: only its find is kept.
            r.line = nullptr;
            if (r.found == 1 && SameDigits(r, reference)) agreeing.push_back(r);
        }
    }

    // These reads serve the location only: they are appended, so the digits and type still come
    // from the front entry.
    if (agreeing.size() >= kAgreeingLines) {
        location = GetLocationFromTMResults(agreeing);
        for (ScanLine* line : scanLines) {
            TMLineScanResult r = Templates::TMDecodeLine(line, types, &location, &reference, true);
            if (r.found == 1) agreeing.push_back(r);
        }
    }
    if (agreeing.size() < kAgreeingLines) return;

    location = GetLocationFromTMResults(agreeing);
    const TMLineScanResult& first = agreeing.front();
    std::vector<uint8_t> digits = first.digits;
    // Only the first eight digits are kept, the first of them being the number system. Any other
    // length or number system, or a setting that is off, leaves the digits unexpanded.
    if (first.barcodeType == UpcE || first.barcodeType == UpcE1) {
        // Number system 1 expands under the UPC-E1 setting, as the element decoder does.
        if (digits.size() > 8) digits.resize(8);
        if (digits.size() == 8 && digits[0] == 0 && config->upcEConfig.expandToUPCA)
            digits = UpcEan::UpceToUpca(digits, 0);
        else if (digits.size() == 8 && digits[0] == 1 && config->upcE1Config.expandToUPCA)
            digits = UpcEan::UpceToUpca(digits, 1);
    }
    BaseResult b;
    // The type stays that of the symbol read, even when its digits were expanded to UPC-A.
    b.barcodeType = first.barcodeType;
    b.decoderType = first.barcodeType;
    b.barcodeTypeName = TypeName(first.barcodeType);
    for (uint8_t d : digits) {
        // Digits are held as values, not characters: 7 becomes '7', byte 55, in both outputs.
        const char c = static_cast<char>('0' + d);
        b.binaryData.push_back(static_cast<uint8_t>(c));
        b.textualData.push_back(c);
    }
    for (int k = 0; k < 4; ++k) {
        b.location[k] = location.corners[k];
        b.locationPoints.push_back(location.corners[k]);
    }
    b.mergeableLocation = 1;
    results.push_back(std::move(b));
    region->done = 1;
}
