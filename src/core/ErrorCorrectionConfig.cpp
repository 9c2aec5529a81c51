/*
 * Computes the GF(929) and GF(113) tables at compile time and exports them.
 */
#include "core/ErrorCorrectionConfig.h"

constexpr ErrorCorrectionConfig pdfErrorCorrectionConfig = BuildErrorCorrectionConfig(929);
constexpr ErrorCorrectionConfig dotcodeErrorCorrectionConfig = BuildErrorCorrectionConfig(113);
