/*
 * Maps ECI numbers and character-set names to shared set objects. Each set enters itself into two
 * process-wide maps from its constructor, once for every number and every name it carries. The
 * standard sets are added once, on first use, and the look-ups by number or name go through the
 * function that guarantees this. The maps have no lock of their own, so a further set must be
 * added before other threads start looking things up.
 */
#include "core/ECICharacterSet.h"

#include "core/StringUtils.h"

namespace {

// Both maps point at the same set objects, and several keys may lead to one set: 1 and 3 both give
// the Latin-1 set.
struct Tables {
    std::map<int, ECICharacterSet*> byValue;
    std::map<std::string, ECICharacterSet*> byName;
};

// The sets of ISO/IEC 15424 / AIM ECI assignments that the decoders support.
// ECI 14 and 19 have no set.
constexpr int kCp437[] = {0, 2, -1};
// Name lists end in nullptr and number lists in -1. Order matters in both: Value() reports the
// first number, and Name() the second name where there is one.
constexpr const char* kCp437Names[] = {"Cp437", nullptr};
constexpr int kLatin1[] = {1, 3, -1};
constexpr const char* kLatin1Names[] = {"ISO8859_1", "ISO-8859-1", nullptr};
constexpr int kLatin2[] = {4, -1};
constexpr const char* kLatin2Names[] = {"ISO8859_2", "ISO-8859-2", nullptr};
constexpr int kLatin3[] = {5, -1};
constexpr const char* kLatin3Names[] = {"ISO8859_3", "ISO-8859-3", nullptr};
constexpr int kLatin4[] = {6, -1};
constexpr const char* kLatin4Names[] = {"ISO8859_4", "ISO-8859-4", nullptr};
constexpr int kCyrillic[] = {7, -1};
constexpr const char* kCyrillicNames[] = {"ISO8859_5", "ISO-8859-5", nullptr};
constexpr int kArabic[] = {8, -1};
constexpr const char* kArabicNames[] = {"ISO8859_6", "ISO-8859-6", nullptr};
constexpr int kGreek[] = {9, -1};
constexpr const char* kGreekNames[] = {"ISO8859_7", "ISO-8859-7", nullptr};
constexpr int kHebrew[] = {10, -1};
constexpr const char* kHebrewNames[] = {"ISO8859_8", "ISO-8859-8", nullptr};
constexpr int kLatin5[] = {11, -1};
constexpr const char* kLatin5Names[] = {"ISO8859_9", "ISO-8859-9", nullptr};
constexpr int kLatin6[] = {12, -1};
constexpr const char* kLatin6Names[] = {"ISO8859_10", "ISO-8859-10", nullptr};
constexpr int kThai[] = {13, -1};
constexpr const char* kThaiNames[] = {"ISO8859_11", "ISO-8859-11", nullptr};
constexpr int kLatin7[] = {15, -1};
constexpr const char* kLatin7Names[] = {"ISO8859_13", "ISO-8859-13", nullptr};
constexpr int kLatin8[] = {16, -1};
constexpr const char* kLatin8Names[] = {"ISO8859_14", "ISO-8859-14", nullptr};
constexpr int kLatin9[] = {17, -1};
constexpr const char* kLatin9Names[] = {"ISO8859_15", "ISO-8859-15", nullptr};
constexpr int kLatin10[] = {18, -1};
constexpr const char* kLatin10Names[] = {"ISO8859_16", "ISO-8859-16", nullptr};
constexpr int kShiftJis[] = {20, -1};
constexpr const char* kShiftJisNames[] = {"SJIS", "Shift_JIS", nullptr};
constexpr int kCp1250[] = {21, -1};
constexpr const char* kCp1250Names[] = {"Cp1250", "windows-1250", nullptr};
constexpr int kCp1251[] = {22, -1};
constexpr const char* kCp1251Names[] = {"Cp1251", "windows-1251", nullptr};
constexpr int kCp1252[] = {23, -1};
constexpr const char* kCp1252Names[] = {"Cp1252", "windows-1252", nullptr};
constexpr int kCp1256[] = {24, -1};
constexpr const char* kCp1256Names[] = {"Cp1256", "windows-1256", nullptr};
constexpr int kUtf16Be[] = {25, -1};
constexpr const char* kUtf16BeNames[] = {"UnicodeBigUnmarked", "UTF-16BE", "UnicodeBig", nullptr};
constexpr int kUtf8[] = {26, -1};
constexpr const char* kUtf8Names[] = {"UTF8", "UTF-8", nullptr};
constexpr int kAscii[] = {27, 170, -1};
constexpr const char* kAsciiNames[] = {"ASCII", "US-ASCII", nullptr};
constexpr int kBig5[] = {28, -1};
constexpr const char* kBig5Names[] = {"Big5", nullptr};
constexpr int kGb[] = {29, -1};
// ECI 29 is reported as GB2312, the second entry. Moving the entries would change the name handed
// to callers.
constexpr const char* kGbNames[] = {"GB18030", "GB2312", "EUC_CN", "GBK", nullptr};
constexpr int kEucKr[] = {30, -1};
constexpr const char* kEucKrNames[] = {"EUC_KR", "EUC-KR", nullptr};

// A number or name that is already registered is taken over by the newer set, because the
// assignment replaces the old entry.
void Register(Tables& t, ECICharacterSet* set) {
    for (const int* v = set->values; *v != -1; ++v) t.byValue[*v] = set;
    for (const char* const* n = set->names; *n != nullptr; ++n) t.byName[*n] = set;
}

void AddStandardSets() {
    ECICharacterSet::AddSet(kCp437, kCp437Names);
    ECICharacterSet::AddSet(kLatin1, kLatin1Names);
    ECICharacterSet::AddSet(kLatin2, kLatin2Names);
    ECICharacterSet::AddSet(kLatin3, kLatin3Names);
    ECICharacterSet::AddSet(kLatin4, kLatin4Names);
    ECICharacterSet::AddSet(kCyrillic, kCyrillicNames);
    ECICharacterSet::AddSet(kArabic, kArabicNames);
    ECICharacterSet::AddSet(kGreek, kGreekNames);
    ECICharacterSet::AddSet(kHebrew, kHebrewNames);
    ECICharacterSet::AddSet(kLatin5, kLatin5Names);
    ECICharacterSet::AddSet(kLatin6, kLatin6Names);
    ECICharacterSet::AddSet(kThai, kThaiNames);
    ECICharacterSet::AddSet(kLatin7, kLatin7Names);
    ECICharacterSet::AddSet(kLatin8, kLatin8Names);
    ECICharacterSet::AddSet(kLatin9, kLatin9Names);
    ECICharacterSet::AddSet(kLatin10, kLatin10Names);
    ECICharacterSet::AddSet(kShiftJis, kShiftJisNames);
    ECICharacterSet::AddSet(kCp1250, kCp1250Names);
    ECICharacterSet::AddSet(kCp1251, kCp1251Names);
    ECICharacterSet::AddSet(kCp1252, kCp1252Names);
    ECICharacterSet::AddSet(kCp1256, kCp1256Names);
    ECICharacterSet::AddSet(kUtf16Be, kUtf16BeNames);
    ECICharacterSet::AddSet(kUtf8, kUtf8Names);
    ECICharacterSet::AddSet(kAscii, kAsciiNames);
    ECICharacterSet::AddSet(kBig5, kBig5Names);
    ECICharacterSet::AddSet(kGb, kGbNames);
    ECICharacterSet::AddSet(kEucKr, kEucKrNames);
}

// Built on first use (thread-safe) and never destroyed.
Tables& TheTables() {
    // Leaving the maps on the heap for good keeps them usable by destructors of other static
    // objects at exit.
    static Tables* const tables = new Tables;
    return *tables;
}

// Filled on first use; the registration runs once, before any look-up returns.
Tables& FilledTables() {
    // The static's initialiser makes other threads wait until every set is in. Nothing called from
    // AddStandardSets may call FilledTables, as that would re-enter this initialisation.
    static const bool filled = [] {
        AddStandardSets();
        return true;
    }();
    (void)filled;
    return TheTables();
}

}  // namespace

// Binding through FilledTables rather than TheTables means the references lead to filled maps,
// whichever source file's statics are initialised first.
std::map<int, ECICharacterSet*>& ECICharacterSet::valueToSet = FilledTables().byValue;
std::map<std::string, ECICharacterSet*>& ECICharacterSet::nameToSet = FilledTables().byName;
// The tables are already filled by the references above, so this call only yields true.
bool ECICharacterSet::initialized = ECICharacterSet::InitializeTables();

// Registers through TheTables, not FilledTables, because the standard sets are constructed while
// FilledTables is still initialising. Both arrays are kept by pointer and must outlive the set, as
// the constants above do.
ECICharacterSet::ECICharacterSet(const int* values, const char* const* names) : values(values), names(names) {
    Register(TheTables(), this);
}

// The result of new is not lost: the constructor stores the pointer in the maps, and the set lives
// until the process ends.
void ECICharacterSet::AddSet(const int* values, const char* const* names) { new ECICharacterSet(values, names); }

bool ECICharacterSet::InitializeTables() {
    FilledTables();
    return true;
}

// Gives "ISO-8859-1" for Latin-1, but "Big5" for Big5, whose second entry is the terminator. The
// list therefore needs at least one name.
const char* ECICharacterSet::Name() const { return names[1] != nullptr ? names[1] : names[0]; }

// The first number stands for the whole set, so a set found by 170 reports 27.
int ECICharacterSet::Value() const { return values[0]; }

// Ignores case, unlike ByName: "utf-8" matches the UTF-8 set here but finds nothing there.
bool ECICharacterSet::HasName(const std::string& name) const {
    for (const char* const* n = names; *n != nullptr; ++n)
        if (StringUtils::SameNameIgnoringCase(name, *n)) return true;
    return false;
}

ECICharacterSet* ECICharacterSet::ByValue(int value) {
    // Numbers within the range can still have no set; 14 passes this check and gives null from the
    // map.
    if (value < 0 || value > 899) return nullptr;
    const auto& map = FilledTables().byValue;
    auto it = map.find(value);
    return it == map.end() ? nullptr : it->second;
}

// BINARY is answered before the table is consulted, so it needs no registered set. Callers must
// handle null for any other number without a set.
const char* ECICharacterSet::SegmentSetName(int value) {
    if (value == BINARY) return StringUtils::ASCII;
    const ECICharacterSet* set = ByValue(value);
    return set != nullptr ? set->Name() : nullptr;
}

// The key must match a registered spelling exactly, including case. The find leaves the map
// unchanged, where operator[] would insert a null set for an unknown name.
ECICharacterSet* ECICharacterSet::ByName(const std::string& name) {
    const auto& map = FilledTables().byName;
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
