#pragma once
// The summary-of-changes dialog.
#include "changes/changecontrol.h"

#include <optional>

class QWidget;

namespace vrn_changes {

// Shows the summary-of-changes dialog for one save and writes nothing:
// the accepted summary, or nothing when cancelled. `typed`, the summary of a
// save that failed, is offered again as it was typed.
std::optional<ChangeSummary> AskChangeSummary(qint32 revision, qint32 itemId, qint32 processFlag,
                                              const QString& fileTitle, QWidget* parent = nullptr,
                                              const std::optional<ChangeSummary>& typed = std::nullopt);

// The whole operation as the editors call it: asks, then writes the row (and
// removes the audits when asked); true when the user confirmed and it was written.
bool PromptChanges(qint32 revision, qint32 itemId, qint32 processFlag, const QString& fileTitle,
                   QWidget* parent = nullptr);

} // namespace vrn_changes
