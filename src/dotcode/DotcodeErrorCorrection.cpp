#include "dotcode/DotcodeErrorCorrection.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/ErrorCorrectionConfig.h"
#include "core/ErrorsCorrectionVXM.h"

DotcodeErrorCorrection::DotcodeErrorCorrection() : field(&ModulusGF::DOTCODE_GF) {}

bool DotcodeErrorCorrection::Correct(std::vector<int>& codewords) {
    const int n = static_cast<int>(codewords.size());
    if (n == 0) return true;
    // A symbol of n codewords ends with n / 3 + 2 check words; blocks of at most 112
    // codewords (the field's order) are interleaved by position.
    const int checkWords = n / 3 + 2;
    const int blocks = (n + 111) / 112;
    std::vector<int> members;
    for (int b = 0; b < blocks; ++b) {
        members.clear();
        for (int i = b; i < n; i += blocks) members.push_back(codewords[static_cast<size_t>(i)]);
        // One fewer than an even share of the check words: where the interleaving gives a
        // block one check word less than the share, the share would test a syndrome the
        // block's code word does not satisfy.
        const int k = checkWords / blocks - 1 + (b < checkWords % blocks ? 1 : 0);
        // The decoder lives on the stack (about 48 KB) and allocates nothing.
        ErrorsCorrectionVXM decoder(dotcodeErrorCorrectionConfig);
        if (decoder.Correct(members, k) != 1) return false;
        // The block is decoded with one check word fewer than its share; a result must
        // still satisfy every check word the block holds. Without that a reading of too
        // wide a grid passed, the true code word followed by zeros in the extra positions
        // and its last check word read as data.
        int held = 0;
        for (int i = std::max(n - checkWords, 0); i < n; ++i)
            if (i % blocks == b) ++held;
        const auto block = std::make_shared<ModulusPoly>(*field, std::make_shared<std::vector<int>>(members));
        for (int j = 1; j <= held; ++j)
            if (block->EvaluateAt(field->Exp(j)) != 0) return false;
        for (size_t m = 0; m < members.size(); ++m) codewords[static_cast<size_t>(b) + m * blocks] = members[m];
    }
    return true;
}
