/*
 * Runs the one window in which a quality process is edited, from loading and filling through
 * preview to the decision whether it may close. load() makes the window and runs its load step;
 * Fill() then puts a row into it, again for each process opened, once unsaved edits of the former
 * one are settled. Three text markers carry the state: the bottom buttons set Action, editing sets
 * CHANGED, Fill() sets CancelDels, and the closing code reads them to save, ask or discard. While
 * Fill() writes the boxes, filling_ is up so that its own writes do not count as edits.
 */
#include "quality/ui/frmProcedure.h"

#include "changes/changecontrol.h"
#include "changes/ui/changecontrol.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/shownas.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/popper.h"
#include "core/ui/boxes.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "pages/processes.h"
#include "platform/prompter.h"
#include "platform/ui/textreviser.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/frmProcedureParts.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <exception>

namespace vrn_quality {

using namespace procedure_parts;
using parts::box;
using parts::button;
using parts::label;

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString RevisionCaption = QStringLiteral("Revision");

// Returns a reference, so load() and forget() assign through it. The QPointer turns null by itself
// when the window is destroyed, so instance() does not hand out a dangling pointer.
QPointer<frmProcedure>& loaded()
{
    static QPointer<frmProcedure> w;
    return w;
}

// A round badge with a letter or sign, drawn so no icon theme is needed.
QIcon badge(const QColor& fill, const QString& sign)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    // The half-pixel inset keeps the one-pixel outline inside the 16 by 16 pixmap: the circle runs
    // from 0.5 to 15.5, and its outline from 0 to 16.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    return QIcon(pm);
}

// The three text headings keep the settings row's caption as it stands.
void setHeading(QLabel* l, const QString& caption) { l->setText(caption); }

// The question of whose value to keep names the fields as the window does.
void labelShown(const dba::ShownRow& shown)
{
    shown.ShowAs(QStringLiteral("CreationAuthor"), QStringLiteral("Created By"))
        .ShowAs(QStringLiteral("CreationDate"), QStringLiteral("Creation Date"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("Audit Frequency"), QStringLiteral("Audit Frequency (Months)"))
        .ShowAs(QStringLiteral("Method And Communication"), QStringLiteral("Method and Communication"))
        .ShowAs(QStringLiteral("Next Audit"), QStringLiteral("Next Audit"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("Date Changed"), QStringLiteral("Date Changed"), vrn_main::ShownDate);
}

} // namespace

// ------------------------------------------------------------ frmProcedure

QIcon frmProcedure::StatusIcon(int image)
{
    // Fill() passes 1 for a draft, 2 for an approved process and 3 for the rest; 3 has no case of
    // its own and takes the default, as would any unknown number.
    switch (image) {
    case 1:
        return badge(QColor(230, 160, 0), QStringLiteral("D"));
    case 2:
        return badge(QColor(40, 150, 60), QStringLiteral("A"));
    default:
        return badge(QColor(200, 40, 40), QStringLiteral("U"));
    }
}

QIcon frmProcedure::AuditIcon(int image)
{
    // Just 1 gives the check mark; every other number, 0 included, gives the exclamation mark.
    return image == 1 ? badge(QColor(40, 150, 60), QString(QChar(0x2713)))
                      : badge(QColor(200, 40, 40), QStringLiteral("!"));
}

frmProcedure* frmProcedure::instance() { return loaded(); }

frmProcedure* frmProcedure::load()
{
    if (!loaded()) {
        // The pointer is set before formLoad() runs, so instance() already finds the window during
        // its load step. A second call while the window is open returns it as it is, without
        // loading the settings again.
        loaded() = new frmProcedure();
        loaded()->formLoad();
    }
    return loaded();
}

frmProcedure::frmProcedure() : EditorWindow(Where())
{
    setObjectName(QStringLiteral("frmProcedure"));
    setWindowTitle(QStringLiteral("Quality Process"));

    auto* all = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    Label1 = label(QStringLiteral("Process ID:"), "Label1", this);
    Label2 = label(QString(), "Label2", this);
    Label2->setMinimumWidth(60);
    lblTitle = label(QStringLiteral("Title"), "lblTitle", this);
    Text1 = box("Text1", this, 100);
    Image1 = label(QString(), "Image1", this);
    Image1->setFixedSize(16, 16);
    top->addWidget(Label1, 0, 0);
    top->addWidget(Label2, 0, 1);
    top->addWidget(Image1, 0, 3, Qt::AlignRight);
    top->addWidget(lblTitle, 1, 0);
    top->addWidget(Text1, 1, 1, 1, 3);
    top->setColumnStretch(2, 1);
    all->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // A tab caption takes a single ampersand as the mark of a shortcut key, so the doubled one is
    // what shows as "&" in the last tab.
    const char* tabs[6] = {"Summary", "Details", "Links", "Flow", "Checklist", "Audit History && Status"};
    QWidget* pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget(SSTab1);
        pages[i]->setObjectName(QStringLiteral("Tab%1").arg(i));
        SSTab1->addTab(pages[i], QString::fromLatin1(tabs[i]));
    }
    buildSummary(pages[0]);
    buildDetails(pages[1]);
    buildLinks(pages[2]);
    buildFlow(pages[3]);
    buildChecklist(pages[4]);
    buildHistory(pages[5]);
    all->addWidget(SSTab1);

    auto* bottom = new QHBoxLayout;
    const char* captions[3] = {"&Cancel", "&O.K.", "&Preview"};
    // The array index is the code Command1_Click() switches on: 0 cancels, 1 saves and closes, 2
    // previews. The order on screen differs: Preview stands at the left, O.K. and Cancel at the
    // right.
    for (int i = 0; i < 3; ++i)
        Command1[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
    bottom->addWidget(Command1[2]);
    bottom->addStretch();
    bottom->addWidget(Command1[1]);
    bottom->addWidget(Command1[0]);
    all->addLayout(bottom);
    for (int i = 0; i < 3; ++i)
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    Command1[0]->setShortcut(QKeySequence(Qt::Key_Escape));

    TextReviser4 = new platform::TextReviser(this);
    TextReviser4->setObjectName(QStringLiteral("TextReviser4"));
    TextReviser4->hide();

    // The changed marker.
    connect(Text1, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // textChanged is raised by setText() as well as by typing, which also catches values set by
    // code, but it means that Fill() sets these signals off too; markChanged() ignores them while
    // filling_ is up. The title box uses textEdited, which typing alone raises.
    for (QLineEdit* b : {Text2, Text3, Text4, Text5})
        connect(b, &QLineEdit::textChanged, this, [this] { markChanged(); });
    for (platform::TextReviser* r : {TextReviser1, TextReviser2, TextReviser3})
        connect(r, &platform::TextReviser::Change, this, [this] { markChanged(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    // Any change of tab refreshes the links, not just a move to the Links tab. During a fill it is
    // skipped, as Fill() calls fillLinks() itself once the new ID is in place.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!filling_)
            fillLinks();
    });

    vrn_main::PlaceDocumentWindow(this);
}

frmProcedure::~frmProcedure() = default;

void frmProcedure::buildDetails(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    lblMain = label(QStringLiteral("Method and Communication"), "lblMain", tab);
    TextReviser3 = reviser("TextReviser3", tab, 420);
    col->addWidget(lblMain);
    col->addWidget(TextReviser3, 1);
}

void frmProcedure::formLoad()
{
    // The steps run in order within one try block: an exception ends the load step with a message
    // and leaves the later steps undone, yet load() still returns the window.
    try {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
        const auto& s = vrn_main::Company.SysSettings;
        for (platform::TextReviser* r : {TextReviser1, TextReviser2, TextReviser3})
            r->SetTrackRevisions(s.UseRevisions);
        setHeading(lblTitle, s.CustomTitle);
        setHeading(lblScope, s.CustomScope);
        setHeading(lblReason, s.CustomJustification);
        setHeading(lblOwnership, s.CustomOwnership);
        setHeading(lblMain, s.CustomMain);
        setHeading(lblLabel, s.CustomLabel);
        for (QTreeWidget* l : {ListView1, ListView2, ListView3, ListView4, ListView5})
            vrn_main::LoadColumnWidths(l, objectName());
        vrn_main::LoadWindowSettings(this);
        const auto& r = rights();
        // Rights alone decide here, because no process is shown yet. Fill() sets the flow and
        // checklist buttons that depend on rows again, by the number of rows as well as the right.
        Command2[0]->setEnabled(r.aOwnership);
        Command2[1]->setEnabled(r.eOwnership);
        Command2[2]->setEnabled(r.dOwnership);
        // Index 4, the preview of the flow chart, is left out because it needs no flow-charting
        // right; Fill() enables it when there are instructions.
        for (int i : {0, 1, 2, 3, 5})
            Command3[std::size_t(i)]->setEnabled(r.uFlowCharting);
        Command5[1]->setEnabled(r.aAuditChecklists);
        Command5[2]->setEnabled(r.eAuditChecklists);
        Command5[3]->setEnabled(r.dAuditChecklists);
        Text4->setEnabled(r.eAuditFrequency);
        UpDown1->setEnabled(r.eAuditFrequency);
    } catch (const std::exception& e) {
        message(describe(e));
    }
}

void frmProcedure::formUnload()
{
    // Widths and placement are saved under the same object name that formLoad() reads them by, so
    // renaming the window would lose the users' settings.
    try {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
        for (QTreeWidget* l : {ListView1, ListView2, ListView3, ListView4, ListView5})
            vrn_main::SaveColumnWidths(l, objectName());
        vrn_main::SaveWindowSettings(this);
    } catch (...) {
        // Placement is a convenience.
    }
}

// The label is the one place where the window keeps its process ID. An empty label, as before the
// first fill, reads as 0.
qint32 frmProcedure::ProcessID() const { return Label2->text().toInt(); }

ProcessEdits frmProcedure::Edits() const
{
    // Numbers and the date are handed over as typed text, unchecked. Callers that need valid
    // values run their checks first, as savePath() and preview() do.
    ProcessEdits e;
    e.title = Text1->text();
    e.author = Text2->text();
    e.revision = Text3->text();
    e.auditFrequency = Text4->text();
    e.draft = Check2->isChecked();
    e.creationDate = MaskEdBox1->text();
    e.label = Text5->text();
    // The saved texts keep their marks: a saved change leaves the process unapproved.
    e.scope = TextReviser1->GetText(true);
    e.reason = TextReviser2->GetText(true);
    e.method = TextReviser3->GetText(true);
    return e;
}

void frmProcedure::markChanged()
{
    // Signals raised by Fill() end here without effect. Without this test, opening a process would
    // mark it as changed, and closing it would ask for a change summary.
    if (!filling_)
        CHANGED = QStringLiteral("TRUE");
}

bool frmProcedure::Fill(const dba::QualityProceduresRecord& p, bool isNew)
{
    // Edits of the process shown go through its closing decision first.
    if (!Label2->text().isEmpty() && CHANGED == QLatin1String("TRUE")) {
        // A refusal leaves the former process and its edits in place: nothing of the new row has
        // been written to the window yet. The window is brought up so that the user sees what
        // still needs an answer.
        if (!QueryUnload()) {
            vrn_main::ShowDocumentWindow(this);
            return false;
        }
    }
    filling_ = true;
    try {
        Action = QStringLiteral("ACTION");
        // Goes in before the lists, since ProcessID() reads this label and refillOwners() and
        // fillLinks() are given no ID of their own.
        Label2->setText(QString::number(p.ID));
        const auto& r = rights();
        const auto& hooks = EditorHooks();

        refillOwners();

        // Stays 0 when no hook is set, and the list is then cleared so that no rows of the former
        // process remain.
        qint32 instructions = 0;
        if (hooks.FillFlowChartList)
            instructions = hooks.FillFlowChartList(p.ID, ListView3);
        else
            ListView3->clear();
        // Adding the first instruction and working on existing ones exclude each other. With the
        // flow-charting right and no instructions, only button 5 is on; with three instructions, 0
        // to 4 are on and 5 is off. Without the right, three instructions leave just button 4 on.
        Command3[5]->setEnabled(instructions == 0 && r.uFlowCharting);
        for (int i : {0, 1, 2, 3})
            Command3[std::size_t(i)]->setEnabled(instructions > 0 && r.uFlowCharting);
        Command3[4]->setEnabled(instructions > 0);

        qint32 checks = 0;
        if (hooks.FillAuditChecklistList)
            checks = hooks.FillAuditChecklistList(p, ListView4);
        else
            ListView4->clear();
        // The Add button, index 1, is not touched here: it needs no rows, so the state formLoad()
        // gave it by right still holds.
        Command5[0]->setEnabled(checks > 0);
        Command5[2]->setEnabled(checks > 0 && r.eAuditChecklists);
        Command5[3]->setEnabled(checks > 0 && r.dAuditChecklists);

        if (hooks.FillAuditHistoryList)
            hooks.FillAuditHistoryList(p, ListView5);
        else
            ListView5->clear();

        fillLinks();
        FillProcessCategories(p.ID);

        vrn_main::ShowWhole(Text1, p.Title);
        TextReviser1->SetText(p.Scope, !p.Approved);
        TextReviser2->SetText(p.Reason, !p.Approved);
        TextReviser3->SetText(p.MethodAndCommunication, !p.Approved);
        // A process without a creation date shows an empty box, which a save refuses.
        MaskEdBox1->setText(p.CreationDate == dba::ZeroDate() ? QString() : DateBoxText(p.CreationDate));
        vrn_main::ShowWhole(Text2, p.CreationAuthor);
        Text3->setText(QString::number(p.Revision));
        // The box and the spinner hold the same number and are set separately; the spinner's
        // setValue() raises no Change, so it cannot write back to the box.
        Text4->setText(QString::number(p.AuditFrequency));
        UpDown1->setValue(p.AuditFrequency);
        Check2->setChecked(p.Draft);
        // Draft is tested before approval, so a row with both flags set shows the draft picture.
        setStatusImage(Image1, p.Draft ? 1 : (p.Approved ? 2 : 3));
        Text5->setText(p.Label);
        // "TRUE" tells cancelPath() that cancelling means removing the process, because a new one
        // already has its row in the database while it is being edited.
        CancelDels = isNew ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // Every column of the user's; those the save sets itself are judged
        // against the row as the save finds it.
        shown_ = dba::KeepShown(dba::QualityProceduresTable(), p);
        goneTold_ = false;
        labelShown(shown_);
    } catch (const std::exception& e) {
        // The flag must come down on this way out too, or markChanged() would ignore all later
        // typing. The result is still true, since false stands for a former process that refused
        // to close.
        filling_ = false;
        message(describe(e));
        return true;
    }
    filling_ = false;
    vrn_main::ShowDocumentWindow(this);
    // Cleared last, when filling_ is down again and the window is up, so that a mark set while the
    // window was being shown does not count as an edit.
    CHANGED = QStringLiteral("FALSE");
    return true;
}

// ------------------------------------------------------------ buttons

void frmProcedure::Command1_Click(int index)
{
    // Cancel and O.K. take the same way out through Unload() and differ just in Action, which
    // closeDecision() reads. It must therefore be set before Unload() is called.
    try {
        switch (index) {
        case 0:
            Action = QStringLiteral("CANCEL");
            Unload();
            break;
        case 1:
            Action = QStringLiteral("EXIT");
            Unload();
            break;
        case 2:
            preview();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("Command1_Click"), Where(), 0, describe(e));
    }
}

void frmProcedure::preview()
{
    const qint32 id = ProcessID();
    qint64 revision = 0;
    // The boxes are checked before anything is read or written. The revision must lie between 0
    // and 32767, the largest 16-bit number; a refused one gets the focus so that it can be
    // corrected at once.
    if (!numberBoxesRead())
        return;
    if (!vrn_main::ReadWholeNumberBox(Text3->text(), RevisionCaption, 0, std::numeric_limits<qint16>::max(),
                                      revision)) {
        Text3->setFocus();
        return;
    }
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    dba::GetQualityProcedures(stored);
    ProcessEdits typed = Edits();
    // Edits() always takes the texts with their revision marks, as a save needs them. The preview
    // replaces them by texts whose marks depend on the stored approval: kept while the process is
    // unapproved, left out once it is approved.
    typed.scope = TextReviser1->GetText(!stored.Approved);
    typed.reason = TextReviser2->GetText(!stored.Approved);
    typed.method = TextReviser3->GetText(!stored.Approved);
    // The page shows the stored row with the typed values on top, so unsaved edits can be looked
    // at without being saved.
    const dba::QualityProceduresRecord row = PreviewRow(stored, typed, dba::Now());
    const QString page = publish::GetFileName(3, id);
    // Marked texts are rendered from their stored form, so the hidden control
    // is not needed to write the page.
    publish::EnsureOutputLayout();
    vrn_pages::HTML_Procedure(row, page, false);
    publish::ShowInBrowser(page);
}

// ------------------------------------------------------------ pop-up menus

void frmProcedure::PrepareMenu(const QString& menu)
{
    // Items follow the rights and the rows in the list at this moment: adding needs just the
    // right, editing and deleting need a row as well. An item the menu does not have is passed
    // over, and an unknown menu name changes nothing.
    vrn_main::Popper* pop = vrn_main::Popper::instance();
    const auto& r = rights();
    auto set = [pop](const char* item, bool on) {
        if (QAction* a = pop->Item(QLatin1String(item)))
            a->setEnabled(on);
    };
    if (menu == QLatin1String("proc_own")) {
        const bool any = ListView2->topLevelItemCount() > 0;
        set("proc_own_add", r.aOwnership);
        set("proc_own_edit", any && r.eOwnership);
        set("proc_own_del", any && r.dOwnership);
    } else if (menu == QLatin1String("pop_links_")) {
        const bool any = ListView1->topLevelItemCount() > 0;
        set("pop_links_add", r.aLinks);
        set("pop_links_edit", any && r.eLinks);
        set("pop_links_del", any && r.dLinks);
    } else if (menu == QLatin1String("pop_proc_flow")) {
        // The flow menu departs from the pattern of the others: the first instruction can be added
        // only to an empty chart, the further kinds only to one that has rows, and the preview
        // asks for no right.
        const bool any = ListView3->topLevelItemCount() > 0;
        set("pop_proc_flow_addfirst", !any && r.uFlowCharting);
        for (const char* item : {"pop_proc_flow_addyes", "pop_proc_flow_addno", "pop_proc_flow_addnext",
                                 "pop_proc_flow_del"})
            set(item, any && r.uFlowCharting);
        set("pop_proc_flow_preview", any);
    } else if (menu == QLatin1String("pop_proc_auditc")) {
        const bool any = ListView4->topLevelItemCount() > 0;
        set("pop_proc_auditc_add", r.aAuditChecklists);
        set("pop_proc_auditc_edit", any && r.eAuditChecklists);
        set("pop_proc_auditc_del", any && r.dAuditChecklists);
        set("pop_proc_auditc_chart", any);
    }
}

void frmProcedure::ShowMenu(const QString& menu, const QPoint& globalPos)
{
    try {
        PrepareMenu(menu);
        // The handlers hold this guarded pointer instead of a plain one, so an item picked after
        // the window has gone does nothing.
        QPointer<frmProcedure> self(this);
        // The right is captured when the menu opens, while the process ID is read when the item
        // runs. The owner buttons are set again afterwards because the operation may have changed
        // the rows.
        auto owners = [self](void (*op)(qint32, QTreeWidget*), bool allowed) {
            return [self, op, allowed] {
                if (!self || !allowed)
                    return;
                op(self->ProcessID(), self->ListView2);
                self->setOwnerButtons();
            };
        };
        // Wraps a button's handler, so that a menu item and its button run the same code and the
        // same checks. The number is the button's index: deleting a checklist row, for example,
        // becomes Command5_Click(3).
        auto run = [self](void (frmProcedure::*handler)(int), int index) {
            return [self, handler, index] {
                if (self)
                    (self.data()->*handler)(index);
            };
        };
        std::map<QString, std::function<void()>> handlers{
            {QStringLiteral("proc_own_add"), owners(&vrn_changes::Process_AddOwnerShip, rights().aOwnership)},
            {QStringLiteral("proc_own_edit"), owners(&vrn_changes::Process_EditOwnerShip, rights().eOwnership)},
            {QStringLiteral("proc_own_del"), owners(&vrn_changes::Process_DeleteOwnerShip, rights().dOwnership)},
            {QStringLiteral("pop_links_add"), run(&frmProcedure::Command6_Click, 0)},
            {QStringLiteral("pop_links_edit"), run(&frmProcedure::Command6_Click, 1)},
            {QStringLiteral("pop_links_del"), run(&frmProcedure::Command6_Click, 2)},
            {QStringLiteral("pop_proc_flow_addfirst"), run(&frmProcedure::Command3_Click, 5)},
            {QStringLiteral("pop_proc_flow_addyes"), run(&frmProcedure::Command3_Click, 1)},
            {QStringLiteral("pop_proc_flow_addno"), run(&frmProcedure::Command3_Click, 2)},
            {QStringLiteral("pop_proc_flow_addnext"), run(&frmProcedure::Command3_Click, 3)},
            {QStringLiteral("pop_proc_flow_preview"), run(&frmProcedure::Command3_Click, 4)},
            {QStringLiteral("pop_proc_flow_del"), run(&frmProcedure::Command3_Click, 0)},
            {QStringLiteral("pop_proc_auditc_chart"), run(&frmProcedure::Command5_Click, 0)},
            {QStringLiteral("pop_proc_auditc_add"), run(&frmProcedure::Command5_Click, 1)},
            {QStringLiteral("pop_proc_auditc_edit"), run(&frmProcedure::Command5_Click, 2)},
            {QStringLiteral("pop_proc_auditc_del"), run(&frmProcedure::Command5_Click, 3)},
        };
        vrn_main::Popper::instance()->PopUpAndRun(menu, globalPos, handlers);
    } catch (...) {
        // A menu that fails leaves the window as it was.
    }
}

// ------------------------------------------------------------ closing

void frmProcedure::forget()
{
    // Clears the shared pointer just when it still points to this window, so that a newer one is
    // not forgotten by mistake. The next load() then builds a fresh window.
    if (loaded() == this)
        loaded() = nullptr;
}

bool frmProcedure::closeDecision()
{
    // The row is read afresh, so that saving starts from what the database holds now and not from
    // what Fill() was given. True lets the window close, false keeps it open.
    dba::QualityProceduresRecord row;
    row.ID = ProcessID();
    if (!dba::GetQualityProcedures(row))
        return rowGoneMayClose();
    // Saving is the default: whatever is not an explicit "CANCEL" comes here, including the
    // "ACTION" that Fill() sets, so a close without the Cancel button does not drop edits
    // silently.
    if (Action != QLatin1String("CANCEL"))
        return savePath(row);
    return cancelPath();
}

bool frmProcedure::savePath(dba::QualityProceduresRecord& row)
{
    // The checks that can refuse come first, then the questions, then the write. Keep that order:
    // each early return relies on nothing having been saved by this method so far.
    if (!numberBoxesRead())
        return false;
    // A date that cannot be stored stops the save before anything is written.
    if (!ReadDateBox(MaskEdBox1->text()).isValid()) {
        message(QStringLiteral("The Creation Date is not a valid date.  Please enter it as ")
                + vrn_main::DateBoxPattern().toLower() + QStringLiteral(" before saving."));
        return false;
    }
    if (Check2->isChecked()) {
        const platform::Answer a = platform::prompter().MsgBox(
            QStringLiteral("This Process is currently marked as Draft.  Do you want to unmark it and have it "
                           "considered for approval?"),
            platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Draft Process"));
        if (a == platform::Answer::Yes) {
            // Edits() reads this box further down, so the answer reaches the saved row through it.
            // With No the process stays a draft and the save goes on.
            Check2->setChecked(false);
            CHANGED = QStringLiteral("TRUE");
        }
    }
    // The approval state counts even when nothing was typed. Without an approver the window stays
    // open; a process approved by everyone is treated as changed, so it takes the path with a
    // change summary and is submitted again.
    const qint32 status = vrn_changes::GetQPApprovalStatus(row.ID);
    switch (status) {
    case vrn_changes::NoApprover:
        message(QStringLiteral("This process is unapproved, but has no-one with ownership rights to approve it.")
                + LineBreak + QStringLiteral("Please give an process owner approval rights before exiting."));
        return false;
    case vrn_changes::AllApproved:
        CHANGED = QStringLiteral("TRUE");
        break;
    default:
        break;
    }
    if (CHANGED != QLatin1String("TRUE")) {
        // The database has said why (another user's lock, say): the window
        // stays open with what was typed, to be saved again.
        return SaveUnchanged(row.ID, Edits());
    }
    // A summary left from a failed save is offered again, so it need not be typed twice. An empty
    // result means that the user gave none: the window stays open and nothing is written.
    const auto summary = vrn_changes::AskChangeSummary(RevisionOnSave(row), row.ID, 1, QString(), this, UnsavedSummary);
    if (!summary)
        return false;
    // Taken after the draft question, so that a cleared Draft box is included.
    ProcessEdits edits = Edits();
    edits.resubmit = status == vrn_changes::AllApproved;
    const SaveOutcome out = SaveChanged(row, edits, *summary, vrn_main::Session.CurrentUserName, dba::Now());
    // CHANGED is left at "TRUE" here, so the next attempt takes this same path and finds the
    // summary kept.
    if (!out.saved) {
        UnsavedSummary = summary;
        message(QStringLiteral("The process could not be saved; nothing has been changed.") + LineBreak + out.error);
        return false;
    }
    UnsavedSummary.reset();
    vrn_changes::RefreshApprovalList();
    // The save has succeeded by now, which is why the summary is dropped and the approval list
    // refreshed first. Without approvers the window stays open all the same.
    if (!out.approversFound)
        return false;
    // A further decision (another close) starts from the saved state.
    CHANGED = QStringLiteral("FALSE");
    return true;
}

bool frmProcedure::cancelPath()
{
    // A process that existed before closes without a question when nothing was changed, and
    // otherwise after the user confirms the loss of the edits.
    if (CancelDels != QLatin1String("TRUE")) {
        if (CHANGED != QLatin1String("TRUE"))
            return true;
        return vrn_main::Confirm(QStringLiteral("Cancel Changes"),
                                 QStringLiteral("This Process has been changed.  Are you sure you want to cancel "
                                                "without saving changes?"));
    }
    if (!vrn_main::Confirm(QStringLiteral("Cancel Add Process"),
                           QStringLiteral("This will permanently remove this process from the database.  Are you "
                                          "sure you want to continue?")))
        return true;
    // Not removed (the database refused): the window stays with what was typed.
    return DeleteNewProcess(ProcessID());
}

} // namespace vrn_quality
