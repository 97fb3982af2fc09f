/*
 * Builds the error and question boxes, cuts text out between markers, turns stored values into
 * text and picks unused category IDs. The boxes go out through platform::prompter().
 * GetTextBetween does its searches with findFrom, and both count positions from 1, with 0 for
 * absent. FindSlot goes through pairs of characters from CategoryAlphabet and asks the database
 * about each pair until it meets a free ID.
 */
#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"

#include <QLocale>
#include <limits>
#include <stdexcept>

namespace vrn_main {


namespace {
const QString crlf = QStringLiteral("\r\n");
}

void ShowErrorBox(const QString& procedure, const QString& where, qint32 number,
                  const QString& description)
{
    platform::prompter().MsgBox(QStringLiteral("An error has occurred:") + crlf + procedure
                                    + QLatin1Char(' ') + crlf + description + crlf
                                    + QString::number(number) + QStringLiteral(" (") + description
                                    + QStringLiteral(") in procedure ") + procedure
                                    + QStringLiteral(" of ") + where,
                                platform::Buttons::OK, platform::Icon::None, QString());
}

void ShowShortErrorBox(const QString& procedure, const QString& where, qint32 number,
                       const QString& description)
{
    platform::prompter().MsgBox(QStringLiteral("Error ") + QString::number(number)
                                    + QStringLiteral(" (") + description
                                    + QStringLiteral(") in procedure ") + procedure
                                    + QStringLiteral(" of ") + where,
                                platform::Buttons::OK, platform::Icon::None, QString());
}

bool Confirm(const QString& title, const QString& prompt)
{
    const QString t = title.isEmpty() ? platform::AppTitle() : title;
    return platform::prompter().MsgBox(prompt, platform::Buttons::YesNo, platform::Icon::Question, t)
           == platform::Answer::Yes;
}

namespace {

[[noreturn]] void invalidArgument()
{
    throw std::invalid_argument("Invalid procedure call or argument");
}

// The 1-based position of `marker` in `text` at or after `from`; 0 when absent.
// An empty marker is found at `from` itself; nothing is found in an empty text.
qsizetype findFrom(qsizetype from, const QString& text, const QString& marker)
{
    if (from < 1)
        invalidArgument();
    if (text.isEmpty())
        return 0;
    if (marker.isEmpty())
        return from;
    if (from > text.size())
        return 0;
    // indexOf counts from 0 and gives -1 for absent, hence the shift by one both ways: a marker at
    // the very start gives i = 0 and the result 1.
    const qsizetype i = text.indexOf(marker, from - 1, Qt::CaseSensitive);
    return i < 0 ? 0 : i + 1;
}

} // namespace

QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       qint16& startPos)
{
    const qsizetype sp = findFrom(startPos, text, startMarker);
    // Tested before startPos is written, so a position that does not fit leaves the caller's value
    // as it was.
    if (sp > std::numeric_limits<qint16>::max())
        throw std::overflow_error("Overflow");
    startPos = static_cast<qint16>(sp);
    const qsizetype lsm = startMarker.size();
    // The end search begins right after the start marker. With an empty text and an empty start
    // marker it would begin at 0, which findFrom refuses by throwing.
    const qsizetype ep = findFrom(sp + lsm, text, endMarker);

    // An empty start marker takes everything before the end marker from the beginning of the text,
    // whatever startPos was.
    if (startMarker.isEmpty())
        return ep == 0 ? QString() : text.left(ep - 1);
    if (endMarker.isEmpty()) {
        // What is left after the start marker: for "ab=cd" and "=", sp is 3 and lsm 1, so n = 5 -
        // 1 - 3 + 1 = 2 and the result is "cd".
        const qsizetype n = text.size() - lsm - sp + 1;
        if (n < 0)
            invalidArgument();
        return text.right(n);
    }
    if (sp == 0 && ep == 0)
        return {};
    const qsizetype from = sp + lsm;
    // For "a<b>c" cut between "<" and ">", sp is 2 and ep 4, so length = 4 - 2 - 1 = 1 and the cut
    // at position 3 gives "b". With a start marker but no end marker, ep is 0 and the length turns
    // negative, which throws.
    const qsizetype length = ep - sp - lsm;
    if (length < 0)
        invalidArgument();
    return text.mid(from - 1, length);
}

QString NullToStr(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QLocale loc;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return NumberText(value.toDouble(), loc);
    // Kept apart from Double so that the float overload of NumberText is chosen: widened to
    // double, 0.1f would show as 0.10000000149011612.
    case QMetaType::Float:
        return NumberText(value.toFloat(), loc);
    case QMetaType::QDate:
        return PageDateText(dba::MakeDateTime(value.toDate()));
    case QMetaType::QDateTime:
        return PageDateText(value.toDateTime());
    default:
        break;
    }
    if (!value.canConvert<QString>())
        return {};
    return value.toString();
}

QString CrLfToComma(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    return out;
}

QString CategoryAlphabet()
{
    static const QString alphabet = [] {
        QString a;
        // Runs from "0" to "Z" in ASCII order without "?": 43 codes less one make 42.
        for (char16_t c = 48; c <= 90; ++c)
            if (c != 63)
                a += QChar(c);
        return a;
    }();
    return alphabet;
}

// For parent "A1" the tries run "A100", "A101" and so on to "A1ZZ", one query each. The ID is not
// reserved, so it counts as free until a row with it is stored.
QString FindSlot(const QString& parentCatId)
{
    const QString prefix = parentCatId.trimmed();
    const QString alphabet = CategoryAlphabet();
    for (const QChar first : alphabet) {
        for (const QChar second : alphabet) {
            const QString candidate = prefix + first + second;
            // A lookup that fails counts as free, as a missing row does.
            try {
                // Thrown here so that a missing connection takes the same path as a failed query:
                // the handler below shows it and returns, which keeps it to a single box.
                if (!dba::DBAConnection)
                    throw platform::DbError(
                        QStringLiteral("Operation is not allowed when the object is closed."));
                const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
                    QStringLiteral("SELECT [Cat ID] FROM [Categories] WHERE [Cat ID] = '")
                    + dba::SQLQuote(candidate) + QStringLiteral("';"));
                if (rs->Eof())
                    return candidate;
            } catch (const platform::DbError& e) {
                dba::ShowDbError(e.description());
                return candidate;
            }
        }
    }
    return {};
}

} // namespace vrn_main
