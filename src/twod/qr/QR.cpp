#include "twod/qr/QR.h"

QR::QR(VXImage* image, Boundary2DResult boundary, NSVexilon::Config* config)
    : container(new QRContainer(image, boundary)), ownsContainer(true) {
    container->image = image;
    container->config = config;
}

QR::QR(QRContainer* container_) : container(container_), ownsContainer(false) {}

QR::~QR() {
    if (ownsContainer) delete container;
}

// The QR detectors are not built yet: no road reads a symbol.
int QR::DecodeStandard() {
    found = 0;
    return 0;
}

int QR::DecodeMicro() {
    found = 0;
    return 0;
}

int QR::DecodeByBoundary(Boundary2DResult) {
    found = 0;
    return 0;
}
