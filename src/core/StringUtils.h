// Character-set names and the guess of the character set of unlabelled payload bytes.
#pragma once

#include <map>
#include <string>

class StringUtils {
public:
    static constexpr const char* PLATFORM_DEFAULT_ENCODING = "UTF-8";
    static constexpr const char* ASCII = "ASCII";
    static constexpr const char* SHIFT_JIS = "SHIFT_JIS";
    static constexpr const char* GB2312 = "GBK";
    static constexpr const char* EUC_JP = "EUC-JP";
    static constexpr const char* UTF8 = "UTF-8";
    static constexpr const char* ISO88591 = "ISO8859-1";
    static constexpr bool ASSUME_SHIFT_JIS = false;

    // The most plausible of "UTF-8", "ISO8859-1" and "SHIFT_JIS" for the bytes, unless
    // hints holds an entry under Hints::CHARACTER_SET: then that entry's text, which
    // stays valid as long as the entry does.
    static const char* GuessEncoding(const char* bytes, int length, const std::map<int, std::string>& hints);
    // The character set of payload bytes that no ECI designator labels, for the
    // symbologies whose default set is ISO-8859-1: "UTF-8" when the guess above takes
    // them for UTF-8, otherwise "ISO8859-1".
    static const char* GuessUtf8OrLatin1(const char* bytes, int length);
    // Character-set names compare without regard to case (ASCII letters).
    static bool SameNameIgnoringCase(const std::string& a, const char* b);
};
