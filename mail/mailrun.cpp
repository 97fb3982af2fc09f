/*
 * Measures the time a sending has left and records what it did not send and why. A quiet run fixes
 * its deadline once, on the steady clock, and RemainingMs cuts a wait to what is left. In the
 * record an earlier cause wins over a later one, and Add replays another record through the same
 * Note methods so that a merge keeps this rule.
 */
#include "mail/mailrun.h"

#include "platform/clock.h"

#include <algorithm>

namespace vrn_mail {

QString DurationText(qint64 ms)
{
    // A unit is used when it divides evenly: 120000 gives "2 minutes", 90000 "90 seconds". Zero
    // divides evenly too, so ms > 0 sends it on to "0 ms".
    if (ms > 0 && ms % 60000 == 0)
        return ms == 60000 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(ms / 60000);
    if (ms > 0 && ms % 1000 == 0)
        return ms == 1000 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

QString RunLimitCause(int runMs)
{
    return QStringLiteral("the run's mail took longer than its limit of ") + DurationText(runMs);
}

MailRun::MailRun(bool quiet, const MailLimits& limits)
    : quiet_(quiet), limits_(limits),
      deadline_(quiet ? platform::SteadyMs() + limits.runMs : NoDeadline)
{
}

qint64 MailRun::RemainingMs(qint64 ceiling) const
{
    if (deadline_ == NoDeadline)
        return ceiling;
    // A passed deadline gives 0, not a negative wait; std::clamp needs a ceiling of at least 0.
    return std::clamp<qint64>(deadline_ - platform::SteadyMs(), 0, ceiling);
}

void UnsentNotices::NoteUnsent(qint32 id, const QString& cause)
{
    if (!causes.contains(id))
        causes.insert(id, cause);
}

void UnsentNotices::NotePerhapsDelivered(qint32 id, const QString& cause)
{
    NoteUnsent(id, cause);
    if (!perhapsDelivered.contains(id))
        perhapsDelivered << id;
}

void UnsentNotices::NoteRefused(qint32 id, const QString& cause)
{
    NoteUnsent(id, cause);
    if (!refused.contains(id))
        refused << id;
}

void UnsentNotices::NoteElsewhere(qint32 id)
{
    if (!elsewhere.contains(id))
        elsewhere << id;
}

void UnsentNotices::NoteNotOffered(qint32 id, qint32 at, const QString& cause)
{
    if (!notOffered.contains(id))
        notOffered << id;
    // Both fields at their defaults mean no reason is noted yet. With a notice number in `at`,
    // `cause` is dropped.
    if (stoppedAt == 0 && stopCause.isEmpty()) {
        stoppedAt = at;
        stopCause = at == 0 ? cause : QString();
    }
}

void UnsentNotices::Add(const UnsentNotices& other)
{
    for (auto it = other.causes.cbegin(); it != other.causes.cend(); ++it)
        NoteUnsent(it.key(), it.value());
    for (const qint32 id : other.perhapsDelivered)
        NotePerhapsDelivered(id, other.Cause(id));
    for (const qint32 id : other.refused)
        NoteRefused(id, other.Cause(id));
    for (const qint32 id : other.elsewhere)
        NoteElsewhere(id);
    // The other record's stop reason comes along with its ids, so it is not taken over when that
    // list is empty.
    for (const qint32 id : other.notOffered)
        NoteNotOffered(id, other.stoppedAt, other.stopCause);
}

QString UnsentNotices::NotOfferedReason() const
{
    if (stoppedAt != 0)
        return QStringLiteral("since the sending stopped at the notice %1").arg(stoppedAt);
    return QStringLiteral("since the sending stopped: ") + stopCause;
}

} // namespace vrn_mail
