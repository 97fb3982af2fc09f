#pragma once
// The flow-chart instructions of one process as the Flow tab of the process
// editor works on them: reading them in list order, the colour marks and
// button states of the list, adding, deleting and previewing. No widgets:
// the tab's window code passes the instruction dialog in as a function.
#include "data/documents.h"

namespace platform {
class Connection;
}

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vrn_quality {

// A reference typed into the instruction dialog or shown in the list: a
// whole number from 0 (none) up, as every number box reads one; nothing for
// text that is no such number (a fraction is not rounded).
std::optional<qint32> FlowRefValue(const QString& text);
// Why the reference box `caption` ("Yes", "No", "Next") cannot take what was
// typed: no number, no whole number from 0, or no instruction of that
// number; empty when it can.
QString FlowRefRefusal(const QString& caption, const QString& typed);

// The instructions of the process in [ID] order. A process keeps one Start
// row: any later one is written back with [Start] False and raises
// RepublishFlowCharts. *recordCount gets the count the table reported.
std::vector<dba::FlowChartRecord> ReadFlowChartRows(qint32 processId, qint32* recordCount = nullptr);

// The columns of one list row that the colours and the button rule read, as
// the list shows them.
struct FlowRowTexts {
    QString id, yes, next, no;
};

// The marks of one row.
enum FlowMark : unsigned {
    NoMark = 0,
    MissingYes = 1,   // red: Next is "0" and so is Yes
    MissingNo = 2,    // red: Next is "0" and so is No
    MissingNext = 4,  // red: Next, Yes and No are all "0"
    DanglingNext = 8, // purple: Next names no row of the list
};
struct FlowColouring {
    std::vector<unsigned> marks; // per row
    int firstIncomplete = -1;    // the first row with a red mark, or -1
};
FlowColouring FlowChartColouring(const std::vector<FlowRowTexts>& rows);

// The branch buttons for a clicked row; First is only ever disabled here.
struct FlowButtonStates {
    bool disableFirst = false;
    bool yes = false;
    bool no = false;
    bool next = false;
};
FlowButtonStates FlowButtonRule(const FlowRowTexts& row, bool firstRow);

// Writes the row as the dialog's O.K. hands it over; false when it could not
// be written, and the dialog then shows again with what was typed.
using FlowItemSave = std::function<bool(const dba::FlowChartRecord&)>;
// The instruction dialog: takes the row to edit, hands each O.K.'s row to
// the save until it is written, and returns the edited row (its text empty
// after a cancel, when nothing was saved).
using FlowItemEditor = std::function<dba::FlowChartRecord(const dba::FlowChartRecord&, const FlowItemSave&)>;

// Adds the Start instruction of the process through the dialog. The row is
// kept whatever the dialog returns. Its [ID], 0 when it could not be made.
qint32 AddFirstInstruction(qint32 processId, const FlowItemEditor& edit);

enum FlowBranch : int { BranchYes = 1, BranchNo = 2, BranchNext = 3 };

struct FlowBranchOutcome {
    bool selectedRead = false; // the selected instruction was found
    qint32 newId = 0;          // the instruction added, 0 when none stays
    int focus = 0;             // the button to move to (1 Yes, 2 No, 3 Next), 0 none
};
// Adds an instruction on a branch of `selectedId`. An instruction left
// without text is deleted again and the selected one is not touched.
FlowBranchOutcome AddBranchInstruction(qint32 selectedId, FlowBranch branch, qint32 processId,
                                       const FlowItemEditor& edit);

// Deleting one instruction. Its chart is joined around it: every
// instruction that led to it leads where it led (nowhere, when it led
// nowhere), so that no lead names a row that is not there.
struct FlowDeleteOutcome {
    bool deleted = false;
    // Why it was not deleted, for its user; empty when the database refused
    // (its message was shown).
    QString refusal;
    // The processes whose instructions changed: its own, and those of
    // instructions of other processes that led to it.
    std::vector<qint32> processes;
};
// One transaction: the leads are read and rewritten under the write lock.
// An instruction that leads to two others (a question's Yes and No) and
// that another one leads to cannot be joined around: it is refused.
FlowDeleteOutcome DeleteInstruction(qint32 id);
// The refusal of a question that its chart cannot be joined around.
inline constexpr char CannotJoinAroundText[] =
    "This instruction leads to two others (Yes and No), so the instructions that lead to it cannot be led on "
    "in its place. Delete one of its branches, or change its Yes or No to 0, before deleting it.";

// Inside a transaction on `c`: leads every instruction that leads to `gone`
// (by Yes, No or Next) to `to` instead, 0 for nowhere. The processes of the
// instructions changed.
std::vector<qint32> LeadAround(platform::Connection& c, qint32 gone, qint32 to);

// Writes the chart part, its instruction list and the slides of the process
// from the Start instruction and returns the chart page's path.
QString PublishFlowChartPreview(qint32 startId, qint32 processId);

// Every instruction of every process, for the instruction picker.
struct FlowPickRow {
    qint32 id = 0;
    QString title; // the first 100 characters of the text
};
std::vector<FlowPickRow> FlowPickRows();

} // namespace vrn_quality
