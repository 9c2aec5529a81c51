/*
 * Turns free text into a test name in one pass, holding back each separator until the next piece
 * is written.
 */
#include "support/TestNames.h"

#include <cctype>

std::string TestName(const std::string& text) {
    // Indices past the end count as no match, so looking one character ahead needs no separate
    // check.
    auto alnum = [&](size_t i) { return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])); };
    auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    std::string name;
    bool gap = false;  // characters left out since the last one written
    for (size_t i = 0; i < text.size(); ++i) {
        std::string piece;
        if (alnum(i)) {
            piece = text[i];
        } else if (text[i] == '-' && (i == 0 || !alnum(i - 1)) && alnum(i + 1)) {
            piece = "minus";
        } else if (text[i] == '.' && i > 0 && digit(i - 1) && digit(i + 1)) {
            piece = "p";
        } else {
            gap = true;
            continue;
        }
        // Waiting until here avoids a leading or trailing '_': "a - b" gives "a_b".
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += piece;
    }
    return name;
}
