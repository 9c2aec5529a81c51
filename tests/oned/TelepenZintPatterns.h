// The Telepen patterns as zint draws them, read from tests/data/telepen-patterns.txt
// (written by scripts/telepen-patterns): code -> its elements as n (narrow) and W
// (wide) letters, bar first. Tests draw and compare with these rather than with the
// decoder's own table.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/TestData.h"

inline const std::map<int, std::string>& TelepenZintPatterns() {
    static const std::map<int, std::string> patterns = [] {
        std::map<int, std::string> read;
        std::ifstream file(TestDataPath("telepen-patterns.txt"));
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            int code = -1;
            std::string letters;
            fields >> code >> letters;
            read[code] = letters;
        }
        return read;
    }();
    return patterns;
}
