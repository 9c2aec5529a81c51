// Extended Channel Interpretation numbers and the character sets they select, as
// QR, Data Matrix, Aztec and PDF417 symbols carry them. Built once, read-only after.
#pragma once

#include <map>
#include <string>

class ECICharacterSet {
public:
    // `values` ends with -1 and `names` with null; both must outlive the set.
    ECICharacterSet(const int* values, const char* const* names);

    // Allocates and registers one more set (kept for the life of the process).
    static void AddSet(const int* values, const char* const* names);
    // Registers the standard sets in table order; true once done.
    static bool InitializeTables();

    // The set's preferred name: its second name when it has one, else its first.
    const char* Name() const;
    int Value() const;
    // Whether any of the set's names is `name`, without regard to case.
    bool HasName(const std::string& name) const;

    // Null for a value outside 0..899 or one without a set.
    static ECICharacterSet* ByValue(int value);
    // ECI 899 marks 8-bit binary data, which no character set reads.
    static constexpr int BINARY = 899;
    // The set the bytes under an ECI designator are read in: the set's name; for
    // binary data the printable rendering's (StringUtils::ASCII: the bytes are kept as
    // they are and shown escaped); null for a number without either.
    static const char* SegmentSetName(int value);
    // Exact, case-sensitive match on any of a set's names; null when none.
    static ECICharacterSet* ByName(const std::string& name);

    // The look-up maps. They are built before the first look-up (also one made by
    // another file's static initialiser) and never destroyed, so a thread still
    // decoding at process exit reads valid tables.
    static std::map<int, ECICharacterSet*>& valueToSet;
    static std::map<std::string, ECICharacterSet*>& nameToSet;
    static bool initialized;

    const int* values;
    const char* const* names;
};
