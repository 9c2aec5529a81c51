#include "EngineFakes.h"

#include "support/Regions.h"

#include <cstring>

int64_t FakeClock::now = 0;

BaseResult MakeResult(int type, const std::string& payload, float x0, float y0, float x1, float y1) {
    BaseResult r;
    r.barcodeType = type;
    r.decoderType = type;
    r.binaryData.assign(payload.begin(), payload.end());
    r.textualData = payload;
    r.location[0].x = x0;
    r.location[0].y = y0;
    r.location[1].x = x1;
    r.location[1].y = y0;
    r.location[2].x = x1;
    r.location[2].y = y1;
    r.location[3].x = x0;
    r.location[3].y = y1;
    return r;
}

static VXImage* Filled(int w, int h, uint8_t fill) {
    VXImage* im = VXNewImage(w, h);
    std::memset(im->data, fill, static_cast<size_t>(w) * h);
    return im;
}

std::unique_ptr<VXImagesSet> MakeImagesSet(int w, int h, uint8_t fill) {
    auto set = std::make_unique<VXImagesSet>();
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
        set->grey[l] = Filled(w >> l, h >> l, fill);
        set->fixed[l] = Filled(w >> l, h >> l, fill);
        set->angles[l] = Filled(w >> l, h >> l, 0);
        set->magnitudes[l] = Filled(w >> l, h >> l, 0);
    }
    return set;
}

VXRegion MakeRegion(float x0, float y0, float x1, float y1, float score, int kind, float scale) {
    VXRegion r = RegionBox(x0, y0, x1, y1, scale, score);
    r.kind = kind;
    return r;
}

std::string FakeDecoders::Name(const VXImage* image) const {
    auto it = imageNames.find(image);
    if (it != imageNames.end()) return it->second;
    if (set != nullptr) {
        for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
            if (image == set->grey[l]) return "grey" + std::to_string(l);
            if (image == set->fixed[l]) return "fixed" + std::to_string(l);
        }
    }
    return "?";
}

VXDecoderPorts FakeDecoders::Ports() {
    VXDecoderPorts p;
    auto ask = [this](const std::string& road, VXImage* image, int scale, BaseResult* out) {
        return answer ? answer(road, image, scale, out) : false;
    };
    p.processImage = [this](VXImage* frame, int, NSVexilon::Config*) {
        if (process) return process(frame);
        auto* r = new VXImageProcessingResult();
        r->set = new VXImagesSet();
        return r;
    };
    p.findFinders = [this](VXRegion, VXImage*, std::vector<int> thresholds, int kinds, int rowStep) {
        log.push_back("finders");
        finderThresholds.push_back(thresholds);
        finderKinds.push_back(kinds);
        finderRowSteps.push_back(rowStep);
        return finders;
    };
    p.qrTriplets = [this](std::vector<VXFinder>*) {
        log.push_back("triplets");
        return triplets;
    };
    p.aztec = [this, ask](VXImage* image, VXFinder* f, NSVexilon::Config*, BaseResult* out) {
        log.push_back("aztec" + std::to_string(f->index));
        return ask("aztec", image, 0, out);
    };
    p.qrStandard = [this, ask](VXImage* image, const VXFindersQR& t, NSVexilon::Config*, BaseResult* out) {
        log.push_back("qr" + std::to_string(t.finders[0].index) + std::to_string(t.finders[1].index) +
                      std::to_string(t.finders[2].index));
        return ask("qr", image, 0, out);
    };
    p.qrMicro = [this, ask](VXImage* image, const VXFinder& f, NSVexilon::Config*, BaseResult* out) {
        log.push_back("micro" + std::to_string(f.index));
        return ask("micro", image, 0, out);
    };
    p.detectBoundaries = [this](NSVexilon::Config*, VXImage*, VXRegion*, float, int, int) {
        log.push_back("boundary");
        return boundary;
    };
    p.qrByBoundary = [this, ask](VXImage* image, const Boundary2DResult&, NSVexilon::Config*, BaseResult* out) {
        log.push_back("qrboundary");
        return ask("qrboundary", image, 0, out);
    };
    p.datamatrix = [this, ask](VXImage* image, VXImagesSet*, VXRegion*, NSVexilon::Config*, int scale, int,
                               BaseResult* out) {
        log.push_back("dm:" + Name(image));
        scales.push_back(scale);
        return ask("dm", image, scale, out);
    };
    p.regionDotsInfo = [this](VXRegion&, VXImage&) {
        log.push_back("dots");
        VXDotsInfo info;
        info.angle1 = latticeAngle;
        info.valid = 1;
        return info;
    };
    auto morph = [this](const std::string& kind, std::vector<VXImage*> from, VXImage* dst) {
        ++morphologyCalls;
        int pass = 1;
        std::string src = Name(from[0]);
        if (src.rfind(kind, 0) == 0) pass = std::stoi(src.substr(kind.size())) + 1;
        imageNames[dst] = kind + std::to_string(pass);
        log.push_back("make:" + imageNames[dst] + "<" + src);
    };
    p.erode = [morph](VXImage* src, VXImage* dst, VXRegion*) { morph("eroded", {src}, dst); };
    p.dilate = [morph](VXImage* src, VXImage* dst, VXRegion*) { morph("dilated", {src}, dst); };
    p.combine = [this](VXImage* dilated, VXImage*, VXImage* dst, VXRegion*) {
        ++morphologyCalls;
        const std::string d = Name(dilated);
        imageNames[dst] = "combined" + d.substr(std::string("dilated").size());
        log.push_back("make:" + imageNames[dst]);
    };
    p.onedScan = [this](VXImage* image, VXRegion* region, std::vector<VXSymbology> list, NSVexilon::Config*) {
        log.push_back("oned:" + Name(image));
        onedLists.push_back(list);
        onedDone.push_back(region->done);
        return oned ? oned(image, region) : std::vector<BaseResult>{};
    };
    p.correctLocation = [this](VXPoint*, std::vector<VXPoint>&) {
        ++correctLocationCalls;
        return 0;
    };
    p.dotcode = [this, ask](VXImage* image, VXImagesSet*, VXRegion*, NSVexilon::Config*, int scale,
                            std::vector<BaseResult>*) {
        log.push_back("dotcode");
        BaseResult out;
        return ask("dotcode", image, scale, &out) ? 1 : 0;
    };
    p.pdfColumns = [this](VXImage*, VXImage*, VXImage*, VXRegion&, float, int strips) {
        log.push_back("pdfcolumns");
        pdfStrips.push_back(strips);
        return std::vector<VXPDFPreLocation>(1);
    };
    p.pdf = [this, ask](VXImage* image, std::vector<VXPDFPreLocation>, NSVexilon::Config*, BaseResult* out) {
        log.push_back("pdf");
        return ask("pdf", image, 0, out);
    };
    p.parse = [](NSVexilon::Config&, BaseResult&) { return 2; };
    return p;
}
