// Reed-Solomon correction of the blocks of one Data Matrix reading and the decoding
// of its ECC 200 encodations into the payload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Bits.h"
#include "twod/datamatrix/DatamatrixContainer.h"

class DatamatrixDecoder {
public:
    // Encodation numbers the ASCII part hands on.
    enum Encodation { End = 0, Ascii = 1, C40 = 2, Text = 3, AnsiX12 = 4, Edifact = 5, Base256 = 6, Eci = 7 };
    static constexpr int kDecoded = 999;
    static constexpr int kFailed = -1;

    DatamatrixDecoder() = default;
    explicit DatamatrixDecoder(DatamatrixContainer* container) : container(container) {}

    // One block over GF(256) with total - numData check words; true with the
    // corrected codewords in place, false with the block unchanged, also when the
    // correction is more than the check words can vouch for against the many readings
    // of one frame.
    bool CorrectErrors(std::vector<uint8_t>& codewords, int total, int numData);
    // The corrected data codewords of all blocks in symbol order; empty (and the
    // blocks unchanged) when any block cannot be corrected. `codewords` is the stream
    // the blocks came from.
    std::vector<uint8_t> CorrectDataBlocks(std::vector<DMDataBlock>& blocks, std::vector<uint8_t>& codewords);
    // Decodes container.data into the result's bytes and text and container.isGS1:
    // 999, or -1 on an encodation error with the result untouched.
    int Decode(DatamatrixContainer& container);

    // The three values of a C40, Text or X12 codeword pair; -1 when the pair is
    // outside the 1600 x 40 range.
    static int ParseTwoBytes(int first, int second, int* out);
    // A Base 256 codeword at 1-based stream position `position`, unrandomised.
    static int Unrandomize255State(int codeword, int position);

    DatamatrixContainer* container = nullptr;

private:
    // Scratch of CorrectDataBlocks and CorrectErrors, kept for the many failing blocks
    // of a grid read at every placement.
    std::vector<DMDataBlock> work_;
    std::shared_ptr<std::vector<int>> received_;

    struct State;
    int DecodeAsciiPart(Bits& bits, State& state);
    int DecodeC40Part(Bits& bits, State& state);
    int DecodeTextPart(Bits& bits, State& state);
    int DecodeTriplets(Bits& bits, State& state, bool text);
    int DecodeAnsiX12Part(Bits& bits, State& state);
    int DecodeEdifactPart(Bits& bits, State& state);
    int DecodeBase256Part(Bits& bits, State& state);
    int DecodeEciDesignator(Bits& bits, State& state);
};
