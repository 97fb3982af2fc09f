/*
 * Turns a notice into the bytes of a mail message. BuildMessage writes the header lines, a blank
 * line and the encoded body; values that could hold foreign text pass through HeaderValue first,
 * so none can start a header line of its own. The subject and the body are brought down to ASCII
 * by two different encodings, each with its own line limit. DotStuff is a separate step on a
 * finished message and is not applied here.
 */
#include "mail/message.h"

#include "mail/address.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace vrn_mail {

namespace {

const QByteArray crlf("\r\n");

bool plainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QByteArray header(const char* name, const QByteArray& value)
{
    return QByteArray(name) + ": " + value + crlf;
}

QByteArray addressHeader(const QString& address)
{
    return '<' + HeaderValue(address).toUtf8() + '>';
}

} // namespace

QByteArray Rfc5322Date(const QDateTime& when)
{
    // Day and month names must be the English ones whatever the user's language, hence the C
    // locale.
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    // The sign is written apart, so hours and minutes come from the absolute value: -210 minutes
    // gives 3 and 30, written "-0330".
    const int abs = offset < 0 ? -offset : offset;
    return c.toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1()
           + (offset < 0 ? '-' : '+') + QByteArray::number(abs / 60).rightJustified(2, '0')
           + QByteArray::number(abs % 60).rightJustified(2, '0');
}

QByteArray EncodeHeaderText(const QString& text, int used)
{
    const QString value = HeaderValue(text);
    if (plainAscii(value))
        return value.toLatin1();
    // Encoded words of at most 75 characters, each cut between whole
    // characters, one to a line; a line holds at most 76 characters, the
    // first one the header's name too, the others a leading blank.
    static constexpr int MaxWord = 75;
    constexpr int MaxLine = 76;
    static constexpr int Framing = 12; // "=?UTF-8?B?" and "?="
    // The UTF-8 bytes whose Base64 form fits a word of `room` characters.
    const auto bytesFor = [](int room) { return std::max(3, (std::min(room, MaxWord) - Framing) / 4 * 3); };
    // Base64 turns 3 bytes into 4 characters, so the room is rounded down to whole groups. After
    // "Subject: " (9) there are 67 characters: 55 / 4 * 3 = 39 bytes, a word of 64. Later lines
    // have 75: 45 bytes, a word of 72.
    int limit = bytesFor(MaxLine - used);
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
        limit = bytesFor(MaxLine - 1);
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        QString next = value.at(i);
        // Both halves of a surrogate pair stay in one chunk; a half alone has no valid UTF-8 form.
        if (value.at(i).isHighSurrogate() && i + 1 < value.size())
            next += value.at(++i);
        // Measured in UTF-8 bytes, not in QChars, and before the character is added, so the full
        // chunk goes out without it.
        if ((chunk + next).toUtf8().size() > limit)
            flush();
        chunk += next;
    }
    flush();
    return out;
}

QByteArray QuotedPrintable(const QString& text)
{
    // "\r\n" stands first so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QByteArray out;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray bytes = lines.at(n).toUtf8();
        QByteArray line;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Without the unsigned type, bytes above 127 would be negative and give wrong hex
            // digits; "é" must become "=C3=A9".
            const uchar b = uchar(bytes.at(i));
            const bool last = i == bytes.size() - 1;
            QByteArray piece;
            // A "." at the start of a line is encoded so that it cannot be taken for the end of
            // SMTP data, and a blank at the end because transports may strip it.
            if ((b >= 33 && b <= 126 && b != '=' && !(b == '.' && line.isEmpty()))
                || ((b == ' ' || b == '\t') && !last))
                piece = QByteArray(1, char(b));
            else
                piece = '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            // A soft line break keeps every line within 76 characters.
            if (line.size() + piece.size() > 75) {
                out += line + "=\r\n";
                line.clear();
                // The piece was chosen for the middle of a line and now starts one, so the rule
                // for a leading "." is applied again.
                if (piece == ".")
                    piece = "=2E";
            }
            line += piece;
        }
        out += line;
        if (n < lines.size() - 1)
            out += crlf;
    }
    // The last line gets its break here, not in the loop; an empty text thus gives a single CR LF.
    return out + crlf;
}

QByteArray DotStuff(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + 16);
    bool lineStart = true;
    for (const char c : message) {
        // The first byte counts as a line start too: ".a\r\n.b" becomes "..a\r\n..b".
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

QByteArray BuildMessage(const MailMessage& m, const QDateTime& when)
{
    QByteArray out;
    out += header("Date", Rfc5322Date(when));
    if (!m.from.isEmpty())
        out += header("From", addressHeader(m.from));
    out += header("To", addressHeader(m.to));
    // sizeof counts the terminating zero, hence the - 1: 9 characters are already used on the
    // subject's first line.
    out += header("Subject", EncodeHeaderText(m.subject, int(sizeof("Subject: ")) - 1));
    out += header("MIME-Version", "1.0");
    out += header("Content-Type", m.html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    out += header("Content-Transfer-Encoding", "quoted-printable");
    // The value indexes both tables, so anything outside 0 to 2 must skip them and writes neither
    // header.
    if (m.importance >= 0 && m.importance <= 2) {
        static const char* const importance[] = {"low", "normal", "high"};
        static const char* const priority[] = {"5 (Lowest)", "3 (Normal)", "1 (Highest)"};
        out += header("Importance", importance[m.importance]);
        out += header("X-Priority", priority[m.importance]);
    }
    out += crlf;
    out += QuotedPrintable(m.body);
    return out;
}

} // namespace vrn_mail
