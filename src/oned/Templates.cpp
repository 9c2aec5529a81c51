#include "oned/Templates.h"

#include <mutex>

namespace {
void BuildTemplateSets() {
    // The template sets are filled in by the UPC/EAN template reader.
}
}  // namespace

void Templates::InitTemplatesSets() {
    static std::once_flag once;
    std::call_once(once, BuildTemplateSets);
}
