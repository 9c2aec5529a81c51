#include "twod/qr/QR.h"

#include "records/Config.h"

QR::QR(VXImage* image, Boundary2DResult boundary, NSVexilon::Config* config)
    : container(new QRContainer(image, boundary)), detector(container), decoder(container), ownsContainer(true) {
    container->image = image;
    container->config = config;
}

QR::QR(QRContainer* container_)
    : container(container_), detector(container_), decoder(container_), ownsContainer(false) {}

QR::~QR() {
    if (ownsContainer) delete container;
}

void QR::Finish(int type, const char* name, bool withCharacterSet) {
    BaseResult& r = container->result;
    for (int k = 0; k < 4; ++k) r.location[k] = container->corners[k];
    r.barcodeType = type;
    r.decoderType = type;
    r.barcodeTypeName = name;
    // The Micro road leaves the character-set name empty.
    if (withCharacterSet) r.characterSet = container->characterSet;
    found = 1;
}

int QR::DecodeStandard() {
    found = 0;
    if (detector.DetectByTriplet() == 0) return 0;
    if (detector.DecodeSampled(decoder) == 0 && !(detector.SampleWithoutEdgeFit() && decoder.Decode() != 0) &&
        !(detector.SampleFromFindersWithoutStrays() && decoder.Decode() != 0))
        return 0;
    Finish(NSVexilon::QR, "QR", true);
    return 1;
}

int QR::DecodeMicro() {
    found = 0;
    // The finder as found: a second look measures it again from the start.
    const VXFinder finder = container->finder;
    // A grid that does not decode as sampled, with the frame's edge as the margin of
    // the modules it cuts, is read once more with what the frame shows of them.
    auto decode = [&] { return decoder.Decode() != 0 || decoder.DecodeCutModules() != 0; };
    if (detector.DetectMicroFromFinder() <= 0 || !decode()) {
        container->finder = finder;
        if (detector.DetectMicroOnEdgeCrossings() <= 0 || !decode()) return 0;
    }
    Finish(NSVexilon::QRMicro, "QR Micro", false);
    return 1;
}

int QR::DecodeByBoundary(Boundary2DResult boundary) {
    found = 0;
    const int kind = detector.DetectByBoundary(boundary);
    if (kind == 1) Finish(NSVexilon::QR, "QR", true);
    if (kind == 2) Finish(NSVexilon::QRMicro, "QR Micro", false);
    return found;
}
