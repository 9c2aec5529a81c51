// Working and result block of one QR or Micro QR attempt.
#pragma once

#include <string>

#include "core/VXImage.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"

enum QRType { QRTypeStandard = 0, QRTypeMicro = 1 };

class QRContainer {
public:
    QRContainer(VXImage* image, VXFindersQR finders);  // triplet road
    QRContainer(VXImage* image, VXFinder finder);      // Micro road
    QRContainer(VXImage* image, Boundary2DResult boundary);  // boundary road
    ~QRContainer() = default;
    QRContainer(const QRContainer&) = delete;
    QRContainer& operator=(const QRContainer&) = delete;

    VXFindersQR finders;
    VXFinder finder;
    VXImage* image = nullptr;
    int isMicro = QRTypeStandard;
    int inverted = 0;
    int threshold = 128;
    NSVexilon::Config* config = nullptr;
    int sequenceLastIndex = -1;
    int sequenceIndex = -1;
    int sequenceParity = -1;
    int codeParity = -1;
    std::string characterSet;
    VXPoint corners[4];
    BaseResult result;
};
