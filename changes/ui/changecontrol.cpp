#include "changes/ui/changecontrol.h"

#include "changes/ui/frmSaveExit.h"
#include "core/helpers.h"
#include "data/dba.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

namespace vrn_changes {

std::optional<ChangeSummary> AskChangeSummary(qint32 revision, qint32 itemId, qint32 processFlag,
                                              const QString& fileTitle, QWidget* parent,
                                              const std::optional<ChangeSummary>& typed)
{
    const bool again = typed && typed->itemId == itemId && typed->processFlag == processFlag;
    // A summary offered again keeps the stamp it was typed under: its line
    // holds that stamp, and a later one would refuse it as no summary at all.
    const QDateTime now = again ? typed->stampedAt : dba::Now();
    const ChangeSummaryDraft draft = DraftChangeSummary(revision, itemId, processFlag, now);
    const bool process = processFlag == 1;
    const QString word = process ? QStringLiteral("process") : QStringLiteral("document");

    auto dlg = std::make_unique<frmSaveExit>(parent);
    dlg->setWindowTitle(QStringLiteral("Save Changes to ")
                        + (process ? QStringLiteral("Quality Process") : QStringLiteral("Document")));
    dlg->Label1->setText(QStringLiteral("This ") + word
                         + QStringLiteral(" has been changed.  In order to save the changes, you must fill in a "
                                          "description of the changes made.\nIf you save the changes, the Process "
                                          "will be marked unapproved until the changes are re-approved by the "
                                          "appropriate persons."));
    dlg->Check1->setEnabled(process);
    dlg->Check1->setChecked(false);
    dlg->SetPrefill(draft.prefill);
    // The earlier lines as the box gives them back: the stamp's part of the
    // prefill holds no line break, so it ends the box's text unchanged.
    const QString shownEarlier = dlg->lblCompare.chopped(draft.prefill.size() - draft.earlier.size());
    if (again) {
        // What was typed for a save that failed, under the earlier lines as
        // they are now (another user may have added one): checked against
        // today's line as a fresh one is.
        QString shown = typed->details;
        if (const qsizetype at = typed->shownEarlier.isEmpty() ? -1 : shown.indexOf(typed->shownEarlier); at >= 0)
            shown.remove(at, typed->shownEarlier.size());
        shown.prepend(shownEarlier);
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        dlg->Text1->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        dlg->Text1->moveCursor(QTextCursor::End);
        dlg->Check1->setChecked(process && typed->removeAudits);
    }
    dlg->exec();
    if (dlg->ACTION != QLatin1String("1"))
        return std::nullopt;

    ChangeSummary s;
    s.revision = revision;
    s.itemId = itemId;
    s.processFlag = processFlag;
    s.fileTitle = fileTitle;
    s.updatesId = draft.updatesId;
    s.details = TrimmedSummary(dlg->Summary());
    s.shownEarlier = shownEarlier;
    s.stamp = draft.stamp;
    s.removeAudits = process && dlg->Check1->isChecked();
    s.stampedAt = now;
    return s;
}

bool PromptChanges(qint32 revision, qint32 itemId, qint32 processFlag, const QString& fileTitle, QWidget* parent)
{
    try {
        const std::optional<ChangeSummary> summary = AskChangeSummary(revision, itemId, processFlag, fileTitle, parent);
        if (!summary)
            return false;
        WriteChangeSummary(*summary, summary->stampedAt);
        return true;
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("PromptChanges"), QStringLiteral("Module VRN_Main"), 5,
                               QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace vrn_changes
