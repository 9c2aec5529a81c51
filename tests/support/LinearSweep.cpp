/*
 * Reads a tab-separated list of linear symbols, plans a fixed set of drawings for each list index,
 * renders them, and picks out the readings whose type the symbol does not accept. LoadSweepSymbols
 * supplies the module matrix and the accepted types, and SweepDrawings the scale, margin, turn and
 * bar height. SweepDrawing::Draw joins the two into an image for SweepDecode, whose results go to
 * CrossReadings. The pseudo-random choices depend on the index, scale and margin alone, so a
 * drawing can be made again from its index.
 */
#include "support/LinearSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "records/Symbologies.h"
#include "support/EndToEnd.h"
#include "support/TestData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The type of a command-line name, -1 for "-", -2 for a name not in the table.
int TypeOfName(const std::string& name) {
    if (name == "-") return -1;
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (name == row.name) return row.type;
    // Kept apart from -1 so that the loader can refuse an unknown name while letting "-" through.
    return -2;
}

// A trailing separator counts as one more empty field, which getline alone would drop: "a,b,"
// gives "a", "b" and "". An empty string gives no fields, so an empty list of names is valid.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(s);
    while (std::getline(in, field, separator)) out.push_back(field);
    if (!s.empty() && s.back() == separator) out.emplace_back();
    return out;
}

// A number in [0, 1) from the drawing's key: the same everywhere (no library
// distribution, whose results differ between standard libraries).
double Unit(uint64_t key) {
    // SplitMix64's increment and mixing steps, which spread neighbouring keys over unrelated
    // values. They rely on unsigned 64-bit wrap-around.
    key += 0x9e3779b97f4a7c15ull;
    key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ull;
    key = (key ^ (key >> 27)) * 0x94d049bb133111ebull;
    key ^= key >> 31;
    // The top 53 bits over 2^53 fit a double exactly, so the result stays below 1, and Unit(k) * 5
    // cut to an int is at most 4, a valid index.
    return static_cast<double>(key >> 11) / 9007199254740992.0;
}

}  // namespace

bool SweepSymbol::Accepts(int type) const { return std::find(accepted.begin(), accepted.end(), type) != accepted.end(); }

std::vector<SweepSymbol> LoadSweepSymbols(const std::string& path) {
    std::ifstream file(path);
    std::vector<SweepSymbol> out;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '\t');
        // One bad line discards the whole list, so a damaged file cannot pass as a shorter sweep.
        if (f.size() != 6) return {};
        SweepSymbol s;
        s.label = f[0];
        s.drawn = TypeOfName(f[1]);
        if (s.drawn < -1) return {};
        // A symbol drawn as "-" adds no type of its own; only the names in the third field are
        // accepted for it.
        if (s.drawn >= 0) s.accepted.push_back(s.drawn);
        for (const std::string& name : Split(f[2], ',')) {
            const int type = TypeOfName(name);
            if (type < -1) return {};
            if (type >= 0) s.accepted.push_back(type);
        }
        s.args = f[3];
        s.payload = f[4];
        s.matrix = ParseZintDump(f[5]);
        // A linear symbol is a single row of modules; its bars get their height only in Draw.
        if (s.matrix.Empty() || s.matrix.height != 1) return {};
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<SweepSymbol> LoadSweepSymbols() { return LoadSweepSymbols(TestDataPath("sweep/linear.txt")); }

GreyImage SweepDrawing::Draw(const ModuleMatrix& matrix) const {
    RenderOptions o;
    o.moduleSize = 2.0f * static_cast<float>(scale);
    o.quietZone = margin ? kSweepMargin : 0.0f;
    o.barHeight = barHeight;
    // Four pixels or more a module need fewer sub-samples for their edges.
    o.supersample = scale == 1 ? 4 : 2;
    switch (turn) {
        case SweepTurn::None: break;
        case SweepTurn::Quarter: o.rotationDeg = 90.0f; break;
        case SweepTurn::Half: o.rotationDeg = 180.0f; break;
        case SweepTurn::ThreeQuarters: o.rotationDeg = 270.0f; break;
        case SweepTurn::Slant: o.rotationDeg = degrees; break;
        case SweepTurn::Perspective: {
            // The symbol's corners: one end's bars shortened by the keystone on both
            // sides, the whole turned about its centre and laid inside the margin.
            const double w = matrix.width * o.moduleSize, h = barHeight * o.moduleSize;
            // Each side loses half of the shortening: with keystone 0.1 and h 100, k is 5 and the
            // right end spans -45 to 45, 90 pixels against 100 at the left.
            const double k = keystone * h / 2.0;
            const double box[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2 + k}, {w / 2, h / 2 - k}, {-w / 2, h / 2}};
            const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
            double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            double x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                x[i] = c * box[i][0] - s * box[i][1];
                y[i] = s * box[i][0] + c * box[i][1];
                minX = std::min(minX, x[i]), maxX = std::max(maxX, x[i]);
                minY = std::min(minY, y[i]), maxY = std::max(maxY, y[i]);
            }
            // The margin is in modules, the corners in pixels. Turning about the origin leaves
            // some corners negative, so the smallest x and y are subtracted below and the box
            // starts at (pad, pad).
            const double pad = o.quietZone * o.moduleSize;
            o.useCorners = true;
            for (int i = 0; i < 4; ++i) {
                o.corners[i].x = static_cast<float>(x[i] - minX + pad);
                o.corners[i].y = static_cast<float>(y[i] - minY + pad);
            }
            o.canvasWidth = static_cast<int>(std::ceil(maxX - minX + 2 * pad));
            o.canvasHeight = static_cast<int>(std::ceil(maxY - minY + 2 * pad));
            break;
        }
    }
    return Render(matrix, o);
}

std::string SweepDrawing::Describe() const {
    // Indexed by the enum's value, so the order must follow SweepTurn.
    static const char* const kTurns[] = {"straight", "turned 90", "turned 180", "turned 270", "slanted", "perspective"};
    char text[160];
    std::snprintf(text, sizeof text, "scale %d, %s, %s", scale, margin ? "margin" : "flush",
                  kTurns[static_cast<int>(turn)]);
    std::string s = text;
    if (turn == SweepTurn::Slant || turn == SweepTurn::Perspective) {
        std::snprintf(text, sizeof text, " %.1f deg", static_cast<double>(degrees));
        s += text;
    }
    if (turn == SweepTurn::Perspective) {
        std::snprintf(text, sizeof text, " keystone %.2f", static_cast<double>(keystone));
        s += text;
    }
    std::snprintf(text, sizeof text, ", bars %.0f modules", static_cast<double>(barHeight));
    return s + text;
}

std::vector<SweepDrawing> SweepDrawings(size_t index) {
    static const SweepTurn kOthers[] = {SweepTurn::Quarter, SweepTurn::Half, SweepTurn::ThreeQuarters,
                                        SweepTurn::Slant, SweepTurn::Perspective};
    static const float kBarHeights[] = {12.0f, 25.0f, 50.0f};
    std::vector<SweepDrawing> out;
    for (int scale = 1; scale <= 4; ++scale)
        for (int margin = 1; margin >= 0; --margin) {
            // Scale and margin make a code from 2 to 9, which fits in the 8 bits below the index:
            // index 3 at scale 2 with a margin gives 768 + 5 = 773.
            const uint64_t key = (static_cast<uint64_t>(index) << 8) | static_cast<uint64_t>(scale << 1 | margin);
            // Two of the five other turns, never the same one twice.
            const int first = static_cast<int>(Unit(key * 8 + 0) * 5);
            // Moves 1 to 4 places on round the five entries, so it cannot come back to `first`:
            // first 3 and a draw of 2 give (3 + 1 + 2) % 5 = 1.
            const int second = (first + 1 + static_cast<int>(Unit(key * 8 + 1) * 4)) % 5;
            const SweepTurn turns[] = {SweepTurn::None, kOthers[first], kOthers[second]};
            for (int t = 0; t < 3; ++t) {
                SweepDrawing d;
                d.scale = scale;
                d.margin = margin != 0;
                d.turn = turns[t];
                // Offsets 0 and 1 chose the turns, and the three drawings take 2 to 7, so no draw
                // shares a key. The + 100 and + 101 below reach codes 14 to 22, which no scale and
                // margin has.
                const uint64_t k = key * 8 + 2 + static_cast<uint64_t>(t) * 2;
                d.barHeight = kBarHeights[static_cast<int>(Unit(k) * 3)];
                const double quarter = 90.0 * static_cast<int>(Unit(k + 1) * 4);
                if (d.turn == SweepTurn::Slant) {
                    // Between 2 and 12 degrees to either side, so a slant never falls on a quarter
                    // turn: quarter 90 and off 5 give 85 or 95.
                    const double off = 2.0 + 10.0 * Unit(k + 100);
                    d.degrees = static_cast<float>(quarter + (Unit(k + 101) < 0.5 ? -off : off));
                } else if (d.turn == SweepTurn::Perspective) {
                    // Within 5 degrees of a quarter turn; the keystone of 0.03 to 0.12 keeps one
                    // end shorter even when the angle is nearly straight.
                    d.degrees = static_cast<float>(quarter - 5.0 + 10.0 * Unit(k + 100));
                    d.keystone = static_cast<float>(0.03 + 0.09 * Unit(k + 101));
                }
                out.push_back(d);
            }
        }
    return out;
}

std::vector<BaseResult> SweepDecode(const GreyImage& image, int speed) { return DecodeFrameAt(image, speed, {}, true); }

// Readings keep their order. An unread symbol gives an empty list, so it does not count as
// misread.
std::vector<BaseResult> CrossReadings(const SweepSymbol& symbol, const std::vector<BaseResult>& results) {
    std::vector<BaseResult> out;
    for (const BaseResult& r : results)
        if (!symbol.Accepts(r.barcodeType)) out.push_back(r);
    return out;
}

std::string SweepTypeName(int type) {
    if (type == -1) return "-";
    const NSVexilon::SymbologyRow* row = NSVexilon::FindSymbology(type);
    return row != nullptr ? row->name : std::to_string(type);
}
