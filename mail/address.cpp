/*
 * Checks the form of an email address and makes text fit for a single header line.
 */
#include "mail/address.h"

namespace vrn_mail {

bool IsValidEmailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    // Separators and brackets are refused anywhere, so quoted local parts and address lists fail.
    static const QString forbidden = QStringLiteral(" ,;<>\"()[]\\:");
    qsizetype at = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace() || forbidden.contains(c)
            || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return false;
        if (c == QLatin1Char('@')) {
            // A second @ fails at once.
            if (at >= 0)
                return false;
            at = i;
        }
    }
    // Covers no @ (-1), nothing before it (0) and nothing after it.
    if (at <= 0 || at == address.size() - 1)
        return false;
    // "a@host" passes without a dot; "a@b..c" fails.
    const QString domain = address.mid(at + 1);
    return !domain.startsWith(QLatin1Char('.')) && !domain.endsWith(QLatin1Char('.'))
           && !domain.contains(QStringLiteral(".."));
}

QString HeaderValue(const QString& text)
{
    QString out = text;
    // Each control character or line break becomes one space, so the text can't start another
    // header.
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return out.trimmed();
}

} // namespace vrn_mail
