/*
 * Lets the user add, edit and delete the links that tie a source record, given by kind and ID, to
 * a process, document, form, clause or file. AddEditDeleteLinks checks the rights, takes the
 * selected row of the list, runs the operation and refills the list from the stored links. Adding
 * first runs the frmLinks chooser for the kind of link, then a picker for the target; editing
 * keeps the stored kind and only picks a new target. The kind is a one-letter code throughout, and
 * it decides whether a link is held by the target's ID or by a path.
 */
#include "quality/ui/frmLinks.h"
#include "core/ui/placement.h"

#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/records.h"
#include "pages/links.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "quality/links.h"
#include "quality/purposes.h"
#include "users/rights.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <vector>

namespace vrn_quality {

namespace {

// The radio button captions, in step with OptionKinds: the same index must mean the same kind in
// both. Index 3, for example, is the file option and its code is "F". The chosen index is also
// what gets saved as the last link type, so reordering the entries would change the meaning of
// settings already stored.
const char* const OptionCaptions[5] = {"Process", "Documents", "Form", "Extended File (Select from Disk)", "Purpose"};
const char* const OptionKinds[5] = {"P", "D", "R", "F", "S"};

QString settingsSection() { return QStringLiteral("Settings"); }
QString lastLinkTypeKey() { return QStringLiteral("LastLinkType"); }
const QString CrLf = QStringLiteral("\r\n");

void errorBox(const char* procedure, const std::exception& e)
{
    vrn_main::ShowErrorBox(QLatin1String(procedure), QStringLiteral("Module VRN_Links"), 0,
                           QString::fromLocal8Bit(e.what()));
}

// The criterion that finds one row by its key: 12 gives "[ID]=12".
QString byId(qint32 id) { return QStringLiteral("[ID]=") + QString::number(id); }

// Picks one of the rows; the chosen row's text as a number, -1 when
// cancelled, 0 when there is nothing to choose from.
qint32 pick(const std::vector<vrn_main::MatchRow>& rows)
{
    if (rows.empty())
        return 0;
    QString choice;
    if (!vrn_main::PickFromMatchList(rows, choice))
        return -1;
    // Text that is not a number becomes 0, which the callers treat like an empty list because they
    // act on positive IDs only.
    return choice.toInt();
}

qint32 pickDocument()
{
    std::vector<vrn_main::MatchRow> rows;
    dba::RecordsetPtr rs;
    dba::OpenDocuments(rs, QStringLiteral("*"), QString(), QStringLiteral("[ID]"));
    // The null test covers an open that left no recordset; the list is then empty and pick returns
    // 0 without showing anything. MoveNext must stay last in the body, or the loop would not reach
    // the end.
    while (rs && !rs->Eof()) {
        const auto d = dba::FetchDocuments(rs);
        rows.push_back({QString::number(d.ID), d.DocumentTitle, {}, {}});
        rs->MoveNext();
    }
    return pick(rows);
}

qint32 pickForm()
{
    std::vector<vrn_main::MatchRow> rows;
    dba::RecordsetPtr rs;
    dba::OpenForms(rs, QStringLiteral("*"), QString(), QStringLiteral("[ID]"));
    while (rs && !rs->Eof()) {
        const auto f = dba::FetchForms(rs);
        rows.push_back({QString::number(f.ID), f.Title, {}, {}});
        rs->MoveNext();
    }
    return pick(rows);
}

// The clause picker: every clause of every standard.
qint32 pickClause()
{
    std::vector<vrn_main::MatchRow> rows;
    for (const auto& c : ClausesOf(0))
        rows.push_back({QString::number(c.ID), c.Clause + QStringLiteral("  ") + c.Title + QStringLiteral("  ")
                                                   + c.Explanantion,
                        {}, {}});
    return pick(rows);
}

// Sends each ID-based kind to its own picker. "F" has no ID to pick, so it falls through to -1, as
// does an empty or unknown code; callers read that as a cancelled choice and must deal with files
// themselves.
qint32 pickTarget(const QString& kind)
{
    if (kind == QLatin1String("P"))
        return GetQPID();
    if (kind == QLatin1String("D"))
        return pickDocument();
    if (kind == QLatin1String("R"))
        return pickForm();
    if (kind == QLatin1String("S"))
        return pickClause();
    return -1;
}

QString browse(const QString& title) { return vrn_main::BrowseForFile(title, QStringLiteral("All Files|*.*")); }

} // namespace

// ------------------------------------------------------------ frmLinks

frmLinks::frmLinks(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLinks"));
    vrn_main::CentreOnScreen(this);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setWindowTitle(QStringLiteral("Links"));
    setModal(true);
    auto* col = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Select Link Type..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    col->addWidget(Label1);
    for (int i = 0; i < 5; ++i) {
        Option1[i] = new QRadioButton(QLatin1String(OptionCaptions[i]), this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // The radio buttons do not report double-clicks to the dialog by themselves, so
        // eventFilter watches each of them.
        Option1[i]->installEventFilter(this);
        col->addWidget(Option1[i]);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const char* captions[2] = {"&Select", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(QLatin1String(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        row->addWidget(Command1[i]);
    }
    Command1[0]->setDefault(true);
    connect(Command1[0], &QPushButton::clicked, this, [this] { choose(QStringLiteral("1")); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { choose(QStringLiteral("0")); });
    col->addLayout(row);
    // The dialog keeps to the size its layout asks for, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // A value that is no option index (edited by hand) falls back to the
    // first option rather than barring the user from adding links.
    bool ok = false;
    // The flag tells a stored "0" from text that is no number, since toInt returns 0 for both. A
    // stored "3" selects the file option, while "7" or "abc" ends up as 0.
    int last = platform::GetSetting(platform::AppTitle(), settingsSection(), lastLinkTypeKey(), QStringLiteral("0"))
                   .toInt(&ok);
    if (!ok || last < 0 || last > 4)
        last = 0;
    Option1[last]->setChecked(true);
}

// The selected option is remembered however the dialog was left, Cancel included. Reading the
// buttons here is still possible because Qt deletes child widgets later, in the base class
// destructor.
frmLinks::~frmLinks()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    platform::SaveSetting(platform::AppTitle(), settingsSection(), lastLinkTypeKey(), QString::number(selected()));
}

int frmLinks::selected() const
{
    for (int i = 0; i < 5; ++i)
        if (Option1[i]->isChecked())
            return i;
    return 0;
}

// Hiding a modal dialog ends its exec loop without setting an accepted result. Callers must
// therefore read ACTION, "1" for Select and "0" for Cancel, and not the return value of exec.
// ACTION is set first so that it is ready when exec returns.
void frmLinks::choose(const QString& action)
{
    ACTION = action;
    hide();
}

// Escape arrives here, and goes the same way as the Cancel button so that ACTION is set in that
// case too.
void frmLinks::reject() { choose(QStringLiteral("0")); }

// A double-click on an option selects it and confirms the dialog in one go. Returning true keeps
// the event from the radio button, which is hidden by then; other events take the normal path.
bool frmLinks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* option = qobject_cast<QRadioButton*>(watched)) {
            option->setChecked(true);
            choose(QStringLiteral("1"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns an option index into its kind code: 1 gives "D", 4 gives "S". An index outside 0 to 4
// gives an empty string, for which pickTarget returns -1, so no link is made.
QString LinkKindOfOption(int option)
{
    return option >= 0 && option < 5 ? QLatin1String(OptionKinds[option]) : QString();
}

// ------------------------------------------------------------ operations

qint32 GetQPID()
{
    // This picker is callable from outside and catches its own errors, returning 0 as it does when
    // there are no processes. The other pickers let exceptions rise to AddLink or EditLink.
    try {
        std::vector<vrn_main::MatchRow> rows;
        dba::RecordsetPtr rs;
        dba::OpenQualityProcedures(rs, QStringLiteral("*"), QString(), QStringLiteral("[ID]"));
        while (rs && !rs->Eof()) {
            const auto p = dba::FetchQualityProcedures(rs);
            rows.push_back({QString::number(p.ID), p.Title, {}, {}});
            rs->MoveNext();
        }
        return pick(rows);
    } catch (const std::exception& e) {
        errorBox("GetQPID", e);
        return 0;
    }
}

void AddLink(const QString& sourceKind, qint32 sourceId)
{
    try {
        QString kind;
        {
            // The inner block destroys the chooser before the next picker opens. Its destructor
            // saves the selected type, so the choice is remembered even when the user then cancels
            // the target.
            frmLinks chooser;
            chooser.exec();
            if (chooser.ACTION != QLatin1String("1"))
                return;
            kind = LinkKindOfOption(chooser.selected());
        }
        if (kind != QLatin1String("F")) {
            const qint32 target = pickTarget(kind);
            // Stops on a cancelled pick (-1), on nothing to pick (0) and when CheckLink returns
            // true. The ID test comes first, so CheckLink is not called without a real target.
            if (target < 1 || CheckLink(sourceKind, kind, sourceId, target, QString()))
                return;
            InsertLink(sourceKind, sourceId, kind, target);
            return;
        }
        const bool browsing = vrn_main::Confirm(QStringLiteral("Browse to file?"),
                                                QStringLiteral("Do you want to browse to the file?") + CrLf
                                                    + QStringLiteral("Select [No] to enter the filename or web "
                                                                     "address directly"));
        QString path;
        if (browsing) {
            path = browse(QStringLiteral("Select File"));
            if (path.isEmpty() || CheckLink(sourceKind, QStringLiteral("F"), sourceId, 0, path))
                return;
        } else {
            platform::prompter().InputBox(QStringLiteral("Please enter a file name.") + CrLf
                                              + QStringLiteral("Remember to include 'http://' if it is a "
                                                               "web/intranet site"),
                                          QStringLiteral("File name"), QString(), path);
            if (path.isEmpty())
                return;
        }
        QString title;
        platform::prompter().InputBox(QStringLiteral("Enter a title to appear for this link"),
                                      QStringLiteral("Link Title"), path, title);
        // A file link carries 0 as its target ID, because the path is what identifies it.
        InsertLink(sourceKind, sourceId, QStringLiteral("F"), 0, title, path);
    } catch (const std::exception& e) {
        errorBox("AddLink", e);
    }
}

// Changes the target of a stored link but not its kind. A cancelled pick leaves the record as
// read, and the save step still runs with two equal rows.
void EditLink(qint32 linkId, const QString& sourceKind, qint32 sourceId)
{
    try {
        dba::LinksRecord link;
        if (!dba::GetLinks(link, byId(linkId)))
            return;
        // The copy must be taken before any field changes: StoreLink is given both rows, the one
        // read and the edited one.
        const dba::LinksRecord stored = link;
        // The save writes only what the user picked anew.
        const dba::ShownRow shownRow = dba::KeepShown(dba::LinksTable(), stored);
        const QString kind = link.Type;
        if (kind == QLatin1String("P") || kind == QLatin1String("D") || kind == QLatin1String("R")
            || kind == QLatin1String("S")) {
            const qint32 target = pickTarget(kind);
            if (target > 0 && CheckLink(sourceKind, kind, sourceId, target, QString()))
                return;
            if (target > 0) {
                // The new ID becomes the sole reference, so the standard, path and file name left
                // from the earlier target are emptied.
                link.RelatedID = target;
                link.RelatedStd.clear();
                link.Path.clear();
                link.FileName.clear();
            }
        } else if (kind == QLatin1String("F")) {
            const QString path = browse(QStringLiteral("Select file"));
            if (!path.isEmpty()) {
                if (CheckLink(sourceKind, kind, sourceId, 0, path))
                    return;
                link.Path = path;
                QString name;
                platform::prompter().InputBox(QStringLiteral("Please enter the name of the file"),
                                              QStringLiteral("File name"), path, name);
                // A blank or cancelled name falls back to the path, so the link does not end up
                // without a file name.
                link.FileName = name.isEmpty() ? path : name;
            }
        }
        // What was picked stays while the user asks to save it again.
        while (!StoreLink(stored, link)) {
            // Deleted by another user meanwhile: told already, and nothing
            // is left to save the pick into.
            const quint64 told = dba::DbMessagesShown();
            dba::LinksRecord still;
            if (!dba::GetLinks(still, byId(linkId)) && dba::DbMessagesShown() == told)
                return;
            if (platform::prompter().MsgBox(QStringLiteral("The link was not changed. Save it again as you picked it?"),
                                            platform::Buttons::RetryCancel, platform::Icon::Question,
                                            QStringLiteral("Edit Link"))
                != platform::Answer::Retry)
                return;
        }
    } catch (const std::exception& e) {
        errorBox("EditLink", e);
    }
}

// Nothing is removed until the user confirms a question that names the link's kind and title.
void DeleteLink(qint32 linkId, const QString& kindCode, const QString& title)
{
    try {
        if (!vrn_main::Confirm(QStringLiteral("Delete link"), QStringLiteral("You are about to delete link to ")
                                                                  + vrn_pages::RtnLinkName(kindCode)
                                                                  + QStringLiteral(" '") + title
                                                                  + QStringLiteral("', are you sure?")))
            return;
        RemoveLink(linkId);
    } catch (const std::exception& e) {
        errorBox("DeleteLink", e);
    }
}

// Rebuilds the list and sets the window's link buttons to match; returns whether there are rows,
// and false after an error. Column 3 holds the link ID, which AddEditDeleteLinks reads back, so
// the column order must be kept.
bool FillLinksListview(QTreeWidget* list, const QString& sourceKind, qint32 sourceId, QWidget* window)
{
    try {
        // The row selected before stays selected when it is still there.
        const QString selectedId = list->currentItem() ? list->currentItem()->text(3) : QString();
        list->clear();
        for (const auto& r : LinkListRows(sourceKind, sourceId)) {
            auto* row = new QTreeWidgetItem({r.type, r.ref, r.title, QString::number(r.id)});
            list->addTopLevelItem(row);
            if (row->text(3) == selectedId)
                list->setCurrentItem(row);
        }
        const bool any = list->topLevelItemCount() > 0;
        // When the earlier row is gone, for instance just deleted, the first row is selected so
        // that a filled list has a current one.
        if (list->currentItem() == nullptr && any)
            list->setCurrentItem(list->topLevelItem(0));
        // The two windows name their link buttons differently: in frmDocument, index 2 becomes
        // "Command3_2". For another window, or none, the pattern stays empty and no button is
        // touched.
        QString buttons;
        if (window && window->objectName() == QLatin1String("frmDocument"))
            buttons = QStringLiteral("Command3_%1");
        else if (window && window->objectName() == QLatin1String("frmProcedure"))
            buttons = QStringLiteral("Command6_%1");
        if (!buttons.isEmpty()) {
            auto button = [&](int i) { return window->findChild<QPushButton*>(buttons.arg(i)); };
            const auto& r = vrn_users::AccessFlags;
            // Same order as the button indexes and operation codes: 0 add, 1 edit, 2 delete.
            const bool rights[3] = {r.aLinks, r.eLinks, r.dLinks};
            // Edit and Delete need both a row to act on and the right to do it. They are switched
            // on as well as off, because the list may have gone from empty to filled.
            for (int i : {1, 2})
                if (QPushButton* b = button(i))
                    b->setEnabled(any && rights[i]);
            // Add is only switched off here, when the right is missing. With the right present its
            // state is left as the window set it.
            if (QPushButton* b = button(0); b && !rights[0])
                b->setEnabled(false);
        }
        return any;
    } catch (const std::exception& e) {
        errorBox("FillLinksListview", e);
        return false;
    }
}

void AddEditDeleteLinks(int operation, const QString& sourceKind, qint32 sourceId, QTreeWidget* list,
                        QWidget* window)
{
    try {
        const auto& r = vrn_users::AccessFlags;
        // The rights are tested here as well as on the buttons, so a call that does not come
        // through a button is held to them too. A code other than 0, 1 or 2 passes this test but
        // only leads to the refill.
        if ((operation == 0 && !r.aLinks) || (operation == 1 && !r.eLinks) || (operation == 2 && !r.dLinks))
            return;
        QString kind;
        QString title;
        qint32 linkId = 0;
        if (list->topLevelItemCount() > 0) {
            // With rows but no current one, the first row is taken, the same fallback the refill
            // uses.
            QTreeWidgetItem* row = list->currentItem() ? list->currentItem() : list->topLevelItem(0);
            kind = row->text(0);
            title = row->text(2);
            linkId = row->text(3).toInt();
        }
        if (operation == 0)
            AddLink(sourceKind, sourceId);
        else if (operation == 1)
            EditLink(linkId, sourceKind, sourceId);
        else if (operation == 2)
            DeleteLink(linkId, kind, title);
        // Runs after a cancelled operation too, so the list again shows what is stored, including
        // changes made elsewhere.
        FillLinksListview(list, sourceKind, sourceId, window);
    } catch (const std::exception& e) {
        errorBox("AddEditDeleteLinks", e);
    }
}

} // namespace vrn_quality
