#include "mail/mailrun.h"

#include <QStringList>

#include <algorithm>

namespace vrn_mail {

QString DurationText(qint64 ms)
{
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
      deadline_(quiet ? QDeadlineTimer(limits.runMs) : QDeadlineTimer(QDeadlineTimer::Forever))
{
}

qint64 MailRun::RemainingMs(qint64 ceiling) const
{
    if (deadline_.isForever())
        return ceiling;
    return std::clamp<qint64>(deadline_.remainingTime(), 0, ceiling);
}

void MailRun::NoteUnsent(qint32 id, const QString& cause)
{
    if (!causes_.contains(id))
        causes_.insert(id, cause);
}

void MailRun::NoteUnsent(const QHash<qint32, QString>& causes)
{
    for (auto it = causes.cbegin(); it != causes.cend(); ++it)
        NoteUnsent(it.key(), it.value());
}

QString NotOfferedCause(const QString& earlierCause)
{
    return QStringLiteral("it was not offered, since the sending stopped before it: ") + earlierCause;
}

QString OutputExcerpt(const QByteArray& output, bool more)
{
    // Enough to read what went wrong; a program that writes a megabyte must
    // not make a report line of a megabyte.
    constexpr qsizetype MaxLines = 2;
    constexpr qsizetype MaxChars = 300;
    QStringList lines;
    bool cut = more;
    for (const QByteArray& raw : output.split('\n')) {
        QString line = QString::fromLocal8Bit(raw.left(2 * MaxChars));
        cut = cut || raw.size() > 2 * MaxChars;
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = QLatin1Char(' ');
        line = line.simplified();
        if (line.isEmpty())
            continue;
        if (lines.size() == MaxLines) {
            cut = true;
            break;
        }
        lines << line;
    }
    QString text = lines.join(QStringLiteral(" / "));
    if (text.size() > MaxChars) {
        text.truncate(MaxChars);
        cut = true;
    }
    return cut && !text.isEmpty() ? text + QStringLiteral("...") : text;
}

} // namespace vrn_mail
