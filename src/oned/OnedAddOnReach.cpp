// Lines that reach an add-on: a UPC/EAN symbol read without one is followed again from
// its end guard on the region's lines lengthened as far as an add-on can lie.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/VXGeometry.h"
#include "oned/OnedMain.h"
#include "oned/UpcEan.h"

void OnedMain::FollowAddOnsFarther(size_t index) {
    if (index >= decoders.size() || region == nullptr || image == nullptr || config == nullptr) return;
    OnedBase& dec = *decoders[index];
    // Following along the bars builds its own lines from each end guard, long enough
    // for an add-on; only following on the region's lines needs them longer.
    if (dec.hasAddOn == 0 || config->enableMisshaped1D != 0) return;
    if (scanLines.empty() || laid_.size() != scanLines.size()) return;

    // Positions along the lines, which run parallel to the side from corner 0 to
    // corner 1, in that direction.
    const VXPoint a = region->corners[0], b = region->corners[1];
    const float side = VXDistanceBetweenTwoPoints(a, b);
    if (!(side >= 1.0f)) return;
    const float ux = (b.x - a.x) / side, uy = (b.y - a.y) / side;
    auto along = [&](const VXPoint& p) { return (p.x - a.x) * ux + (p.y - a.y) * uy; };

    // How far the lines must reach before and after the region: beyond the end of each
    // symbol read without an add-on, on the side its reading runs to.
    float before = std::numeric_limits<float>::infinity();
    float after = -std::numeric_limits<float>::infinity();
    // Blocks of chains read with their add-on: an end guard among them has shown it.
    std::vector<int> withAddOn;
    for (const VXOnedDetectorResult& r : dec.detectorResults)
        if (r.valid == 1 && !(UpcEan::AddOnReach(r) > 0.0f))
            withAddOn.insert(withAddOn.end(), r.blockIndices.begin(), r.blockIndices.end());
    std::vector<int> ends;
    for (const VXOnedDetectorResult& r : dec.detectorResults) {
        const float reach = UpcEan::AddOnReach(r);
        if (!(reach > 0.0f) || r.blockIndices.empty()) continue;
        const int endGuard = r.blockIndices.back();
        if (std::find(withAddOn.begin(), withAddOn.end(), endGuard) != withAddOn.end()) continue;
        // location: start and end of the symbol on its first line (0, 1) and on its
        // last (3, 2).
        const float start = along(r.location[0]) + along(r.location[3]);
        const float end1 = along(r.location[1]), end2 = along(r.location[2]);
        if (end1 + end2 >= start)
            after = std::max(after, std::max(end1, end2) + reach);
        else
            before = std::min(before, std::min(end1, end2) - reach);
        if (std::find(ends.begin(), ends.end(), endGuard) == ends.end()) ends.push_back(endGuard);
    }
    if (ends.empty()) return;

    std::vector<std::unique_ptr<ScanLine>> store;
    std::vector<ScanLine*> longer;
    bool reachesFarther = false;
    for (size_t k = 0; k < scanLines.size(); ++k) {
        VXPoint from = laid_[k].from, to = laid_[k].to;
        const float spacing = scanLines[k]->spacing;
        // Lengthened at its start by whole steps, the line keeps its samples where
        // they were.
        float grow = std::max(0.0f, along(from) - before);
        if (spacing > 0.0f) grow = std::ceil(grow / spacing) * spacing;
        if (std::isfinite(grow)) {
            from.x -= grow * ux;
            from.y -= grow * uy;
        }
        grow = std::max(0.0f, after - along(to));
        if (std::isfinite(grow)) {
            to.x += grow * ux;
            to.y += grow * uy;
        }
        // Along a frame one pixel high (wide) the first of them lends the others its
        // samples and splits, as the region's own first line does.
        const ScanLine* twin = store.empty() ? nullptr : store.front().get();
        auto line = std::make_unique<ScanLine>(region, image, from, to, spacing, twin);
        // It holds the whole line it lengthens, so it cannot come out empty; the list
        // must keep one line per laid line, which the following counts rows by.
        if (line->invalid || line->count <= 0) return;
        reachesFarther = reachesFarther || line->length > scanLines[k]->length + 1.0f;
        longer.push_back(line.get());
        store.push_back(std::move(line));
    }
    // Lines that already end at the frame or beyond the add-on find nothing new.
    if (!reachesFarther) return;

    dec.scanLines = &longer;
    for (int e : ends) {
        // What the short lines showed after the end guard is searched again in full.
        dec.blocks[static_cast<size_t>(e)].children.clear();
        dec.CheckNextCharacterOnScanlines(e);
    }
    dec.scanLines = &scanLines;
    dec.chains.clear();
    dec.BuildDetectionResults();
    ProcessSymbologyResults(static_cast<int>(index), results);
}
