// Reads the sampled module grid of one Aztec symbol: data bits in layer order,
// Reed-Solomon correction, unstuffing, the code sets, and the result record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twod/aztec/AztecContainer.h"

// The five code-set tables, built while the library loads and never destroyed. A
// mode change reads "CTRL_" followed by the target table's letter (U, L, M, D, P,
// B) and L for a latch or S for a shift; Punct 0 is FLG(n), the empty entry.
extern const std::string* const AZTEC_UPPER_TABLE;  // 32 entries
extern const std::string* const AZTEC_LOWER_TABLE;  // 32
extern const std::string* const AZTEC_MIXED_TABLE;  // 32
extern const std::string* const AZTEC_PUNCT_TABLE;  // 32
extern const std::string* const AZTEC_DIGIT_TABLE;  // 16

class AztecDecoder {
public:
    enum Table { UPPER = 0, LOWER = 1, MIXED = 2, DIGIT = 3, PUNCT = 4, BINARY = 5 };

    AztecDecoder() = default;
    explicit AztecDecoder(AztecContainer* container) : container(container) {}
    ~AztecDecoder();
    AztecDecoder(const AztecDecoder&) = delete;
    AztecDecoder& operator=(const AztecDecoder&) = delete;

    void CleanUp();
    // 1 when the container's result was filled, 0 otherwise.
    int DecodeBitMatrix();
    void ExtractBits();
    // 1, or -1 when the codewords cannot be corrected (or failed before).
    int CorrectInput();
    // Fills the result's bytes; false on a symbol that breaks the encoding rules.
    bool DecodeToBinary();
    void DecodeToString();

    static Table GetTable(char letter);
    static const std::string& GetCharacter(Table table, int code);
    static int ReadCode(std::vector<int>& bits, int start, int length);
    static int ReadByte(std::vector<int>& bits, int end, int start);

    std::vector<int>* rawBits = nullptr;
    std::vector<int>* correctedBits = nullptr;
    std::vector<int>* alignmentMap = nullptr;
    // Keys of the codeword sets that failed correction; the sets themselves are kept
    // beside them, because different sets can share a key.
    std::vector<uint64_t> failedHashes;
    std::vector<std::vector<int>> failedCodewords;
    AztecContainer* container = nullptr;

private:
    // Removes a Structured Append header from the front of the payload.
    void DropAppendHeader();

    // Bytes between character-set changes, converted to text one run at a time.
    struct Segment {
        std::string charset;  // empty: no ECI in force
        std::vector<uint8_t> bytes;
    };
    std::vector<Segment> segments;
};
