/*
 * Shows the audit schedule as a stack of lines, one per process, between a band of month names and
 * a band of totals. Form_Load fills the lines once; after that each gesture on a line comes back
 * with the line's index, which is its place in AuditLine1, and the handler brings the stored audit
 * and the shown cell into step. A line's cell functions act on its current cell, so SetCurrentCell
 * has to come before each read or write. The sheet moves in two ways: the scroll bar slides
 * Picture3, while the headers' Scroll signals shrink lines at the top to no height, counted in
 * VIS.
 */
#include "audits/ui/frmAuditShd.h"

#include "audits/schedule.h"
#include "audits/ui/auditline.h"
#include "audits/ui/frmAuditCompletion.h"
#include "core/helpers.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/popper.h"
#include "data/audit.h"
#include "data/qualityprocedures.h"
#include "publish/flags.h"
#include "quality/ui/process.h"
#include "users/rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>

namespace vrn_audits {

namespace {

// The QPointer turns null by itself when the window is destroyed, so the next ShowAuditSchedule
// builds a new one instead of using a dead pointer.
QPointer<frmAuditShd>& scheduleWindow()
{
    static QPointer<frmAuditShd> w;
    return w;
}

QWidget* band(const char* name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Twips as the window's pixels, never less than `least`.
int px(const QWidget* w, double twips, int least = 1)
{
    return std::max(least, vrn_main::TwipsToPixels(w, twips));
}

} // namespace

// Null while no schedule is open; unlike ShowAuditSchedule it does not create one.
frmAuditShd* frmAuditShd::instance() { return scheduleWindow(); }

// The pointer is stored before Form_Load runs, so instance() already finds the window during
// loading. An open window is not loaded again, only shown.
frmAuditShd* ShowAuditSchedule()
{
    if (!scheduleWindow()) {
        scheduleWindow() = new frmAuditShd();
        scheduleWindow()->Form_Load();
    }
    vrn_main::ShowDocumentWindow(scheduleWindow());
    return scheduleWindow();
}

frmAuditShd::frmAuditShd()
{
    setObjectName(QStringLiteral("frmAuditShd"));
    setWindowTitle(QStringLiteral("Audit Schedule Manager"));
    setProperty("Tag", QStringLiteral("<Help>6:15</Help>"));
    // Room for the month labels and totals whole, beside the scroll bar, as
    // far as the area it opens in (the document area, or the screen) allows.
    const int least = std::max(640, ScheduleGeometry::LeastWidth(fontMetrics())
                                        + 2 * std::max(px(this, 285), style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    // Starts at the wanted width and can only shrink: with 700 wanted, an area 1000 wide (limit
    // 900) leaves 700, and an area 600 wide brings it down to 540.
    int most = least;
    if (const QScreen* s = screen())
        most = std::min(most, s->availableGeometry().width() * 9 / 10);
    // An area that has no width yet is passed over, or it would bring the minimum width down to 0.
    if (const QMdiArea* area = vrn_main::DocumentArea(); area && area->viewport()->width() > 0)
        most = std::min(most, area->viewport()->width() * 9 / 10);
    setMinimumSize(most, 200);

    Picture1 = band("Picture1", this);
    AuditHeader1 = new AuditHeader(true, Picture1);
    AuditHeader1->setObjectName(QStringLiteral("AuditHeader1"));
    Picture2 = band("Picture2", this);
    AuditHeader2 = new AuditHeader(false, Picture2);
    AuditHeader2->setObjectName(QStringLiteral("AuditHeader2"));
    Picture4 = band("Picture4", this);
    VScroll1 = new QScrollBar(Qt::Vertical, Picture4);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setRange(0, 0);
    ScrollWindow = band("ScrollWindow", this);
    Picture3 = band("Picture3", ScrollWindow);
    Picture3->setAutoFillBackground(true);
    Picture3->setBackgroundRole(QPalette::Base);
    // Keeps its number as text: the two header handlers parse it, change it by one and write it
    // back.
    VIS = new QLabel(QStringLiteral("-1"), this);
    VIS->setObjectName(QStringLiteral("VIS"));
    VIS->hide();
    addLine();

    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(AuditHeader1, &AuditHeader::Scroll, this, [this] { AuditHeader1_Scroll(); });
    connect(AuditHeader2, &AuditHeader::Scroll, this, [this] { AuditHeader2_Scroll(); });

    // Esc and Ctrl+F4 close the schedule, as they close the other document windows.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_F4)}) {
        auto* close = new QShortcut(keys, this);
        // Limits the keys to the time the focus is in this window or its children, so Esc
        // elsewhere does not close the schedule.
        close->setContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QShortcut::activated, this, [this] { vrn_main::UnloadDocumentWindow(this); });
    }

    resize(1000, 600);
    vrn_main::PlaceResizableDocumentWindow(this);
    // The frame opens at the window's size, so the month labels show whole.
    if (QWidget* frame = vrn_main::DocumentFrame(this); frame != this)
        frame->resize(frame->sizeHint().expandedTo(QSize(1000, 600)));
}

// The index is the list's size before the line is added, so it equals the line's position, on
// which all the handlers rely. Picture3 owns the line as its parent. The line has its height here,
// but its place and width only after placeLines.
AuditLine* frmAuditShd::addLine()
{
    auto* line = new AuditLine(int(AuditLine1.size()), Picture3);
    line->setObjectName(QStringLiteral("AuditLine1_%1").arg(line->Index()));
    line->setFixedHeight(px(this, 330, 20));
    connect(line, &AuditLine::MoveAudit, this, &frmAuditShd::AuditLine1_MoveAudit);
    connect(line, &AuditLine::SelectCell, this, &frmAuditShd::AuditLine1_SelectCell);
    connect(line, &AuditLine::OpenAudit, this, &frmAuditShd::AuditLine1_OpenAudit);
    connect(line, &AuditLine::OpenProcess, this, &frmAuditShd::AuditLine1_OpenProcess);
    connect(line, &AuditLine::OpenProcessAlt, this, &frmAuditShd::AuditLine1_OpenProcessAlt);
    connect(line, &AuditLine::AuditorMenu, this, &frmAuditShd::AuditLine1_AuditorMenu);
    AuditLine1.push_back(line);
    line->show();
    return line;
}

void frmAuditShd::Form_Load()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    vrn_main::LoadWindowSettings(this);
    AuditHeader1->SetHeaderCaption(QStringLiteral("Months"));
    AuditHeader2->SetHeaderCaption(QStringLiteral("Total Audits"));
    // The same start goes to the month labels and to every ReadScheduleLine, so a column means the
    // same month in the header and in the cells.
    const QDateTime start = ScheduleStartDate(QStringLiteral("[Audit Complete] = False"));
    for (int c = 1; c <= ScheduleColumns; ++c) {
        AuditHeader1->SetCurrentColumn(c);
        AuditHeader1->SetColumnText(ScheduleMonthLabel(start, c));
        AuditHeader2->SetCurrentColumn(c);
        AuditHeader2->SetColumnText(0);
    }
    const std::vector<dba::QualityProceduresRecord> processes = ScheduledProcesses();
    const int n = int(processes.size());
    // The bar counts lines, not pixels. VScroll1_Change scales its value to the hidden height, so
    // the value n is the bottom of the sheet whatever the lines measure.
    VScroll1->setRange(0, n);
    for (int j = 0; j < n; ++j) {
        AuditLine* line = j == 0 ? AuditLine1[0] : addLine();
        // Run on each pass because addLine shows a line before it has a place; the sheet also
        // grows with it.
        placeLines();
        const ScheduleLine filled = ReadScheduleLine(processes[std::size_t(j)], start);
        line->SetLineTitle(filled.title);
        line->SetProcessID(filled.processId);
        if (filled.hasAudits)
            line->SetLastAuditColumn(filled.lastAuditColumn);
        for (int c = 1; c <= ScheduleColumns; ++c) {
            // Columns count from 1 and the array from 0, so column 1 reads cells[0]. An audit id
            // of 0 marks a month without an audit.
            const ScheduleCell& cell = filled.cells[std::size_t(c - 1)];
            if (cell.auditId == 0)
                continue;
            line->SetCurrentCell(c);
            // An audit without a name still shows, and counts, as unassigned.
            line->SetCellAuditor(cell.auditor.isEmpty() ? QStringLiteral("?") : cell.auditor);
            line->SetCellAuditID(cell.auditId);
            line->UpdateCell(j);
        }
        vrn_main::UpdateStatus(QStringLiteral("Loading Audit Schedule..."), j + 1, n, true);
    }
    // Filling leaves each line at the last cell it wrote, so all go back to the first column.
    for (AuditLine* line : AuditLine1)
        line->SetCurrentCell(1);
    CalcAuditTotals();
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

// Counts what the cells show, not what the database holds, so it must run after the cells are
// changed. Three lines with an auditor in column 4 give counts[3] = 3. Lines hidden from the top
// count too.
void frmAuditShd::CalcAuditTotals()
{
    std::array<int, ScheduleColumns> counts{};
    for (AuditLine* line : AuditLine1) {
        // Counting walks the current cell through all columns. It is put back afterwards, because
        // the auditor menu acts on the current cell.
        const int current = line->CurrentCell();
        for (int c = 1; c <= ScheduleColumns; ++c) {
            line->SetCurrentCell(c);
            if (!line->CellAuditor().toString().isEmpty())
                ++counts[std::size_t(c - 1)];
        }
        line->SetCurrentCell(current);
    }
    const ScheduleTotals totals = CalcScheduleTotals(counts);
    for (int c = 1; c <= ScheduleColumns; ++c) {
        const MonthColour& colour = totals.colours[std::size_t(c - 1)];
        AuditHeader2->SetCurrentColumn(c);
        AuditHeader2->SetColumnText(totals.counts[std::size_t(c - 1)]);
        AuditHeader2->SetColumnColour(QColor(colour.red, colour.green, colour.blue));
    }
    AuditHeader2->SetHeaderCaption(totals.caption);
}

// ------------------------------------------------------------ placement

void frmAuditShd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int bandHeight = px(this, 345, 22);
    // The wider of the nominal width and the style's own bar; the constructor uses the same sum
    // for the minimum width.
    const int barWidth = std::max(px(this, 285), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const int inset = px(this, 40);
    Picture1->setGeometry(0, 0, w, bandHeight);
    Picture2->setGeometry(0, h - bandHeight, w, bandHeight);
    // The sheet gets what the two bands leave: with a height of 600 and bands of 23 pixels, 554.
    // The lower limit of 0 keeps the height from going negative.
    ScrollWindow->setGeometry(0, bandHeight, w - barWidth, std::max(0, h - 2 * bandHeight));
    Picture4->setGeometry(w - barWidth, bandHeight, barWidth, ScrollWindow->height());
    // Both headers take the inset and width that placeLines gives the lines; change one without
    // the other and the months no longer stand over their cells.
    AuditHeader1->setGeometry(inset, 0, ScrollWindow->width() - 2 * inset, bandHeight);
    AuditHeader2->setGeometry(inset, 0, ScrollWindow->width() - 2 * inset, bandHeight);
    VScroll1->setGeometry(0, 0, barWidth, Picture4->height());
    placeLines();
}

// Stacks the lines from the top of the sheet; a line hidden from the top
// takes no room.
void frmAuditShd::placeLines()
{
    const int inset = px(this, 40);
    const int lineWidth = ScrollWindow->width() - 2 * inset;
    int top = 0;
    for (AuditLine* line : AuditLine1) {
        line->setGeometry(inset, top, lineWidth, line->height());
        line->setVisible(line->height() > 0);
        top += line->height();
    }
    // The sheet is as high as its lines together, and VScroll1_Change measures the overflow from
    // that height.
    Picture3->resize(ScrollWindow->width(), top);
    // Called directly, since the bar sends no signal when its value stays the same though the
    // sheet's height has changed.
    VScroll1_Change();
}

// ------------------------------------------------------------ scrolling

void frmAuditShd::VScroll1_Change()
{
    // Past the last line the sheet does not move on.
    const int overflow = std::max(0, Picture3->height() - ScrollWindow->height());
    // A range of 0 would divide by zero, so the sheet then stays at the top. Otherwise an overflow
    // of 300 pixels with the bar at 10 of 30 moves the sheet up by 100.
    const int maximum = VScroll1->maximum();
    const int top = maximum > 0 ? int(std::lround(double(overflow) * VScroll1->value() / maximum)) : 0;
    Picture3->move(0, -top);
    VScroll1->setEnabled(overflow > 0);
}

void frmAuditShd::AuditHeader1_Scroll()
{
    const int vis = VIS->text().toInt();
    if (vis <= -1)
        return;
    // Must be the height addLine gives, or a line would come back in another size.
    AuditLine1[std::size_t(vis)]->setFixedHeight(px(this, 330, 20));
    VIS->setText(QString::number(vis - 1));
    placeLines();
}

// Hides the next line from the top but keeps the last one: with three lines VIS goes from -1 to 0
// to 1, and the next call only beeps.
void frmAuditShd::AuditHeader2_Scroll()
{
    const int vis = VIS->text().toInt();
    if (vis + 1 >= int(AuditLine1.size()) - 1) {
        QApplication::beep();
        return;
    }
    AuditLine1[std::size_t(vis + 1)]->setFixedHeight(0);
    VIS->setText(QString::number(vis + 1));
    placeLines();
}

void frmAuditShd::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units, and turning up is positive, so 240 takes the bar back two lines.
    // setValue keeps the value within the bar's range.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        VScroll1->setValue(VScroll1->value() - notches);
    event->accept();
}

// ------------------------------------------------------------ the lines' events

void frmAuditShd::AuditLine1_MoveAudit(int index, int source, int target)
{
    // Moves only the audit's id between the cells. The way back below reads the auditor from the
    // target cell, so it counts on the line having put the name there before this call.
    AuditLine* line = AuditLine1[std::size_t(index)];
    line->SetCurrentCell(source);
    const QVariant id = line->CellAuditID();
    line->SetCellAuditID(QString());
    line->SetCurrentCell(target);
    line->SetCellAuditID(id);
    // The columns are months, so the difference is the shift: from column 3 to 7 is +4, from 7 to
    // 5 is -2.
    const ScheduleChange done = MoveScheduledAudit(id.toInt(), target - source);
    if (done != ScheduleChange::Done && done != ScheduleChange::Unchanged) {
        // Not moved (no right, not found, not written): the audit shows where it is stored.
        const QVariant auditor = line->CellAuditor();
        line->SetCellAuditor(QString());
        line->SetCellAuditID(QString());
        line->SetCurrentCell(source);
        line->SetCellAuditor(auditor);
        line->SetCellAuditID(id);
    }
    line->UpdateCell(index);
    // Recounted after a move and after a way back alike, as a name may stand in another column
    // than at the last count.
    CalcAuditTotals();
}

void frmAuditShd::AuditLine1_SelectCell(int index, int cell) { AuditLine1[std::size_t(index)]->SetCurrentCell(cell); }

// A cell without an id opens nothing. The audit is read again by its id, so the completion window
// gets the stored record rather than what the cell shows.
void frmAuditShd::AuditLine1_OpenAudit(int index, int cell)
{
    AuditLine* line = AuditLine1[std::size_t(index)];
    line->SetCurrentCell(cell);
    if (line->CellAuditID().toString().isEmpty())
        return;
    dba::AuditRecord audit;
    audit.ID = line->CellAuditID().toInt();
    if (dba::GetAudit(audit))
        ShowAuditCompletion(audit);
}

// A line without a process has no id above 0 and opens nothing, nor does a process that can no
// longer be read.
void frmAuditShd::AuditLine1_OpenProcess(int index)
{
    dba::QualityProceduresRecord process;
    process.ID = AuditLine1[std::size_t(index)]->ProcessID();
    if (process.ID > 0 && dba::GetQualityProcedures(process))
        vrn_quality::OpenProcedureForm(process, false);
}

void frmAuditShd::AuditLine1_OpenProcessAlt(int index) { AuditLine1_OpenProcess(index); }

// Offers the auditors for the current cell on the right button (2), to users with the auditor
// right. An empty cell has no audit to give an auditor to.
void frmAuditShd::AuditLine1_AuditorMenu(int index, int button)
{
    if (button != 2 || !vrn_users::AccessFlags.eAuditor)
        return;
    SelectedAuditLine = index;
    AuditLine* line = AuditLine1[std::size_t(index)];
    const QString shown = line->CellAuditor().toString();
    if (shown.isEmpty())
        return;
    const QStringList names = AuditorNames();
    vrn_main::BuildAuditorsMenu(names);
    const QRect cell = line->CellRect(line->CurrentCell());
    QPointer<QAction> chosen =
        vrn_main::Popper::instance()->PopUp(QStringLiteral("pop_auditors"), line->mapToGlobal(cell.bottomLeft()));
    // The choice is copied to a number before the menu is unloaded, so the action is not used
    // after that. The number is a position in names, the list the menu was built from; -1 means
    // nothing was chosen.
    const int pick = chosen && chosen->isEnabled() ? chosen->data().toInt() : -1;
    vrn_main::Popper::Unload();
    if (pick < 0 || pick >= names.size() || names[pick] == shown)
        return;
    // The cell shows the new auditor only once the audit holds it.
    const ScheduleChange done = SetScheduledAuditor(line->CellAuditID().toInt(), names[pick]);
    // The totals need no recount: one name in place of another leaves the month's count as it was.
    if (done == ScheduleChange::Done || done == ScheduleChange::Unchanged) {
        line->SetCellAuditor(names[pick]);
        line->UpdateCell(index);
    }
}

void frmAuditShd::closeEvent(QCloseEvent* event)
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    // Form_Load reads these settings back when the schedule is next opened.
    vrn_main::SaveWindowSettings(this);
    event->accept();
}

} // namespace vrn_audits
