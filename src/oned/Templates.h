// UPC/EAN template sets read by the template-matching reader.
#pragma once

class Templates {
public:
    // Builds the process-wide template sets once; later and concurrent calls return
    // when the sets exist.
    static void InitTemplatesSets();
};
