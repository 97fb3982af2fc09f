/*
 * Runs the window in which an audit is completed. A menu command either asks for an audit's ID or
 * makes a new audit for a process; both end in ShowAuditCompletion, which fills one reused window
 * with the audit's data, checklist results, issues and owners. What was shown is kept beside the
 * texts, in item roles, Shown and ResultsShown, so that SaveAuditCompletion can tell an edited
 * line from an untouched one. Saving collects everything into CompletionEntries before handing it
 * to SaveCompletion. The labels hold the audit and process IDs that the handlers read back, so
 * they are set before the lists are filled.
 */
#include "audits/ui/frmAuditCompletion.h"

#include "audits/audits.h"
#include "audits/ui/frmAuditIssue.h"
#include "changes/ownership.h"
#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/numberinput.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "core/ui/pickers.h"
#include "core/ui/placement.h"
#include "data/auditviews.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "data/actions.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "quality/processes.h"
#include "users/rights.h"
#include "users/ui/frmEditList.h"
#include "users/ui/lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_audits {

namespace {

// The QPointer turns null by itself when the window is deleted. instance then returns null and
// load makes a new window, where a plain pointer would go on pointing at freed memory.
QPointer<frmAuditCompletion>& completionWindow()
{
    static QPointer<frmAuditCompletion> w;
    return w;
}

void box(const QString& text, platform::Icon icon = platform::Icon::None)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

// setAlignment replaces the vertical part too, so centring has to be added to the horizontal
// alignment the caller asks for.
QLabel* readOnly(const char* name, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setMinimumHeight(22);
    return l;
}

QTreeWidget* listView(const char* name, const QStringList& columns, QWidget* parent)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setHeaderLabels(columns);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

namespace {
// A line's stored result as shown: under column 0 whether there is one,
// under 1 its mark, under 3 its value and (ResultTextRole) the value's text.
constexpr int ResultShownRole = vrn_main::ListKeyRole + 1;
// The value is kept both as a number and as text. The text tells a save whether the user touched
// the cell; the number is then stored again without a detour through its displayed form.
constexpr int ResultTextRole = vrn_main::ListKeyRole + 2;

// Shared by ShowAuditCompletion, which warns on opening, and SaveAuditCompletion, which refuses on
// saving.
QString ChecklistUnreadText()
{
    return QStringLiteral("The checklist of this audit could not be read or made, so the audit cannot be completed "
                          "from this window. Close it, and open the audit again once the database can be written.");
}
} // namespace

// ------------------------------------------------------------ list fillers

bool FillCheckListCompletion(const dba::AuditRecord& audit, QTreeWidget* list, qint32 processId,
                             std::vector<dba::ShownRow>* shown)
{
    // The list and the caller's kept rows are emptied before anything can fail, so after a false
    // return nothing of the audit shown before is left to be saved under this one.
    list->clear();
    if (shown)
        shown->clear();
    const QString criteria = QStringLiteral("[Audit ID] = %1").arg(audit.ID);
    dba::RecordsetPtr rs;
    // A count of 0 or less can mean no rows or a failed read, and IsOpen tells them apart. Only an
    // open, empty result leads to the audit's checklist being made from the process; after a
    // failed read nothing is created.
    if (dba::OpenACL_IJ_CLComp(rs, QStringLiteral("*"), criteria) <= 0) {
        if (!rs->IsOpen() || !CreateCheckListCompletion(processId, audit))
            return false;
        // Still no rows after making them: if the query did open, the empty list is the right
        // answer and counts as read, as for a process without checklist items.
        if (dba::OpenACL_IJ_CLComp(rs, QStringLiteral("*"), criteria) <= 0)
            return rs->IsOpen();
    }
    // Named in one message, not one for each result.
    const std::map<qint32, QString> unreadable = UnreadableResultKeys(audit.ID);
    // Gathered in the loop and shown once after it, so the remaining lines are filled before the
    // user is asked to read anything.
    QStringList unreadableNamed;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::ACL_IJ_CLCompRecord r = dba::FetchACL_IJ_CLComp(rs);
        auto* row = new QTreeWidgetItem(list);
        // SaveAuditCompletion reads the item's ID back from this key by dropping the x.
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(r.ID));
        row->setText(0, r.AuditText);
        row->setText(1, r.OK ? QStringLiteral("Yes") : QString());
        row->setText(2, r.MeasurementName);
        // The audit's own result: an older audit must not take on a later value.
        row->setText(3, vrn_main::NumberText(r.MeasurementCLC));
        // The row a save writes, as the line shows it.
        dba::CheckListCompletionRecord result;
        if (const auto bad = unreadable.find(r.ID); bad != unreadable.end()) {
            // The line stays visible with the joined values but gets no ResultShownRole, and no
            // row for it goes into shown.
            unreadableNamed << QStringLiteral("%1 (ID %2)").arg(r.AuditText, bad->second);
            continue;
        }
        if (!ReadResult(audit.ID, r.ID, result))
            continue;
        // The audit's own result row, once read, replaces the mark and value that came with the
        // joined query. Lines without such a row keep the joined texts and are later treated as
        // not shown.
        row->setText(1, result.OK ? QStringLiteral("Yes") : QString());
        row->setText(3, vrn_main::NumberText(result.Measurement));
        row->setData(0, ResultShownRole, true);
        row->setData(1, ResultShownRole, result.OK);
        row->setData(3, ResultShownRole, result.Measurement);
        // Taken from the cell after it was set, so an untouched cell matches this text exactly at
        // saving.
        row->setData(3, ResultTextRole, row->text(3));
        // The caller may pass null when it does not need the rows. Measurement, OK and Date are
        // the columns kept for each result.
        if (shown)
            shown->push_back(dba::KeepShown(
                dba::CheckListCompletionTable(), result,
                {QStringLiteral("Measurement"), QStringLiteral("OK"), QStringLiteral("Date")}));
    }
    if (!unreadableNamed.isEmpty())
        box(QStringLiteral("The results of these checklist items have an ID the program cannot tell them apart "
                           "by:\r\n\r\n%1\r\n\r\nNothing is written to these results until their IDs are mended: "
                           "the status scan (Run Status Scan, with \"Fix problems encountered\") gives each an ID "
                           "of its own.")
                .arg(unreadableNamed.join(QStringLiteral("\r\n"))),
            platform::Icon::Exclamation);
    return true;
}

// Empties the list in each case, so an audit without issues, or a failed query, leaves no rows of
// the audit shown before.
void FillAuditIssuesList(qint32 auditId, QTreeWidget* list)
{
    dba::RecordsetPtr rs;
    const qint32 n = dba::OpenAuditIssues_IJ_Groups(
        rs, QStringLiteral("*"), QStringLiteral("[Audit ID]=%1 and [Group Type]='AIT'").arg(auditId));
    list->clear();
    if (n <= 0)
        return;
    int position = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::AuditIssues_IJ_GroupsRecord r = dba::FetchAuditIssues_IJ_Groups(rs);
        auto* row = new QTreeWidgetItem(list);
        // This key is only the row's position; the issue's ID stands in column 0. Issue 41 in the
        // first row has the key x1 and the text 41, and deleting goes by the text.
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(++position));
        row->setText(0, QString::number(r.ID));
        row->setText(1, r.GroupName);
        row->setText(2, r.Details);
        row->setText(3, r.Cleared ? QStringLiteral("Cleared") : QStringLiteral("Outstanding"));
    }
}

// ------------------------------------------------------------ the window

frmAuditCompletion* frmAuditCompletion::instance() { return completionWindow(); }

// Reuses the open window if there is one, so showing a second audit replaces the first instead of
// opening another window beside it.
frmAuditCompletion* frmAuditCompletion::load()
{
    if (!completionWindow())
        completionWindow() = new frmAuditCompletion();
    return completionWindow();
}

// Builds the controls first, then connects them, fills the combos, applies the user's rights and
// finally restores the saved layout. No audit is loaded here; ShowAuditCompletion does that, and
// until then both ID labels are blank.
frmAuditCompletion::frmAuditCompletion()
{
    setObjectName(QStringLiteral("frmAuditCompletion"));
    setWindowTitle(QStringLiteral("Audit Completion"));
    setProperty("Tag", QStringLiteral("<Help>6:68</Help>"));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    auto caption = [this](const QString& text) { return new QLabel(text, this); };
    Label2 = readOnly("Label2", this, Qt::AlignRight);
    Label4 = readOnly("Label4", this);
    Label3 = readOnly("Label3", this, Qt::AlignRight);
    MaskEdBox1 = new QLineEdit(this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
    MaskEdBox1->setInputMask(vrn_main::DateBoxMask());
    MaskEdBox1->setToolTip(vrn_main::DateBoxPattern().toLower());
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Editable so that the auditor of an audit can be shown and kept even when the name is not in
    // the filled list.
    Combo1->setEditable(true);
    top->addWidget(caption(QStringLiteral("Process ID:")), 0, 0);
    top->addWidget(Label2, 0, 1);
    top->addWidget(caption(QStringLiteral("Title:")), 0, 2);
    top->addWidget(Label4, 0, 3, 1, 3);
    top->addWidget(caption(QStringLiteral("Audit ID:")), 1, 0);
    top->addWidget(Label3, 1, 1);
    top->addWidget(caption(QStringLiteral("Audit Date:")), 1, 2);
    top->addWidget(MaskEdBox1, 1, 3);
    top->addWidget(caption(QStringLiteral("Auditor:")), 1, 4);
    top->addWidget(Combo1, 1, 5);
    top->setColumnStretch(3, 1);
    top->setColumnStretch(5, 1);
    outer->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(SSTab1, 1);

    auto* main = new QWidget(SSTab1);
    auto* mainCol = new QVBoxLayout(main);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("Status:"), main));
    Combo2 = new QComboBox(main);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setMinimumWidth(200);
    statusRow->addWidget(Combo2);
    Command3 = button(QStringLiteral("..."), QStringLiteral("Command3"), main);
    Command3->setFixedWidth(30);
    statusRow->addWidget(Command3);
    statusRow->addStretch();
    Check1 = new QCheckBox(QStringLiteral("Audit Complete"), main);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Puts the caption to the left of its box.
    Check1->setLayoutDirection(Qt::RightToLeft);
    statusRow->addWidget(Check1);
    mainCol->addLayout(statusRow);
    mainCol->addWidget(new QLabel(QStringLiteral("Audit Check List"), main));
    ListView1 = listView("ListView1", {QStringLiteral("Description"), QStringLiteral("Complete"),
                                       QStringLiteral("Variable"), QStringLiteral("Value")}, main);
    ListView1->setColumnWidth(0, 200);
    ListView1->setColumnWidth(1, 70);
    ListView1->setColumnWidth(2, 90);
    mainCol->addWidget(ListView1, 1);
    auto* completeRow = new QHBoxLayout;
    Command4 = button(QStringLiteral("Complete"), QStringLiteral("Command4"), main);
    completeRow->addWidget(Command4);
    completeRow->addStretch();
    mainCol->addLayout(completeRow);
    SSTab1->addTab(main, QStringLiteral("Main"));

    auto* issues = new QWidget(SSTab1);
    auto* issueCol = new QVBoxLayout(issues);
    ListView2 = listView("ListView2", {QStringLiteral("ID"), QStringLiteral("Type"), QStringLiteral("Description"),
                                       QStringLiteral("Status")}, issues);
    ListView2->setColumnWidth(2, 300);
    issueCol->addWidget(ListView2, 1);
    auto* issueRow = new QHBoxLayout;
    const char* issueCaptions[3] = {"Add", "Edit ", "Delete"};
    for (int i = 0; i < 3; ++i) {
        Command2[std::size_t(i)] = button(QString::fromLatin1(issueCaptions[i]), QStringLiteral("Command2_%1").arg(i), issues);
        issueRow->addWidget(Command2[std::size_t(i)]);
        // The loop's index is captured by value, so each button keeps its own number after the
        // loop has ended.
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    issueRow->addStretch();
    issueCol->addLayout(issueRow);
    SSTab1->addTab(issues, QStringLiteral("Issues Arising From Audit"));

    auto* training = new QWidget(SSTab1);
    auto* trainingCol = new QVBoxLayout(training);
    ListView3 = listView("ListView3", {QStringLiteral("User"), QStringLiteral("Ownership Scope"),
                                       QStringLiteral("Notification"), QStringLiteral("Approval"),
                                       QStringLiteral("Training")}, training);
    ListView3->setProperty("Tag", QStringLiteral("Tpc_38"));
    trainingCol->addWidget(ListView3, 1);
    auto* trainingRow = new QHBoxLayout;
    const char* trainingCaptions[2] = {"Set Requirement", "Clear"};
    for (int i = 0; i < 2; ++i) {
        Command5[std::size_t(i)] = button(QString::fromLatin1(trainingCaptions[i]), QStringLiteral("Command5_%1").arg(i), training);
        trainingRow->addWidget(Command5[std::size_t(i)]);
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    }
    trainingRow->addStretch();
    trainingCol->addLayout(trainingRow);
    SSTab1->addTab(training, QStringLiteral("Training Requirements"));

    auto* bottom = new QHBoxLayout;
    const char* captions[4] = {"&O.K.", "&Cancel", "Clear &Issues", "&Preview"};
    for (int i = 0; i < 4; ++i) {
        Command1[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    for (int i : {3, 2})
        bottom->addWidget(Command1[std::size_t(i)]);
    bottom->addStretch();
    for (int i : {1, 0})
        bottom->addWidget(Command1[std::size_t(i)]);
    outer->addLayout(bottom);

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { Command1_Click(3); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // The Complete button and a double click on a line share one handler, which works on the
    // current line.
    connect(Command4, &QPushButton::clicked, this, [this] { ListView1_DblClick(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(1); });
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { ListView3_DblClick(); });
    // Connected after the tabs were added: adding the first tab changes the current one, and the
    // handler would then query issues while the audit's label is still blank.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });

    vrn_users::FillUserCombo(Combo1, QStringLiteral("Auditor<>False"), QString());
    // The same group type that Command3_Click lets the user edit, so an entry added there appears
    // in this combo.
    vrn_users::FillGroupCombo(Combo2, 4);
    const auto& r = vrn_users::AccessFlags;
    // Rights are applied once, when the window is built. Without the right the date and auditor
    // still show but cannot be changed.
    MaskEdBox1->setEnabled(r.eScheduledAudits);
    Combo1->setEnabled(r.eAuditor);
    for (QPushButton* b : Command5)
        b->setEnabled(r.eOwnership);

    // The window's size is fixed: each list is wide enough to show all its
    // columns at their designed widths.
    for (QTreeWidget* l : {ListView1, ListView2, ListView3})
        l->setMinimumWidth(l->header()->length() + 2 * l->frameWidth()
                           + l->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    resize(720, 520);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    vrn_main::PlaceDocumentWindow(this);
    // Restored after the minimum widths were worked out from the designed columns. Done earlier,
    // the minimum would depend on the widths the user last saved.
    vrn_main::LoadColumnWidths(ListView1);
    vrn_main::LoadColumnWidths(ListView2);
    vrn_main::LoadColumnWidths(ListView3);
    vrn_main::LoadWindowSettings(this);
}

// The label is where the window holds the audit's ID; a blank label reads as 0.
qint32 frmAuditCompletion::AuditID() const { return Label3->text().toInt(); }
qint32 frmAuditCompletion::ProcessID() const { return Label2->text().toInt(); }

// Layout is saved on each close, whether it came from O.K., Cancel or the title bar. The kept
// result rows are dropped with it, and the next ShowAuditCompletion fills them anew.
void frmAuditCompletion::closeEvent(QCloseEvent* event)
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    vrn_main::SaveColumnWidths(ListView1);
    vrn_main::SaveColumnWidths(ListView2);
    vrn_main::SaveColumnWidths(ListView3);
    vrn_main::SaveWindowSettings(this);
    ResultsShown.clear();
    event->accept();
}

// Edit and Delete need a line in the list; Add is left alone, as it works on an empty list too.
void frmAuditCompletion::setIssueButtons()
{
    const bool any = ListView2->topLevelItemCount() > 0;
    Command2[1]->setEnabled(any);
    Command2[2]->setEnabled(any);
}

void frmAuditCompletion::Command1_Click(int index)
{
    switch (index) {
    case 0:
        // Tested before anything is collected, so an unreadable date leaves the window open with
        // all entries in place.
        if (!vrn_quality::ReadDateBox(MaskEdBox1->text()).isValid()) {
            // Only a date the user entered is stored.
            box(QStringLiteral("The date value entered is not valid."), platform::Icon::Exclamation);
            return;
        }
        // The window closes only after a successful save; a refused value or a failed write leaves
        // it open to be put right.
        if (!SaveAuditCompletion())
            return;
        vrn_main::UnloadDocumentWindow(this);
        break;
    case 1:
        vrn_main::UnloadDocumentWindow(this);
        break;
    case 2:
        // Only sets a mark and disables the button against a second click; no issue record is
        // touched at this point. ShowAuditCompletion empties the mark and sets the button again
        // for the next audit.
        Issues = QStringLiteral("CLEARED");
        Command1[2]->setEnabled(false);
        break;
    case 3: {
        // The preview reads process and audit from the database by the IDs in the labels, so the
        // records given to the page writer hold what is stored and not what was typed since.
        dba::QualityProceduresRecord process;
        process.ID = ProcessID();
        if (!dba::GetQualityProcedures(process)) {
            box(QStringLiteral("Sorry, could not locate process relevant to this Audit.  Please check your access "
                               "to the database and try again later"));
            return;
        }
        dba::AuditRecord audit;
        audit.ID = AuditID();
        if (!dba::GetAudit(audit)) {
            box(QStringLiteral("Sorry, could not locate Audit record.  Please check your access to the database and "
                               "try again later"));
            return;
        }
        // The writer may be unset; the browser is sent to the page's name in either case.
        if (PageWriters().detail)
            PageWriters().detail(audit, process);
        publish::ShowInBrowser(publish::GetFileName(21, audit.ID, 0, false));
        break;
    }
    default:
        break;
    }
}

void frmAuditCompletion::Command3_Click()
{
    const QString chosen = vrn_users::EditList(4, this);
    // The list dialog may have added, renamed or removed entries, so the combo is filled again
    // before the chosen text is looked up. With nothing chosen the lookup is skipped and no entry
    // is picked here.
    vrn_users::FillGroupCombo(Combo2, 4);
    const int i = chosen.isEmpty() ? -1 : Combo2->findText(chosen, Qt::MatchExactly);
    if (i >= 0)
        Combo2->setCurrentIndex(i);
}

void frmAuditCompletion::ListView1_DblClick()
{
    if (ListView1->topLevelItemCount() == 0) {
        box(QStringLiteral("There are no checklist items associated with this Audit."), platform::Icon::Information);
        return;
    }
    QTreeWidgetItem* line = ListView1->currentItem();
    if (!line)
        return;
    // Only an item with a variable name asks for a value. Cancelling that question leaves before
    // the mark is touched, so value and mark change together or not at all.
    if (!line->text(2).isEmpty()) {
        float value = 0.0f;
        QString typed;
        if (!vrn_main::AskNumber(QStringLiteral("Please enter the new value for ") + line->text(2),
                                 QStringLiteral("Continuous Improvement"), line->text(2), value, typed))
            return;
        // Keeps the text as typed. It stays in the list until O.K., when SaveAuditCompletion reads
        // it as a number.
        line->setText(3, typed);
    }
    // Marking needs no question, taking the mark away does. For a measured item already marked
    // Yes, the new value is entered first; answering No afterwards keeps both the mark and the new
    // value.
    if (line->text(1) != QLatin1String("Yes"))
        line->setText(1, QStringLiteral("Yes"));
    else if (vrn_main::Confirm(QStringLiteral("Item already Complete"),
                               QStringLiteral("This item has already been marked as complete.  Do you want to mark "
                                              "it not complete?")))
        line->setText(1, QString());
}

void frmAuditCompletion::SSTab1_Click()
{
    // Runs on each change of tab, so the issues are read again when the user comes back to them.
    FillAuditIssuesList(AuditID(), ListView2);
    setIssueButtons();
}

void frmAuditCompletion::Command2_Click(int index)
{
    QTreeWidgetItem* line = ListView2->currentItem();
    // Add is tested first because it needs no selected line; the other commands beep when there is
    // none.
    if (index == 0) {
        if (AddAuditIssue(true))
            FillAuditIssuesList(AuditID(), ListView2);
    } else if (!line) {
        QApplication::beep();
    } else if (index == 1) {
        if (EditAuditIssue(AuditID(), line, this))
            FillAuditIssuesList(AuditID(), ListView2);
    } else if (index == 2) {
        // Taken from column 0, where the issue's ID stands, and not from the row key, which is
        // only a position.
        const QString id = line->text(0);
        if (vrn_main::Confirm(QStringLiteral("Delete Audit Issue"),
                              QStringLiteral("Are you sure you want to delete Audit Issue ") + id
                                  + QStringLiteral(" and any corresponding Actions ?"))) {
            // Deleting the item also takes it out of the list, so the list is not read again here.
            // After a failed delete the line stays.
            if (DeleteAuditIssue(id.toInt()))
                delete line;
        }
    }
    // Done last for all commands, since adding the first issue or deleting the last one changes
    // what Edit and Delete may do.
    setIssueButtons();
}

void frmAuditCompletion::Command5_Click(int index)
{
    QTreeWidgetItem* line = ListView3->currentItem();
    // The right is tested here as well as on the buttons, because a double click reaches the
    // list's handler without passing a button.
    if (!line || !vrn_users::AccessFlags.eOwnership)
        return;
    // Training set due (0) or done, on the owner row the line shows.
    vrn_changes::SetOwnerTrained(vrn_changes::OwnerRowId(line), index != 0);
    vrn_changes::FillOwnershipList(ProcessID(), ListView3, 0);
}

void frmAuditCompletion::ListView3_DblClick()
{
    QTreeWidgetItem* line = ListView3->currentItem();
    if (!line || !vrn_users::AccessFlags.eOwnership)
        return;
    // The list is read again only when the dialog reports a change.
    if (vrn_changes::EditOwnership(0, ProcessID(), vrn_changes::OwnerRowId(line), false, this))
        vrn_changes::FillOwnershipList(ProcessID(), ListView3, 0);
}

// ------------------------------------------------------------ operations

bool ShowAuditCompletion(const dba::AuditRecord& audit)
{
    try {
        dba::QualityProceduresRecord process;
        // A missing process does not stop the audit from opening; the title then reads Not Found.
        process.ID = audit.QPID;
        const bool found = dba::GetQualityProcedures(process);
        frmAuditCompletion* w = frmAuditCompletion::load();
        // Set before the lists and the tab, because AuditID and ProcessID read these labels
        // whenever a handler runs.
        w->Label3->setText(QString::number(audit.ID));
        w->Label2->setText(QString::number(audit.QPID));
        w->Label4->setText(found ? process.Title : QStringLiteral("Not Found"));
        w->Combo1->setEditText(audit.Auditor);
        w->Check1->setChecked(audit.AuditComplete);
        w->MaskEdBox1->setText(vrn_quality::DateBoxText(audit.AuditDate));
        const int status = w->Combo2->findData(qint32(audit.Status));
        if (status >= 0)
            w->Combo2->setCurrentIndex(status);
        // Records the audit's values as they were put on show, limited to the columns named here.
        w->Shown = dba::KeepShown(dba::AuditTable(), audit,
                                  {QStringLiteral("QP ID"), QStringLiteral("Auditor"), QStringLiteral("Audit Date"),
                                   QStringLiteral("Audit Complete"), QStringLiteral("Status")});
        // True when the checklist could neither be read nor made. The audit can still be opened
        // and its other fields edited, but the flag keeps SaveAuditCompletion from completing it.
        w->ChecklistUnread = !FillCheckListCompletion(audit, w->ListView1, audit.QPID, &w->ResultsShown);
        // An audit completed with no checklist would never show its results.
        w->Check1->setEnabled(!w->ChecklistUnread || audit.AuditComplete);
        if (w->ChecklistUnread)
            box(ChecklistUnreadText());
        FillAuditIssuesList(audit.ID, w->ListView2);
        vrn_changes::FillOwnershipList(audit.QPID, w->ListView3, 0);
        // Set for each audit, since Command1_Click disables the button and the same window may
        // show another audit next.
        w->Command1[2]->setEnabled(w->ListView2->topLevelItemCount() > 0);
        w->Issues.clear();
        // If another tab was open, this runs SSTab1_Click and reads the issues again, which needs
        // the new audit's ID in Label3 already.
        w->SSTab1->setCurrentIndex(0);
        vrn_main::ShowDocumentWindow(w);
        return true;
    } catch (const std::exception& e) {
        box(QStringLiteral("There was an error displaying the Audit...\r\n") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool AddUnscheduledAudit(qint32 processId)
{
    // An ID that is not positive ends without a message, so callers can pass on the result of a
    // selection untested.
    if (processId <= 0)
        return false;
    dba::QualityProceduresRecord process;
    process.ID = processId;
    if (!dba::GetQualityProcedures(process)) {
        box(QStringLiteral("There was an error when trying to Unschedule Audit...\r\n"));
        return false;
    }
    const dba::AuditRecord audit =
        MakeAuditRecord(process, dba::Today().date(), vrn_main::Session.CurrentUserName);
    // An ID of 0 means no record was made, so there is nothing to open.
    if (audit.ID == 0)
        return false;
    return ShowAuditCompletion(audit);
}

// Reads the whole window before anything is written. A false return from the checklist test, an
// unreadable value or a failed SaveCompletion tells Command1_Click to keep the window open.
// Without an open window there is nothing to save.
bool SaveAuditCompletion()
{
    frmAuditCompletion* w = frmAuditCompletion::instance();
    if (!w)
        return false;
    CompletionEntries e;
    e.auditId = w->AuditID();
    e.processId = w->ProcessID();
    e.date = vrn_quality::ReadDateBox(w->MaskEdBox1->text());
    e.auditor = w->Combo1->currentText();
    // With no status selected, 0 is stored.
    e.status = w->Combo2->currentIndex() >= 0 ? qint16(w->Combo2->currentData().toInt()) : qint16(0);
    e.complete = w->Check1->isChecked();
    // With the checklist unread, only an audit already stored as complete may be saved as
    // complete. The state is read from the database again, as it may have changed since the window
    // opened.
    if (w->ChecklistUnread && e.complete) {
        dba::AuditRecord stored;
        stored.ID = e.auditId;
        if (!dba::GetAudit(stored) || !stored.AuditComplete) {
            box(ChecklistUnreadText());
            return false;
        }
    }
    for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = w->ListView1->topLevelItem(i);
        CompletionLine l;
        l.itemId = line->data(0, vrn_main::ListKeyRole).toString().mid(1).toInt();
        // False for lines without a result of their own; toBool on the role that was never set
        // gives false.
        l.shown = line->data(0, ResultShownRole).toBool();
        l.complete = line->text(1) == QLatin1String("Yes");
        // Compared as text, not as numbers. If 0.3337 were displayed as 0.33, reading the cell
        // back would give 0.33 and look like an edit; an equal text means the stored 0.3337 is
        // used again.
        if (l.shown && line->text(3) == line->data(3, ResultTextRole).toString()) {
            // Left as shown: the value as stored, not as its text reads back.
            l.value = line->data(3, ResultShownRole).toFloat();
        } else {
            // A value that reads as no number is not saved as 0: nothing is saved.
            const QString variable = line->text(2).isEmpty() ? QStringLiteral("Value") : line->text(2);
            if (!vrn_main::ReadNumberBox(line->text(3), variable, l.value)) {
                // Selects the line whose value could not be read, so the user can see which one
                // the message meant.
                w->ListView1->setCurrentItem(line);
                return false;
            }
        }
        // A line without a shown result counts as changed, otherwise value and mark decide. With 5
        // stored, a cell retyped as 05 that reads as 5 again leaves the line unchanged as long as
        // its mark is the same.
        l.changed = !l.shown || l.value != line->data(3, ResultShownRole).toFloat()
                    || l.complete != line->data(1, ResultShownRole).toBool();
        e.lines.push_back(l);
    }
    if (!SaveCompletion(e))
        return false;
    dba::QualityProceduresRecord process;
    process.ID = e.processId;
    // The history page is written after the save, so it can include the new result. If the process
    // cannot be read or no writer is set, the page is skipped and the save still counts as
    // successful.
    if (dba::GetQualityProcedures(process) && PageWriters().history)
        PageWriters().history(process);
    return true;
}

void ScheduledAuditCommand()
{
    const qint32 id = AskAuditID();
    // The value -1 means no audit was chosen and ends the command without a message; another ID
    // that is not found is reported below.
    if (id == -1)
        return;
    dba::AuditRecord audit;
    audit.ID = id;
    if (!dba::GetAudit(audit)) {
        box(AuditNotFoundText(id), platform::Icon::Information);
        return;
    }
    ShowAuditCompletion(audit);
}

void UnscheduledAuditCommand()
{
    // The result goes on untested, because AddUnscheduledAudit itself turns away an ID that is not
    // positive.
    AddUnscheduledAudit(vrn_main::GetProcedureID(QStringLiteral("Select Quality Process")));
}

} // namespace vrn_audits
