/*
 * Lets the user pick one record, a quality process or a user, and hands the choice back as plain
 * values. Both dialogs are built by startPicker and finishPicker and end the same way: a button,
 * Esc or, in the match list, a double-click reaches choose, which stores ACTION and hides the
 * window so that exec returns. runMatchList then reads ACTION and the selected row and reports a
 * MatchOutcome, which the public pickers turn into their own return values. GetProcedureID shows
 * its search window again while an ID is refused or nothing matches, and opens the match list only
 * for several hits.
 */
#include "core/ui/pickers.h"

#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/placement.h"
#include "data/qualityprocedures.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace vrn_main {

namespace {

// The two answers a picker leaves in ACTION. The initial text "ACTION" equals neither, and the
// code after exec tests for kSearch alone, so anything else counts as cancelled.
const QString kSearch = QStringLiteral("SEARCH");
const QString kCancel = QStringLiteral("CANCEL");

// The pickers are fixed dialogs without a control box: a title bar only.
constexpr Qt::WindowFlags kPickerFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

// Names the window, logs its loading, and gives it the white body with the
// dark banner that carries the heading in white; returns the heading.
QLabel* startPicker(QDialog* dialog, const QString& name, const QString& heading, QVBoxLayout*& layout)
{
    // The object name does more than identify the window: the match list passes it on as the first
    // part of the settings section for its column widths, so renaming a picker loses the stored
    // widths.
    dialog->setObjectName(name);
    if (Startup.DebugMode)
        WriteDebugLog(name, QStringLiteral("Loaded"));
    dialog->setWindowTitle(platform::AppTitle());
    dialog->setModal(true);
    layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 10);

    QPalette white = dialog->palette();
    white.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(white);
    dialog->setAutoFillBackground(true);

    auto* banner = new QFrame(dialog);
    banner->setObjectName(QStringLiteral("Banner"));
    // A child widget paints no background of its own unless told to, so without this the banner
    // would show the dialog's white.
    banner->setAutoFillBackground(true);
    QPalette dark = banner->palette();
    dark.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    // The label is created below as a child of the banner and inherits this palette, which is what
    // makes the heading white.
    dark.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(dark);
    auto* label = new QLabel(heading, banner);
    QFont f = label->font();
    f.setPointSizeF(13.5);
    f.setBold(true);
    label->setFont(f);
    auto* bl = new QHBoxLayout(banner);
    bl->setContentsMargins(12, 10, 12, 10);
    bl->addWidget(label);
    layout->addWidget(banner);
    return label;
}

// The two buttons of a control array "Command1", named Command1_0 and
// Command1_1 with their index as the property "index", below the body; each
// sets ACTION through `choose` ("SEARCH" or "CANCEL").
template <class Picker>
void finishPicker(Picker* dialog, QVBoxLayout* layout, const QString& accept, int margin)
{
    // Works for both dialogs because each has a Command1 array and a choose method of the same
    // form; a further picker needs both.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, 0, margin, 0);
    row->addStretch();
    const QString captions[2] = {accept, QStringLiteral("&Cancel")};
    for (int i = 0; i < 2; ++i) {
        // A reference to the dialog's own array element, so the assignment below fills the public
        // member and not a local copy.
        QPushButton*& b = dialog->Command1[i];
        b = new QPushButton(captions[i], dialog);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setProperty("index", i);
        // Push buttons in a dialog are auto-default unless told otherwise; switching it off for
        // Cancel keeps that button from becoming the default one when it takes the focus.
        b->setAutoDefault(i == 0);
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, i] { dialog->choose(i == 0 ? kSearch : kCancel); });
    }
    dialog->Command1[0]->setDefault(true);
    layout->addLayout(row);
    // Ties the window to the layout's size hint, so the user cannot resize it and it follows its
    // contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* ownerWindow()
{
    // Null when the application has no active window; the picker then opens without a parent.
    return QApplication::activeWindow();
}

// The number a text begins with, its blanks ignored, rounded half to even;
// 0 when it begins with none. Throws when the number does not fit.
qint32 numberAtStart(const QString& text)
{
    QString s = text;
    // Blanks go first, inside the number too: "1 250 pcs" becomes "1250pcs" and gives 1250, while
    // "No. 7" starts with no number and gives 0.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch())
        return 0;
    // Rounding to even sends 12.5 to 12 and 13.5 to 14.
    const double r = std::nearbyint(m.captured(0).toDouble());
    // The range is tested while the value is still a double, because converting one that does not
    // fit into a qint32 is undefined.
    if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw std::overflow_error("Overflow");
    return qint32(r);
}

// Rows sort by their texts without regard to case, as the user reads them.
class MatchItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item that belongs to no tree has no sort column to ask for and compares by its first
        // column.
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};

// NoneSelected is kept apart from Cancelled because GetProcedureID and GetUserName report it as an
// error, while PickFromMatchList answers false to both.
enum class MatchOutcome { Chosen, Cancelled, NoneSelected };

// Fills the match list, shows it and reads the choice; the list is unloaded
// before it returns. `progress` reports each row added.
MatchOutcome runMatchList(const std::vector<MatchRow>& rows, const QString& heading,
                          const std::function<void(qint32 next)>& progress, QStringList& chosen)
{
    // Owned here, so every way out destroys the window, and its destructor stores the column
    // widths. The texts must therefore be copied out before returning.
    auto w = std::make_unique<frmMatchList>(ownerWindow());
    w->ListView1->clear();
    qint32 n = 0;
    for (const MatchRow& r : rows) {
        ++n;
        // Passing the tree as parent appends the row and gives the tree ownership of it, so the
        // pointer is not deleted here.
        auto* item = new MatchItem(w->ListView1, QStringList{r.text, r.title, r.spare, r.spareTwo});
        item->setData(0, ListKeyRole, QStringLiteral("x%1").arg(n));
        // The callback gets the number of the row to come, not of the one just added: 2 after the
        // first row.
        if (progress)
            progress(n + 1);
    }
    // In single selection mode the current item is also selected, so O.K. works at once on the
    // first row. An empty list has no row to select and is shown all the same.
    if (w->ListView1->topLevelItemCount() > 0)
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    if (!heading.isEmpty())
        w->Label2->setText(heading);
    // The progress callback may have left a loading text in the status, so it is reset before the
    // window waits for the user.
    UpdateStatus(QStringLiteral("Ready"));
    // Returns once choose has hidden the window. The dialog's result code is never set to tell the
    // answers apart, so only ACTION is read.
    w->exec();
    if (w->ACTION != kSearch)
        return MatchOutcome::Cancelled;
    // The selection can be empty even though a row was preselected, since Ctrl and a click
    // deselect it.
    const QList<QTreeWidgetItem*> selected = w->ListView1->selectedItems();
    if (selected.isEmpty())
        return MatchOutcome::NoneSelected;
    chosen.clear();
    // All four columns are copied, empty ones too, so callers may index 0 to 3 without checking
    // the length.
    for (int c = 0; c < 4; ++c)
        chosen << selected.first()->text(c);
    return MatchOutcome::Chosen;
}

const QString kNoSelection = QStringLiteral("No row of the list is selected.");

// The column of the process table behind each heading of the search window.
QString headingColumn(int index)
{
    // The order must match the items that frmGetProc puts into Combo1. The captions there come
    // from the company's settings, so only the index ties a heading to its column.
    static const char* const columns[] = {"Title", "Scope", "Reason", "Method And Communication", "Label"};
    // An index of -1, meaning no heading is selected, ends here and makes the search run without
    // criteria.
    if (index < 0 || index > 4)
        return QString();
    return QLatin1String(columns[index]);
}

} // namespace

// ---- frmMatchList

frmMatchList::frmMatchList(QWidget* parent)
    : QDialog(parent, kPickerFlags)
{
    // startPicker creates the layout and returns it through this pointer; finishPicker must come
    // last, as it adds the button row below everything else.
    QVBoxLayout* layout = nullptr;
    Label2 = startPicker(this, QStringLiteral("frmMatchList"), QStringLiteral("Select record..."), layout);
    Label2->setObjectName(QStringLiteral("Label2"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Spare"),
                                QStringLiteral("SpareTwo")});
    ListView1->setColumnWidth(0, 70);
    ListView1->setColumnWidth(1, 300);
    ListView1->setColumnWidth(2, 80);
    ListView1->setColumnWidth(3, 80);
    ListView1->setMinimumSize(560, 260);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(10, 0, 10, 0);
    listRow->addWidget(ListView1);
    layout->addLayout(listRow);

    finishPicker(this, layout, QStringLiteral("&O.K."), 10);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { choose(kSearch); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &frmMatchList::sortBy);

    // Must follow the default widths set above: a column without a stored width falls back on its
    // current one.
    LoadColumnWidths(ListView1, objectName());
}

frmMatchList::~frmMatchList()
{
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    // Runs after Cancel as well as after O.K. The child list still exists here, because QWidget
    // deletes children only after this body has finished.
    SaveColumnWidths(ListView1, objectName());
}

void frmMatchList::choose(const QString& action)
{
    // ACTION is set before hiding, since hiding is what lets exec return to the code that reads
    // it.
    ACTION = action;
    hide();
}

void frmMatchList::reject()
{
    // Esc calls reject directly; going through choose makes it leave the same ACTION as the Cancel
    // button.
    choose(kCancel);
}

void frmMatchList::sortBy(int column)
{
    // The rows keep the caller's order until a header is clicked; the same
    // header again flips the order. Texts compare as texts ("10" before "9").
    ListView1->setSortingEnabled(false);
    // sortColumn_ starts at -1, which no header section has, so the first click sorts ascending.
    if (column == sortColumn_)
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    }
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->sortItems(sortColumn_, sortOrder_);
}

// ---- frmGetProc

frmGetProc::frmGetProc(QWidget* parent)
    : QDialog(parent, kPickerFlags)
{
    QVBoxLayout* layout = nullptr;
    startPicker(this, QStringLiteral("frmGetProc"), QStringLiteral("Search for Quality Process..."), layout);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setMinimumContentsLength(24);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(280);

    auto* form = new QFormLayout;
    form->setContentsMargins(14, 6, 14, 6);
    form->addRow(QStringLiteral("Process ID:"), Text1);
    form->addRow(QString(), Combo1);
    form->addRow(QStringLiteral("Containing:"), Text2);
    layout->addLayout(form);

    finishPicker(this, layout, QStringLiteral("&Search"), 14);

    const dba::SystemSettingsRecord& s = Company.SysSettings;
    // Keep this order in step with headingColumn, which turns the index back into a database
    // column.
    Combo1->addItems({s.CustomTitle, s.CustomScope, s.CustomJustification, s.CustomMain, s.CustomLabel});
    // A stored index outside the list, or no number at all, selects nothing.
    bool ok = false;
    const int stored = platform::GetSetting(platform::AppTitle(), QStringLiteral("Intelligence"),
                                            QStringLiteral("QPSearch"), QStringLiteral("0"))
                           .trimmed()
                           .toInt(&ok);
    // With the five entries above, a stored "3" selects the fourth, while "7" gives -1 and a
    // search over all processes.
    Combo1->setCurrentIndex(ok && stored >= 0 && stored < Combo1->count() ? stored : -1);
}

frmGetProc::~frmGetProc()
{
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmGetProc::choose(const QString& action)
{
    ACTION = action;
    hide();
}

void frmGetProc::reject()
{
    choose(kCancel);
}

// ---- the pickers

bool PickFromMatchList(const std::vector<MatchRow>& rows, QString& choice, QStringList* subItems,
                       const QString& heading)
{
    QStringList chosen;
    // Returns before touching the out parameters, so the caller's values survive a cancel.
    if (runMatchList(rows, heading, {}, chosen) != MatchOutcome::Chosen)
        return false;
    choice = chosen.first();
    // The first text went to choice; the remaining three are sub-items 1 to 3.
    if (subItems)
        *subItems = chosen.mid(1);
    return true;
}

qint32 GetProcedureID(const QString& /*title*/)
{
    try {
        // One window serves all rounds of the loop, so what the user typed is still there when the
        // search asks again.
        auto search = std::make_unique<frmGetProc>(ownerWindow());
        for (;;) {
            // Clears the answer of the round before, so that an earlier "SEARCH" cannot be taken
            // for a new one.
            search->ACTION = QStringLiteral("ACTION");
            search->exec();
            // The heading is remembered before the answer is looked at, so it is stored even when
            // the user cancels.
            platform::SaveSetting(platform::AppTitle(), QStringLiteral("Intelligence"),
                                  QStringLiteral("QPSearch"),
                                  QString::number(search->Combo1->currentIndex()));
            if (search->ACTION != kSearch)
                return -1;
            // A typed ID takes precedence: the heading and the search text are then not used.
            if (!search->Text1->text().isEmpty()) {
                // A typed ID is taken as typed, without a lookup; text that
                // is no ID is refused and the search asks again.
                qint64 id = 0;
                // The upper limit passed here is what makes the narrowing to qint32 lossless.
                if (ReadWholeNumberBox(search->Text1->text(), QStringLiteral("Process ID"), 0,
                                       std::numeric_limits<qint32>::max(), id))
                    return qint32(id);
                continue;
            }

            // With the first heading and the text weld, the criteria become [Title] Like '%weld%'.
            // Both arguments are filled in by one call, so a %1 or %2 in the typed text is not
            // replaced in turn.
            const QString column = headingColumn(search->Combo1->currentIndex());
            QString criteria;
            // The typed text keeps its wildcards: the user may search with them.
            if (!column.isEmpty())
                criteria = QStringLiteral("[%1] Like '%%2%'").arg(column, dba::SQLQuote(search->Text2->text()));
            dba::RecordsetPtr rs;
            const qint32 count = dba::OpenQualityProcedures(rs, QStringLiteral("ID, Title"), criteria);
            if (count == 0) {
                rs.reset();
                platform::prompter().MsgBox(QStringLiteral("There are no processes currently in the system"),
                                            platform::Buttons::OK, platform::Icon::Information, QString());
                continue;
            }
            // Only [ID] and [Title] are read, so the fields are taken by name.
            if (count == 1)
                return dba::ToLong(rs->Value(QStringLiteral("ID")), QStringLiteral("ID"));

            std::vector<MatchRow> rows;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                rows.push_back({dba::NullToStr(rs->Value(QStringLiteral("ID"))),
                                dba::NullToStr(rs->Value(QStringLiteral("Title"))), {}, {}});
            // The search window is gone before the list opens. That is sound only because each
            // path from here returns or throws; cancelling the list gives -1 and does not lead
            // back to the search.
            search.reset();
            QStringList chosen;
            const MatchOutcome outcome = runMatchList(rows, QString(), [count](qint32 next) {
                UpdateStatus(QStringLiteral("Loading Matching Processes..."), next, count, true);
            }, chosen);
            // Thrown so that a missing selection takes the same way as other failures: status
            // reset, error box, result 0.
            if (outcome == MatchOutcome::NoneSelected)
                throw std::runtime_error(kNoSelection.toStdString());
            return outcome == MatchOutcome::Chosen ? numberAtStart(chosen.first()) : -1;
        }
    } catch (const std::exception& e) {
        // A failure can strike while the loading text is showing, so the status is reset here too.
        UpdateStatus(QStringLiteral("Ready"));
        ShowErrorBox(QStringLiteral("GetProcedureID"), QStringLiteral("Module VRN_Main"), 5,
                     QString::fromUtf8(e.what()));
        return 0;
    }
}

QString GetUserName(qint32& userId, QString& fullName)
{
    try {
        dba::RecordsetPtr rs;
        dba::OpenUser(rs, QStringLiteral("*"));
        std::vector<MatchRow> rows;
        // Without a recordset the list still opens, but empty; O.K. then ends in the error for a
        // missing selection.
        if (rs) {
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                const dba::UserRecord u = dba::FetchUser(rs);
                // The ID travels as text in the third column and is read back from there after the
                // choice, so this order and the indexes used below belong together.
                rows.push_back({u.Name, u.FullName, QString::number(u.ID), {}});
            }
        }
        QStringList chosen;
        const MatchOutcome outcome = runMatchList(rows, QString(), [](qint32 next) {
            UpdateStatus(QStringLiteral("Loading Users..."), next, 0, true);
        }, chosen);
        if (outcome == MatchOutcome::NoneSelected)
            throw std::runtime_error(kNoSelection.toStdString());
        if (outcome != MatchOutcome::Chosen)
            return QString();
        fullName = chosen.at(1);
        userId = numberAtStart(chosen.at(2));
        return chosen.first();
    } catch (const std::exception& e) {
        UpdateStatus(QStringLiteral("Ready"));
        ShowErrorBox(QStringLiteral("GetUserName"), QStringLiteral("Module VRN_DB"), 5,
                     QString::fromUtf8(e.what()));
        // A failure returns the same value as a cancel; the error box is what tells them apart for
        // the user.
        return QString();
    }
}

} // namespace vrn_main
