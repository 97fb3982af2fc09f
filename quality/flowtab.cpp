#include "quality/flowtab.h"

#include "changes/changedsave.h"
#include "core/helpers.h"
#include "data/dba.h"
#include "pages/flowchart.h"
#include "platform/database.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/seed.h"

#include <QLocale>
#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace vrn_quality {

std::optional<qint32> FlowRefValue(const QString& text)
{
    qint64 v = 0;
    if (vrn_main::ReadWholeNumber(text, 0, std::numeric_limits<qint32>::max(), v) != vrn_main::WholeNumberRead::Read)
        return std::nullopt;
    return qint32(v);
}

QString FlowRefRefusal(const QString& caption, const QString& typed)
{
    qint64 v = 0;
    switch (vrn_main::ReadWholeNumber(typed, 0, std::numeric_limits<qint32>::max(), v)) {
    case vrn_main::WholeNumberRead::NotANumber:
        return QStringLiteral("Value must be numeric!");
    case vrn_main::WholeNumberRead::OutOfRange:
        return vrn_main::NotAWholeNumberText(caption, 0, std::numeric_limits<qint32>::max());
    case vrn_main::WholeNumberRead::Read:
        break;
    }
    dba::FlowChartRecord step;
    step.ID = qint32(v);
    if (v == 0 || dba::GetFlowChart(step))
        return QString();
    return QStringLiteral("%1 names no instruction: there is no instruction %2.").arg(caption).arg(v);
}

std::vector<dba::FlowChartRecord> ReadFlowChartRows(qint32 processId, qint32* recordCount)
{
    std::vector<dba::FlowChartRecord> rows;
    dba::RecordsetPtr rs;
    const qint32 count = dba::OpenFlowChart(rs, QStringLiteral("*"),
                                            QStringLiteral("[Procedure ID] = ") + QString::number(processId),
                                            QStringLiteral("ID"));
    if (recordCount)
        *recordCount = count;
    bool startMet = false;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        dba::FlowChartRecord row = dba::FetchFlowChart(rs);
        if (row.Start && startMet) {
            // The older Start row stays the chart's start point.
            const dba::FlowChartRecord stored = row;
            row.Start = false;
            dba::UpdateChanged(dba::FlowChartTable(), stored, row);
        }
        startMet = startMet || row.Start;
        rows.push_back(row);
    }
    return rows;
}

FlowColouring FlowChartColouring(const std::vector<FlowRowTexts>& rows)
{
    const QString zero = QStringLiteral("0");
    FlowColouring out;
    out.marks.assign(rows.size(), NoMark);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FlowRowTexts& row = rows[i];
        unsigned& mark = out.marks[i];
        if (row.next != zero) {
            bool found = false;
            for (const FlowRowTexts& other : rows)
                found = found || other.id == row.next;
            if (!found)
                mark |= DanglingNext;
            continue;
        }
        if (row.yes == zero)
            mark |= MissingYes;
        if (row.no == zero)
            mark |= MissingNo;
        if (row.yes == zero && row.no == zero)
            mark |= MissingNext;
        if (mark != NoMark && out.firstIncomplete < 0)
            out.firstIncomplete = int(i);
    }
    return out;
}

namespace {
// A reference as the list shows a stored one: a row edited elsewhere may hold
// a negative number, which is set all the same.
qint32 listedRef(const QString& text)
{
    qint64 v = 0;
    const auto fits = vrn_main::ReadWholeNumber(text, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max(), v);
    return fits == vrn_main::WholeNumberRead::Read ? qint32(v) : 0;
}
} // namespace

FlowButtonStates FlowButtonRule(const FlowRowTexts& row, bool firstRow)
{
    const qint32 yes = listedRef(row.yes);
    const qint32 next = listedRef(row.next);
    const qint32 no = listedRef(row.no);
    FlowButtonStates s;
    s.disableFirst = firstRow;
    if (next != 0) {
        s.next = true;
    } else if (yes != 0 && no != 0) {
        s.yes = s.no = true;
    } else {
        s.yes = s.no = s.next = true;
    }
    return s;
}

namespace {

// Runs the writes in one transaction; false (after one message, once the
// database is free again) when any of them failed, and then none of them is
// kept.
bool inOneTransaction(const std::function<void(platform::Connection&)>& writes)
{
    const QString error = vrn_changes::WriteInOneTransaction(writes);
    if (!error.isEmpty())
        dba::ShowDbError(error);
    return error.isEmpty();
}

} // namespace

qint32 AddFirstInstruction(qint32 processId, const FlowItemEditor& edit)
{
    // The row is made already belonging to its process: another program
    // never sees an instruction of no process, whatever happens meanwhile.
    dba::FlowChartRecord row;
    row.Start = true;
    row.ProcedureID = processId;
    const qint32 id = dba::InsertFlowChart(row, true);
    if (id <= 0)
        return 0;
    bool saved = false;
    dba::FlowChartRecord edited = edit(row, [&](const dba::FlowChartRecord& typed) {
        dba::FlowChartRecord r = typed;
        r.NewRecord = false;
        saved = inOneTransaction([&](platform::Connection& c) { dba::WriteChanged(c, dba::FlowChartTable(), row, r); });
        return saved;
    });
    // A cancelled dialog still leaves the Start row, emptied as it hands it back.
    if (!saved) {
        edited.NewRecord = false;
        dba::UpdateChanged(dba::FlowChartTable(), row, edited);
    }
    return id;
}

FlowBranchOutcome AddBranchInstruction(qint32 selectedId, FlowBranch branch, qint32 processId,
                                       const FlowItemEditor& edit)
{
    FlowBranchOutcome out;
    dba::FlowChartRecord selected;
    selected.ID = selectedId;
    if (selectedId == 0 || !dba::GetFlowChart(selected))
        return out;
    out.selectedRead = true;
    dba::FlowChartRecord added;
    added.ProcedureID = processId;
    if (dba::InsertFlowChart(added, true) <= 0)
        return out;
    // The link is judged against the step as read here: a link another user
    // gave that branch meanwhile is asked about, not overwritten.
    const QString slot = branch == BranchYes  ? QStringLiteral("YesRef")
                         : branch == BranchNo ? QStringLiteral("NoRef")
                                              : QStringLiteral("NextRef");
    const dba::ShownRow shownStep = dba::KeepShown(dba::FlowChartTable(), selected, {slot});
    bool saved = false;
    const dba::FlowChartRecord edited = edit(added, [&](const dba::FlowChartRecord& typed) {
        // Nothing typed: nothing to write; the row made for it goes below.
        if (typed.Text.isEmpty())
            return true;
        dba::FlowChartRecord row = typed;
        row.Start = false;
        dba::FlowChartRecord linked = selected;
        switch (branch) {
        case BranchYes:
            linked.YesRef = row.ID;
            break;
        case BranchNo:
            linked.NoRef = row.ID;
            break;
        case BranchNext:
            linked.NextRef = row.ID;
            break;
        }
        // The new instruction and the reference to it: both or neither. The
        // step is read again under the write lock: one deleted meanwhile is
        // told, once the database is free, and nothing is written; another
        // user's changes to its other columns stay.
        saved = inOneTransaction([&](platform::Connection& c) {
            dba::WriteChanged(c, dba::FlowChartTable(), added, row);
            dba::WriteChanged(c, dba::FlowChartTable(), selected, linked);
        });
        return saved;
    });
    switch (branch) {
    case BranchYes:
        out.focus = edited.NoRef != 0 ? BranchNext : BranchNo;
        break;
    case BranchNo:
        out.focus = edited.YesRef != 0 ? BranchNext : BranchYes;
        break;
    case BranchNext:
        out.focus = BranchNext;
        break;
    }
    if (!saved) {
        // Nothing typed or cancelled: the row made for it goes again and no
        // reference names it.
        dba::DeleteFlowChart(added.ID);
        return out;
    }
    out.newId = edited.ID;
    return out;
}

std::vector<qint32> LeadAround(platform::Connection& c, qint32 gone, qint32 to)
{
    std::vector<qint32> processes;
    dba::RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT DISTINCT [Procedure ID] FROM [Flow Chart] WHERE [YesRef]=? OR [NoRef]=? OR [NextRef]=?"),
        {gone, gone, gone});
    for (; !rs->Eof(); rs->MoveNext())
        processes.push_back(rs->Value(0).toInt());
    for (const char* column : {"YesRef", "NoRef", "NextRef"})
        c.Execute(QStringLiteral("UPDATE [Flow Chart] SET [%1]=? WHERE [%1]=?").arg(QLatin1String(column)), nullptr,
                  {to, gone});
    return processes;
}

FlowDeleteOutcome DeleteInstruction(qint32 id)
{
    FlowDeleteOutcome out;
    const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
        out = {};
        dba::RecordsetPtr rs = c.OpenRecordset(
            QStringLiteral("SELECT [Procedure ID], [YesRef], [NoRef], [NextRef] FROM [Flow Chart] WHERE [ID]=?"), {id});
        if (rs->Eof()) {
            // Gone meanwhile: what the user wanted is done.
            return;
        }
        const qint32 process = rs->Value(0).toInt();
        std::vector<qint32> leadsTo;
        for (int i = 1; i <= 3; ++i) {
            const qint32 to = rs->Value(i).toInt();
            if (to != 0 && to != id && std::find(leadsTo.cbegin(), leadsTo.cend(), to) == leadsTo.cend())
                leadsTo.push_back(to);
        }
        rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart] WHERE [ID]<>? AND "
                                            "([YesRef]=? OR [NoRef]=? OR [NextRef]=?)"),
                             {id, id, id, id});
        const bool ledTo = !rs->Eof() && rs->Value(0).toInt() > 0;
        if (ledTo && leadsTo.size() > 1) {
            out.refusal = QString::fromLatin1(CannotJoinAroundText);
            return;
        }
        out.processes = LeadAround(c, id, leadsTo.empty() ? 0 : leadsTo.front());
        if (std::find(out.processes.cbegin(), out.processes.cend(), process) == out.processes.cend())
            out.processes.push_back(process);
        c.Execute(QStringLiteral("DELETE FROM [Flow Chart] WHERE [ID]=?"), nullptr, {id});
        out.deleted = true;
    });
    if (!error.isEmpty()) {
        dba::ShowDbError(error);
        return {};
    }
    return out;
}

QString PublishFlowChartPreview(qint32 startId, qint32 processId)
{
    // The chart's pictures and styles come with the site's skeleton, which a
    // publish brings into a new output folder; the preview brings it too.
    if (!publish::EnsurePublishPathOK())
        return QString();
    publish::EnsureOutputLayout();
    vrn_pages::ClearFlowChartsDone();
    vrn_pages::PublishFlowChart(startId, true, -1, true);
    vrn_pages::PublishSlides(processId);
    vrn_pages::PublishInstructionList(startId);
    return publish::GetFileName(publish::FlowChartPage, startId);
}

std::vector<FlowPickRow> FlowPickRows()
{
    std::vector<FlowPickRow> rows;
    try {
        dba::RecordsetPtr rs;
        dba::OpenFlowChart(rs, QStringLiteral("*"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const dba::FlowChartRecord row = dba::FetchFlowChart(rs);
            rows.push_back({row.ID, row.Text.left(100)});
        }
    } catch (...) {
        // The picker offers what could be read.
    }
    return rows;
}

} // namespace vrn_quality
