#pragma once
// One complete Internet message for a notice: the header lines a strict
// server expects and a body in quoted-printable UTF-8, every line ending in
// CR LF.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace vrn_mail {

struct MailMessage {
    QString from;     // empty: no From line (the mail program supplies one)
    QString to;
    QString subject;
    QString body;     // the notice as queued
    bool html = true;
    qint16 importance = -1; // 0 low, 1 normal, 2 high; -1: no importance headers
};

// The message, header and body; line breaks of any kind in the body become
// CR LF. Every header value is kept on its line.
QByteArray BuildMessage(const MailMessage& message, const QDateTime& when);

// "Date:" value: "Mon, 14 Dec 2026 11:30:00 +0100", with the zone of `when`.
QByteArray Rfc5322Date(const QDateTime& when);
// The header text, as RFC 2047 encoded words when it is not plain ASCII: as
// many words as it takes, each at most 75 characters on a line of its own of
// at most 76; `used` is what the first line holds before it ("Subject: ").
QByteArray EncodeHeaderText(const QString& text, int used = 0);
// UTF-8 quoted-printable with CR LF line ends and lines of at most 76 characters.
QByteArray QuotedPrintable(const QString& text);
// A second "." before every line that begins with one, for the SMTP DATA phase.
QByteArray DotStuff(const QByteArray& message);

} // namespace vrn_mail
