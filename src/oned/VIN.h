// Vehicle identification numbers (ISO 3779 characters with the North American check
// digit at position 9): held to these rules when a configuration reads Code 39 in VIN
// mode.
#pragma once

#include <string>

class VIN {
public:
    explicit VIN(const std::string& text);

    // Transliterated value of a letter or digit (case ignored); -1 for I, O, Q and every
    // other character.
    static int vinCharToValue(char c);
    // Check character over the first 17 characters: '0'..'9' or 'X'; '?' when one of
    // them has no value or the text is shorter.
    static char calculateCheckDigit(const std::string& text);
    // True when the text begins with a country code no vehicle carries.
    static bool isInvalidCountryCode(const std::string& prefix);
    // True for a model-year character (case kept).
    static bool isValidModelYear(char c);

    // 17 characters that pass every rule, or 18 whose first is I (or i) followed by 17
    // that do.
    bool isValid() const;
    std::string getVin() const;

private:
    std::string vin_;
};
