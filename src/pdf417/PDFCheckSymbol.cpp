// One codeword from eight element widths: the widths become the seven distances from
// an edge to the next similar edge, rounded to modules, and the table is searched for
// them. Distances rather than widths make the match immune to uniform ink spread.
#include <cmath>

#include "pdf417/PDF417SymbolTable.h"
#include "pdf417/PDFDetector.h"

namespace {

constexpr int kClusterSize = 929;
constexpr float kModulesPerSum = 0.05882353f;  // 1 / 17
constexpr int kMinDistance = 2;
constexpr int kMaxDistance = 10;
// Far beyond any distance a pattern can have; keeps the rounding cast defined.
constexpr float kMaxRoundable = 1.0e6f;

// Index of the entry whose key (or key >> shift) equals `key`, or -1.
int FindKey(int key, int shift) {
    int lo = 0;
    int hi = kPDF417SymbolCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int k = PDF417_SYMBOL_TABLE.keys[static_cast<size_t>(mid)] >> shift;
        if (k > key)
            hi = mid;
        else if (k < key)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

}  // namespace

int PDFDetector::GetCodewordFromPackedSymbol(int key, int sixNibbles) {
    const int shift = sixNibbles != 0 ? 4 : 0;
    const int index = FindKey(key >> shift, shift);
    return index < 0 ? -1 : PDF417_SYMBOL_TABLE.values[static_cast<size_t>(index)];
}

VXPDFSymbolResult PDFDetector::CheckSymbol(const float* widths, int index, int step) {
    VXPDFSymbolResult result;
    float w[8];
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) {
        w[k] = widths[index + k * step];
        sum += w[k];
    }
    const float m = 1.0f / (sum * kModulesPerSum);

    int r[7];
    float error = 0.0f;
    int key = 0;
    for (int k = 0; k < 7; ++k) {
        const float t = (w[k] + w[k + 1]) * m;
        const float rounded = t + 0.5f;
        if (!(std::fabs(rounded) < kMaxRoundable)) {  // also catches NaN
            result.error = error;
            return result;
        }
        r[k] = static_cast<int>(rounded);
        error += std::fabs(t - static_cast<float>(r[k]));
        if (r[k] < kMinDistance || r[k] > kMaxDistance) {
            result.error = error;
            return result;
        }
        key = key * 16 + r[k];
    }
    const int computedCluster = ((r[0] - r[1] + r[4] - r[5] + 9) % 9 + 9) % 9;
    error *= 0.25f;

    int value = GetCodewordFromPackedSymbol(key, 0);
    if (value < 0) {
        // t7 follows from t1, t3 and t5 for a whole pattern: a blurred last edge should
        // not lose the codeword, but it costs twice.
        error *= 2.0f;
        value = GetCodewordFromPackedSymbol(key, 1);
    }
    result.error = error;
    if (value < 0) return result;
    result.codeword = value % kClusterSize;
    result.cluster = 3 * (value / kClusterSize);
    if (result.cluster == computedCluster) {
        result.step = step;
        result.found = 1;
    }
    return result;
}
