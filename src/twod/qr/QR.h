// Front object of the QR and Micro QR roads: triplet, single finder, boundary. It
// holds a detector and a decoder that both work on one container.
#pragma once

#include "core/VXImage.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/qr/QRContainer.h"
#include "twod/qr/QRDecoder.h"
#include "twod/qr/QRDetector.h"

class QR {
public:
    // Boundary road: builds and owns its container.
    QR(VXImage* image, Boundary2DResult boundary, NSVexilon::Config* config);
    // Triplet and Micro roads: the caller built the container and keeps it.
    explicit QR(QRContainer* container);
    ~QR();
    QR(const QR&) = delete;
    QR& operator=(const QR&) = delete;

    // Each returns 1 and sets `found` when a symbol was read into container->result.
    int DecodeStandard();
    int DecodeMicro();
    int DecodeByBoundary(Boundary2DResult boundary);

    QRContainer* container;
    QRDetector detector;
    QRDecoder decoder;
    int found = 0;

private:
    // Copies the symbol's corners, types and name into the result.
    void Finish(int type, const char* name, bool withCharacterSet);

    bool ownsContainer;
};
