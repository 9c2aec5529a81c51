#include "oned/Code128Values.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kFnc3 = 96;
constexpr int kFnc2 = 97;
constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;  // FNC4 in set B
constexpr int kCodeA = 101;  // FNC4 in set A
constexpr int kFnc1 = 102;
constexpr int kStartA = 103;
constexpr int kStartC = 105;
constexpr int kStop = 106;

enum CodeSet { SetA, SetB, SetC };

class Writer {
public:
    // False when the byte does not fit: the caller rejects the symbol.
    bool Put(uint8_t b) {
        if (size_ >= kCode128MaxBytes) return false;
        buffer_[size_++] = b;
        return true;
    }
    void Drop(int n) { size_ = n > size_ ? 0 : size_ - n; }
    int Size() const { return size_; }
    const uint8_t* Data() const { return buffer_; }

private:
    uint8_t buffer_[kCode128MaxBytes] = {};
    int size_ = 0;
};

}  // namespace

int Code128DecodeValues(const std::vector<int>& values, Code128Payload& payload) {
    if (values.empty()) return 0;
    if (values[0] < kStartA || values[0] > kStartC) return -1;

    CodeSet set = static_cast<CodeSet>(values[0] - kStartA);
    int shiftedFrom = -1;   // set to return to after one shifted value
    bool fnc4Single = false;  // the next data character toggles extended ASCII
    bool fnc4Latch = false;   // extended ASCII latched by two FNC4
    int isGS1 = 0;
    Writer out;
    int64_t checksum = values[0];
    int weight = 0;
    int lastWritten = 0;  // bytes the latest non-stop value wrote
    bool stopped = false;

    for (std::size_t i = 1; i < values.size() && !stopped; ++i) {
        const int v = values[i];
        if (v < 0 || v > kStop || (v >= kStartA && v <= kStartC)) return 0;
        if (v == kStop) {
            stopped = true;
            break;
        }
        ++weight;
        checksum += static_cast<int64_t>(v) * weight;
        lastWritten = 0;
        const CodeSet readIn = set;
        const int returnTo = shiftedFrom;
        shiftedFrom = -1;

        auto putData = [&](int byte) {
            // FNC4 adds 128 to any data character of sets A and B (ISO/IEC 15417),
            // single or latched; two FNC4 inside a latch invert it for one character.
            if (fnc4Single != fnc4Latch) byte += 128;
            fnc4Single = false;
            lastWritten = 1;
            return out.Put(static_cast<uint8_t>(byte));
        };
        auto fnc4 = [&]() {
            if (!fnc4Latch && fnc4Single) {
                fnc4Latch = true;
                fnc4Single = false;
            } else if (fnc4Latch && fnc4Single) {
                fnc4Latch = false;
                fnc4Single = false;
            } else {
                fnc4Single = true;
            }
        };
        auto fnc1 = [&]() {
            // First in the data, FNC1 marks a GS1 element string; later it is the
            // field separator.
            if (out.Size() == 0) {
                isGS1 = 1;
                return true;
            }
            lastWritten = 1;
            return out.Put(29);
        };

        bool ok = true;
        if (readIn == SetC) {
            if (v <= 99) {
                ok = out.Put(static_cast<uint8_t>('0' + v / 10)) && out.Put(static_cast<uint8_t>('0' + v % 10));
                lastWritten = 2;
            } else if (v == kCodeB) {
                set = SetB;
            } else if (v == kCodeA) {
                set = SetA;
            } else {
                ok = fnc1();
            }
        } else {
            const bool inA = readIn == SetA;
            if (v <= 95) {
                ok = putData(inA ? (v <= 63 ? v + 32 : v - 64) : v + 32);
            } else if (v == kFnc3 || v == kFnc2) {
                // Reader programming and message append: nothing to output.
            } else if (v == kShift) {
                shiftedFrom = readIn;
                set = inA ? SetB : SetA;
            } else if (v == kCodeC) {
                set = SetC;
            } else if (v == (inA ? kCodeB : kCodeA)) {
                set = inA ? SetB : SetA;
            } else if (v == (inA ? kCodeA : kCodeB)) {
                fnc4();
            } else {
                ok = fnc1();
            }
        }
        if (!ok) return 0;
        if (returnTo >= 0) set = static_cast<CodeSet>(returnTo);
    }
    if (!stopped || weight == 0) return 0;

    // The check character is the last weighted value; it was decoded like data, so
    // whatever it wrote is taken back.
    const int check = values[weight];
    if ((checksum - static_cast<int64_t>(weight) * check) % 103 != check) return 0;
    out.Drop(lastWritten);

    payload.bytes.assign(out.Data(), out.Data() + out.Size());
    payload.isGS1 = isGS1;
    return 1;
}
