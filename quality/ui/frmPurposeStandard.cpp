/*
 * Lets the user add, choose, edit and delete purposes and the clauses under them. A new purpose or
 * clause is first inserted as an empty row, so that it has an ID, then shown for editing, and
 * removed again if the user cancels. The purpose dialog keeps no data access of its own for
 * clauses: its buttons pass the IDs on show to free functions, which open the clause dialog or
 * delete the row and then refill the list. They reach that list through one shared pointer, set by
 * the dialog's constructor. Both dialogs report their outcome in ACTION, where "1" means save.
 */
#include "quality/ui/frmPurposeStandard.h"
#include "core/ui/placement.h"

#include "core/helpers.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "core/ui/savedialog.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "quality/purposes.h"
#include "quality/ui/frmPurposeItem.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <vector>

namespace vrn_quality {

namespace {

// The purpose dialog built last. QPointer turns null when that dialog is destroyed, so users of it
// test it first and the destructor needs no clean-up.
QPointer<frmPurposeStandard> shown;

const QString CrLf = QStringLiteral("\r\n");

// Builds the condition that picks one row, for example "[ID]=7" for 7.
QString byId(qint32 id) { return QStringLiteral("[ID]=") + QString::number(id); }

// Shows the text with the exception's own words on the line below it. A caller that ends its text
// with CrLf gets a blank line between them.
void failure(const QString& text, const std::exception& e, platform::Icon icon = platform::Icon::None)
{
    platform::prompter().MsgBox(text + CrLf + QString::fromLocal8Bit(e.what()), platform::Buttons::OK, icon,
                                QString());
}

void message(const QString& text, platform::Icon icon = platform::Icon::None)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

// Refills the list of the purpose dialog being shown.
void refillShown(qint32 purposeId)
{
    // With no purpose dialog open there is no list to refill, and the clause functions still work.
    if (shown)
        FillStandardListview(purposeId, shown->ListView1, shown, true);
}

} // namespace

// ------------------------------------------------------------ the dialog

frmPurposeStandard::frmPurposeStandard(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPurposeStandard"));
    vrn_main::CentreOnScreen(this);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setWindowTitle(QStringLiteral("Standard"));
    setModal(true);
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Text1 = box("Text1");
    // purposeId() reads the ID back from this box, so the user must not be able to change it.
    Text1->setReadOnly(true);
    Text2 = box("Text2");
    Text3 = box("Text3");
    form->addRow(QStringLiteral("Purpose ID:"), Text1);
    form->addRow(QStringLiteral("Purpose Title:"), Text2);
    form->addRow(QStringLiteral("Certificate Number:"), Text3);
    col->addLayout(form);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Reference"), QStringLiteral("Title"),
                                QStringLiteral("Explain")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setColumnWidth(0, 50);
    ListView1->setColumnWidth(1, 90);
    ListView1->setColumnWidth(2, 200);
    ListView1->header()->setSectionsClickable(true);
    ListView1->setMinimumSize(560, 220);
    col->addWidget(ListView1, 1);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    auto* row = new QHBoxLayout;
    const char* captions[5] = {"&Add", "&Edit", "&Delete", "&Cancel", "&OK"};
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new QPushButton(QLatin1String(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // In a QDialog, buttons are auto-default, and Enter would press whichever has the focus or
        // comes next. Switching that off leaves Enter to "&OK", made the default below.
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        row->addWidget(Command1[i]);
        // The stretch after the third button sets the clause buttons apart from "&Cancel" and
        // "&OK".
        if (i == 2)
            row->addStretch(1);
    }
    Command1[4]->setDefault(true);
    col->addLayout(row);
    // Holds the window at the size its layout asks for, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    shown = this;
}

frmPurposeStandard::~frmPurposeStandard()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

frmPurposeStandard* frmPurposeStandard::instance() { return shown; }

qint32 frmPurposeStandard::purposeId() const { return Text1->text().toInt(); }

// Falls back to the first line when none is current, and to 0 when the list is empty.
// Command1_Click tests for an empty list before asking.
qint32 frmPurposeStandard::clauseId() const
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row && ListView1->topLevelItemCount() > 0)
        row = ListView1->topLevelItem(0);
    return row ? row->text(0).toInt() : 0;
}

// 0 to 2 add, edit or delete a clause and leave the window open; 3 and 4 set ACTION and hide it,
// which gives control back to DisplayPurposeStandard. CancelDels is "True" for a new purpose, and
// the question on cancel and the test of the title apply just then.
void frmPurposeStandard::Command1_Click(int index)
{
    switch (index) {
    case 0: NewPurposeItem(purposeId()); break;
    case 1:
        if (ListView1->topLevelItemCount() > 0)
            ChangePurposeItem(clauseId(), purposeId());
        break;
    case 2:
        if (ListView1->topLevelItemCount() > 0)
            RemovePurposeItem(clauseId(), purposeId());
        break;
    case 3:
        // Cancelling a new purpose removes its row and clauses, hence the question. Answering no
        // returns before ACTION changes.
        if (CancelDels == QLatin1String("True")
            && !vrn_main::Confirm(QString(), QStringLiteral("Any information on this form will be lost, do you "
                                                            "wish to continue?")))
            return;
        ACTION = QStringLiteral("0");
        hide();
        break;
    case 4:
        // A title already in use keeps the window open with the text as typed, so the user can
        // alter it and press OK again.
        if (CancelDels == QLatin1String("True") && PurposeTitleTaken(Text2->text())) {
            message(QStringLiteral("This Title already exists, please choose a differnet one"));
            return;
        }
        ACTION = QStringLiteral("1");
        hide();
        break;
    default: break;
    }
}

// A click on the column sorted last in ascending order turns it to descending; every other click
// sorts ascending. Clicking column 2, 2, 2 and 1 after another column gives ascending, descending,
// ascending, ascending.
void frmPurposeStandard::ListView1_ColumnClick(int column)
{
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder;
    // Stored after the comparison above, which needs the previous column.
    sortColumn_ = column;
    ListView1->sortItems(column, sortOrder_);
}

void frmPurposeStandard::ListView1_DblClick()
{
    if (ListView1->topLevelItemCount() > 0)
        Command1_Click(1);
}

// Takes Esc and the close box through the cancel branch, so a new purpose gets its question and
// ACTION becomes "0" before the window hides.
void frmPurposeStandard::reject() { Command1_Click(3); }

// ------------------------------------------------------------ purposes

void AddNewPurpose()
{
    try {
        if (!vrn_main::Confirm(QStringLiteral("Add Purpose"),
                               QStringLiteral("Are you sure you want to add a new purpose?")))
            return;
        // The row is inserted before the window opens, because clauses added there need the
        // purpose's ID. Passing true makes DisplayPurposeStandard remove it again on cancel.
        const qint32 id = InsertEmptyPurpose();
        if (id > 0)
            DisplayPurposeStandard(id, true);
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to add a purpose") + CrLf, e);
    }
}

// Lets the user pick a purpose from a list. Returns its ID, -1 when the picker is left without a
// choice, and 0 when there are no purposes or an error was shown. Callers therefore go on with
// values above 0.
qint32 GetPurposeID()
{
    try {
        std::vector<vrn_main::MatchRow> rows;
        dba::RecordsetPtr rs;
        const qint32 count = dba::OpenPurpose(rs, QStringLiteral("*"));
        while (rs && !rs->Eof()) {
            const auto p = dba::FetchPurpose(rs);
            rows.push_back({QString::number(p.ID), p.Title, {}, {}});
            vrn_main::UpdateStatus(QStringLiteral("Loading Purposes..."), qint32(rows.size()), count, true);
            rs->MoveNext();
        }
        // Closed before the picker opens, so the recordset is not held while the user makes up his
        // mind.
        if (rs)
            rs->Close();
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        if (rows.empty()) {
            message(QStringLiteral("There are no purposes currently in the system!") + CrLf + CrLf
                    + QStringLiteral("Please add some and then try again"));
            return 0;
        }
        QString choice;
        if (!vrn_main::PickFromMatchList(rows, choice))
            return -1;
        return choice.toInt();
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to get the purpose ID"), e);
        return 0;
    }
}

// Shows one purpose and saves it on OK. With isNew the row was just inserted, so a cancel has to
// remove it, along with clauses added meanwhile; for an existing purpose a cancel leaves the row
// alone.
void DisplayPurposeStandard(qint32 purposeId, bool isNew)
{
    try {
        dba::PurposeRecord purpose;
        dba::GetPurpose(purpose, byId(purposeId));
        // An untouched copy of the row as read. purpose takes the typed values later, and
        // UpdateChanged compares the two.
        const dba::PurposeRecord stored = purpose;
        // The save writes only what the user changed of what the window shows.
        const dba::ShownRow shownRow = dba::KeepShown(dba::PurposeTable(), stored);
        // Building the dialog also makes it the shown one, so clauses edited from it refill its
        // list. It is destroyed on leaving this function.
        frmPurposeStandard w;
        if (isNew)
            w.CancelDels = QStringLiteral("True");
        w.Text1->setText(QString::number(purposeId));
        w.Text2->setText(purpose.Title);
        w.Text3->setText(purpose.CertificateNo);
        FillStandardListview(purposeId, w.ListView1, &w, true);
        // A save that failed (the database held by another user) shows the
        // window again with what was typed; so does a cancel whose removal
        // of the new purpose the database refused.
        for (;;) {
            // The first lambda tells whether the window was left with OK, the second does the
            // save. Afterwards the tests run left to right: RemoveNewPurpose is called for a new
            // purpose that was not saved, and if it fails the loop shows the same window again.
            const bool saved = vrn_main::ExecUntilSaved(
                w, [&] { return w.ACTION.toInt() == 1; },
                [&] {
                    purpose.Title = w.Text2->text();
                    purpose.CertificateNo = w.Text3->text();
                    purpose.UserID = vrn_main::Session.CurrentUserName;
                    if (dba::UpdateChanged(dba::PurposeTable(), stored, purpose) == 1)
                        return true;
                    // One updated row counts as success. Otherwise ACTION is taken back to "0", so
                    // the earlier OK no longer reads as a wish to save.
                    w.ACTION = QStringLiteral("0");
                    return false;
                });
            // The clauses confirmed for it go too: nothing else can reach them.
            if (saved || !isNew || RemoveNewPurpose(purposeId))
                break;
        }
    } catch (const std::exception&) {
        message(QStringLiteral("There was an error while displaying Purpose Standard"), platform::Icon::Critical);
    }
}

// A purpose with clauses gets a stronger warning and goes together with them; one without gets a
// plain question and a simple delete. Each path asks once.
void RemovePurpose()
{
    try {
        const qint32 id = GetPurposeID();
        // Covers both the cancelled picker (-1) and the cases GetPurposeID has already told the
        // user about (0).
        if (id <= 0)
            return;
        dba::PurposeRecord purpose;
        // Read for the title, which the warning below shows.
        dba::GetPurpose(purpose, byId(id));
        if (!ClausesOf(id).empty()) {
            if (!vrn_main::Confirm(QStringLiteral("Corresponding Purpose Items found"),
                                   QStringLiteral("This purpose ") + purpose.Title
                                       + QStringLiteral(" is used in other places within the system. Deleting "
                                                        "this purpose will delete any corresponding Purpose "
                                                        "Items and any occurence of them within the system, are "
                                                        "you sure?")))
                return;
            DeletePurposeWithClauses(id);
            // Keeps the second question and delete from running for a purpose already removed.
            return;
        }
        if (!vrn_main::Confirm(QStringLiteral("Delete Purpose"),
                               QStringLiteral("You are about to delete this purpose.  Are you sure?")))
            return;
        if (dba::DeletePurpose(id) == 0)
            message(QStringLiteral("Purpose could not be deleted!"));
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to delete a purpose..."), e,
                platform::Icon::Information);
    }
}

void OpenPurpose()
{
    const qint32 id = GetPurposeID();
    if (id > 0)
        DisplayPurposeStandard(id, false);
    // Runs whether or not a purpose was opened, since GetPurposeID reports progress while loading.
    // There may be no status view, hence the test.
    if (vrn_main::StatusView* v = vrn_main::CurrentStatusView())
        v->HideProgressWindow();
}

// ------------------------------------------------------------ clauses

void FillStandardListview(qint32 purposeId, QTreeWidget* list, QWidget* owner, bool setButtons)
{
    try {
        // Emptied before the clauses are read, so a failed read leaves an empty list and not the
        // lines of another purpose.
        list->clear();
        const auto clauses = ClausesOf(purposeId);
        for (const auto& c : clauses) {
            list->addTopLevelItem(
                new QTreeWidgetItem({QString::number(c.ID), c.Clause, c.Title, c.Explanantion}));
            vrn_main::UpdateStatus(QStringLiteral("Loading listview box..."), list->topLevelItemCount(),
                                   qint32(clauses.size()), true);
        }
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        // Makes the first clause current, so Edit and Delete have a line to work on right after a
        // fill.
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
        // Edit and Delete are looked up by object name, "Command1_1" and "Command1_2", and are
        // enabled while there are clauses. Renaming them in the dialog would silently break this;
        // an owner without such buttons is simply passed over.
        if (setButtons && owner) {
            const bool any = list->topLevelItemCount() > 0;
            for (int i : {1, 2})
                if (auto* b = owner->findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(i)))
                    b->setEnabled(any);
        }
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to fill the Standard Listview Box..."), e);
    }
}

// The inserted clause is not yet tied to the purpose: DisplayPurposeItem writes purposeId into it
// on saving and deletes the row on cancel.
void NewPurposeItem(qint32 purposeId)
{
    try {
        const qint32 id = InsertEmptyClause();
        if (id > 0)
            DisplayPurposeItem(id, purposeId, true);
    } catch (const std::exception& e) {
        failure(QStringLiteral("The following error occured while trying to Add a purpose item..."), e);
    }
}

// Passing false marks the clause as already stored, so a cancel leaves its row in place.
void ChangePurposeItem(qint32 clauseId, qint32 purposeId)
{
    try {
        DisplayPurposeItem(clauseId, purposeId, false);
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to edit a purpose item..."), e);
    }
}

void RemovePurposeItem(qint32 clauseId, qint32 purposeId)
{
    try {
        dba::PurposeItemRecord clause;
        dba::GetPurposeItem(clause, byId(clauseId));
        // The && keeps the order: the delete runs after a yes, and the message appears when it
        // removed no row. The list is refilled whatever the answer.
        if (vrn_main::Confirm(QStringLiteral("Deleting Purpose Item"),
                              QStringLiteral("You are about to delete item number ") + QString::number(clauseId)
                                  + QStringLiteral(". Are you sure?"))
            && dba::DeletePurposeItem(clauseId) == 0)
            message(QStringLiteral("Could not delete Purpose Item"));
        refillShown(purposeId);
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to delete a purpose item..."), e);
    }
}

// Shows one clause, saves it on OK and refills the purpose's list. The list is read again from the
// database, so it shows what was stored and not what was typed.
void DisplayPurposeItem(qint32 clauseId, qint32 purposeId, bool isNew)
{
    try {
        dba::PurposeItemRecord clause;
        dba::GetPurposeItem(clause, byId(clauseId));
        const dba::PurposeItemRecord stored = clause;
        // The save writes only what the user changed of what the window shows.
        const dba::ShownRow shownRow = dba::KeepShown(dba::PurposeItemTable(), stored);
        // Without an open purpose dialog the parent is null and the clause window stands by
        // itself.
        frmPurposeItem w(frmPurposeStandard::instance());
        w.Text1_2->setText(clause.Clause);
        w.Text1_3->setText(clause.Title);
        w.Text1_4->setPlainText(clause.Explanantion);
        w.Text1_5->setPlainText(clause.Notes);
        // Taken from the title box, so a title typed but not yet saved is shown: "Welding" gives
        // "[Welding]".
        const QString title = shown ? shown->Text2->text() : QString();
        w.setWindowTitle(QLatin1Char('[') + title + QLatin1Char(']'));
        const bool saved = vrn_main::ExecUntilSaved(
            w, [&] { return w.ACTION.toInt() == 1; },
            [&] {
                clause.Clause = w.Text1_2->text();
                clause.Title = w.Text1_3->text();
                clause.Explanantion = w.Text1_4->toPlainText();
                clause.Notes = w.Text1_5->toPlainText();
                // Ties the clause to its purpose; for a new one this is the first time the link is
                // set.
                clause.PurposeID = purposeId;
                if (dba::UpdateChanged(dba::PurposeItemTable(), stored, clause) == 1)
                    return true;
                w.ACTION = QStringLiteral("0");
                return false;
            });
        // Removes the empty row inserted for a clause that was cancelled. It comes before the
        // refill, so the list is read without it.
        if (!saved && isNew) {
            dba::DeletePurposeItem(clauseId);
        }
        refillShown(purposeId);
    } catch (const std::exception& e) {
        failure(QStringLiteral("There was an error while trying to Display a Purpose Item..."), e);
    }
}

} // namespace vrn_quality
