/*
 * Holds what is due for publishing and the state of the run. During static initialisation it
 * registers two listeners, one for changes and one for rows written, through which sections and
 * processes are marked as due. The flag functions go over one array of pointers, and the message
 * functions store each line as a sentence.
 */
#include "publish/flags.h"

#include "data/writes.h"
#include "publish/changes.h"

namespace publish {

// Defined above the listeners because objects in one file are built in order: a change told
// through them finds the sets ready.
RepublishFlagsType RepublishFlags;
PublishRunState PublishRun;

namespace {
// Changes noted below the publishing engine (users and lists) reach the flags
// as every other change does.
[[maybe_unused]] const bool listening = (vrn_main::SetChangeListener([](vrn_main::Change kind, qint32 id) { Changed(kind, id); }),
                        true);
// What the data layer wrote makes due the pages that show it, whichever
// window or step wrote it.
[[maybe_unused]] const bool hearingWrites = (dba::SetWriteListener(RowsWritten), true);
} // namespace

const std::array<bool*, RepublishFlagCount>& AllRepublishFlags()
{
    // The pointers lead into RepublishFlags itself. An entry too few would leave a null pointer,
    // which the loops below would follow.
    static const std::array<bool*, RepublishFlagCount> flags = {
        &RepublishFlags.RepublishFlashScreen, &RepublishFlags.RepublishQualityMenu,
        &RepublishFlags.RepublishProcessIndexes, &RepublishFlags.RepublishProcesses,
        &RepublishFlags.RepublishDocuments, &RepublishFlags.RepublishTraining,
        &RepublishFlags.RepublishFormsRegister, &RepublishFlags.RepublishDocumentIndex,
        &RepublishFlags.RepublishMeetingIndex, &RepublishFlags.RepublishActionPoints,
        &RepublishFlags.RepublishMeetings, &RepublishFlags.RepublishApprovalList,
        &RepublishFlags.RepublishUpdates, &RepublishFlags.RepublishAuditPlan,
        &RepublishFlags.RepublishOverdueAudits, &RepublishFlags.RepublishAuditorList,
        &RepublishFlags.RepublishAuditForms, &RepublishFlags.RepublishAuditIssues,
        &RepublishFlags.RepublishChartIndex, &RepublishFlags.RepublishFlowCharts,
        &RepublishFlags.RepublishAuditHistories,
    };
    return flags;
}

void FlagAllForPublish()
{
    for (bool* f : AllRepublishFlags())
        *f = true;
}

bool NeedToPublish()
{
    for (const bool* f : AllRepublishFlags())
        if (*f)
            return true;
    // A change to one process may leave every flag clear and only list it here.
    return !RepublishFlags.ChangedProcesses.isEmpty() || !RepublishFlags.LoggedProcesses.isEmpty();
}

QString AsSentences(const QString& text)
{
    QString out = text.trimmed();
    qsizetype end = out.size();
    while (end > 0 && QStringView(u"\")')]").contains(out[end - 1]))
        --end;
    // "Done.)" is left as it is, since the walk stops behind the point; "(twice)" gets a stop
    // after the bracket. Empty text stays empty.
    if (!out.isEmpty() && (end == 0 || !QStringView(u".!?").contains(out[end - 1])))
        out += QLatin1Char('.');
    return out;
}

void AddPublishError(const QString& line)
{
    PublishRun.PublishErrors << AsSentences(line);
}

void AddPublishNotice(const QString& line)
{
    PublishRun.PublishNotices << AsSentences(line);
}

} // namespace publish
