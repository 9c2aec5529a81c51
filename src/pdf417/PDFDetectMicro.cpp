// MicroPDF417 detection is not built yet: the tables need nothing and no candidate
// is taken for a MicroPDF417 symbol.
#include "pdf417/PDF.h"
#include "pdf417/PDFDetector.h"

void PDF::StaticInitialize() {}

int PDFDetector::DetectMicro(VXPDFPreLocation&) { return 0; }
