/*
 * Edits the records of approved forms in a dialog and provides the commands that create, open and
 * delete them. OpenModal_Forms reads the row, PopulateFormsForm puts it into the boxes, and the
 * window runs until Command2_Click sets Tag to "1" for O.K. or "0" for Cancel. After O.K.,
 * ReadFormsForm lays the typed values over a freshly read row and StoreForm saves it; a failure
 * shows the same window again. Owner changes on the second tab are carried out at once and do not
 * wait for O.K. The form's ID is kept only in Label2, so that label must be set before anything
 * that uses FormID().
 */
#include "quality/ui/frmForms.h"
#include "core/ui/placement.h"

#include "changes/ownership.h"
#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/shownas.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "core/ui/savedialog.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/formcheck.h"
#include "publish/formsreg.h"
#include "publish/page.h"
#include "quality/ui/formparts.h"
#include "users/lists.h"
#include "users/rights.h"
#include "users/ui/lists.h"
#include "publish/changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <vector>

namespace vrn_quality {

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// Entries are separated by ";;" and the patterns within one by spaces, as Qt file dialogs expect.
const QString FileFilter = QStringLiteral(
    "PDF Files (*.PDF *.pdf);;Pictures (*.bmp *.jpg *.gif);;HTML Files (*.HTML *.HTM *.html *.htm);;"
    "Microsoft Word (*.DOC *.doc);;Text Files (*.txt);;All Files (*)");

void errorBox(const QString& procedure, const QString& text)
{
    platform::prompter().MsgBox(QStringLiteral("An error has occurred:") + LineBreak + procedure + LineBreak + text,
                                platform::Buttons::OK, platform::Icon::Critical, QString());
}

// An empty result means that no file was chosen; both callers then stop without changing anything.
QString chooseFormFile()
{
    return platform::prompter().OpenFileName(QStringLiteral("Select form file"), publish::FormsFolder(), FileFilter);
}

// Returns a reference, not a copy, so each check sees the rights as they are at that moment.
const vrn_users::AccessFlagsType& rights() { return vrn_users::AccessFlags; }

using parts::box;
using parts::button;
using parts::label;
using parts::listView;

} // namespace

frmForms::frmForms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmForms"));
    vrn_main::CentreOnScreen(this);
    setWindowTitle(QStringLiteral("Approved Forms"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* all = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* formTab = new QWidget(SSTab1);
    auto* ownerTab = new QWidget(SSTab1);
    SSTab1->addTab(formTab, QStringLiteral("Form"));
    SSTab1->addTab(ownerTab, QStringLiteral("Ownership"));
    all->addWidget(SSTab1);

    auto* g = new QGridLayout(formTab);
    Label2 = label(QString(), "Label2", formTab);
    Text1 = box("Text1", formTab);
    Text4 = box("Text4", formTab);
    // The date is taken from the chosen file, never typed: only Command1_Click and
    // PopulateFormsForm set it.
    Text4->setReadOnly(true);
    Text2 = box("Text2", formTab);
    Text3 = box("Text3", formTab);
    Command1 = button(QStringLiteral("..."), QStringLiteral("Command1"), formTab);
    Combo1 = new QComboBox(formTab);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Command3 = button(QStringLiteral("..."), QStringLiteral("Command3"), formTab);
    Check1 = new QCheckBox(QStringLiteral("Include Header Information"), formTab);
    Check1->setObjectName(QStringLiteral("Check1"));
    Text5 = new QPlainTextEdit(formTab);
    Text5->setObjectName(QStringLiteral("Text5"));
    g->addWidget(label(QStringLiteral("ID:"), "Label1", formTab), 0, 0);
    g->addWidget(Label2, 0, 1);
    g->addWidget(label(QStringLiteral("Revision:"), "Label3", formTab), 0, 2);
    g->addWidget(Text1, 0, 3);
    g->addWidget(label(QStringLiteral("Last Edit:"), "Label4", formTab), 1, 0);
    g->addWidget(Text4, 1, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Title:"), "Label5", formTab), 2, 0);
    g->addWidget(Text2, 2, 1, 1, 3);
    g->addWidget(label(QStringLiteral("File Name:"), "Label6", formTab), 3, 0);
    g->addWidget(Text3, 3, 1, 1, 2);
    g->addWidget(Command1, 3, 3);
    g->addWidget(label(QStringLiteral("Group:"), "Label7", formTab), 4, 0);
    g->addWidget(Combo1, 4, 1, 1, 2);
    g->addWidget(Command3, 4, 3);
    g->addWidget(Check1, 5, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Description: "), "Label8", formTab), 6, 0, Qt::AlignTop);
    g->addWidget(Text5, 6, 1, 1, 3);
    g->setColumnStretch(1, 1);

    auto* o = new QVBoxLayout(ownerTab);
    ListView1 = listView("ListView1",
                         {QStringLiteral("User"), QStringLiteral("Ownership Scope"), QStringLiteral("Notification"),
                          QStringLiteral("Approval"), QStringLiteral("Training")},
                         ownerTab);
    o->addWidget(ListView1);
    auto* ob = new QHBoxLayout;
    const char* ownerCaptions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command5[std::size_t(i)] =
            button(QString::fromLatin1(ownerCaptions[i]), QStringLiteral("Command5_%1").arg(i), ownerTab);
        ob->addWidget(Command5[std::size_t(i)]);
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    }
    ob->addStretch();
    o->addLayout(ob);
    // Nothing is listed yet. refillOwners() sets all three buttons properly once the form's ID is
    // known.
    Command5[1]->setEnabled(false);
    Command5[2]->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    Command4 = button(QStringLiteral("&Preview"), QStringLiteral("Command4"), this);
    // Here 0 is O.K. and 1 is Cancel, the reverse of the numbering in frmFlow.
    Command2[0] = button(QStringLiteral("&O.K."), QStringLiteral("Command2_0"), this);
    Command2[1] = button(QStringLiteral("&Cancel"), QStringLiteral("Command2_1"), this);
    Command2[0]->setDefault(true);
    bottom->addWidget(Command4);
    bottom->addStretch();
    bottom->addWidget(Command2[1]);
    bottom->addWidget(Command2[0]);
    all->addLayout(bottom);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    // Connected only now because adding the first tab already emits currentChanged, and the
    // handler needs Label2, ListView1 and the Command5 buttons to exist.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });

    vrn_users::FillGroupCombo(Combo1, vrn_users::FormGroups);
    // Starts with no group selected, so a group shows only when the form's own is found or the
    // user picks one.
    Combo1->setCurrentIndex(-1);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    resize(520, 420);
}

frmForms::~frmForms()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

// An empty label reads as 0, so the result is a real ID only after PopulateFormsForm has filled
// the window.
qint32 frmForms::FormID() const { return Label2->text().toInt(); }

// Collects the boxes as typed, without checking them; the revision stays text until ReadFormsForm
// has it read. With no group selected, groupId keeps the default it has in FormEdits.
FormEdits frmForms::Edits() const
{
    FormEdits e;
    e.fileDate = Text4->text();
    e.fileName = Text3->text();
    e.title = Text2->text();
    if (Combo1->currentIndex() >= 0)
        e.groupId = Combo1->currentData().toInt();
    e.revision = Text1->text();
    e.scalable = Check1->isChecked();
    e.description = Text5->toPlainText();
    // Compared with the text the box gave back right after filling, not with the stored text, so
    // that a mere difference in line ends does not count as an edit.
    e.descriptionChanged = e.description != DescriptionShown;
    return e;
}

// Edit and Delete need both a listed owner and the matching right, while Add needs only its right.
void frmForms::refillOwners()
{
    const qint32 n = vrn_changes::FillOwnershipList(FormID(), ListView1, vrn_changes::FormItem);
    Command5[0]->setEnabled(rights().aOwnership);
    Command5[1]->setEnabled(n > 0 && rights().eOwnership);
    Command5[2]->setEnabled(n > 0 && rights().dOwnership);
}

void frmForms::Command1_Click()
{
    try {
        const QString path = chooseFormFile();
        if (path.isEmpty())
            return;
        Text4->setText(FileDateText(publish::FormFileDate(path)));
        const QString name = publish::FormFileTitle(path);
        // A title already there is kept; only an empty one is made from the file name. The file
        // name and date are replaced in either case.
        if (Text2->text().isEmpty())
            Text2->setText(TitleFromFileName(name));
        Text3->setText(name);
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("Command1_Click "), QString::fromLocal8Bit(e.what()));
    }
}

// O.K. goes through only with a title, a file name and a whole revision number from 0 to
// MaxFormRevision. A failed check returns early, leaving the window open and Tag unchanged. Cancel
// skips the checks.
void frmForms::Command2_Click(int index)
{
    if (index == 0) {
        if (Text2->text().isEmpty() || Text3->text().isEmpty()) {
            platform::prompter().MsgBox(QStringLiteral("Please select a file"), platform::Buttons::OK,
                                        platform::Icon::Information, QString());
            return;
        }
        // Needed only for the range check; the save reads the revision again from the text of the
        // box.
        qint64 revision = 0;
        if (!vrn_main::ReadWholeNumberBox(Text1->text(), QStringLiteral("Revision"), 0, MaxFormRevision, revision)) {
            Text1->setFocus();
            Text1->selectAll();
            return;
        }
        Tag = QStringLiteral("1");
    } else {
        Tag = QStringLiteral("0");
    }
    hide();
    done(index == 0 ? Accepted : Rejected);
}

void frmForms::reject()
{
    // Esc and the close box arrive here, so they set Tag just as Cancel does. Command2_Click ends
    // in done(), not reject(), so this does not call itself.
    Command2_Click(1);
}

void frmForms::Command3_Click()
{
    // The groups are loaded again even when none was chosen, since the list may have been edited.
    // A chosen group is then selected by its name.
    const QString chosen = vrn_changes::RunEditList(vrn_users::FormGroups);
    vrn_users::FillGroupCombo(Combo1, vrn_users::FormGroups);
    if (!chosen.isEmpty())
        Combo1->setCurrentIndex(Combo1->findText(chosen));
}

void frmForms::Command4_Click()
{
    // The preview shows the form as stored, not as typed.
    const QString folder = publish::FormsFolder();
    // The page's address is relative to the forms folder, hence the joining below. An empty
    // address means there is no page to show.
    const QString address = publish::HTML_Form(FormID(), folder);
    if (!address.isEmpty())
        publish::ShowInBrowser(folder + address);
}

// Checks the right again for each action instead of relying on the buttons being disabled. The
// list is refilled only after a change went through, or after a confirmed delete.
void frmForms::Command5_Click(int index)
{
    try {
        const qint32 id = FormID();
        const auto& r = rights();
        // May be null when no line is current; Edit and Delete then do nothing. It points into the
        // list, so it is used only before refillOwners() fills that list again.
        const QTreeWidgetItem* item = ListView1->currentItem();
        switch (index) {
        case 0:
            if (r.aOwnership && vrn_changes::AddOwnership(id, vrn_changes::FormItem, true, this))
                refillOwners();
            break;
        case 1:
            if (r.eOwnership && item
                && vrn_changes::EditOwnership(vrn_changes::FormItem, id, vrn_changes::OwnerRowId(item), true, this))
                refillOwners();
            break;
        case 2:
            if (!r.dOwnership || !item)
                break;
            if (vrn_main::Confirm(QStringLiteral("Delete ownership record"),
                                  QStringLiteral("Are you sure you want to remove this owner from the form?"))) {
                // The line's own row; the list is refilled either way.
                vrn_changes::DeleteOwnerRow(vrn_changes::OwnerRowId(item));
                refillOwners();
            }
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        // A failing owner change leaves the list as it was.
    }
    // Worked out from the lines actually listed, so the buttons still fit the list when an
    // exception cut the change short.
    const bool any = ListView1->topLevelItemCount() > 0;
    Command5[1]->setEnabled(any && rights().eOwnership);
    Command5[2]->setEnabled(any && rights().dOwnership);
}

// Runs on every change of tab, and PopulateFormsForm calls it directly because no tab change
// happens when a form is first loaded.
void frmForms::SSTab1_Click()
{
    refillOwners();
}

// Takes the record by value: a raised revision or new file date goes into the boxes only, and the
// caller's record stays as stored. OpenModal_Forms relies on this, as it hands that record to
// KeepShown afterwards. The result is false when the form's file is missing, but the boxes are
// filled all the same.
bool PopulateFormsForm(frmForms& dialog, dba::FormsRecord form)
{
    bool fileFound = true;
    const QString path = publish::FormFilePath(form.FileName);
    // An empty path or a file without a valid date counts as missing. The question about a changed
    // date is then skipped and the stored date is shown.
    if (path.isEmpty() || !publish::FormFileDate(path).isValid()) {
        fileFound = false;
    } else if (const auto changed = ChangedFileDate(form)) {
        const platform::Answer a = platform::prompter().MsgBox(
            QStringLiteral("The file date has changed on this form.  Would you like VORN to update the version "
                           "number?"),
            platform::Buttons::YesNo, platform::Icon::Question, form.Title + QStringLiteral(" Updated!"));
        // The answer decides only the revision: with revision 4 stored, Yes shows 5 and No shows
        // 4. The new file date is shown either way, and neither is stored until O.K.
        if (a == platform::Answer::Yes)
            form.Revision += 1;
        form.FileDate = *changed;
    }
    // A missing file still shows the form as stored, so that nothing is lost.
    dialog.Label2->setText(QString::number(form.ID));
    dialog.Text4->setText(FileDateText(form.FileDate));
    dialog.Text3->setText(form.FileName);
    dialog.Text2->setText(form.Title);
    // A group that is no longer in the list gives -1, which leaves the box without a selection.
    dialog.Combo1->setCurrentIndex(dialog.Combo1->findData(form.GroupID));
    dialog.Text1->setText(QString::number(form.Revision));
    dialog.Check1->setChecked(form.Scalable);
    dialog.Text5->setPlainText(form.Description);
    // Read back from the box instead of copied from the record, because QPlainTextEdit returns its
    // own line ends: a stored "a\r\nb" comes back as "a\nb" and would otherwise look edited.
    dialog.DescriptionShown = dialog.Text5->toPlainText();
    // Has to come after Label2 is set, since the owners are looked up by FormID().
    dialog.SSTab1_Click();
    if (!fileFound)
        platform::prompter().MsgBox(
            QStringLiteral("The file \"%1\" of this form is not in the forms folder %2.  Please choose the form's "
                           "file again.")
                .arg(form.FileName, publish::FormsFolder()),
            platform::Buttons::OK, platform::Icon::Exclamation, QString());
    return fileFound;
}

// Starts from the row as it is in the database now, not as it was when the window opened, and
// applies the edits to that. It gives no value when the row cannot be fetched for changing or an
// entry cannot be read.
std::optional<dba::FormsRecord> ReadFormsForm(const frmForms& dialog, qint32 formId)
{
    dba::FormsRecord stored;
    stored.ID = formId;
    if (!dba::GetToChange(dba::FormsTable(), stored))
        return std::nullopt;
    const FormEdits edits = dialog.Edits();
    auto row = ReadFormEdits(stored, edits);
    // The cause is worked out after the failure: if the revision reads as a number, the file date
    // is blamed, otherwise the revision.
    if (!row)
        errorBox(QStringLiteral("ReadFormsForm"), FormRevisionOf(edits.revision)
                                                      ? QStringLiteral("The date of the form's file is not a date.")
                                                      : vrn_main::NotANumberText(QStringLiteral("Revision")));
    return row;
}

// With `show` false this only tells whether the form exists. Otherwise it returns true only after
// a successful save. `isNew` marks a row added just for this window, which a Cancel has to remove
// again.
bool OpenModal_Forms(qint32 formId, bool show, bool isNew)
{
    dba::FormsRecord form;
    form.ID = formId;
    const bool found = dba::GetForms(form);
    if (!show)
        return found;
    if (!found) {
        errorBox(QStringLiteral("OpenModal_Forms"), QStringLiteral("The form cannot be found in the database."));
        return false;
    }
    frmForms dialog;
    PopulateFormsForm(dialog, form);
    // The save writes only what the user changed of what the window shows.
    const dba::ShownRow shownRow = dba::KeepShown(dba::FormsTable(), form);
    // These captions repeat the labels built in the constructor, without the colon, so a label
    // renamed there should be renamed here too.
    shownRow.ShowAs(QStringLiteral("GroupID"), QStringLiteral("Group"),
                vrn_main::ShownByName(QStringLiteral("Groups"), QStringLiteral("Group Name")))
        .ShowAs(QStringLiteral("Scalable"), QStringLiteral("Include Header Information"))
        .ShowAs(QStringLiteral("FileDate"), QStringLiteral("Last Edit"), vrn_main::ShownDate);
    // Entries that cannot be read or saved show the window again as it was
    // left; so does a cancel whose removal of the new form was refused.
    const QString shown = dialog.Tag;
    // Each pass is one run of the window up to a save or a Cancel. Cancel on an existing form
    // leaves at once; on a new one it leaves only when RemoveNewForm succeeds, otherwise the
    // window comes back with its contents.
    for (;;) {
        const bool saved = vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.Tag == QLatin1String("1"); },
            [&] {
                const auto row = ReadFormsForm(dialog, formId);
                // A saved form reaches the published pages with the next run.
                if (row && StoreForm(*row))
                    return true;
                // Puts back the Tag from before the run, so that the "1" of a failed save cannot
                // pass for a new O.K.
                dialog.Tag = shown;
                return false;
            });
        if (saved)
            return true;
        if (!isNew || RemoveNewForm(formId))
            return false;
        dialog.Tag = shown;
    }
}

// Returns the picked form's ID, 0 when there are no forms and -1 when nothing was picked, so
// callers go on only with a value above 0.
qint32 SelectForm()
{
    std::vector<vrn_main::MatchRow> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenForms(rs, QStringLiteral("*"), QString(), QStringLiteral("[Title]")) > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::FormsRecord f = dba::FetchForms(rs);
            rows.push_back({QString::number(f.ID), f.Title, QString(), QString()});
        }
    // Releases the recordset before a message or the picker waits for the user, so it is not held
    // open meanwhile.
    rs.reset();
    if (rows.empty()) {
        platform::prompter().MsgBox(QStringLiteral("There are no forms currently in the system"),
                                    platform::Buttons::OK, platform::Icon::Information, QString());
        return 0;
    }
    QString choice;
    if (!vrn_main::PickFromMatchList(rows, choice, nullptr, QStringLiteral("Select Form...")))
        return -1;
    return choice.toInt();
}

void NewFormCommand()
{
    const QString path = chooseFormFile();
    if (path.isEmpty())
        return;
    // The row is added before the window opens because the dialog works on a stored row: owners
    // and the preview need its ID. Passing `isNew` as true below lets a Cancel take the row out
    // again.
    const qint32 id = AddForm(path);
    if (id <= 0) {
        platform::prompter().MsgBox(QStringLiteral("Could not add form record"), platform::Buttons::OK,
                                    platform::Icon::Information, QString());
        return;
    }
    OpenModal_Forms(id, true, true);
}

void OpenFormCommand()
{
    const qint32 id = SelectForm();
    if (id > 0)
        OpenModal_Forms(id, true, false);
}

void DeleteFormCommand()
{
    const qint32 id = SelectForm();
    // Covers both an empty list and a picker closed without a choice, so the question below is
    // asked only for a real form.
    if (id <= 0)
        return;
    if (vrn_main::Confirm(QStringLiteral("Delete Form"),
                          QStringLiteral("This will delete the form from the Quality System, but the form file will "
                                         "still remain.  Do you want to proceed?")))
        DeleteForm(id);
}

} // namespace vrn_quality
