#pragma once
// The one transaction in which the editors save a changed item and the last
// approval of an item is recorded.
#include "data/transaction.h"

namespace vrn_changes {

using dba::WriteInOneTransaction;

} // namespace vrn_changes
