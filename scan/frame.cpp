/*
 * Tests references for the scan rules and builds each rule's HTML section. A rule asks RowExists
 * or one of its wrappers, passes the answer through Missing and adds faulty rows with Row; Result
 * then writes the agenda item, fills in the FIXED cells and returns the section. Whether an agenda
 * item succeeds is known only at the end, so rows carry marks that Settle replaces later.
 * ScanState carries the meeting's [ID] from rule to rule, so they share one meeting. The column
 * cache is file-wide state, in use only while a KnownRowsScope lives.
 */
#include "scan/frame.h"

#include "data/dba.h"
#include "data/meeting.h"
#include "publish/html.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace vrn_scan {

using publish::CrLf;

namespace {

// While a scan runs, "[Column]=number" is answered from the column's values,
// read once per table and column: the rules ask it for every reference of
// every row. The values are read again after anything may have changed.
struct KnownValues {
    // The connection's ChangeCount when the values were read; an entry with another count is out
    // of date.
    quint64 changeCount = 0;
    QSet<qint64> values;
};
bool knowing = false;
// Only compared by address, never dereferenced; another connection empties the cache.
const platform::Connection* knownOn = nullptr;
// Keyed by table name, a zero character and column name, so that two different pairs do not run
// together into one key.
QHash<QString, KnownValues> known;

// The column and number of "[Column]=number"; false for any other criteria.
bool columnEqualsNumber(const QString& criteria, QString& column, qint64& number)
{
    // "[column] = number", blanks allowed around its parts; read by hand, as
    // the scan asks it for every reference it checks.
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\v')
               || c == QLatin1Char('\f') || c == QLatin1Char('\r');
    };
    // Example: " [ID] = -42 " gives the column "ID" and the number -42.
    const qsizetype n = criteria.size();
    qsizetype i = 0;
    while (i < n && blank(criteria[i]))
        ++i;
    if (i >= n || criteria[i] != QLatin1Char('['))
        return false;
    const qsizetype nameFrom = ++i;
    while (i < n && criteria[i] != QLatin1Char(']') && criteria[i] != QLatin1Char('['))
        ++i;
    // Refuses an unclosed bracket, a second "[" within the name and the empty name "[]".
    if (i >= n || criteria[i] != QLatin1Char(']') || i == nameFrom)
        return false;
    const qsizetype nameTo = i++;
    while (i < n && blank(criteria[i]))
        ++i;
    if (i >= n || criteria[i] != QLatin1Char('='))
        return false;
    ++i;
    while (i < n && blank(criteria[i]))
        ++i;
    const qsizetype numberFrom = i;
    if (i < n && criteria[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && criteria[i] >= QLatin1Char('0') && criteria[i] <= QLatin1Char('9'))
        ++i;
    // At most 18 digits: the largest such number, 999999999999999999, still fits a qint64, so the
    // conversion cannot overflow. Longer numbers are left to the SQL query.
    if (i == digitsFrom || i - digitsFrom > 18)
        return false;
    const qsizetype numberTo = i;
    while (i < n && blank(criteria[i]))
        ++i;
    // Anything after the number, such as " AND [X]=1", makes this a different condition, which the
    // cache must not answer.
    if (i != n)
        return false;
    // The outputs are written only after a full match; on false they keep the caller's values.
    column = criteria.mid(nameFrom, nameTo - nameFrom);
    number = QStringView(criteria).mid(numberFrom, numberTo - numberFrom).toLongLong();
    return true;
}

// The values of a column that equal a whole number as SQLite compares them.
QSet<qint64> wholeNumbersOf(const QString& table, const QString& column)
{
    QSet<qint64> values;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT DISTINCT [") + column + QStringLiteral("] FROM [") + table + QLatin1Char(']'));
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant v = rs->Value(0);
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            values.insert(v.toLongLong());
            break;
        case QMetaType::Double: {
            const double d = v.toDouble();
            // 5.0 is kept as 5 and 5.5 is dropped. The bound keeps the cast within the range of
            // qint64.
            if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e18)
                values.insert(qint64(d));
            break;
        }
        case QMetaType::QString: {
            // A text column compares the number as its text.
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            // Only text that is exactly the number's own form counts: "7" is kept, while "007"
            // converts to 7 but does not read "7".
            if (ok && QString::number(n) == v.toString())
                values.insert(n);
            break;
        }
        // NULL and binary values equal no number, so they add nothing.
        default:
            break;
        }
    }
    return values;
}

} // namespace

KnownRowsScope::KnownRowsScope()
{
    // A plain flag, not a count: scopes must not be nested, as the end of the inner one would
    // switch the cache off for the outer one too.
    knowing = true;
    known.clear();
}

KnownRowsScope::~KnownRowsScope()
{
    knowing = false;
    known.clear();
}

// Answers from the cached column when a scope lives, the connection is open and the criteria has
// the simple form; otherwise, or when filling the cache fails, it runs a query. The first failure
// is not shown, because the query below then decides between an answer and Failed.
Found RowExists(const QString& table, const QString& criteria)
{
    QString column;
    qint64 number = 0;
    if (knowing && dba::DBAConnection && dba::DBAConnection->IsOpen() && columnEqualsNumber(criteria, column, number)) {
        try {
            if (knownOn != dba::DBAConnection.get()) {
                known.clear();
                knownOn = dba::DBAConnection.get();
            }
            const QString key = table + QChar(0) + column;
            auto it = known.find(key);
            if (it == known.end() || it->changeCount != dba::DBAConnection->ChangeCount()) {
                KnownValues fresh;
                // Taken before the values are read, so a change counted during the read leaves the
                // entry out of date instead of seemingly current.
                fresh.changeCount = dba::DBAConnection->ChangeCount();
                fresh.values = wholeNumbersOf(table, column);
                it = known.insert(key, std::move(fresh));
            }
            return it->values.contains(number) ? Found::Yes : Found::No;
        } catch (const platform::DbError&) {
            // Asked row by row below, which reports the failure.
        }
    }
    try {
        // Thrown inside the try, so a missing connection is shown and answered as Failed like
        // other database errors.
        if (!dba::DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        // The criteria goes into the SQL as it stands; callers quote text values themselves, as
        // UserExists does.
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE ") + criteria);
        return rs->Eof() ? Found::No : Found::Yes;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return Found::Failed;
    }
}

Found IdExists(const QString& table, qint32 id)
{
    return RowExists(table, QStringLiteral("[ID]=") + QString::number(id));
}

Found UserExists(const QString& name)
{
    // The quoted text is not the number form the cache knows, so this test runs a query each time.
    return RowExists(QStringLiteral("User"),
                     QStringLiteral("[Name]='") + dba::SQLQuote(name) + QLatin1Char('\''));
}

QString PercentageAffected(qint32 count, qint32 total, qint16 decimals)
{
    // Besides zero counts this refuses decimals outside 0 to 9, giving the empty text.
    if (count == 0 || total == 0 || decimals < 0 || decimals > 9)
        return QString();
    const double x = double(count) / double(total) * 100.0;
    const double scale = std::pow(10.0, decimals);
    // Rounds at the wanted decimal: 1 of 3 with one decimal is 33.33, scaled to 333.3, rounded to
    // 333 and shown as 33.3. In the default rounding mode halves go to the even digit, so 1 of 16
    // (6.25) becomes 6.2.
    const double r = std::nearbyint(x * scale) / scale;
    if (!std::isfinite(r))
        return QString();
    QString number = QString::number(r, 'f', decimals);
    // Turns "50.0" into "50". Without the test for a point, "100" would lose its own zeros.
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    // From 1 up a blank comes first: " 33.3%", but "0.1%".
    if (r >= 1.0)
        return QLatin1Char(' ') + number + QLatin1Char('%');
    return number + QLatin1Char('%');
}

QString StandardHeader(const QString& titleA, const QString& titleB)
{
    return publish::fragment("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=55%><B>%1"
                             "</B></TD><TD ALIGN=CENTER><B>%2</B></TD><TD WIDTH=5% ALIGN=CENTER>"
                             "<B>FIXED</B></TD>",
                             titleA, titleB);
}

QString PatternHeader(qint32 width, const QString& title, const QString& titleA, const QString& titleB)
{
    return publish::fragment("  <TD WIDTH=%1% ALIGN=CENTER><B>%2</B></TD><TD WIDTH=60% ALIGN=CENTER>"
                             "<B>%3</B></TD><TD ALIGN=CENTER><B>%4</B></TD><TD ALIGN=CENTER WIDTH=5%>"
                             "<B>Fixed</B></TD>",
                             width, title, titleA, titleB);
}

namespace {

// The insert's outcome, with the database's cause kept where it was refused.
qint32 inserted(ScanState& scan, qint32 id)
{
    // An [ID] of 0 means refused. The cause is picked up at once, with a stock text if the
    // database gave none, so that Settle has something to print.
    if (id == 0) {
        scan.AgendaRefusal = dba::DBAConnection ? dba::DBAConnection->LastError().trimmed() : QString();
        if (scan.AgendaRefusal.isEmpty())
            scan.AgendaRefusal = QStringLiteral("the database did not add it");
    }
    return id;
}

} // namespace

qint32 EnsureScanMeeting(ScanState& scan)
{
    // After a failed insert MeetingID is still 0, so the next rule that needs the meeting tries
    // again.
    if (scan.MeetingID == 0) {
        dba::MeetingRecord meeting;
        scan.MeetingID = inserted(scan, dba::InsertMeeting(meeting, true));
    }
    return scan.MeetingID;
}

qint32 AddScanAgendaItem(ScanState& scan, const QString& titleText, qint32 count, const QString& details,
                         const QString& contributor)
{
    // AgendaRefusal already holds the cause of the failed meeting here.
    if (EnsureScanMeeting(scan) == 0)
        return 0;
    dba::AgendaRecord item;
    item.MeetingID = scan.MeetingID;
    // A count of 12 with ") Names not found" gives "(12) Names not found".
    item.Title = QLatin1Char('(') + QString::number(count) + titleText;
    item.Details = details;
    item.Contributor = contributor;
    return inserted(scan, dba::InsertAgenda(item, true));
}

RuleFrame::RuleFrame(ScanState& scan, const QString& headerLine, const QString& heading)
    : scan_(scan), header_(headerLine), heading_(heading)
{
}

bool RuleFrame::Missing(Found found, const QString& rowKey)
{
    // A failed test is noted for the report's last paragraph but answers false, so the row is
    // neither counted nor repaired.
    if (found == Found::Failed)
        NotChecked(rowKey);
    return found == Found::No;
}

void RuleFrame::NotChecked(const QString& rowKey)
{
    notChecked_ << rowKey;
}

void RuleFrame::Row(std::initializer_list<Cell> cells, const QString& fixed)
{
    // The explicit vector picks the other overload, which does the work.
    Row(std::vector<Cell>(cells), fixed);
}

void RuleFrame::Row(const std::vector<Cell>& cells, const QString& fixed)
{
    // This count goes into the heading, its percentage and the agenda title, so call Row once per
    // faulty row.
    ++count_;
    QString line = QStringLiteral("  ");
    for (const Cell& c : cells) {
        // Stored text is escaped here; only cells made with Markup pass unchanged.
        const publish::Html text = c.markup ? publish::raw(c.text) : publish::Html{publish::HtmlEscape(c.text)};
        line += c.centred ? publish::fragment("<TD ALIGN=CENTER>%1</TD>", text).html
                          : publish::fragment("<TD>%1</TD>", text).html;
    }
    // In fix mode this may still be a meeting mark, which Settle or Result replaces once the
    // outcome is known.
    line += publish::fragment("<TD ALIGN=CENTER>%1</TD>", scan_.Fix ? fixed : QStringLiteral("-")).html;
    rows_ += QStringLiteral(" <TR>") + CrLf + line + CrLf + QStringLiteral(" </TR>") + CrLf;
}

QString RuleFrame::DetailsLine(const QString& line)
{
    // The meeting's page shows details as HTML, the agenda dialog as text:
    // only what would be read as markup is escaped, so names stay readable.
    QString text = line;
    // "&" must be replaced first: done last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text + CrLf;
}

QString RuleFrame::ToMeeting(const QString& detailsLine)
{
    details_ += DetailsLine(detailsLine);
    // Tells Result to make the agenda item; it cannot be made yet, as its title needs the final
    // count and its details every line.
    toItem_ = true;
    return MeetingMark(0);
}

QString RuleFrame::ToMeetingWithoutLine()
{
    toItem_ = true;
    return MeetingMark(0);
}

// Characters of private use, which no escape changes and no rule writes.
QString RuleFrame::MeetingMark(qint64 item)
{
    // The closing character keeps item 1 from matching inside the mark of item 12.
    return QStringLiteral("\uE000%1\uE001").arg(item);
}

void RuleFrame::Settle(qint64 item, qint32 agendaId)
{
    // AgendaRefusal holds only the latest cause, so settle an item right after trying to add it,
    // before another insert can fail.
    Settle(item, agendaId != 0 ? SeeMeetingText
                               : NotFixedText + QStringLiteral(": its agenda item could not be added (")
                                     + scan_.AgendaRefusal + QStringLiteral(")"));
}

void RuleFrame::Settle(qint64 item, const QString& fixedText)
{
    // Replaces the mark in all rows added so far; a row added later with the same mark would end
    // as "No" in Result. The text is escaped here because it enters after the cells were escaped.
    rows_.replace(MeetingMark(item), publish::HtmlEscape(fixedText));
}

QString RuleFrame::Repaired(bool changed, const QString& changedText)
{
    return changed ? changedText : NotFixedText;
}

void RuleFrame::Step()
{
    ++processed_;
    // Walk calls this only when total_ is above 0, so the division is defined.
    const double value = std::nearbyint(double(processed_) / double(total_) * 100.0);
    // Capped at 100 in case the walk meets more rows than were counted when it opened.
    const qint32 percent = value > 100.0 ? 100 : qint32(value);
    if (!scan_.RuleBar)
        return;
    scan_.RuleBar->SetValue(percent);
    if (showCounter_) {
        scan_.RuleBar->SetToolTip(QString::number(processed_) + QStringLiteral(" records of ")
                                  + QString::number(total_) + QStringLiteral(" - ")
                                  + QString::number(percent) + QLatin1Char('%'));
        scan_.RuleBar->LetEventsRun();
    }
}

QString RuleFrame::Result(const QString& agendaTitleText, const QString& contributor)
{
    // The item is added before Settle runs, so a refusal it reports is the one just recorded. A
    // rule that gives no title gets no item.
    if (scan_.Fix && toItem_ && !agendaTitleText.isEmpty())
        Settle(0, AddScanAgendaItem(scan_, agendaTitleText, count_, details_, contributor));
    // A mark no item settled put nothing on the meeting.
    static const QRegularExpression unsettled(QStringLiteral("\uE000-?\\d+\uE001"));
    // Must follow the settling above, or marks still waiting for their item would turn into "No"
    // too.
    rows_.replace(unsettled, NotFixedText);
    QString out;
    if (count_ > 0) {
        // The heading is written as markup, unescaped. With 3 faulty rows of 40 it starts with "3"
        // and ends with " 7.5%".
        out += QStringLiteral("<H2>") + QString::number(count_) + heading_
               + PercentageAffected(count_, total_, 1) + QStringLiteral("</H2>") + CrLf;
        out += QStringLiteral("<TABLE WIDTH=100% BORDER=1>") + CrLf + QStringLiteral(" <TR>") + CrLf
               + header_ + CrLf + QStringLiteral(" </TR>") + CrLf + rows_ + QStringLiteral("</TABLE>")
               + CrLf;
    }
    // Written even when no row was faulty, so a rule whose tests failed does not look as if it had
    // found nothing.
    if (!notChecked_.isEmpty()) {
        // The table's name is the one the heading underlines.
        const qsizetype from = heading_.indexOf(QStringLiteral("<U>"));
        const qsizetype to = heading_.indexOf(QStringLiteral("</U>"));
        // For " <U>Thing</U> records" from is 1 and to is 9, so 5 characters from position 4 give
        // "Thing". Without the tags the name stays empty.
        const QString table = from >= 0 && to > from ? heading_.mid(from + 3, to - from - 3) : QString();
        out += publish::fragment("<P>%1 <U>%2</U> records could not be checked (database error): %3</P>",
                                 qint32(notChecked_.size()), table, notChecked_.join(QStringLiteral(", ")))
                   .html
               + CrLf;
    }
    return out;
}

} // namespace vrn_scan
