/*
 * Sets up a container for each road, keeping what its caller supplies and leaving other fields at
 * their defaults.
 */
#include "twod/qr/QRContainer.h"

QRContainer::QRContainer(VXImage* image_, VXFindersQR finders_) : finders(finders_), image(image_) {}

QRContainer::QRContainer(VXImage* image_, VXFinder finder_)
    : finder(finder_), image(image_), isMicro(QRTypeMicro), threshold(finder_.threshold) {}

QRContainer::QRContainer(VXImage* image_, Boundary2DResult) : image(image_) {}
