// Per-region driver of the 1D decoders: parallel scan lines across one region, each
// sampled at a few grey thresholds; every decoder caches the starts it sees on them,
// then groups, grows and follows them into chains and decodes the chains. The decoded
// symbols of all decoders are collected in `results`, one per place.
#pragma once

#include <memory>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXBarsAngle.h"
#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "oned/OnedBase.h"
#include "oned/Templates.h"
#include "oned/VXSymbology.h"
#include "records/BaseResult.h"
#include "records/Config.h"

class OnedMain {
public:
    // Makes one decoder per decoder class the list asks for, in the list's order.
    OnedMain(VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies, NSVexilon::Config* config);
    ~OnedMain();
    OnedMain(const OnedMain&) = delete;
    OnedMain& operator=(const OnedMain&) = delete;

    // Reads the region; leaves every decoded symbol in `results`.
    void Scan();
    // Lets every decoder cache the starts it finds on the line's current split, read
    // in both directions. Always 0.
    int CheckStartsOnLine(ScanLine* line);
    // Adds the decoded chains of decoder `index` to results; a longer reading of the
    // same place replaces a shorter one.
    void ProcessSymbologyResults(int index, std::vector<BaseResult>& results);
    bool SymbologyActive(VXSymbology symbology) const;
    // The outline spanned by the two line reads whose start points lie farthest apart:
    // corners 0 and 1 the start and stop of the first, 2 and 3 the stop and start of
    // the second. Needs two or more reads.
    static VXQuad GetLocationFromTMResults(std::vector<TMLineScanResult>& lineResults);

    VXRegion* region;
    VXImage* image;
    std::vector<VXSymbology> symbologies;
    NSVexilon::Config* config;
    std::vector<std::unique_ptr<OnedBase>> decoders;
    std::vector<ScanLine*> scanLines;  // views of lineStore_ while Scan runs
    std::vector<BaseResult> results;

private:
    // Fills `decoders` anew: one per decoder class the list asks for.
    void MakeDecoders();
    // Lays the region's lines from a1 to b1 (side A-B lengthened), offset towards the
    // side D-C, and runs every decoder's passes over them into `results`.
    void ReadLines(VXPoint a1, VXPoint b1);
    // How much farther (in pixels) the lines laid less than twelve of their narrowest
    // bars beyond the region (`overhang`, in pixels) must reach at their ends so that
    // each light run that ends one inside the frame spans that many, and one that ends
    // inside a bar reaches that far beyond the region; 0 when every one does.
    float QuietZoneShortfall(float overhang);
    // When the element decoders read nothing in a sharp region: reads UPC/EAN by
    // templates on the scan lines and adds one result where three line reads agree.
    void TemplatePass();
    // The region's lines end a tenth or a fifth of its length beyond it, while an
    // add-on lies up to 12 modules after its symbol and spans up to 47 more. After the
    // decoder at `index` has decoded its chains, each symbol it read without an add-on
    // is followed again from its end guard on the same lines lengthened as far as an
    // add-on can reach (clipped to the frame), and what that reads joins `results`.
    // Only decoded UPC/EAN symbols pay for the longer lines.
    void FollowAddOnsFarther(size_t index);

    // One split of the first line and the start positions each decoder's search let
    // through on it, per decoder and direction (forwards first).
    struct SplitStarts {
        ScanLineElements key;  // the split's scalars; its arrays are copied below
        std::vector<float> widths;
        std::vector<uint8_t> colors;
        std::vector<std::vector<int>> starts;
    };
    // Copies the line's current split into memo and clears its positions.
    void KeepSplit(const ScanLine& line, SplitStarts& memo) const;
    static bool SameSplit(const ScanLineElements& split, const SplitStarts& memo);
    // CheckStartsOnLine, each decoder recording its start positions into record or
    // trying only those of replay (either may be null).
    void CheckStartsOnLine(ScanLine* line, SplitStarts* record, const SplitStarts* replay);

    // Where each line of scanLines was laid before the frame cropped it.
    struct LaidLine {
        VXPoint from;
        VXPoint to;
    };
    std::vector<LaidLine> laid_;
    std::vector<std::unique_ptr<ScanLine>> lineStore_;
    // Bar directions the decoders measured along a frame one pixel high (wide).
    VXBarsAngleMemo barsAngles_;
    VXQuietStartsMemo quietStarts_;
};
