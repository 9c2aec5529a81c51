/*
 * Condenses a configuration into the few switches that preprocessing works from; a null one leaves
 * the options as constructed.
 */
#include "records/PreprocessingOptions.h"

VXPreprocessingOptions VXPreprocessingOptionsFor(const NSVexilon::Config* config) {
    VXPreprocessingOptions options;
    if (config == nullptr) return options;
    options.datamatrix = config->datamatrixConfig.enabled;
    options.directPartMarking = config->datamatrixConfig.enabled && config->datamatrixConfig.dpmMode != 0;
    options.dotcode = config->dotcodeConfig.enabled;
    // The size covers decoders of every family, so enabling any second symbology clears this.
    options.dotcodeAlone = config->dotcodeConfig.enabled && config->GetEnabledDecoders().size() == 1;
    options.vinBands = config->code39Config.enabled && config->enableVINRestrictions != 0;
    // Linear rows are those with a scan position of 0 or more.
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (row.scanPosition >= 0 && config->IsEnabled(row.type)) options.linear = true;
    options.decodingSpeed = config->decodingSpeed;
    return options;
}
