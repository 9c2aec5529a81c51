// Synthetic AAMVA payloads for the parser tests. Every name, number and address in them is
// made up.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "parsers/ParserAAMVA.h"

namespace aamvatest {

struct Subfile {
    std::string type;
    std::string body;  // the elements, their separators and the closing terminator
};

// Writes one designator from the subfile type, offset and length.
using Designator = std::function<std::string(const std::string& type, int offset, int length)>;

inline std::string StandardDesignator(const std::string& type, int offset, int length) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d%04d", offset % 10000, length % 10000);
    return type + digits;
}

// The header, one designator per subfile with its true offset and length, then the subfiles.
inline std::string Assemble(const std::string& header, const std::vector<Subfile>& subfiles,
                            const Designator& designator = StandardDesignator) {
    const int designatorLength = static_cast<int>(designator("XX", 0, 0).size());
    int offset = static_cast<int>(header.size()) + designatorLength * static_cast<int>(subfiles.size());
    std::string designators, data;
    for (const Subfile& s : subfiles) {
        const int length = static_cast<int>(s.type.size() + s.body.size());
        designators += designator(s.type, offset, length);
        data += s.type + s.body;
        offset += length;
    }
    return header + designators + data;
}

// A 2016 header: separators, "ANSI ", IIN, AVN, JVN and the number of entries.
inline std::string Header2016(const std::string& iin, const std::string& avn, int entries) {
    char ne[8];
    std::snprintf(ne, sizeof ne, "%02d", entries);
    return std::string("@\n\x1e\rANSI ") + iin + avn + "01" + ne;
}

// A 2016 licence body: every mandatory element of version 9 and a few optional ones.
inline const std::string& Licence2016Body() {
    static const std::string body =
        "DCAC\nDCBNONE\nDCDNONE\nDBA07012030\nDCSSAMPLE\nDACALEX\nDADJORDAN\nDBD07012022\nDBB01311990\nDBC2\n"
        "DAYBRO\nDAU069 IN\nDAG100 TEST ST\nDAISPRINGFIELD\nDAJCA\nDAK900010000  \nDAQD1234567\n"
        "DCF0123456789ABCDEF\nDCGUSA\nDDEN\nDDFN\nDDGN\nDAHAPT 4\nDAZBRO\nDCK00000000001\nDDAF\nDDB09302017\nDDK1\r";
    return body;
}

// A 2016 licence of California with a licence subfile and a jurisdiction subfile.
inline std::string Licence2016() {
    return Assemble(Header2016("636014", "09", 2), {{"DL", Licence2016Body()}, {"ZC", "ZCAGOLD\nZCBX\r"}});
}

// A 2006 vehicle document: vehicle history first, then registration.
inline std::string Vehicle2006() {
    return Assemble(std::string("@\n\x1e\rAAMVA636000") + "01" + "02",
                    {{"VH", "VAD1HGCM82633A004352\nVAKHOND\nVAL2003\nVBC2\r"},
                     {"RG", "RBB20230101\nRAG20240101\nRAMABC1234\nRBDSAMPLE\nVBDBLK\r"}});
}

// What ParseCardData did with the structures of the payload's file type.
struct Outcome {
    int result = -1;
    int fileType = -1;
    int accepted = -1;  // index of the structure that was accepted
    std::vector<NSVexilon::DataEncodingStructure> structures;
    std::string text, json;
};

inline Outcome ParseWithStructures(const std::string& payload) {
    Outcome o;
    o.fileType = NSVexilon::ParserAAMVA::PreParseHeader(payload);
    if (o.fileType < 0) return o;
    o.structures = NSVexilon::DataEncodingStructuresFor(static_cast<NSVexilon::FileType>(o.fileType));
    std::vector<NSVexilon::DataEncodingStructure*> order;
    for (auto& s : o.structures) order.push_back(&s);
    NSVexilon::ParserAAMVA parser(payload);
    o.result = parser.ParseCardData(order);
    o.text = parser.Text();
    o.json = parser.Json();
    // The structures are tried in order and the driver stops at the accepted one: it is the
    // last whose header was read at all.
    if (o.result >= 0)
        for (size_t k = 0; k < o.structures.size(); ++k) {
            const auto& h = o.structures[k].header;
            if (h.errorCode != 0 || !h.iinText.empty()) o.accepted = static_cast<int>(k);
        }
    return o;
}

inline bool HasWarning(const NSVexilon::DataEncodingStructure& s, const std::string& text) {
    for (const std::string& w : s.warnings)
        if (w == text) return true;
    return false;
}

}  // namespace aamvatest
