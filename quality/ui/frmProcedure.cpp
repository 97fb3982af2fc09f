#include "quality/ui/frmProcedure.h"

#include "changes/changecontrol.h"
#include "changes/ownership.h"
#include "changes/ui/changecontrol.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/popper.h"
#include "core/ui/boxes.h"
#include "data/audit.h"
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
#include "users/rights.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>

namespace vrn_quality {

namespace {

const QString Where = QStringLiteral("Form frmProcedure");
const QString LineBreak = QStringLiteral("\r\n");

QPointer<frmProcedure>& loaded()
{
    static QPointer<frmProcedure> w;
    return w;
}

const vrn_users::AccessFlagsType& rights() { return vrn_users::AccessFlags; }

QString describe(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

using parts::box;
using parts::button;
using parts::label;
using parts::listView;

platform::TextReviser* reviser(const char* name, QWidget* parent, int height)
{
    auto* r = new platform::TextReviser(parent);
    r->setObjectName(QLatin1String(name));
    r->setMinimumWidth(600);
    r->setFixedHeight(height);
    return r;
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

} // namespace

// ------------------------------------------------------------ UpDown

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(18, 12);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(18, 12);
    col->addWidget(up);
    col->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setValue(int v) { value_ = std::clamp(v, minimum, maximum); }

void UpDown::step(int by)
{
    const int next = std::clamp(value_ + by, minimum, maximum);
    if (next == value_)
        return;
    value_ = next;
    emit Change();
}

// ------------------------------------------------------------ frmProcedure

QIcon frmProcedure::StatusIcon(int image)
{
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
    return image == 1 ? badge(QColor(40, 150, 60), QString(QChar(0x2713)))
                      : badge(QColor(200, 40, 40), QStringLiteral("!"));
}

frmProcedure* frmProcedure::instance() { return loaded(); }

frmProcedure* frmProcedure::load()
{
    if (!loaded()) {
        loaded() = new frmProcedure();
        loaded()->formLoad();
    }
    return loaded();
}

frmProcedure::frmProcedure() : EditorWindow(Where)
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
    for (QLineEdit* b : {Text2, Text3, Text4, Text5})
        connect(b, &QLineEdit::textChanged, this, [this] { markChanged(); });
    for (platform::TextReviser* r : {TextReviser1, TextReviser2, TextReviser3})
        connect(r, &platform::TextReviser::Change, this, [this] { markChanged(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!filling_)
            fillLinks();
    });

    vrn_main::PlaceDocumentWindow(this);
}

frmProcedure::~frmProcedure() = default;

void frmProcedure::buildSummary(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    lblScope = label(QStringLiteral("Scope"), "lblScope", tab);
    TextReviser1 = reviser("TextReviser1", tab, 120);
    lblReason = label(QStringLiteral("Reason"), "lblReason", tab);
    TextReviser2 = reviser("TextReviser2", tab, 120);
    lblOwnership = label(QStringLiteral("Ownership"), "lblOwnership", tab);
    ListView2 = listView("ListView2", {QStringLiteral("User"), QStringLiteral("Ownership Scope"),
                                       QStringLiteral("Notification"), QStringLiteral("Approval"),
                                       QStringLiteral("Training")}, tab);
    ListView2->setFixedHeight(130);
    ListView2->setColumnWidth(0, 100);
    ListView2->setColumnWidth(1, 150);
    ListView2->setColumnWidth(2, 90);
    ListView2->setColumnWidth(3, 70);
    col->addWidget(lblScope);
    col->addWidget(TextReviser1);
    col->addWidget(lblReason);
    col->addWidget(TextReviser2);
    col->addWidget(lblOwnership);
    auto* row = new QHBoxLayout;
    row->addWidget(ListView2, 1);
    auto* buttons = new QVBoxLayout;
    const char* captions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command2[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command2_%1").arg(i), tab);
        buttons->addWidget(Command2[std::size_t(i)]);
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    buttons->addStretch();
    row->addLayout(buttons);
    col->addLayout(row);
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(1); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowMenu(QStringLiteral("proc_own"), ListView2->viewport()->mapToGlobal(p)); });
}

void frmProcedure::buildDetails(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    lblMain = label(QStringLiteral("Method and Communication"), "lblMain", tab);
    TextReviser3 = reviser("TextReviser3", tab, 420);
    col->addWidget(lblMain);
    col->addWidget(TextReviser3, 1);
}

void frmProcedure::buildLinks(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView1 = listView("ListView1", {QStringLiteral("Type"), QStringLiteral("Ref"), QStringLiteral("Title"),
                                       QStringLiteral("Link ID")}, tab);
    ListView1->setColumnWidth(0, 120);
    ListView1->setColumnWidth(1, 80);
    ListView1->setColumnWidth(2, 280);
    col->addWidget(ListView1, 1);
    auto* row = new QHBoxLayout;
    const char* captions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command6[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command6_%1").arg(i), tab);
        row->addWidget(Command6[std::size_t(i)]);
        connect(Command6[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
    }
    row->addStretch();
    col->addLayout(row);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Command6_Click(1); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowMenu(QStringLiteral("pop_links_"), ListView1->viewport()->mapToGlobal(p)); });
}

void frmProcedure::buildFlow(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView3 = listView("ListView3", {QStringLiteral("ID"), QStringLiteral("Instructions"), QStringLiteral("Yes"),
                                       QStringLiteral("Next"), QStringLiteral("No"), QStringLiteral("Note")}, tab);
    ListView3->setColumnWidth(0, 50);
    ListView3->setColumnWidth(1, 260);
    ListView3->setColumnWidth(2, 50);
    ListView3->setColumnWidth(3, 50);
    ListView3->setColumnWidth(4, 50);
    col->addWidget(ListView3, 1);
    const char* captions[6] = {"&Delete", "If &Yes", "If &No", "Nex&t", "&Preview", "&First"};
    for (int i = 0; i < 6; ++i) {
        Command3[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command3_%1").arg(i), tab);
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    }
    // A small diagram: First above, Yes and No either side, Next below,
    // Delete and Preview at the bottom corners.
    auto* grid = new QGridLayout;
    grid->addWidget(Command3[5], 0, 1);
    grid->addWidget(Command3[1], 1, 0);
    grid->addWidget(Command3[2], 1, 2);
    grid->addWidget(Command3[3], 2, 1);
    grid->addWidget(Command3[0], 3, 0);
    grid->addWidget(Command3[4], 3, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    col->addLayout(row);
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (EditorHooks().FlowCommand)
            EditorHooks().FlowCommand(-1, this);
    });
    connect(ListView3, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        if (EditorHooks().FlowItemClick)
            EditorHooks().FlowItemClick(this, row);
    });
    connect(ListView3, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ShowMenu(QStringLiteral("pop_proc_flow"), ListView3->viewport()->mapToGlobal(p));
    });
}

void frmProcedure::buildChecklist(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView4 = listView("ListView4", {QStringLiteral("Audit Text"), QStringLiteral("Measurement Name"),
                                       QStringLiteral("Value"), QStringLiteral("Target Level"),
                                       QStringLiteral("High"), QStringLiteral("Low")}, tab);
    ListView4->setColumnWidth(0, 200);
    ListView4->setColumnWidth(1, 100);
    ListView4->setColumnWidth(2, 70);
    ListView4->setColumnWidth(3, 90);
    col->addWidget(ListView4, 1);
    auto* row = new QHBoxLayout;
    const char* captions[4] = {"C&hart", "&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 4; ++i) {
        Command5[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command5_%1").arg(i), tab);
        row->addWidget(Command5[std::size_t(i)]);
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    }
    row->addStretch();
    col->addLayout(row);
    connect(ListView4, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ShowMenu(QStringLiteral("pop_proc_auditc"), ListView4->viewport()->mapToGlobal(p));
    });
}

void frmProcedure::buildHistory(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    MaskEdBox1 = box("MaskEdBox1", tab);
    MaskEdBox1->setInputMask(vrn_main::DateBoxMask());
    MaskEdBox1->setToolTip(vrn_main::DateBoxPattern().toLower());
    Text2 = box("Text2", tab, 50);
    Text3 = box("Text3", tab);
    Text4 = box("Text4", tab);
    Text4->setMaximumWidth(60);
    UpDown1 = new UpDown(tab);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedSize(18, 24);
    lblLabel = label(QStringLiteral("Label:"), "lblLabel", tab);
    Text5 = box("Text5", tab);
    Check2 = new QCheckBox(QStringLiteral("Draft"), tab);
    Check2->setObjectName(QStringLiteral("Check2"));

    grid->addWidget(label(QStringLiteral("Creation Date:"), "Label5", tab), 0, 0);
    grid->addWidget(MaskEdBox1, 0, 1);
    grid->addWidget(label(QStringLiteral("Created By:"), "Label6", tab), 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(label(QStringLiteral("Audit Frequency (Months):"), "Label7", tab), 2, 0);
    auto* freq = new QHBoxLayout;
    freq->setSpacing(2);
    freq->addWidget(Text4);
    freq->addWidget(UpDown1);
    freq->addStretch();
    grid->addLayout(freq, 2, 1);
    grid->addWidget(label(QStringLiteral("Revision:"), "Label8", tab), 3, 0);
    grid->addWidget(Text3, 3, 1);
    grid->addWidget(lblLabel, 4, 0);
    grid->addWidget(Text5, 4, 1);
    grid->addWidget(Check2, 5, 1);

    auto* cats = new QVBoxLayout;
    cats->addWidget(label(QStringLiteral("Categories (Drag from Quality Tree)"), "Label9", tab));
    auto* catRow = new QHBoxLayout;
    List1 = new QListWidget(tab);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("Double Click to delete"));
    List1->setAcceptDrops(true);
    List1->viewport()->setAcceptDrops(true);
    List1->viewport()->installEventFilter(this);
    List2 = new QListWidget(tab);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    catRow->addWidget(List1);
    catRow->addWidget(List2);
    cats->addLayout(catRow);
    grid->addLayout(cats, 0, 2, 6, 1);
    grid->setColumnStretch(2, 1);

    ListView5 = listView("ListView5", {QStringLiteral("ID"), QStringLiteral("Date"), QStringLiteral("Auditor"),
                                       QStringLiteral("Complete")}, tab);
    ListView5->setColumnWidth(0, 70);
    ListView5->setColumnWidth(1, 100);
    ListView5->setColumnWidth(2, 160);
    grid->addWidget(label(QStringLiteral("Audit History"), "Label10", tab), 6, 0, 1, 3);
    grid->addWidget(ListView5, 7, 0, 1, 3);
    grid->setRowStretch(7, 1);

    Text4->installEventFilter(this);
    connect(UpDown1, &UpDown::Change, this, [this] { UpDown1_Change(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(ListView5, &QTreeWidget::itemDoubleClicked, this, [this] { ListView5_DblClick(); });
}

void frmProcedure::formLoad()
{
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
        Command2[0]->setEnabled(r.aOwnership);
        Command2[1]->setEnabled(r.eOwnership);
        Command2[2]->setEnabled(r.dOwnership);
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

qint32 frmProcedure::ProcessID() const { return Label2->text().toInt(); }

ProcessEdits frmProcedure::Edits() const
{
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
    if (!filling_)
        CHANGED = QStringLiteral("TRUE");
}

void frmProcedure::refillOwners()
{
    vrn_changes::FillOwnershipList(ProcessID(), ListView2, vrn_changes::ProcessItem);
    setOwnerButtons();
}

void frmProcedure::setOwnerButtons()
{
    EditorWindow::setOwnerButtons(Command2, ListView2->topLevelItemCount() > 0);
}

void frmProcedure::fillLinks()
{
    const bool any = FillLinksListview(ListView1, QStringLiteral("P"), ProcessID(), this);
    setLinkButtons(Command6, any);
}

bool frmProcedure::Fill(const dba::QualityProceduresRecord& p, bool isNew)
{
    // Edits of the process shown go through its closing decision first.
    if (!Label2->text().isEmpty() && CHANGED == QLatin1String("TRUE")) {
        if (!QueryUnload()) {
            vrn_main::ShowDocumentWindow(this);
            return false;
        }
    }
    filling_ = true;
    try {
        Action = QStringLiteral("ACTION");
        Label2->setText(QString::number(p.ID));
        const auto& r = rights();
        const auto& hooks = EditorHooks();

        refillOwners();

        qint32 instructions = 0;
        if (hooks.FillFlowChartList)
            instructions = hooks.FillFlowChartList(p.ID, ListView3);
        else
            ListView3->clear();
        Command3[5]->setEnabled(instructions == 0 && r.uFlowCharting);
        for (int i : {0, 1, 2, 3})
            Command3[std::size_t(i)]->setEnabled(instructions > 0 && r.uFlowCharting);
        Command3[4]->setEnabled(instructions > 0);

        qint32 checks = 0;
        if (hooks.FillAuditChecklistList)
            checks = hooks.FillAuditChecklistList(p, ListView4);
        else
            ListView4->clear();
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
        Text4->setText(QString::number(p.AuditFrequency));
        UpDown1->setValue(p.AuditFrequency);
        Check2->setChecked(p.Draft);
        setStatusImage(Image1, p.Draft ? 1 : (p.Approved ? 2 : 3));
        Text5->setText(p.Label);
        CancelDels = isNew ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } catch (const std::exception& e) {
        filling_ = false;
        message(describe(e));
        return true;
    }
    filling_ = false;
    vrn_main::ShowDocumentWindow(this);
    CHANGED = QStringLiteral("FALSE");
    return true;
}

void frmProcedure::FillProcessCategories(qint32 processId)
{
    List1->clear();
    List2->clear();
    for (const auto& c : ProcessCategories(processId)) {
        List1->addItem(c.Description);
        List2->addItem(c.CatID);
    }
}

void frmProcedure::DropCategory(const QString& categoryId, const QString& nodeText)
{
    switch (AddProcessCategory(ProcessID(), categoryId)) {
    case CategoryDrop::AlreadyThere:
        message(QStringLiteral("This category is already attributed to this Process"));
        break;
    case CategoryDrop::Added:
        List1->addItem(nodeText);
        List2->addItem(categoryId);
        break;
    case CategoryDrop::Failed:
        break;
    }
}

bool frmProcedure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text4 && event->type() == QEvent::FocusOut) {
        Text4_LostFocus();
    } else if (List1 && watched == List1->viewport()) {
        // Only the quality-system tree's nodes are taken.
        auto fromTree = [](const QDropEvent* e) {
            return e->source() && e->source()->objectName() == QLatin1String("TreeView1");
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            if (fromTree(e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (fromTree(e)) {
                if (auto* tree = qobject_cast<QAbstractItemView*>(e->source())) {
                    const QModelIndex node = tree->currentIndex();
                    const QString key = node.data(vrn_main::ListKeyRole).toString();
                    if (node.isValid() && !key.isEmpty())
                        DropCategory(key.mid(1), node.data(Qt::DisplayRole).toString());
                }
                e->acceptProposedAction();
            } else {
                e->ignore();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmProcedure::List1_DblClick()
{
    const int row = List1->currentRow();
    if (row < 0 || row >= List2->count())
        return;
    if (!vrn_main::Confirm(QStringLiteral("Remove Category"),
                           QStringLiteral("Are you sure you want to remove this category from this Process?")))
        return;
    RemoveProcessCategory(ProcessID(), List2->item(row)->text());
    FillProcessCategories(ProcessID());
}

void frmProcedure::ListView5_DblClick()
{
    const QTreeWidgetItem* item = ListView5->currentItem();
    if (!item)
        return;
    dba::AuditRecord audit;
    audit.ID = item->text(0).toInt();
    if (dba::GetAudit(audit) && EditorHooks().ShowAuditCompletion)
        EditorHooks().ShowAuditCompletion(audit.ID);
}

namespace {
const QString AuditFrequencyCaption = QStringLiteral("Audit Frequency (Months)");
const QString RevisionCaption = QStringLiteral("Revision");
} // namespace

void frmProcedure::Text4_LostFocus()
{
    static bool checking = false;
    if (checking)
        return;
    checking = true;
    // A text that is no whole number of months goes back to the last one the box held.
    const QString lastGood = QString::number(UpDown1->value());
    double months = 0;
    if (!vrn_main::ReadNumber(Text4->text(), months)) {
        message(vrn_main::NotANumberText(AuditFrequencyCaption));
        Text4->setText(lastGood);
    } else if (months > MaxAuditFrequency) {
        message(QStringLiteral("Audit Frequency cannot be more than 12 Months"));
        Text4->setText(QString::number(MaxAuditFrequency));
    } else if (months < 1) {
        message(QStringLiteral("The audit frequency is set for 0, this will still allow you to publish audits, "
                               "but no audits will be scheduled for it."),
                platform::Icon::Information);
        Text4->setText(QStringLiteral("0"));
    } else if (months != std::trunc(months)) {
        message(vrn_main::NotAWholeNumberText(AuditFrequencyCaption, 0, MaxAuditFrequency));
        Text4->setText(lastGood);
    }
    // The box shows the months as they are stored ("٣" as "3").
    if (const auto m = AuditFrequencyOf(Text4->text())) {
        Text4->setText(QString::number(*m));
        UpDown1->setValue(*m);
    }
    checking = false;
}

bool frmProcedure::numberBoxesRead()
{
    if (!AuditFrequencyOf(Text4->text())) {
        Text4_LostFocus(); // tells why and puts a number back
        Text4->setFocus();
        return false;
    }
    return true;
}

void frmProcedure::UpDown1_Change()
{
    if (!rights().eAuditFrequency)
        return;
    Text4->setText(QString::number(UpDown1->value()));
    Text4_LostFocus();
}

void frmProcedure::Check2_Click()
{
    if (filling_)
        return;
    markChanged();
    setStatusImage(Image1, Check2->isChecked() ? 1 : 3);
}

// ------------------------------------------------------------ buttons

void frmProcedure::Command1_Click(int index)
{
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
        vrn_main::ShowErrorBox(QStringLiteral("Command1_Click"), Where, 0, describe(e));
    }
}

void frmProcedure::preview()
{
    const qint32 id = ProcessID();
    qint64 revision = 0;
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
    typed.scope = TextReviser1->GetText(!stored.Approved);
    typed.reason = TextReviser2->GetText(!stored.Approved);
    typed.method = TextReviser3->GetText(!stored.Approved);
    const dba::QualityProceduresRecord row = PreviewRow(stored, typed, dba::Now());
    const QString page = publish::GetFileName(3, id);
    // Marked texts are rendered from their stored form, so the hidden control
    // is not needed to write the page.
    publish::EnsureOutputLayout();
    vrn_pages::HTML_Procedure(row, page, false);
    publish::ShowInBrowser(page);
}

void frmProcedure::Command2_Click(int index)
{
    try {
        const qint32 id = ProcessID();
        const auto& r = rights();
        switch (index) {
        case 0:
            if (r.aOwnership && vrn_changes::AddOwnership(id, vrn_changes::ProcessItem, false, this))
                refillOwners();
            break;
        case 1: {
            const QTreeWidgetItem* item = ListView2->currentItem();
            if (r.eOwnership && item
                && vrn_changes::EditOwnership(vrn_changes::ProcessItem, id, vrn_changes::OwnerRowId(item), false,
                                              this))
                refillOwners();
            break;
        }
        case 2: {
            const QTreeWidgetItem* item = ListView2->currentItem();
            if (!r.dOwnership || !item)
                break;
            if (vrn_main::Confirm(QStringLiteral("Delete ownership record"),
                                  QStringLiteral("Are you sure you want to remove this owner from the process?"))) {
                // The line's own row; the list is refilled either way.
                vrn_changes::DeleteOwnerRow(vrn_changes::OwnerRowId(item));
                refillOwners();
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("Command2_Click"), Where, 0, describe(e));
    }
}

void frmProcedure::Command3_Click(int index)
{
    // Everything but the preview changes the chart.
    if (index != 4 && !rights().uFlowCharting)
        return;
    if (EditorHooks().FlowCommand)
        EditorHooks().FlowCommand(index, this);
}

void frmProcedure::Command5_Click(int index)
{
    const auto& r = rights();
    if ((index == 1 && !r.aAuditChecklists) || (index == 2 && !r.eAuditChecklists)
        || (index == 3 && !r.dAuditChecklists))
        return;
    if (EditorHooks().ChecklistCommand)
        EditorHooks().ChecklistCommand(index, this);
}

void frmProcedure::Command6_Click(int index)
{
    if (!mayChangeLinks(index))
        return;
    AddEditDeleteLinks(index, QStringLiteral("P"), ProcessID(), ListView1, this);
}

// ------------------------------------------------------------ pop-up menus

void frmProcedure::PrepareMenu(const QString& menu)
{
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
        QPointer<frmProcedure> self(this);
        auto owners = [self](void (*op)(qint32, QTreeWidget*), bool allowed) {
            return [self, op, allowed] {
                if (!self || !allowed)
                    return;
                op(self->ProcessID(), self->ListView2);
                self->setOwnerButtons();
            };
        };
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
    if (loaded() == this)
        loaded() = nullptr;
}

bool frmProcedure::closeDecision()
{
    dba::QualityProceduresRecord row;
    row.ID = ProcessID();
    if (!dba::GetQualityProcedures(row))
        return vrn_main::Confirm(QStringLiteral("Save Process"),
                                 QStringLiteral("This Process cannot be found in the database.  Your changes will "
                                                "not be saved.  Do you want to exit anyway?"));
    if (Action != QLatin1String("CANCEL"))
        return savePath(row);
    return cancelPath();
}

bool frmProcedure::savePath(dba::QualityProceduresRecord& row)
{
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
            Check2->setChecked(false);
            CHANGED = QStringLiteral("TRUE");
        }
    }
    switch (vrn_changes::GetQPApprovalStatus(row.ID)) {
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
    const auto summary = vrn_changes::AskChangeSummary(RevisionOnSave(row), row.ID, 1, QString(), this, UnsavedSummary);
    if (!summary)
        return false;
    const SaveOutcome out = SaveChanged(row, Edits(), *summary, vrn_main::Session.CurrentUserName, dba::Now());
    if (!out.saved) {
        UnsavedSummary = summary;
        message(QStringLiteral("The process could not be saved; nothing has been changed.") + LineBreak + out.error);
        return false;
    }
    UnsavedSummary.reset();
    vrn_changes::RefreshApprovalList();
    if (!out.approversFound)
        return false;
    // A further decision (another close) starts from the saved state.
    CHANGED = QStringLiteral("FALSE");
    return true;
}

bool frmProcedure::cancelPath()
{
    if (CancelDels != QLatin1String("TRUE")) {
        if (CHANGED != QLatin1String("TRUE"))
            return true;
        return vrn_main::Confirm(QStringLiteral("Cancel Changes"),
                                 QStringLiteral("This Process has been changed.  Are you sure you want to cancel "
                                                "without saving changes?"));
    }
    if (vrn_main::Confirm(QStringLiteral("Cancel Add Process"),
                          QStringLiteral("This will permanently remove this process from the database.  Are you "
                                         "sure you want to continue?")))
        DeleteNewProcess(ProcessID());
    return true;
}

} // namespace vrn_quality
