// A mask of format and try-harder hints. Only the CHARACTER_SET key is read, by the
// character-set guess, as the key of the caller's character-set entry in a hints map.
#pragma once

class Hints {
public:
    // Format numbers 1 .. 17; format f is bit f of the mask.
    enum Format : int {};

    static constexpr int CHARACTER_SET = 0x40000000;
    static constexpr int PRODUCT_HINT = 0x1a180;  // formats 7, 8, 13, 15, 16
    static constexpr int ONED_HINT = 0x1a3bc;     // formats 2 .. 5, 7, 8, 9, 13, 15, 16
    static constexpr int DEFAULT_HINT = 0x1bbfe;  // formats 1 .. 9, 11, 12, 13, 15, 16

    Hints() = default;
    explicit Hints(int mask) : mask(mask) {}

    int Mask() const { return mask; }
    void AddFormat(Format f);                // ignored outside 1 .. 17
    bool ContainsFormat(Format f) const;     // false outside 1 .. 17
    void SetTryHarder(bool tryHarder);
    bool GetTryHarder() const;

    friend Hints operator|(const Hints& a, const Hints& b) { return Hints(a.mask | b.mask); }

private:
    static constexpr unsigned kTryHarderBit = 1u << 31;
    static bool IsFormat(Format f) { return f >= 1 && f <= 17; }

    int mask = 0;
};
