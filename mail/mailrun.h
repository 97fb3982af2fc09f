#pragma once
// One sending of the queue: how long it may take, and why each notice it
// was to send and did not was not sent. Every sending makes its own, so
// nothing of one sending is left for the next.
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

namespace vrn_mail {

// How long the mail may take. The defaults are the program's; tests shorten
// them so that they need not wait minutes.
struct MailLimits {
    // The whole of a quiet run's mail, so that a scheduled run is over well
    // before the next one.
    int runMs = 5 * 60 * 1000;
    // One message handed to the mail program: long enough for a program
    // that relays at once; one that hangs must not hold the run for ever.
    int handOverMs = 60 * 1000;
    // A mail program asked to stop, before it is killed; reaping it after
    // the kill is given as long again.
    int stopMs = 1000;
};

// "1 minute", "5 minutes", "2 seconds", "1500 ms".
QString DurationText(qint64 ms);
// The cause of the notices a quiet run's mail had not sent at its limit.
QString RunLimitCause(int runMs);

class MailRun {
public:
    // A quiet run's mail ends within the limits' runMs; any other has no
    // deadline of its own.
    explicit MailRun(bool quiet, const MailLimits& limits = MailLimits());

    bool Quiet() const { return quiet_; }
    const MailLimits& Limits() const { return limits_; }
    const QDeadlineTimer& Deadline() const { return deadline_; }
    // Milliseconds left before the deadline (0 once it has passed); a
    // sending without deadline has the `ceiling` (never more).
    qint64 RemainingMs(qint64 ceiling) const;
    QString LimitCause() const { return RunLimitCause(limits_.runMs); }

    // Why a notice was not sent; the first cause noted for a notice stays.
    void NoteUnsent(qint32 id, const QString& cause);
    void NoteUnsent(const QHash<qint32, QString>& causes);
    QString Cause(qint32 id) const { return causes_.value(id); }

private:
    bool quiet_;
    MailLimits limits_;
    QDeadlineTimer deadline_;
    QHash<qint32, QString> causes_;
};

// The cause of a notice that was never offered because the sending stopped
// at an earlier one, with that one's cause.
QString NotOfferedCause(const QString& earlierCause);

// What a mail program said, as it is named in a cause: its first two lines
// that hold text, control characters taken out, at most a few hundred
// characters. It ends in "..." when something was left out, also when
// `more` says the output went on beyond what was kept of it.
QString OutputExcerpt(const QByteArray& output, bool more = false);

} // namespace vrn_mail
