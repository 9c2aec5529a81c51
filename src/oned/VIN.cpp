#include "oned/VIN.h"

#include <array>
#include <set>

namespace {

constexpr size_t kVinLength = 17;
// Position 9 holds the check character; its weight is 0.
constexpr std::array<int, kVinLength> kWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
// Model-year characters of position 10 (the letters I, O, Q, U, Z are never used).
constexpr char kModelYears[] = "ABCDEFGHJKLMNPRSTVWXY1234567890";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

VIN::VIN(const std::string& text) : vin_(text) {}

int VIN::vinCharToValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
        case 'A': case 'J': return 1;
        case 'B': case 'K': case 'S': return 2;
        case 'C': case 'L': case 'T': return 3;
        case 'D': case 'M': case 'U': return 4;
        case 'E': case 'N': case 'V': return 5;
        case 'F': case 'W': return 6;
        case 'G': case 'P': case 'X': return 7;
        case 'H': case 'Y': return 8;
        case 'R': case 'Z': return 9;
        default: return -1;
    }
}

char VIN::calculateCheckDigit(const std::string& text) {
    if (text.size() < kVinLength) return '?';
    int sum = 0;
    for (size_t i = 0; i < kVinLength; ++i) {
        const int v = vinCharToValue(text[i]);
        if (v < 0) return '?';
        sum += v * kWeights[i];
    }
    const int r = sum % 11;
    return r == 10 ? 'X' : static_cast<char>('0' + r);
}

bool VIN::isInvalidCountryCode(const std::string& prefix) {
    static const auto* const invalid = new std::set<std::string>{"AAA", "ZZZ"};
    return prefix.size() >= 3 && invalid->count(prefix.substr(0, 3)) != 0;
}

bool VIN::isValidModelYear(char c) {
    for (const char* p = kModelYears; *p != '\0'; ++p)
        if (*p == c) return true;
    return false;
}

bool VIN::isValid() const {
    if (vin_.size() == kVinLength + 1 && (vin_[0] == 'I' || vin_[0] == 'i')) return VIN(vin_.substr(1)).isValid();
    if (vin_.size() != kVinLength) return false;
    for (char c : vin_)
        if (vinCharToValue(c) < 0) return false;
    for (size_t i = 14; i < kVinLength; ++i)
        if (!IsDigit(vin_[i])) return false;
    if (!isValidModelYear(vin_[9]) || isInvalidCountryCode(vin_)) return false;
    return calculateCheckDigit(vin_) == vin_[8];
}

std::string VIN::getVin() const { return vin_; }
