// Rules on the items of the processes' flow charts: how the items point to
// each other, the process each belongs to (repaired by asking the user), and
// the item type.
#include "core/helpers.h"
#include "core/numberinput.h"
#include "data/documents.h"
#include "platform/prompter.h"
#include "scan/rules.h"

#include <limits>

namespace vrn_scan {

namespace {

QString Header(const char* a, const char* b)
{
    return PatternHeader(8, QStringLiteral("ID"), QLatin1String(a), QLatin1String(b));
}

Found Item(const char* column, qint32 value)
{
    return RowExists(QStringLiteral("Flow Chart"), QStringLiteral("[%1]=%2").arg(QLatin1String(column)).arg(value));
}

// How one item fails the reference test.
enum class Finding { None, Broken, Unreferenced, NotChecked };

struct Verdict {
    Finding finding = Finding::None;
    QString description;
};

Verdict Judge(const dba::FlowChartRecord& f)
{
    if (f.Start) {
        if (f.YesRef == 0 && f.NoRef == 0) {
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
    if (f.YesRef == 0 && f.NoRef == 0 && f.NextRef == 0)
        return {};

    bool failed = false;
    bool referred = false;
    for (const char* column : {"YesRef", "NoRef", "NextRef"}) {
        const Found l = Item(column, f.ID);
        referred = referred || l == Found::Yes;
        failed = failed || l == Found::Failed;
    }
    if (!referred)
        return failed ? Verdict{Finding::NotChecked, {}}
                      : Verdict{Finding::Unreferenced, QStringLiteral("This record is not used with any other flow chart item")};

    QStringList texts;
    bool broken = false;
    const std::pair<const char*, qint32> refs[] = {{"Yes ref of ", f.YesRef}, {"No ref of ", f.NoRef}, {"Next ref of ", f.NextRef}};
    for (const auto& [label, ref] : refs) {
        QString text;
        if (ref != 0) {
            const Found l = Item("ID", ref);
            if (l == Found::Failed)
                return {Finding::NotChecked, {}};
            if (l == Found::No) {
                text = QLatin1String(label) + QString::number(ref);
                broken = true;
            }
        }
        texts << text;
    }
    if (!broken)
        return {};
    return {Finding::Broken, QStringLiteral("Missing link to : ") + texts.join(QStringLiteral(", "))};
}

} // namespace

QString ScanFlowChartReferences(ScanState& scan)
{
    RuleFrame f(scan, Header("Description", "Procedure ID"),
                QStringLiteral(" <U>Flow Chart</U> records with non-existing references - Percentage effected: "));
    // Two agenda items, one per kind of finding, each with its own count.
    QString broken;
    QString unreferenced;
    qint32 brokenCount = 0;
    qint32 unreferencedCount = 0;
    f.Walk(dba::FlowChartTable(), QString(), QString(), [&](const dba::FlowChartRecord& item) {
        const Verdict v = Judge(item);
        if (v.finding == Finding::NotChecked)
            f.NotChecked(QString::number(item.ID));
        if (v.finding != Finding::Broken && v.finding != Finding::Unreferenced)
            return;
        if (v.finding == Finding::Broken) {
            ++brokenCount;
            broken += RuleFrame::DetailsLine(
                QStringLiteral("Procedure ID: %1 - Flow Chart ID: %2").arg(item.ProcedureID).arg(item.ID));
        } else {
            ++unreferencedCount;
            unreferenced += RuleFrame::DetailsLine(
                QStringLiteral("Procedure ID: %1 - Chart ID: %2").arg(item.ProcedureID).arg(item.ID));
        }
        f.Row({Centred(item.ID), Markup(v.description), Centred(item.ProcedureID)}, SeeMeetingText);
    });
    if (f.Fix()) {
        if (brokenCount > 0)
            AddScanAgendaItem(scan, QStringLiteral(") Flow chart records have broken links!"), brokenCount, broken);
        if (unreferencedCount > 0)
            AddScanAgendaItem(scan, QStringLiteral(") Flow chart records are not linked to any other!"),
                              unreferencedCount, unreferenced);
    }
    return f.Result();
}

QString ScanFlowChartProcedures(ScanState& scan)
{
    RuleFrame f(scan, Header("Text", "QP ID"),
                QStringLiteral(" <U>Flow Chart</U> records with non-existing Quality Procedures - Percentage "
                               "effected: "));
    f.Walk(dba::FlowChartTable(), QString(), QString(), [&](const dba::FlowChartRecord& item) {
        if (!f.Missing(IdExists(QStringLiteral("Quality Procedures"), item.ProcedureID), item.ID))
            return;
        const QString text = item.Text.isEmpty() ? QStringLiteral("(No details)") : item.Text;
        const std::vector<Cell> cells{Centred(item.ID), Cell(text), Centred(item.ProcedureID)};
        if (!f.Fix()) {
            f.Row(cells, QString());
            return;
        }
        const QString question =
            QStringLiteral("A flow chart item was found with a non-existing Quality Procedure ID: %1\n\n"
                           "Details:  %2\n\nFlow Chart Item ID:  %3\n\n"
                           "Would you like VORN to delete this record?\n"
                           "(Or by pressing NO, you can select a procedure ID to assign to it.)")
                .arg(QString::number(item.ProcedureID), text, QString::number(item.ID));
        if (platform::prompter().MsgBox(question, platform::Buttons::YesNo, platform::Icon::Question,
                                        QStringLiteral("Non-existing QP ID found"))
            == platform::Answer::Yes) {
            f.Row(cells, RuleFrame::Repaired(dba::DeleteFlowChart(item.ID) > 0, YesCapsText));
            return;
        }
        // Only a process that exists takes the item: any other number would
        // leave it as lost as before.
        qint64 process = 0;
        bool changed = false;
        if (vrn_main::AskWholeNumber(
                QStringLiteral("Please enter a Quality Procedure ID to associate with this flow chart item."),
                QString(), QStringLiteral("Quality Procedure ID"), 1, std::numeric_limits<qint32>::max(), process,
                [](qint64 id) {
                    return IdExists(QStringLiteral("Quality Procedures"), qint32(id)) == Found::Yes
                               ? QString()
                               : QStringLiteral("Quality Procedure %1 not found.").arg(id);
                })) {
            // Its process alone, by its own [ID].
            dba::FlowChartRecord moved = item;
            moved.ProcedureID = qint32(process);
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
        const QString criteria = QStringLiteral("[Group Type]='FLO' AND [ID]=%1").arg(item.FlowChartItemType);
        if (!f.Missing(RowExists(QStringLiteral("Groups"), criteria), item.ID))
            return;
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
