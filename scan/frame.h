#pragma once
// The status scan's rule frame. Every integrity rule walks one table, tests a
// reference per row, lists the faulty rows in a table of the status report,
// repairs them in fix mode or collects them on an agenda item of the scan
// meeting, and ends with a heading that gives the share of faulty rows. The
// steps they share live here once; a rule says only what varies.
//
//     QString ScanSomething(ScanState& scan)
//     {
//         RuleFrame f(scan, StandardHeader("Details", "Name"),
//                     " <U>Thing</U> records with non-existing Names - Percentage effected: ");
//         f.Walk(dba::ThingTable(), QString(), QString(), [&](const dba::ThingRecord& r) {
//             if (!f.Missing(UserExists(r.Name), r.ID))
//                 return;
//             QString fixed;
//             if (scan.Fix)
//                 fixed = f.ToMeeting("Name: " + r.Name);
//             f.Row({Centred(r.ID), Cell(r.Name, "(No Name)")}, fixed);
//         });
//         return f.Result(") Names not found");
//     }
#include "data/engine.h"

#include <QString>
#include <initializer_list>
#include <vector>

namespace vrn_scan {

// Where a rule shows its progress over its rows (the wizard's upper bar).
// Kept free of widgets so that the scan runs in tests and without windows.
class RuleProgress {
public:
    virtual ~RuleProgress() = default;
    virtual void SetValue(qint32 percent) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    // Lets pending user-interface events run.
    virtual void LetEventsRun() = 0;
};

// What the run passes to every rule.
struct ScanState {
    bool Fix = false;          // "Fix problems encountered"
    qint32 MeetingID = 0;      // the scan meeting's [ID]; 0 until a rule needs it
    // Why the last agenda item (or the meeting for it) could not be added:
    // the database's own text.
    QString AgendaRefusal;
    RuleProgress* RuleBar = nullptr; // nullptr: the progress goes nowhere
};

// A rule of the scan: its section of the report, or the empty text.
using RuleFunction = QString (*)(ScanState&);

// The outcome of a reference test. A test that failed with a database error
// proves nothing about the row, so such a row is never taken as faulty.
enum class Found { Yes, No, Failed };

// While one lives, RowExists answers "[Column]=number" from the column's
// values, read once (and again after any change through the connection).
class KnownRowsScope {
public:
    KnownRowsScope();
    ~KnownRowsScope();
    KnownRowsScope(const KnownRowsScope&) = delete;
    KnownRowsScope& operator=(const KnownRowsScope&) = delete;
};

// Whether `table` holds a row that meets `criteria` (a WHERE condition). The
// database's error text is shown as the accessors show it, and the answer is
// Failed.
Found RowExists(const QString& table, const QString& criteria);
// The row of `table` whose [ID] is `id`.
Found IdExists(const QString& table, qint32 id);
// The [User] row whose [Name] equals `name` (compared without regard to case).
Found UserExists(const QString& name);

// The share of faulty rows for a heading: " 33.3%", "0.1%", or the empty text
// when either number is 0.
QString PercentageAffected(qint32 count, qint32 total, qint16 decimals);

// The header-cell line most rules of the actions and meetings tables share.
QString StandardHeader(const QString& titleA, const QString& titleB);
// The header-cell line of the rules on forms, links, ownership and meetings:
// a first cell `width`% wide titled `title`, then A (60%), B and "Fixed".
QString PatternHeader(qint32 width, const QString& title, const QString& titleA,
                      const QString& titleB);

// One cell of a report row. The value is stored text (plain); the frame
// escapes it. An empty value shows the placeholder.
struct Cell {
    QString text;
    bool centred = false;

    Cell(const QString& value, const QString& placeholder = QString(), bool centre = false)
        : text(value.isEmpty() ? placeholder : value), centred(centre)
    {
    }
    Cell(qint32 number, bool centre = false) : text(QString::number(number)), centred(centre) {}

    bool markup = false; // the system's own markup, written as it is
};
// A cell of the system's own markup (never stored text).
inline Cell Markup(const QString& html)
{
    Cell c(html);
    c.markup = true;
    return c;
}
inline Cell Centred(qint32 number) { return Cell(number, true); }
inline Cell Centred(const QString& value, const QString& placeholder = QString())
{
    return Cell(value, placeholder, true);
}

// The FIXED cell texts.
inline const QString SeeMeetingText = QStringLiteral("SEE MEETING");
inline const QString YesText = QStringLiteral("Yes");
inline const QString YesCapsText = QStringLiteral("YES");
// A repair that changed no row (it failed, or the row was already gone).
inline const QString NotFixedText = QStringLiteral("No");

// Makes the scan meeting when there is none yet: an empty [Meeting] row whose
// [ID] goes into scan.MeetingID. Returns the [ID] (0 when the insert failed,
// and scan.AgendaRefusal says why).
qint32 EnsureScanMeeting(ScanState& scan);
// Makes the scan meeting when needed and puts one agenda item on it, titled
// "(" + count + titleText; `titleText` begins with ")". Returns the item's
// [ID], 0 when nothing was written (scan.AgendaRefusal says why).
qint32 AddScanAgendaItem(ScanState& scan, const QString& titleText, qint32 count,
                         const QString& details, const QString& contributor = QStringLiteral("VORN"));

// The common steps of one rule, from its row walk to its report section.
class RuleFrame {
public:
    // `headerLine` is the header-cell line (markup, without CR LF); `heading`
    // the heading text after the count, which names the table in <U> tags.
    RuleFrame(ScanState& scan, const QString& headerLine, const QString& heading);

    bool Fix() const { return scan_.Fix; }
    ScanState& Scan() { return scan_; }

    // Opens the rows of `table` with the criteria and order (either may be
    // empty), calls `each` for every row in turn and moves the rule bar after
    // each one. A table that cannot be opened is walked as an empty one.
    template <class R, class F>
    void Walk(const dba::Table<R>& table, const QString& criteria, const QString& order, F&& each)
    {
        dba::RecordsetPtr rs;
        total_ = dba::Open(table, rs, QStringLiteral("*"), criteria, order);
        processed_ = 0;
        if (total_ > 0) {
            while (rs && !rs->Eof()) {
                const R rec = dba::Fetch(table, rs);
                each(rec);
                rs->MoveNext();
                Step();
            }
        }
        if (rs)
            rs->Close();
        if (showCounter_ && scan_.RuleBar)
            scan_.RuleBar->SetToolTip(QString());
    }

    // Also show "n records of m - p%" on the rule bar's tool tip while
    // walking, letting pending events run after each row.
    void ShowCounter(bool on) { showCounter_ = on; }

    // Whether a tested row is faulty: True for No. A Failed test is recorded
    // as not checked under `rowKey` and answers False.
    bool Missing(Found found, const QString& rowKey);
    bool Missing(Found found, qint32 rowKey) { return Missing(found, QString::number(rowKey)); }
    // Records a row that could not be checked.
    void NotChecked(const QString& rowKey);

    // Adds a faulty row: counts it and writes its cells and the FIXED cell.
    // `fixed` is the FIXED text for fix mode; without Fix the cell is "-".
    void Row(std::initializer_list<Cell> cells, const QString& fixed);
    void Row(const std::vector<Cell>& cells, const QString& fixed);

    // Fix mode: the row goes on the rule's agenda item; `detailsLine` (plain
    // text, without its CR LF) is appended to the item's details. Returns the
    // FIXED text, which reads "SEE MEETING" once Result has put the item on
    // the scan meeting, and names the cause where it could not.
    QString ToMeeting(const QString& detailsLine);
    // The same without a details line: the item is still made.
    QString ToMeetingWithoutLine();
    // A FIXED text that waits for agenda item `item` of a rule that makes
    // more than one (1 up; Result settles 0, the item of ToMeeting): Settle
    // makes it "SEE MEETING" once the item's [ID] is there, else the cause.
    static QString MeetingMark(qint64 item);
    void Settle(qint64 item, qint32 agendaId);
    // The same with the FIXED text the rule found (a repair of its own).
    void Settle(qint64 item, const QString& fixedText);
    // The FIXED text of a repair: `changedText` when it changed a row, else
    // "No".
    static QString Repaired(bool changed, const QString& changedText = YesText);
    // Fix mode: runs `repair` (True when it changed a row) and gives its
    // FIXED text; without Fix nothing runs.
    template <class F>
    QString Repair(F&& repair, const QString& changedText = YesText) const
    {
        return scan_.Fix ? Repaired(repair(), changedText) : QString();
    }

    qint32 Count() const { return count_; }
    qint32 Total() const { return total_; }
    const QString& Details() const { return details_; }

    // Ends the rule: in fix mode, when rows went to the agenda item, the item
    // with `agendaTitleText` is put on the scan meeting; then the heading and
    // table when rows were faulty, and the rows not checked. Empty when there
    // is nothing to say.
    QString Result(const QString& agendaTitleText = QString(),
                   const QString& contributor = QStringLiteral("VORN"));

    // One details line (plain text) made safe for the meeting's page, which
    // shows details as HTML, with its CR LF.
    static QString DetailsLine(const QString& line);

private:
    void Step();

    ScanState& scan_;
    QString header_;
    QString heading_;
    QString rows_;
    QString details_;
    QStringList notChecked_;
    qint32 total_ = 0;
    qint32 processed_ = 0;
    qint32 count_ = 0;
    bool toItem_ = false;
    bool showCounter_ = false;
};

} // namespace vrn_scan
