// Rules on the items of the processes' flow charts: how the items point to
// each other, the process each belongs to (repaired by asking the user), and
// the item type.
#include "core/helpers.h"
#include "core/numberinput.h"
#include "data/documents.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "quality/flowtab.h"
#include "scan/rules.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace vrn_scan {

namespace {

QString Header(const char* a, const char* b)
{
    return PatternHeader(8, QStringLiteral("ID"), QLatin1String(a), QLatin1String(b));
}

// Looks for a step whose given column holds the value. The answer is three-way, so callers must
// keep Found::Failed, a query that did not run, apart from Found::No.
Found Item(const char* column, qint32 value)
{
    return RowExists(QStringLiteral("Flow Chart"), QStringLiteral("[%1]=%2").arg(QLatin1String(column)).arg(value));
}

// How one item fails the reference test.
enum class Finding { None, Broken, Unreferenced, NotChecked };

// The description is filled only for Broken and Unreferenced; it is markup, since the scan row
// shows it through Markup.
struct Verdict {
    Finding finding = Finding::None;
    QString description;
};

// Tests one step with up to six lookups, stopping at the first answer that settles it. It reads
// the table as it is at that moment, so the reference rule can call it again after a repair to see
// whether the step is now sound.
Verdict Judge(const dba::FlowChartRecord& f)
{
    // A start step is judged by its own references alone; that no step leads to it is no finding.
    if (f.Start) {
        if (f.YesRef == 0 && f.NoRef == 0) {
            // A start with NextRef 0 is looked up like any other, so it counts as broken unless a
            // step with ID 0 exists.
            const Found next = Item("ID", f.NextRef);
            if (next == Found::Yes)
                return {};
            if (next == Found::Failed)
                return {Finding::NotChecked, {}};
        }
        return {Finding::Broken,
                QStringLiteral("The start reference has a non-existing 'Next' value or there are associated Yes/No "
                               "references, when there should be none.<BR>")};
    }
    // A step that leads nowhere is accepted as the end of a chart, without asking whether another
    // step leads to it.
    if (f.YesRef == 0 && f.NoRef == 0 && f.NextRef == 0)
        return {};

    bool failed = false;
    bool referred = false;
    // Asks whether any step leads here by one of the three columns. A step that refers to itself
    // counts as referred to.
    for (const char* column : {"YesRef", "NoRef", "NextRef"}) {
        const Found l = Item(column, f.ID);
        referred = referred || l == Found::Yes;
        failed = failed || l == Found::Failed;
    }
    // One hit is enough even if another lookup failed. With no hit, a failed lookup leaves the
    // matter open, so the step is not called unreferenced. An unreferenced step returns here,
    // before its own references are tested.
    if (!referred)
        return failed ? Verdict{Finding::NotChecked, {}}
                      : Verdict{Finding::Unreferenced, QStringLiteral("This record is not used with any other flow chart item")};

    QStringList texts;
    bool broken = false;
    // The number printed after the label is the missing step's ID, not that of the step being
    // judged.
    const std::pair<const char*, qint32> refs[] = {{"Yes ref of ", f.YesRef}, {"No ref of ", f.NoRef}, {"Next ref of ", f.NextRef}};
    for (const auto& [label, ref] : refs) {
        QString text;
        if (ref != 0) {
            const Found l = Item("ID", ref);
            // A failed lookup drops the whole verdict, even when an earlier reference was already
            // found missing.
            if (l == Found::Failed)
                return {Finding::NotChecked, {}};
            if (l == Found::No) {
                text = QLatin1String(label) + QString::number(ref);
                broken = true;
            }
        }
        // A sound or unused reference adds an empty text, which keeps the three positions. With
        // YesRef 5 missing and the other two sound, the description reads "Missing link to : Yes
        // ref of 5, , ".
        texts << text;
    }
    if (!broken)
        return {};
    return {Finding::Broken, QStringLiteral("Missing link to : ") + texts.join(QStringLiteral(", "))};
}

// A lead to a step that is not there is led on where that step led, as
// deleting the step in the process window does: to the one step of its chart
// that no step leads to any more (what it led to), or nowhere when no such
// step is left. A chart with more than that to guess from is left to the
// meeting. One transaction; returns the steps whose leads changed and those
// that are led to now.
QSet<qint32> RejoinBrokenLeads()
{
    QSet<qint32> touched;
    const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
        // The set lives outside the transaction body, so it is emptied first: should the body run
        // more than once, only the last run's steps are reported.
        touched.clear();
        struct Step {
            qint32 process = 0;
            bool start = false;
            qint32 leads[3] = {0, 0, 0};
        };
        // The whole table is read before anything is written, so every decision below rests on the
        // charts as they stood at the start.
        QHash<qint32, Step> steps;
        const dba::RecordsetPtr rs = c.OpenRecordset(QStringLiteral(
            "SELECT [ID], [Procedure ID], [Start], [YesRef], [NoRef], [NextRef] FROM [Flow Chart]"));
        for (; !rs->Eof(); rs->MoveNext()) {
            Step st;
            st.process = rs->Value(1).toInt();
            st.start = rs->Value(2).toLongLong() != 0;
            // Columns 3 to 5 of the query are the yes, no and next references, in that order.
            for (int i = 0; i < 3; ++i)
                st.leads[i] = rs->Value(3 + i).toInt();
            steps.insert(rs->Value(0).toInt(), st);
        }
        // Steps that some lead points to, in whatever chart. Unused leads put 0 in as well, which
        // matters only to a step whose ID is 0.
        QSet<qint32> ledTo;
        // Per process, the steps that are gone and the steps that lead to them.
        QHash<qint32, QSet<qint32>> gone;
        // Both maps are keyed by the missing step: who leads to it, for the result, and from which
        // processes, to spot one shared between charts.
        QHash<qint32, QSet<qint32>> leaders;
        QHash<qint32, QSet<qint32>> processesLeadingTo;
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            for (const qint32 to : it->leads) {
                ledTo.insert(to);
                if (to != 0 && !steps.contains(to)) {
                    gone[it->process].insert(to);
                    leaders[to].insert(it.key());
                    processesLeadingTo[to].insert(it->process);
                }
            }
        // Steps that could have followed a missing one: not a start, and led to by no step. A
        // start is left out because it is expected to have no leader.
        QHash<qint32, QList<qint32>> unreached;
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            if (!it->start && !ledTo.contains(it.key()))
                unreached[it->process] << it.key();
        for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
            const QList<qint32> left = unreached.value(it.key());
            // Goes on only when there is one possible answer. If step 3 leads to the missing 4 and
            // only step 5 is unreached, 4 is replaced by 5. If 4 and 9 are both missing, 5 could
            // belong to either, so the chart is skipped. With no step unreached, any number of
            // missing steps can be handled, as each is replaced by 0.
            if (left.size() > 1 || (left.size() == 1 && it->size() > 1))
                continue;
            for (const qint32 missing : *it) {
                // Steps of other charts that lead to it as well: whose step it was is not known.
                if (processesLeadingTo.value(missing).size() > 1)
                    continue;
                vrn_quality::LeadAround(c, missing, left.isEmpty() ? 0 : left.first());
                // The step now led to is reported along with the leaders, since it may have been a
                // finding itself, as unreferenced.
                touched += leaders.value(missing);
                if (!left.isEmpty())
                    touched.insert(left.first());
            }
        }
    });
    // After an error the collected steps are dropped, so the caller treats nothing as rejoined and
    // sends every finding to the meeting.
    if (!error.isEmpty()) {
        dba::ShowDbError(error);
        return {};
    }
    return touched;
}

} // namespace

QString ScanFlowChartReferences(ScanState& scan)
{
    RuleFrame f(scan, Header("Description", "Procedure ID"),
                QStringLiteral(" <U>Flow Chart</U> records with non-existing references - Percentage effected: "));
    // Two agenda items, one per kind of finding, each with its own count.
    struct Faulty {
        qint32 id = 0;
        bool broken = false;
        QString line;
    };
    // Findings are kept until the walk is over, because one rejoin can settle several of them: the
    // step with the broken lead and the step it should have led to.
    std::vector<Faulty> findings;
    f.Walk(dba::FlowChartTable(), QString(), QString(), [&](const dba::FlowChartRecord& item) {
        const Verdict v = Judge(item);
        // A step that could not be checked is noted here and then leaves by the next test, without
        // a row.
        if (v.finding == Finding::NotChecked)
            f.NotChecked(QString::number(item.ID));
        if (v.finding != Finding::Broken && v.finding != Finding::Unreferenced)
            return;
        const bool broken = v.finding == Finding::Broken;
        findings.push_back({item.ID, broken,
                            RuleFrame::DetailsLine((broken ? QStringLiteral("Procedure ID: %1 - Flow Chart ID: %2")
                                                           : QStringLiteral("Procedure ID: %1 - Chart ID: %2"))
                                                       .arg(item.ProcedureID)
                                                       .arg(item.ID))});
        // The outcome is not known yet, so the row carries a mark made from the step's ID, which
        // Settle later addresses by the same ID.
        f.Row({Centred(item.ID), Markup(v.description), Centred(item.ProcedureID)}, RuleFrame::MeetingMark(item.ID));
    });
    if (!f.Fix())
        return f.Result();
    // Runs once for all findings, and not at all when there are none.
    const QSet<qint32> rejoined = findings.empty() ? QSet<qint32>() : RejoinBrokenLeads();
    QString details[2];
    qint32 counts[2] = {0, 0};
    std::vector<qint32> toMeeting[2];
    for (const Faulty& x : findings) {
        dba::FlowChartRecord now;
        now.ID = x.id;
        // Being touched is not proof of repair, so the step is read again and judged afresh. A
        // start whose next reference became 0, for example, is still broken and goes to the
        // meeting.
        if (rejoined.contains(x.id) && dba::GetFlowChart(now) && Judge(now).finding == Finding::None) {
            f.Settle(x.id, YesCapsText);
            continue;
        }
        // Index 0 is broken and 1 is unreferenced, the same order as the titles below.
        const int kind = x.broken ? 0 : 1;
        details[kind] += x.line;
        ++counts[kind];
        toMeeting[kind].push_back(x.id);
    }
    const char* titles[2] = {") Flow chart records have broken links!", ") Flow chart records are not linked to any other!"};
    for (int kind = 0; kind < 2; ++kind) {
        if (counts[kind] == 0)
            continue;
        // The agenda item is made first because its number is what each of its rows is settled
        // with.
        const qint32 agenda = AddScanAgendaItem(scan, QLatin1String(titles[kind]), counts[kind], details[kind]);
        for (const qint32 id : toMeeting[kind])
            f.Settle(id, agenda);
    }
    return f.Result();
}

QString ScanFlowChartProcedures(ScanState& scan)
{
    RuleFrame f(scan, Header("Text", "QP ID"),
                QStringLiteral(" <U>Flow Chart</U> records with non-existing Quality Procedures - Percentage "
                               "effected: "));
    f.Walk(dba::FlowChartTable(), QString(), QString(), [&](const dba::FlowChartRecord& item) {
        // Rows whose process exists end here.
        if (!f.Missing(IdExists(QStringLiteral("Quality Procedures"), item.ProcedureID), item.ID))
            return;
        const QString text = item.Text.isEmpty() ? QStringLiteral("(No details)") : item.Text;
        const std::vector<Cell> cells{Centred(item.ID), Cell(text), Centred(item.ProcedureID)};
        if (!f.Fix()) {
            f.Row(cells, QString());
            return;
        }
        // The three values go in by one arg call, so a "%1" or "%3" inside the step's own text is
        // not taken for a placeholder.
        const QString question =
            QStringLiteral("A flow chart item was found with a non-existing Quality Procedure ID: %1\n\n"
                           "Details:  %2\n\nFlow Chart Item ID:  %3\n\n"
                           "Would you like VORN to delete this record?\n"
                           "(Or by pressing NO, you can select a procedure ID to assign to it.)")
                .arg(QString::number(item.ProcedureID), text, QString::number(item.ID));
        if (platform::prompter().MsgBox(question, platform::Buttons::YesNo, platform::Icon::Question,
                                        QStringLiteral("Non-existing QP ID found"))
            == platform::Answer::Yes) {
            // Counts as repaired only if a row was really deleted.
            f.Row(cells, RuleFrame::Repaired(dba::DeleteFlowChart(item.ID) > 0, YesCapsText));
            return;
        }
        // Only a process that exists takes the item: any other number would
        // leave it as lost as before.
        qint64 process = 0;
        // Stays false when the user gives no number, and the row is then shown as not repaired.
        bool changed = false;
        if (vrn_main::AskWholeNumber(
                QStringLiteral("Please enter a Quality Procedure ID to associate with this flow chart item."),
                QString(), QStringLiteral("Quality Procedure ID"), 1, std::numeric_limits<qint32>::max(), process,
                [](qint64 id) {
                    // Only a definite Yes is accepted; a lookup that fails turns the number down
                    // with the same message.
                    return IdExists(QStringLiteral("Quality Procedures"), qint32(id)) == Found::Yes
                               ? QString()
                               : QStringLiteral("Quality Procedure %1 not found.").arg(id);
                })) {
            // Its process alone, by its own [ID].
            dba::FlowChartRecord moved = item;
            moved.ProcedureID = qint32(process);
            // Anything but exactly one row updated is reported as not repaired.
            changed = dba::UpdateChanged(dba::FlowChartTable(), item, moved) == 1;
        }
        f.Row(cells, RuleFrame::Repaired(changed, YesCapsText));
    });
    return f.Result();
}

QString ScanFlowChartItemTypes(ScanState& scan)
{
    RuleFrame f(scan, Header("Text", "Item Type"),
                QStringLiteral(" <U>Flow Chart</U> records with non-existing Groups - Percentage effected: "));
    f.Walk(dba::FlowChartTable(), QString(), QString(), [&](const dba::FlowChartRecord& item) {
        // No item type: nothing to test, but the row counts in the total.
        if (item.FlowChartItemType == 0)
            return;
        // The ID alone is not enough: a group of another type with the same number still counts as
        // missing.
        const QString criteria = QStringLiteral("[Group Type]='FLO' AND [ID]=%1").arg(item.FlowChartItemType);
        if (!f.Missing(RowExists(QStringLiteral("Groups"), criteria), item.ID))
            return;
        // Stays empty when the scan only reports, which leaves the Fixed cell blank.
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(
                QStringLiteral("Procedure ID: %1 - Item Type: %2").arg(item.ProcedureID).arg(item.FlowChartItemType));
        f.Row({Centred(item.ID), Cell(item.Text, QStringLiteral("(No details)")), Centred(item.FlowChartItemType)},
              fixed);
    });
    return f.Result(QStringLiteral(") Non-Existing Flow Chart Item Type"));
}

} // namespace vrn_scan
