#pragma once
// Attaches the quality-system tree and the import of processes to the shell.
#include "core/registry.h"

namespace vrn_quality {

void RegisterTreeAndImport(vrn_main::Registry& registry);

// View > Quality System Tree: rebuilds the tree and shows its window, for
// users with the tree right.
void ShowQualityTree();

} // namespace vrn_quality
