/*
 * Gathers bytes that arrive in pieces into lines of limited length, and shortens such text for
 * display. Append collects an unfinished line in partial_ across calls and queues it in lines_
 * once its LF comes; Next hands the lines out in order of arrival. NamedOutsideText works
 * separately on bytes it is given.
 */
#include "core/outsidetext.h"

#include <QStringList>

#include <cstring>

namespace vrn_main {

void OutsideLines::keep(QByteArrayView bytes)
{
    // With a limit of 4, "abc" followed by "def" keeps "abcd" and sets partialCut_.
    const qsizetype room = std::max<qsizetype>(keep_ - partial_.size(), 0);
    partial_.append(bytes.first(std::min(room, bytes.size())));
    partialCut_ = partialCut_ || bytes.size() > room;
}

void OutsideLines::Append(QByteArrayView bytes)
{
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    while (from < end) {
        const char* eol = static_cast<const char*>(std::memchr(from, '\n', std::size_t(end - from)));
        if (!eol) {
            keep(QByteArrayView(from, end));
            return;
        }
        keep(QByteArrayView(from, eol));
        Line line{std::move(partial_), partialCut_};
        // Tested on the joined line, so a CR that came in an earlier piece than its LF is dropped
        // too.
        if (line.text.endsWith('\r'))
            line.text.chop(1);
        lines_.push_back(std::move(line));
        // A moved-from array has no promised content, so it is replaced before the next line.
        partial_ = QByteArray();
        partialCut_ = false;
        from = eol + 1;
    }
}

bool OutsideLines::Next(Line& line)
{
    if (lines_.empty())
        return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

void OutsideLines::Clear()
{
    partial_.clear();
    partialCut_ = false;
    lines_.clear();
}

QString NamedOutsideText(QByteArrayView text, bool more)
{
    // Enough to read what went wrong; a peer that sends a megabyte must not
    // make a report line of a megabyte.
    constexpr qsizetype MaxLines = 2;
    constexpr qsizetype MaxChars = 300;
    QStringList lines;
    bool cut = more;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype eol = text.indexOf('\n', from);
        if (eol < 0)
            eol = text.size();
        const QByteArrayView raw = text.sliced(from, eol - from);
        from = eol + 1;
        // Capped before decoding, so a huge line costs no more than 600 bytes of work.
        QString line = QString::fromUtf8(raw.first(std::min(raw.size(), 2 * MaxChars)));
        cut = cut || raw.size() > 2 * MaxChars;
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = QLatin1Char(' ');
        line = line.simplified();
        if (line.isEmpty())
            continue;
        // Reached by a third line with text; blank lines after the second add no "...".
        if (lines.size() == MaxLines) {
            cut = true;
            break;
        }
        lines << line;
    }
    QString named = lines.join(QStringLiteral(" / "));
    if (named.size() > MaxChars) {
        named.truncate(MaxChars);
        cut = true;
    }
    return cut && !named.isEmpty() ? named + QStringLiteral("...") : named;
}

} // namespace vrn_main
