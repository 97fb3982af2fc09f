#pragma once
// One sending of the queue: how long it may take, and why each notice it
// was to send and did not was not sent. Every sending makes its own, so
// nothing of one sending is left for the next.
#include <QHash>
#include <QList>
#include <QString>

#include <limits>

namespace vrn_mail {

// How long the answer to a notice handed over whole is awaited, as SMTP
// gives the answer to the end of its data (RFC 5321, 4.5.3.2.6): a relay
// that has the whole notice may deliver it whatever this side does, so one
// not answered by then is named as perhaps delivered and not sent again by
// itself. The same wait is given to a mail program that has read the whole
// notice.
constexpr qint64 EndOfDataAnswerMs = 10 * 60 * 1000;

// How long the mail may take. The defaults are the program's; tests shorten
// them so that they need not wait minutes.
struct MailLimits {
    // The whole of a quiet run's mail, so that a scheduled run is over well
    // before the next one. A notice that has gone out whole to the mail
    // server when it is up still has its answer awaited as long as SMTP
    // gives it (EndOfDataAnswerMs), and so does a mail program that has
    // read a notice whole: breaking off then could see it delivered and
    // sent again.
    int runMs = 5 * 60 * 1000;
    // One message handed to the mail program: long enough for a program
    // that relays at once; one that hangs must not hold the run for ever.
    // Once it has read the whole message, it has EndOfDataAnswerMs from then.
    int handOverMs = 60 * 1000;
    // Stopping what a mail program started and reaping it, at most a few
    // times this.
    int stopMs = 1000;
};

// "1 minute", "5 minutes", "2 seconds", "1500 ms".
QString DurationText(qint64 ms);
// The cause of the notices a quiet run's mail had not sent at its limit.
QString RunLimitCause(int runMs);

// What a sending did not send, and why. A notice that was tried, or that
// failed for itself, has its own cause; the notices never offered because
// the sending stopped are named together, with why it stopped: the notice
// whose failure stopped it, or a cause no notice is to blame for (the server
// or the mail program could not be reached, no sender, the run's limit).
struct UnsentNotices {
    QHash<qint32, QString> causes;
    // Notices the server may have taken without saying so: not sent again by
    // themselves.
    QList<qint32> perhapsDelivered;
    QList<qint32> notOffered;
    // Refused for good by the server: given up at once.
    QList<qint32> refused;
    // Held by another sending, which says what became of them.
    QList<qint32> elsewhere;
    qint32 stoppedAt = 0;
    QString stopCause;

    // The first cause noted for a notice stays.
    void NoteUnsent(qint32 id, const QString& cause);
    void NotePerhapsDelivered(qint32 id, const QString& cause);
    void NoteRefused(qint32 id, const QString& cause);
    void NoteElsewhere(qint32 id);
    // The sending stopped before `id`: at the notice `at`, or, when `at` is
    // 0, for `cause`. The first reason noted stays.
    void NoteNotOffered(qint32 id, qint32 at, const QString& cause = QString());
    void Add(const UnsentNotices& other);
    // Why the notices never offered were not: "since the sending stopped ...".
    QString NotOfferedReason() const;
    QString Cause(qint32 id) const { return causes.value(id); }
    bool Offered(qint32 id) const { return !notOffered.contains(id) || causes.contains(id); }
    bool PerhapsDelivered(qint32 id) const { return perhapsDelivered.contains(id); }
    bool Refused(qint32 id) const { return refused.contains(id); }
    bool Elsewhere(qint32 id) const { return elsewhere.contains(id) && !causes.contains(id); }
};

class MailRun {
public:
    // A quiet run's mail ends within the limits' runMs, on the steady clock
    // (platform::SteadyMs); any other has no deadline of its own.
    explicit MailRun(bool quiet, const MailLimits& limits = MailLimits());

    bool Quiet() const { return quiet_; }
    const MailLimits& Limits() const { return limits_; }
    // The steady clock's time of the deadline; NoDeadline for none.
    static constexpr qint64 NoDeadline = std::numeric_limits<qint64>::max();
    qint64 DeadlineMs() const { return deadline_; }
    // Milliseconds left before the deadline (0 once it has passed); a
    // sending without deadline has the `ceiling` (never more).
    qint64 RemainingMs(qint64 ceiling) const;
    QString LimitCause() const { return RunLimitCause(limits_.runMs); }

    UnsentNotices& Unsent() { return unsent_; }
    const UnsentNotices& Unsent() const { return unsent_; }

private:
    bool quiet_;
    MailLimits limits_;
    qint64 deadline_;
    UnsentNotices unsent_;
};

} // namespace vrn_mail
