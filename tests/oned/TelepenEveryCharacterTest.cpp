// Telepen end to end over its whole character set: every code as a data character and
// as the check character, read forwards and turned 180 degrees. The symbols are drawn
// from the patterns zint draws (tests/data/telepen-patterns.txt, written by
// scripts/telepen-patterns), not from the decoder's own table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/TelepenZintPatterns.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace telepen_every_character {

constexpr int kStart = 95, kStop = 122;  // start and stop of the ASCII pair
constexpr int kCodes = 128;
constexpr int kDle = 16;  // switches ASCII to numeric mode

// The symbol of the given data and check codes between the ASCII start and stop: a
// narrow element is one module, a wide one three, bars first.
ModuleMatrix Symbol(const std::vector<int>& data, int check) {
    std::vector<int> codes = {kStart};
    codes.insert(codes.end(), data.begin(), data.end());
    codes.push_back(check);
    codes.push_back(kStop);
    ModuleMatrix m;
    m.height = 1;
    for (int code : codes) {
        const std::string& letters = TelepenZintPatterns().at(code);
        for (size_t k = 0; k < letters.size(); ++k)
            m.modules.insert(m.modules.end(), letters[k] == 'W' ? 3 : 1, k % 2 == 0 ? 1 : 0);
    }
    m.width = static_cast<int>(m.modules.size());
    return m;
}

// The check character as zint writes it: 127 - (sum mod 127), 0 for a multiple of 127.
int ZintCheck(const std::vector<int>& data) {
    int sum = 0;
    for (int d : data) sum += d;
    return (127 - sum % 127) % 127;
}

// What the symbol reads as, or an empty list when it is not read as one Telepen symbol.
std::vector<uint8_t> Read(const ModuleMatrix& m, float rotation) {
    RenderOptions o;
    o.moduleSize = 3;
    o.rotationDeg = rotation;
    o.barHeight = 30;
    o.quietZone = 12;
    const std::vector<BaseResult> r = DecodeFrame(Render(m, o), {NSVexilon::Telepen}, false);
    if (r.size() != 1 || r[0].barcodeType != NSVexilon::Telepen) return {};
    // The text carries every byte of the payload, code 0 included.
    if (r[0].textualData != std::string(r[0].binaryData.begin(), r[0].binaryData.end())) return {};
    return r[0].binaryData;
}

// "A" and then code c: c is read as data whatever it is, and the check characters of
// the 128 symbols take every value from 0 to 126 (127 - (65 + c) mod 127). DLE (16)
// switches to numeric mode and adds nothing.
TEST(TelepenEveryCharacter, EveryCodeAsDataAndAsCheck) {
    for (float rotation : {0.0f, 180.0f}) {
        std::vector<int> unread;
        for (int c = 0; c < kCodes; ++c) {
            const std::vector<int> data = {'A', c};
            const std::vector<uint8_t> expected =
                c == kDle ? std::vector<uint8_t>{'A'} : std::vector<uint8_t>{'A', static_cast<uint8_t>(c)};
            if (Read(Symbol(data, ZintCheck(data)), rotation) != expected) unread.push_back(c);
        }
        EXPECT_TRUE(unread.empty()) << "rotation " << rotation << ": codes " << testing::PrintToString(unread);
    }
}

// The codes no other check character reaches: DEL (127) written as the check of a sum
// that is a multiple of 127 (zint writes 0 there), and the numeric pairs 4949 and 7575
// (codes 76 and 102 after a DLE) whose check and data characters are 'f'.
TEST(TelepenEveryCharacter, CheckDelAndNumericPairs) {
    const struct {
        std::vector<int> data;
        int check;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{'A', 62}, 127, {'A', '>'}},
        {{kDle, 76, 76}, ZintCheck({kDle, 76, 76}), {'4', '9', '4', '9'}},
        {{kDle, 102, 102}, ZintCheck({kDle, 102, 102}), {'7', '5', '7', '5'}},
        {{102, 127, 13}, ZintCheck({102, 127, 13}), {'f', 127, '\r'}},
    };
    for (const auto& c : cases)
        for (float rotation : {0.0f, 180.0f})
            EXPECT_EQ(Read(Symbol(c.data, c.check), rotation), c.bytes)
                << testing::PrintToString(c.data) << " rotation " << rotation;
}

}  // namespace telepen_every_character
}  // namespace
