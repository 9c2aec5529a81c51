// Payload bytes to the UTF-8 text of a result, for every decoder and for the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's result handling (VexilonResult) offers the same calls under its own name.
class VexilonResultText {
public:
    VexilonResultText() = delete;

    // Payload text: a character-set name containing "ASCII" or "ascii" gives the
    // printable rendering (other bytes as "\0xHH"); any other name goes through the
    // character-set service, falling back to the printable rendering on empty output.
    static std::string bytesToASCII(const uint8_t* bytes, int length, std::string charset);
    static std::string binaryToASCII(std::vector<uint8_t> bytes, std::string charset);
    static std::string bytesToTextual(const uint8_t* bytes, int length, std::string charset);
    static std::string binaryToTextual(std::vector<uint8_t> bytes, std::string charset);
    // The same text, and in `convertedFrom` the name of the set it was read in, which is
    // what a result reports as its character set: the name given ("UTF-8" for an empty
    // one), "UTF-8" when the service did not know the name, "ASCII" when the printable
    // rendering stood in for the service; "" when there were no bytes.
    static std::string bytesToTextual(const uint8_t* bytes, int length, std::string charset,
                                      std::string& convertedFrom);
};
