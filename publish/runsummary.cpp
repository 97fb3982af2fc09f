/*
 * Sorts the lines of a run's report by their cause, so that a fault met on many lines is given
 * once, with counts and one repair. RunSummary() feeds one Summary the notes first, then the
 * errors, and asks it for the finished lines. Each error is matched against the wording of known
 * messages; what matches is filed under a key in causes_, the rest is only counted. The order of
 * the errors matters, since a line that blames another page finds its cause only once that page's
 * own line was read.
 */
#include "publish/runsummary.h"

#include "publish/run.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace publish {

namespace {

// A cause as the summary gives it: what is wrong, what it touched, what to do.
struct Cause {
    // Taken from the first line that met the cause; later lines under the same key add to the
    // counts alone.
    QString what;
    QString repair;
    // Lower case and cut to below the output folder where they stand in it, so a page named on
    // several lines counts once.
    QSet<QString> pages;
    int notices = 0;
    int others = 0; // steps and parts that name no page of their own
};

// The window that edits a table's rows, with the word for one row of it.
struct Editor {
    const char* table;
    const char* item;
    const char* window;
};
constexpr Editor Editors[] = {
    {"Quality Procedures", "process", "Quality Process"},
    {"Documents", "document", "Quality Document"},
    {"Forms", "form", "Approved Forms"},
    {"Audit", "audit", "Audit Schedule Manager"},
    {"Meeting", "meeting", "Meeting"},
    {"Actions", "action", "Action"},
    {"Flow Chart", "flow-chart step", "Flow Chart Instruction"},
    {"User", "user", "User Management"},
};

QString badCellRepair(const QString& table, const QString& id, const QString& column, const QString& kind)
{
    const QString value = kind == QLatin1String("date") ? QStringLiteral("a date") : QStringLiteral("a number");
    // The arguments go in together, so a percent sign in a column's name is not taken for a place
    // marker.
    for (const Editor& e : Editors)
        if (table == QLatin1String(e.table))
            return QStringLiteral("Open %1 %2 in the %3 window, give [%4] %5, save and publish again.")
                .arg(QLatin1String(e.item), id, QLatin1String(e.window), column, value);
    return QStringLiteral("Give [%1] of the row with [ID] %2 of [%3] %4 (the program or the tool that wrote it), "
                          "then publish again.")
        .arg(column, id, table, value);
}

QString placeRepair()
{
    return QStringLiteral("Move what stands there out of the output folder and publish again.");
}

QString mailRepair()
{
    return QStringLiteral("Check the mail settings in Tools > Options (Mail System); the notices are sent at the "
                          "next run.");
}

class Summary {
public:
    // Brings the folder to forward slashes with one at its end: "C:\Site\" becomes "C:/Site/",
    // which does not match a page in "C:/Site2/".
    explicit Summary(const QString& outputFolder)
        : root_(QDir::fromNativeSeparators(outputFolder.trimmed()))
    {
        while (root_.endsWith(QLatin1Char('/')))
            root_.chop(1);
        root_ += QLatin1Char('/');
    }
    void error(const QString& line);
    void notice(const QString& line);
    QStringList lines() const;

private:
    Cause& cause(const QString& key, const QString& what, const QString& repair);
    void count(Cause& c, const QString& line);

    // Grows and is never reordered, so the positions kept in byKey_ and byPage_ stay right.
    std::vector<Cause> causes_;
    QHash<QString, std::size_t> byKey_;
    QHash<QString, std::size_t> byPage_; // a page not written, and why
    QString root_;
    int other_ = 0;
};

// The reference holds until the next new cause is added, which may move the vector's contents.
Cause& Summary::cause(const QString& key, const QString& what, const QString& repair)
{
    auto at = byKey_.constFind(key);
    if (at == byKey_.constEnd()) {
        at = byKey_.insert(key, causes_.size());
        causes_.push_back(Cause{what, repair, {}, 0, 0});
    }
    return causes_[*at];
}

// The pages a line names; a line that names none counts as a step or part.
void Summary::count(Cause& c, const QString& line)
{
    // A page stands in double quotes, where its name may hold blanks, or in parentheses, where it
    // may not.
    static const QRegularExpression page(QStringLiteral("\"([^\"]+\\.html)\"|\\(([^()\" ]+\\.html)\\)"));
    bool named = false;
    for (auto m = page.globalMatch(line); m.hasNext();) {
        const auto hit = m.next();
        QString file = hit.captured(1).isEmpty() ? hit.captured(2) : hit.captured(1);
        // Named whole or below the output folder: counted once either way.
        if (file.startsWith(root_, Qt::CaseInsensitive))
            file = file.mid(root_.size());
        c.pages.insert(file.toLower());
        named = true;
        break; // the first page a line names is the one it is about
    }
    if (!named)
        ++c.others;
}

void Summary::error(const QString& line)
{
    static const QRegularExpression badCell(
        QStringLiteral("the value '(.*?)' of column \\[([^\\]]+)\\] is not an? (\\w+)\\. \\(table \\[([^\\]]+)\\], "
                       "row with \\[ID\\] (-?\\d+)\\)"));
    // The reason loses its final full stop, since lines() adds one. A reason that begins with "its
    // page" is left to the next pattern.
    static const QRegularExpression notWritten(
        QStringLiteral("^Could not write the page \"([^\"]+)\": (?!its page )(.+?)\\.?$"));
    static const QRegularExpression dependent(QStringLiteral("its page \"([^\"]+)\" was not written"));
    // Notices given up after a failure share the key of the one that failed, as the words about
    // the stopped sending are skipped.
    static const QRegularExpression unsent(QStringLiteral(" not sent: (?:since the sending stopped: )?(.+?)\\.?$"));

    // Tested first: a line that also says a page was not written is filed under the cell, whose
    // repair is more exact.
    if (const auto m = badCell.match(line); m.hasMatch()) {
        const QString table = m.captured(4), id = m.captured(5), column = m.captured(2);
        // The key leaves out the value and the page, so one cell that spoils five pages is one
        // cause with "5 pages".
        count(cause(QStringLiteral("cell|%1|%2|%3").arg(table, id, column),
                    QStringLiteral("The value '%1' of [%2] in the row with [ID] %3 of [%4] is not a %5")
                        .arg(m.captured(1), column, id, table, m.captured(3)),
                    badCellRepair(table, id, column, m.captured(3))),
              line);
        return;
    }
    if (const auto m = notWritten.match(line); m.hasMatch()) {
        const QString why = m.captured(2);
        Cause& c = cause(QStringLiteral("place|") + why, QStringLiteral("Pages not written: ") + why,
                         why.contains(QStringLiteral(" in its place")) ? placeRepair() : QStringLiteral(
                             "Make the output folder writable where the page goes and publish again."));
        count(c, line);
        // Kept as a position, not a pointer, and under the name just as the line spells it, which
        // a dependent line must repeat.
        byPage_.insert(m.captured(1), std::size_t(&c - causes_.data()));
        return;
    }
    // A page not met before falls through to the tests below.
    if (const auto m = dependent.match(line); m.hasMatch()) {
        if (const auto at = byPage_.constFind(m.captured(1)); at != byPage_.constEnd()) {
            count(causes_[*at], line);
            return;
        }
    }
    if (const auto m = unsent.match(line); m.hasMatch()) {
        // Raised directly, not through count(), so a page the line names is not counted as spoilt.
        ++cause(QStringLiteral("mail|") + m.captured(1), QStringLiteral("Notices not sent: ") + m.captured(1),
                mailRepair())
              .notices;
        return;
    }
    ++other_;
}

void Summary::notice(const QString& line)
{
    // The notes of rows that name a missing item end with their one repair.
    if (line == QLatin1String(MissingReferencesRepair))
        cause(QStringLiteral("scan"), QStringLiteral("Rows name an item that is not there (the notes above)"),
              QStringLiteral("Run the status scan: ") + line);
}

QStringList Summary::lines() const
{
    QStringList out;
    if (causes_.empty() && other_ == 0)
        return out;
    out << QStringLiteral("What to do:");
    int n = 0;
    for (const Cause& c : causes_) {
        QStringList touched;
        if (!c.pages.isEmpty())
            touched << (c.pages.size() == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(c.pages.size()));
        if (c.notices > 0)
            touched << (c.notices == 1 ? QStringLiteral("1 notice") : QStringLiteral("%1 notices").arg(c.notices));
        if (c.others > 0)
            touched << (c.others == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(c.others));
        // The number goes in first and the texts together after it, so a "%1" inside a cell's
        // value stays as it is. A cause without counts, such as the status scan, gets no
        // parentheses.
        out << QStringLiteral("%1. %2%3. %4")
                   .arg(++n)
                   .arg(c.what,
                        touched.isEmpty() ? QString() : QStringLiteral(" (") + touched.join(QStringLiteral(", ")) + QLatin1Char(')'),
                        c.repair);
    }
    // Errors that matched no pattern share one last line: after two causes, three of them give "3.
    // 3 more errors are named above, each with its cause."
    if (other_ > 0)
        out << QStringLiteral("%1. %2 more %3 above, each with its cause.")
                   .arg(++n)
                   .arg(other_)
                   .arg(other_ == 1 ? QStringLiteral("error is named") : QStringLiteral("errors are named"));
    return out;
}

} // namespace

QStringList RunSummary(const QStringList& errors, const QStringList& notices, const QString& outputFolder)
{
    Summary s(outputFolder);
    for (const QString& line : notices)
        s.notice(line);
    for (const QString& line : errors)
        s.error(line);
    return s.lines();
}

} // namespace publish
