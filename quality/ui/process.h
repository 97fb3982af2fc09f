#pragma once
// Opening a quality process in the process editor.
#include "data/qualityprocedures.h"

namespace vrn_quality {

// Fills the one process editor with the row and shows it (not modal). isNew
// is true only when the caller has just inserted the process, so that Cancel
// offers to delete it again.
void OpenProcedureForm(const dba::QualityProceduresRecord& process, bool isNew);

} // namespace vrn_quality
