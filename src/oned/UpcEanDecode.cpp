// UPC/EAN chains: which layout a chain has, whether a partial chain can still become
// one, and the digits, check digit and add-on of a complete one.
#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "oned/UpcEan.h"
#include "oned/UpcEanTables.h"

using namespace upc_ean;

namespace {

constexpr size_t kMaxChain = 25;
// Quiet zone, in modules, after a 2-digit add-on, and the part of it that must lie
// inside the frame after one (symbols print 5; one is left for measuring).
constexpr float kAddOnQuietZone = 4.0f;

// Modules a layout spans, from its first bar to its last.
constexpr int LayoutModules(const Layout& layout) {
    int modules = 0;
    for (int k = 0; k < layout.length; ++k)
        modules += layout.types[k] == Digit ? kDigitModules : kGuards[static_cast<size_t>(layout.types[k])].modules;
    return modules;
}
// Where an add-on may end, in modules after the symbol's last bar: the widest gap
// printed before it (7 to 12 modules), the longer add-on, and the quiet zone after
// it (5 modules). A symbol seen in perspective may show its add-on's modules wider
// than its own: an eighth more.
constexpr float kAddOnWidestGap = 12.0f;
constexpr float kAddOnTrailingQuietZone = 5.0f;
constexpr float kAddOnReachModules =
    (kAddOnWidestGap + static_cast<float>(LayoutModules(kLayouts[kLayoutAddOn5])) + kAddOnTrailingQuietZone) * 9.0f /
    8.0f;
static_assert(LayoutModules(kLayouts[kLayoutEan13]) == 95 && LayoutModules(kLayouts[kLayoutEan8]) == 67 &&
                  LayoutModules(kLayouts[kLayoutUpcE]) == 51 && LayoutModules(kLayouts[kLayoutAddOn5]) == 47 &&
                  LayoutModules(kLayouts[kLayoutAddOn2]) == 20,
              "UPC/EAN layouts span their symbols' modules");

std::vector<Split> SplitAll(const std::vector<int>& codes) {
    std::vector<Split> s;
    s.reserve(codes.size());
    for (int c : codes) s.push_back(SplitCode(c));
    return s;
}

// The types of the first min(n, length) symbols are the layout's.
bool Fits(const std::vector<Split>& s, const Layout& layout, size_t n) {
    for (size_t k = 0; k < n && k < static_cast<size_t>(layout.length); ++k)
        if (s[k].type != layout.types[k]) return false;
    return true;
}

bool NoneOdd(const std::vector<Split>& s, size_t first, size_t last) {
    for (size_t k = first; k <= last && k < s.size(); ++k)
        if (s[k].parity == 1) return false;
    return true;
}

// The parities of positions 1 .. 1 + n - 1 equal the first n entries of the row.
template <class Row>
bool ParitiesStartRow(const std::vector<Split>& s, size_t n, const Row& row) {
    if (n > row.size()) return false;
    for (size_t k = 0; k < n; ++k)
        if (s[k + 1].parity != row[k]) return false;
    return true;
}

template <class Table>
int RowOf(const std::vector<Split>& s, size_t n, const Table& table) {
    for (size_t r = 0; r < table.size(); ++r)
        if (ParitiesStartRow(s, n, table[r])) return static_cast<int>(r);
    return -1;
}

// GS1 modulo 10: weights 3 and 1 alternating so that the last digit has weight 1.
bool CheckDigitHolds(const std::vector<uint8_t>& digits) {
    int sum = 0;
    const size_t n = digits.size();
    for (size_t k = 0; k < n; ++k) sum += digits[k] * ((n - 1 - k) % 2 == 1 ? 3 : 1);
    return sum % 10 == 0;
}

}  // namespace


int UpcEan::ShouldCancel(std::vector<int> values) {
    if (values.size() > kMaxChain) return 1;
    if (values.empty()) return 0;
    const std::vector<Split> s = SplitAll(values);
    const size_t n = s.size();
    const size_t m = n - 1;
    for (int l = 0; l < kLayoutCount; ++l) {
        if (!Fits(s, kLayouts[l], n)) continue;
        switch (l) {
            case kLayoutEan13: {
                const size_t k = std::min<size_t>(m, kEan13Positions);
                if (RowOf(s, k, Ean13FirstDigitParities) >= 0 || NoneOdd(s, 1, k)) return 0;
                break;
            }
            case kLayoutEan8:
                if (NoneOdd(s, 1, std::min<size_t>(m, 9))) return 0;
                break;
            case kLayoutUpcE: {
                const size_t k = std::min<size_t>(m, 6);
                if (RowOf(s, k, UpcESets) >= 0 || RowOf(s, k, UpcESetsComplement) >= 0) return 0;
                break;
            }
            default:
                // An add-on alone is no symbol.
                break;
        }
    }
    return 1;
}

float UpcEan::QuietZoneMeasure(const VXOnedDetectorResult& result, int k) const {
    if (k < 0 || static_cast<size_t>(k) >= result.blockIndices.size()) return -1.0f;
    const int b = result.blockIndices[static_cast<size_t>(k)];
    if (b < 0 || static_cast<size_t>(b) >= blocks.size()) return -1.0f;
    return std::max(blocks[static_cast<size_t>(b)].leadingRatio, blocks[static_cast<size_t>(b)].trailingRatio);
}

bool UpcEan::EndQuietZone(const VXOnedDetectorResult& result, int k, float modules, int edgeRun) const {
    if (QuietZoneMeasure(result, k) >= modules) return true;
    if (k < 0 || static_cast<size_t>(k) >= result.blockIndices.size()) return false;
    const int b = result.blockIndices[static_cast<size_t>(k)];
    return b >= 0 && static_cast<size_t>(b) < blocks.size() && (blocks[static_cast<size_t>(b)].frameEdgeRuns & edgeRun) != 0;
}

bool UpcEan::AddOnQuietZoneInFrame(const VXOnedDetectorResult& result, int k) const {
    if (k < 0 || static_cast<size_t>(k) >= result.blockIndices.size()) return false;
    const int b = result.blockIndices[static_cast<size_t>(k)];
    if (b < 0 || static_cast<size_t>(b) >= blocks.size()) return false;
    if (image == nullptr) return true;  // a chain without a picture has no frame to leave
    const VXCharacterBlock& block = blocks[static_cast<size_t>(b)];
    // The frame's outer border, half a pixel beyond its outermost pixel centres.
    const float right = static_cast<float>(VXFrameWidth(*image)) - 0.5f;
    const float bottom = static_cast<float>(VXFrameHeight(*image)) - 0.5f;
    const float reach = kAddOnQuietZone / static_cast<float>(kDigitModules);
    // Corners 0 to 1 and 2 to 3 run along the reading direction over the digit, on the
    // block's two outer lines.
    for (int side = 0; side < 4; side += 2) {
        const VXPoint& from = block.corners[side];
        const VXPoint& to = block.corners[side + 1];
        const float x = to.x + (to.x - from.x) * reach;
        const float y = to.y + (to.y - from.y) * reach;
        if (!(x >= -0.5f && y >= -0.5f && x <= right && y <= bottom)) return false;
    }
    return true;
}

bool UpcEan::LightRunAfter(const VXOnedDetectorResult& result, int k) const {
    if (k < 0 || static_cast<size_t>(k) >= result.blockIndices.size()) return false;
    const int b = result.blockIndices[static_cast<size_t>(k)];
    // A digit is matched only with a run after its last bar; the lines end at the frame.
    return b >= 0 && static_cast<size_t>(b) < blocks.size() && blocks[static_cast<size_t>(b)].trailingRatio > 0.0f;
}

float UpcEan::AddOnReach(const VXOnedDetectorResult& result) {
    if (result.valid != 1 || result.values.empty() || result.values.back() < kUpcEanGuardBase) return 0.0f;
    for (int l = kLayoutEan13; l <= kLayoutUpcE; ++l) {
        if (result.values.size() != static_cast<size_t>(kLayouts[l].length)) continue;
        // The symbol's width on its first and on its last line.
        const float width = 0.5f * (VXDistanceBetweenTwoPoints(result.location[0], result.location[1]) +
                                     VXDistanceBetweenTwoPoints(result.location[3], result.location[2]));
        const float reach = width / static_cast<float>(LayoutModules(kLayouts[l])) * kAddOnReachModules;
        return std::isfinite(reach) ? reach : 0.0f;
    }
    return 0.0f;
}

std::vector<uint8_t> UpcEan::UpceToUpca(std::vector<uint8_t> digits, int numberSystem) {
    if (digits.size() < 8) return {};
    const uint8_t d1 = digits[1], d2 = digits[2], d3 = digits[3], d4 = digits[4], d5 = digits[5], d6 = digits[6];
    std::vector<uint8_t> out(12, 0);
    out[0] = static_cast<uint8_t>(numberSystem);
    out[1] = d1;
    out[2] = d2;
    out[11] = digits[7];
    // Where the manufacturer number ends and the item number begins follows from d6.
    if (d6 <= 2) {
        out[3] = d6;
        out[8] = d3;
        out[9] = d4;
        out[10] = d5;
    } else if (d6 == 3) {
        out[3] = d3;
        out[9] = d4;
        out[10] = d5;
    } else if (d6 == 4) {
        out[3] = d3;
        out[4] = d4;
        out[10] = d5;
    } else if (d6 <= 9) {
        out[3] = d3;
        out[4] = d4;
        out[5] = d5;
        out[10] = d6;
    }
    return out;
}

int UpcEan::Decode(VXOnedDetectorResult* result) {
    result->valid = 0;
    result->isGS1 = 0;
    const std::vector<int>& codes = result->values;
    if (codes.size() > kMaxChain || config == nullptr) return 0;
    const std::vector<Split> s = SplitAll(codes);
    const size_t n = s.size();

    int layout = -1;
    for (int l = 0; l < kLayoutCount && layout < 0; ++l)
        if (n >= static_cast<size_t>(kLayouts[l].length) && Fits(s, kLayouts[l], n)) layout = l;

    std::vector<uint8_t> digits;
    int type = -1;
    auto take = [&](size_t first, size_t last) {
        for (size_t k = first; k <= last; ++k) digits.push_back(static_cast<uint8_t>(s[k].digit));
    };
    if (layout == kLayoutEan13) {
        const int row = RowOf(s, kEan13Positions, Ean13FirstDigitParities);
        if (row >= 0) {
            if (!config->IsEnabled(NSVexilon::Ean13)) return 0;
            digits.push_back(static_cast<uint8_t>(row + 1));
            type = NSVexilon::Ean13;
        } else if (!NoneOdd(s, 1, kEan13Positions)) {
            return 0;
        } else if (config->IsEnabled(NSVexilon::UpcA)) {
            type = NSVexilon::UpcA;
        } else if (config->IsEnabled(NSVexilon::Ean13)) {
            // First digit 0 is UPC-A's; with UPC-A off the symbol is still a valid
            // EAN-13 and is read as one, with its 13 digits.
            digits.push_back(0);
            type = NSVexilon::Ean13;
        } else {
            return 0;
        }
        take(1, 6);
        take(8, 13);
    } else if (layout == kLayoutEan8) {
        // The short symbols show wide quiet zones at both ends; without them they are
        // too easily read inside a longer symbol. The frame's edge counts as one, as it
        // does for the guards (frameEdgeQuietZone).
        if (!EndQuietZone(*result, 0, 2.0f * quietZoneRatio, kVXLeadingRunAtFrameEdge) ||
            !EndQuietZone(*result, 10, 2.0f * quietZoneRatio, kVXTrailingRunAtFrameEdge))
            return 0;
        if (!NoneOdd(s, 1, 9)) return 0;
        take(1, 4);
        take(6, 9);
        type = NSVexilon::Ean8;
    } else if (layout == kLayoutUpcE) {
        if (QuietZoneMeasure(*result, 0) < 3.0f * quietZoneRatio || QuietZoneMeasure(*result, 7) < 3.0f * quietZoneRatio)
            return 0;
        int row = RowOf(s, 6, UpcESets);
        int numberSystem = 0;
        if (row < 0) {
            row = RowOf(s, 6, UpcESetsComplement);
            numberSystem = 1;
        }
        if (row < 0) return 0;
        digits.push_back(static_cast<uint8_t>(numberSystem));
        take(1, 6);
        digits.push_back(static_cast<uint8_t>(row));
        type = numberSystem == 0 ? NSVexilon::UpcE : NSVexilon::UpcE1;
    }
    if (digits.size() < 8) return 0;

    const bool upcE = type == NSVexilon::UpcE || type == NSVexilon::UpcE1;
    if (upcE) {
        const std::vector<uint8_t> expanded = UpceToUpca(digits, digits[0]);
        if (!CheckDigitHolds(expanded)) return 0;
        const bool expand =
            type == NSVexilon::UpcE ? config->upcEConfig.expandToUPCA : config->upcE1Config.expandToUPCA;
        if (expand) digits = expanded;
    } else if (!CheckDigitHolds(digits)) {
        return 0;
    }

    // Add-on: what follows the main symbol's own layout.
    const size_t main = static_cast<size_t>(kLayouts[layout].length);
    const size_t extra = n - main;
    std::vector<uint8_t> addOn;
    const Layout& addOnLayout = kLayouts[extra == 4 ? kLayoutAddOn2 : kLayoutAddOn5];
    bool typesFit = extra == 4 || extra == 10;
    for (size_t k = 0; typesFit && k < extra; ++k) typesFit = s[main + k].type == addOnLayout.types[k];
    // Cut by the frame's edge in the separator after its second digit, a 5-digit add-on
    // looks like a 2-digit one: the light margin after a 2-digit add-on must lie inside
    // the frame. Nothing is longer than five digits, so a 5-digit add-on needs only the
    // light run after its last bar, which shows that the frame did not cut that bar.
    if (typesFit && extra == 4 && !AddOnQuietZoneInFrame(*result, static_cast<int>(n - 1))) typesFit = false;
    if (typesFit && extra == 10 && !LightRunAfter(*result, static_cast<int>(n - 1))) typesFit = false;
    if (typesFit && extra == 4) {
        const Split& a = s[main + 1];
        const Split& b = s[main + 3];
        if (QuietZoneMeasure(*result, static_cast<int>(main + 3)) >= kAddOnQuietZone &&
            (10 * a.digit + b.digit) % 4 == 2 * a.parity + b.parity)
            addOn = {static_cast<uint8_t>(a.digit), static_cast<uint8_t>(b.digit)};
    } else if (typesFit && extra == 10) {
        int d[5], p[5];
        for (int k = 0; k < 5; ++k) {
            d[k] = s[main + 1 + 2 * static_cast<size_t>(k)].digit;
            p[k] = s[main + 1 + 2 * static_cast<size_t>(k)].parity;
        }
        const int sum = 3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3]);
        bool match = true;
        for (int k = 0; k < 5; ++k) match = match && p[k] == AddOn5Parities[static_cast<size_t>(sum % 10)][k];
        if (match)
            for (int k = 0; k < 5; ++k) addOn.push_back(static_cast<uint8_t>(d[k]));
    }

    result->bytes.clear();
    for (uint8_t digit : digits) result->bytes.push_back(static_cast<uint8_t>('0' + digit));
    for (uint8_t digit : addOn) result->bytes.push_back(static_cast<uint8_t>('0' + digit));
    result->text.assign(result->bytes.begin(), result->bytes.end());
    static const char* const kNames[] = {"UPC-A", "UPC-E", "UPC-E1", "EAN-13", "EAN-8"};
    result->typeName = kNames[type - NSVexilon::UpcA];
    result->barcodeType = type;
    result->decoderType = type;
    // The chain must end at the symbol's end guard or at the end of its add-on.
    const int before = codes[addOn.empty() ? n - 1 : main - 1];
    result->valid = before == kUpcEanGuardBase + NormalGuard || before == kUpcEanGuardBase + SpecialGuard ? 1 : 0;
    return 1;
}
