#pragma once
// Attaches the quality documents and the approved forms to the program's shell.
#include "core/registry.h"

namespace vrn_quality {

void RegisterDocumentsAndForms(vrn_main::Registry& registry);

} // namespace vrn_quality
