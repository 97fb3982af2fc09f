/*
 * Edits one quality document in a single window that is created once and refilled for each
 * document. Fill puts a record into the controls, and closing decides what becomes of the edits.
 * ACTION holds the way out: "2" for an opened document, "3" for a new one, "1" after O.K. and "0"
 * after Cancel; CHANGED holds "TRUE" or "FALSE". closeDecision reads both and drops the edits,
 * deletes the new document, or goes through savePath. While filling_ is set, changes to the
 * controls do not count as the user's.
 */
#include "quality/ui/frmDocument.h"

#include "changes/ownership.h"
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
#include "pages/documents.h"
#include "platform/prompter.h"
#include "platform/ui/textreviser.h"
#include "publish/docnames.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmProcedure.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace vrn_quality {

namespace {

const QString Where = QStringLiteral("Form frmDocument");
const QString LineBreak = QStringLiteral("\r\n");

// Guarded, so it turns null if the window is destroyed; forget() can empty it earlier.
QPointer<frmDocument>& loaded()
{
    static QPointer<frmDocument> w;
    return w;
}

using parts::box;
using parts::button;
using parts::label;
using parts::listView;

// The question of whose value to keep names the fields as the window does.
void labelShown(const dba::ShownRow& shown)
{
    // Each pair is a column's name and the caption the user knows it by. The two dates also take
    // ShownDate, so that they are compared and shown as date texts.
    shown.ShowAs(QStringLiteral("Document Title"), QStringLiteral("Title"))
        .ShowAs(QStringLiteral("FileName"), QStringLiteral("File Name"))
        .ShowAs(QStringLiteral("Include in Quality Tree"), QStringLiteral("Publish & Add Link to Quality Index"))
        .ShowAs(QStringLiteral("Details"), QStringLiteral("Document"))
        .ShowAs(QStringLiteral("Creation Date"), QStringLiteral("Creation Date"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("Last Edited"), QStringLiteral("Last Edited"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("User Edited"), QStringLiteral("By"));
}

} // namespace

frmDocument* frmDocument::instance() { return loaded(); }

// formLoad runs once per window, and only after the pointer is set, so code it calls can already
// find the window through instance(). A later call returns the same window with whatever it holds.
frmDocument* frmDocument::load()
{
    if (!loaded()) {
        loaded() = new frmDocument();
        loaded()->formLoad();
    }
    return loaded();
}

frmDocument::frmDocument() : EditorWindow(Where)
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Quality Document - [New Document]"));

    auto* all = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    DOCID = label(QString(), "DOCID", this);
    DOCID->setMinimumWidth(60);
    Text1 = box("Text1", this, 50);
    Image1 = label(QString(), "Image1", this);
    Image1->setFixedSize(16, 16);
    top->addWidget(label(QStringLiteral("ID:"), "Label1", this), 0, 0);
    top->addWidget(DOCID, 0, 1);
    top->addWidget(Image1, 0, 3, Qt::AlignRight);
    top->addWidget(label(QStringLiteral("Title:"), "Label2", this), 1, 0);
    top->addWidget(Text1, 1, 1, 1, 3);
    top->setColumnStretch(2, 1);
    all->addLayout(top);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* docTab = new QWidget(SSTab1);
    auto* propTab = new QWidget(SSTab1);
    auto* linkTab = new QWidget(SSTab1);
    SSTab1->addTab(docTab, QStringLiteral("Document"));
    SSTab1->addTab(propTab, QStringLiteral("Properties"));
    SSTab1->addTab(linkTab, QStringLiteral("Links"));
    all->addWidget(SSTab1);

    // Document.
    auto* docLayout = new QVBoxLayout(docTab);
    TextReviser1 = new platform::TextReviser(docTab);
    TextReviser1->setObjectName(QStringLiteral("TextReviser1"));
    TextReviser1->setMinimumSize(600, 340);
    docLayout->addWidget(TextReviser1);
    TextReviser2 = new platform::TextReviser(this);
    TextReviser2->setObjectName(QStringLiteral("TextReviser2"));
    TextReviser2->hide();

    // Properties.
    auto* props = new QGridLayout(propTab);
    Text2 = box("Text2", propTab, 100);
    Label10 = label(QString(), "Label10", propTab);
    Label7 = label(QString(), "Label7", propTab);
    Label8 = label(QString(), "Label8", propTab);
    Label9 = label(QString(), "Label9", propTab);
    Check2 = new QCheckBox(QStringLiteral("Draft"), propTab);
    Check2->setObjectName(QStringLiteral("Check2"));
    // The doubled ampersand shows as one; a single one would be taken as the mark of a shortcut
    // key.
    Check1 = new QCheckBox(QStringLiteral("Publish && Add Link to Quality Index"), propTab);
    Check1->setObjectName(QStringLiteral("Check1"));
    props->addWidget(label(QStringLiteral("File Name:"), "Label3", propTab), 0, 0);
    props->addWidget(Text2, 0, 1, 1, 3);
    props->addWidget(label(QStringLiteral("Creation Date:"), "Label4", propTab), 1, 0);
    props->addWidget(Label10, 1, 1);
    props->addWidget(label(QStringLiteral("Revision:"), "Label5", propTab), 1, 2);
    props->addWidget(Label7, 1, 3);
    props->addWidget(label(QStringLiteral("Last Edited"), "Label6", propTab), 2, 0);
    props->addWidget(Label8, 2, 1);
    props->addWidget(label(QStringLiteral("By"), "Label11", propTab), 2, 2);
    props->addWidget(Label9, 2, 3);
    props->addWidget(Check2, 3, 0, 1, 2);
    props->addWidget(Check1, 3, 2, 1, 2);
    props->addWidget(label(QStringLiteral("Ownership"), "Label12", propTab), 4, 0);
    ListView1 = listView("ListView1",
                         {QStringLiteral("User"), QStringLiteral("Ownership Scope"), QStringLiteral("Notification"),
                          QStringLiteral("Approval"), QStringLiteral("Training")},
                         propTab);
    props->addWidget(ListView1, 5, 0, 1, 4);
    auto* ownerButtons = new QHBoxLayout;
    const char* ownerCaptions[3] = {"Add", "Edit", "Delete"};
    for (int i = 0; i < 3; ++i) {
        Command2[std::size_t(i)] =
            button(QString::fromLatin1(ownerCaptions[i]), QStringLiteral("Command2_%1").arg(i), propTab);
        ownerButtons->addWidget(Command2[std::size_t(i)]);
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    ownerButtons->addStretch();
    props->addLayout(ownerButtons, 6, 0, 1, 4);
    props->setColumnStretch(1, 1);
    props->setColumnStretch(3, 1);

    // Links: filled through the document hooks by the links feature.
    auto* links = new QVBoxLayout(linkTab);
    ListView2 = listView("ListView2",
                         {QStringLiteral("Type"), QStringLiteral("Ref"), QStringLiteral("Title"),
                          QStringLiteral("Link ID")},
                         linkTab);
    links->addWidget(ListView2);
    auto* linkButtons = new QHBoxLayout;
    const char* linkCaptions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command3[std::size_t(i)] =
            button(QString::fromLatin1(linkCaptions[i]), QStringLiteral("Command3_%1").arg(i), linkTab);
        linkButtons->addWidget(Command3[std::size_t(i)]);
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    }
    linkButtons->addStretch();
    links->addLayout(linkButtons);
    // Edit and Delete start disabled, as the list is empty until fillLinks has run; Add stays
    // usable.
    Command3[1]->setEnabled(false);
    Command3[2]->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    const char* captions[3] = {"&O.K.", "&Cancel", "&Preview"};
    for (int i = 0; i < 3; ++i)
        Command1[std::size_t(i)] =
            button(QString::fromLatin1(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
    // The order on screen differs from the order of the indexes: Preview is 2, Cancel 1 and O.K.
    // 0. Command1_Click switches on the index, so the layout can change without touching it.
    bottom->addWidget(Command1[2]);
    bottom->addStretch();
    bottom->addWidget(Command1[1]);
    bottom->addWidget(Command1[0]);
    all->addLayout(bottom);
    for (int i = 0; i < 3; ++i)
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    // Escape is the same as clicking Cancel, including the question about unsaved changes.
    Command1[1]->setShortcut(QKeySequence(Qt::Key_Escape));

    connect(TextReviser1, &platform::TextReviser::Change, this, [this] { markChanged(); });
    // A title, file name or index choice typed alone is saved too: O.K. must
    // not close the window without what was typed.
    connect(Text1, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(Text2, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // Unlike textEdited, which reports only the user's typing, toggled also fires when code sets
    // the box; markChanged ignores it while the window is being filled.
    connect(Check1, &QCheckBox::toggled, this, [this] { markChanged(); });
    // Has its own handler because the status picture has to follow the box as well.
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(1); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's items carry no action here.
        vrn_main::Popper::instance()->PopUp(QStringLiteral("pop_docs_own"), ListView1->viewport()->mapToGlobal(at));
    });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command3_Click(1); });
    // The links are read again on a change to any of the tabs. Fill only empties their list, so
    // this is how another document's links get there.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (!filling_)
            fillLinks();
    });

    vrn_main::PlaceDocumentWindow(this);
}

frmDocument::~frmDocument() = default;

// Errors are reported and go no further, so a window whose settings cannot be read still opens.
void frmDocument::formLoad()
{
    try {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
        vrn_main::LoadWindowSettings(this);
        vrn_main::LoadColumnWidths(ListView1, objectName());
        // Whether edits are tracked as revisions is a setting of the company, read once when the
        // window is created.
        TextReviser1->SetTrackRevisions(vrn_main::Company.SysSettings.UseRevisions);
    } catch (const std::exception& e) {
        message(QString::fromLocal8Bit(e.what()));
    }
}

// Saves under the same name formLoad reads from. Nothing may escape from here, or a failing
// settings store would get in the way of closing.
void frmDocument::formUnload()
{
    try {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
        vrn_main::SaveColumnWidths(ListView1, objectName());
        vrn_main::SaveWindowSettings(this);
    } catch (...) {
        // Placement is a convenience.
    }
}

// The label is the only place the ID is kept. An empty label gives 0, which is why Fill tests the
// text itself before asking for the number.
qint32 frmDocument::DocumentID() const { return DOCID->text().toInt(); }

// A snapshot of the controls that writes nothing. firstSave is not filled in here; savePath sets
// it and also puts its own draft value in place.
DocumentEdits frmDocument::Edits() const
{
    DocumentEdits e;
    e.title = Text1->text();
    e.fileName = Text2->text();
    e.draft = Check2->isChecked();
    e.includeInTree = Check1->isChecked();
    e.details = TextReviser1->GetText(true);
    return e;
}

void frmDocument::markChanged()
{
    if (!filling_)
        CHANGED = QStringLiteral("TRUE");
}

// The count of rows read also tells the buttons whether there is an owner to edit or delete.
void frmDocument::refillOwners()
{
    setOwnerButtons(Command2, vrn_changes::FillOwnershipList(DocumentID(), ListView1, vrn_changes::DocumentItem) > 0);
}

// "D" marks the links as a document's; Command3_Click has to pass the same letter, or it would
// work on other links than those listed.
void frmDocument::fillLinks()
{
    setLinkButtons(Command3, FillLinksListview(ListView2, QStringLiteral("D"), DocumentID(), this));
}

// Returns false only when the user chose to stay with the document already open, which is then
// brought to the front. An error while filling is reported, and the result is still true. Filling
// in the same ID again asks nothing and replaces what was typed.
bool frmDocument::Fill(const dba::DocumentsRecord& d, bool isNew)
{
    // A document still open with edits or never saved goes through its
    // closing decision before another one replaces it.
    if (!DOCID->text().isEmpty() && DocumentID() != d.ID
        && (CHANGED != QLatin1String("FALSE") || ACTION == QLatin1String("3"))) {
        if (!QueryUnload()) {
            vrn_main::ShowDocumentWindow(this);
            return false;
        }
    }
    // Must be cleared again on every way out, or later typing would never count as a change. That
    // is why errors are caught inside and the reset comes after the catch.
    filling_ = true;
    try {
        DOCID->setText(QString::number(d.ID));
        Label10->setText(publish::GeneralDateText(d.CreationDate));
        Label7->setText(QString::number(d.Revision));
        Label8->setText(publish::GeneralDateText(d.LastEdited));
        Label9->setText(d.UserEdited);
        // A plain setText would cut the title at the box's 50 characters and the file name at 100,
        // and Edits would then read the shortened text back as if it had been typed.
        vrn_main::ShowWhole(Text1, d.DocumentTitle);
        vrn_main::ShowWhole(Text2, d.FileName);
        Check1->setChecked(d.IncludeinQualityTree);
        Check2->setChecked(d.Draft);
        TextReviser1->SetText(d.Details, !d.Approved);
        setStatusImage(Image1, DocumentStateImage(d));
        // Every column of the user's; those the save sets itself are judged
        // against the row as the save finds it.
        shown_ = dba::KeepShown(dba::DocumentsTable(), d);
        goneTold_ = false;
        refillOwners();
        // Comes after shown_ has been replaced above, since the captions belong to that object and
        // not to the window.
        labelShown(shown_);
        // Removes the previous document's links; the new ones are read when a tab is next changed.
        ListView2->clear();
    } catch (const std::exception& e) {
        message(QString::fromLocal8Bit(e.what()));
    }
    filling_ = false;
    // Every fill starts the markers afresh, so that a cancel can never take
    // an opened document for a new one. A new document is saved through the
    // whole save path even when nothing was typed.
    ACTION = isNew ? QStringLiteral("3") : QStringLiteral("2");
    // Kept apart from ACTION, because O.K. overwrites "3" with "1" and savePath must still know
    // that this is the first save.
    newDocument_ = isNew;
    CHANGED = isNew ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // The caption names the document opened; a new one keeps the designed caption.
    setWindowTitle(QStringLiteral("Quality Document - [")
                   + (isNew || d.DocumentTitle.isEmpty() ? QStringLiteral("New Document") : d.DocumentTitle)
                   + QLatin1Char(']'));
    vrn_main::ShowDocumentWindow(this);
    return true;
}

void frmDocument::Check2_Click()
{
    if (filling_)
        return;
    markChanged();
    // Picture 1 stands for a ticked Draft box and 3 for a cleared one, shown at once and before
    // anything is saved.
    setStatusImage(Image1, Check2->isChecked() ? 1 : 3);
}

// ------------------------------------------------------------ buttons

void frmDocument::fixFileName()
{
    // An empty result means there is nothing to correct. Otherwise the new name is stored right
    // away by a call of its own, so a later Cancel does not take it back. Setting the box from
    // code does not emit textEdited, so the correction alone does not mark the document as
    // changed.
    const QString fixed = FileNameWithExtension(Text2->text());
    if (fixed.isEmpty())
        return;
    StoreFixedFileName(DocumentID(), fixed);
    Text2->setText(fixed);
    platform::prompter().MsgBox(
        QStringLiteral("The filename of your document was missing the .html extension.  It has now been fixed.")
            + LineBreak + LineBreak + QStringLiteral("Please press 'Shift + F12' to republish."),
        platform::Buttons::OK, platform::Icon::Information, QString());
}

void frmDocument::Command1_Click(int index)
{
    try {
        // Done before the switch, so Cancel and Preview correct the name too, and the preview is
        // written under the corrected one.
        fixFileName();
        switch (index) {
        case 0:
            // Only a document that is no longer a draft needs its ownership in order. A problem
            // keeps the window open, with ACTION untouched.
            if (!Check2->isChecked()) {
                const QString problem = OwnershipProblem(DocumentID());
                if (!problem.isEmpty()) {
                    message(problem, platform::Icon::Information);
                    return;
                }
            }
            // Being neither "0" nor "3", this sends closeDecision to savePath, for a new document
            // as well.
            ACTION = QStringLiteral("1");
            Unload();
            break;
        case 1:
            // A new document keeps its "3", so that closing deletes its row; "0" would only drop
            // the edits and leave the row behind.
            if (ACTION != QLatin1String("3"))
                ACTION = QStringLiteral("0");
            Unload();
            break;
        case 2:
            preview();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        showError(QStringLiteral("Command1_Click"), e);
    }
}

// Empty when the name can be used. The form of the name is judged first, and only a well-formed
// one is compared with the names of other documents.
QString frmDocument::fileNameProblem() const
{
    const QString problem = publish::DocumentFileNameProblem(Text2->text());
    return problem.isEmpty() ? DocumentFileNameTaken(DocumentID(), Text2->text()) : problem;
}

void frmDocument::preview()
{
    // No page is written under a name that could leave the documents folder,
    // replace one of the site's own pages or another document's file.
    const QString problem = fileNameProblem();
    if (!problem.isEmpty()) {
        message(problem, platform::Icon::Exclamation);
        return;
    }
    dba::DocumentsRecord stored;
    stored.ID = DocumentID();
    dba::GetDocuments(stored);
    // Lays the controls' values over the stored row, so the page shows what is typed and not yet
    // saved. The combined row goes only to the page and is not written back here.
    const dba::DocumentsRecord row =
        PreviewDocumentRow(stored, Edits(), vrn_main::Session.CurrentUserName, dba::Now());
    // The output folders have to be there before the page is written into them.
    publish::EnsureOutputLayout();
    vrn_pages::HTML_Document(row);
    // Takes the page's name from the same row the page was made from, so the browser opens the
    // file just written.
    publish::ShowInBrowser(publish::GetFileName(publish::DocumentsFolder) + vrn_pages::DocumentPageName(row));
}

// Adds, edits or deletes an owner of the document; a double-click on the list comes in as index 1.
// These changes go through calls of their own and do not touch CHANGED, so Cancel neither asks
// about them nor takes them back.
void frmDocument::Command2_Click(int index)
{
    try {
        const qint32 id = DocumentID();
        if (!mayChangeOwners(index))
            return;
        switch (index) {
        case 0:
            // The list is read again only when the dialog reports a change; after a cancelled
            // dialog the selection stays.
            if (vrn_changes::AddOwnership(id, vrn_changes::DocumentItem, false, this))
                refillOwners();
            break;
        case 1: {
            const QTreeWidgetItem* item = ListView1->currentItem();
            if (!item)
                return;
            if (vrn_changes::EditOwnership(vrn_changes::DocumentItem, id, vrn_changes::OwnerRowId(item), false, this))
                refillOwners();
            break;
        }
        case 2: {
            const QTreeWidgetItem* item = ListView1->currentItem();
            if (!item)
                return;
            if (!vrn_main::Confirm(QStringLiteral("Delete Ownership record"),
                                   QStringLiteral("Are you sure you want to remove this owner form the document?")))
                break;
            // The line's own row; a row gone meanwhile has been told, and
            // the list shows what is left either way.
            vrn_changes::DeleteOwnerRow(vrn_changes::OwnerRowId(item));
            refillOwners();
            break;
        }
        default:
            break;
        }
        // Reached after each break, also when a dialog was cancelled or the question answered with
        // No, so the buttons match the rows in the list even if it was not refilled.
        setOwnerButtons(Command2, ListView1->topLevelItemCount() > 0);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Command2_Click"), e);
    }
}

void frmDocument::Command3_Click(int index)
{
    // Asked before the dialog opens; a refusal leaves both links and list alone.
    if (!mayChangeLinks(index))
        return;
    AddEditDeleteLinks(index, QStringLiteral("D"), DocumentID(), ListView2, this);
    // Refilled whatever the dialog did, as its outcome is not reported here.
    fillLinks();
}

// ------------------------------------------------------------ closing

void frmDocument::forget()
{
    // Clears the pointer only if it still means this window, so a newer one is not lost.
    // Afterwards load() creates a fresh window even while this one is still waiting to be
    // destroyed.
    if (loaded() == this)
        loaded() = nullptr;
}

// True lets the window close and false keeps it open. It depends on ACTION having been set
// beforehand by a button or by Fill.
bool frmDocument::closeDecision()
{
    if (ACTION == QLatin1String("0")) {
        // Without changes there is nothing to lose, so Cancel closes without a question.
        if (CHANGED == QLatin1String("FALSE"))
            return true;
        return vrn_main::Confirm(QStringLiteral("Cancel Changes to Document"),
                                 QStringLiteral("This document has been changed.  Are you sure you wish to cancel "
                                                "these changes?"));
    }
    // A new document already has a row in the database while it is being written, so giving it up
    // means deleting that row and not just closing.
    if (ACTION == QLatin1String("3")) {
        if (!vrn_main::Confirm(QStringLiteral("Cancel adding new document"),
                               QStringLiteral("This document has not been saved.  Are you sure you wish to cancel "
                                              "without saving changes?")))
            return false;
        // Not removed (the database refused): the window stays with what was typed.
        return DeleteNewDocument(DocumentID());
    }
    // Takes "1" from O.K. and also "2", the value Fill leaves: an opened document closed without
    // either button is saved and not dropped.
    return savePath();
}

// Reads the row afresh, settles the draft state, asks for a summary and saves. It returns true
// when the window may close, which includes having nothing to save.
bool frmDocument::savePath()
{
    dba::DocumentsRecord row;
    row.ID = DocumentID();
    if (!dba::GetDocuments(row))
        return rowGoneMayClose();
    // The row stays as read: the save writes only what differs from it.
    bool draft = row.Draft;
    // With the box cleared, a stored draft becomes a non-draft without a question. With it ticked
    // the user is asked: Yes clears the mark, and No keeps it. After No, a row stored as a draft
    // counts as unchanged, while one stored as a non-draft is turned into a draft and marked as
    // changed.
    if (!Check2->isChecked()) {
        if (draft) {
            draft = false;
            CHANGED = QStringLiteral("TRUE");
        }
    } else {
        const platform::Answer a = platform::prompter().MsgBox(
            QStringLiteral("This Document is currently marked as Draft.  Do you want to unmark it and have it "
                           "considered for approval?"),
            platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Draft Document"));
        if (a == platform::Answer::Yes) {
            draft = false;
            // Fires toggled, so Check2_Click updates the status picture, and Edits below reads the
            // cleared box.
            Check2->setChecked(false);
            CHANGED = QStringLiteral("TRUE");
        } else if (!draft) {
            draft = true;
            CHANGED = QStringLiteral("TRUE");
        }
    }
    // Comes after the draft question, since an answer there can be the only change.
    if (CHANGED == QLatin1String("FALSE"))
        return true;
    const auto summary =
        vrn_changes::AskChangeSummary(DocumentRevisionOnSave(row), row.ID, 0, Text2->text(), this, UnsavedSummary);
    // No summary means no save, and the window stays open. ACTION becomes "0", so a close that
    // sets no ACTION of its own leads to the question about dropping the changes.
    if (!summary) {
        ACTION = QStringLiteral("0");
        return false;
    }
    // Read only now, after the questions, so the controls are taken in their final state.
    DocumentEdits edits = Edits();
    edits.draft = draft;
    edits.firstSave = newDocument_;
    // The row as read goes in beside the edits, giving the save both sides to compare. An empty
    // result means success.
    const QString error = SaveDocument(row, edits, *summary, vrn_main::Session.CurrentUserName, dba::Now());
    if (!error.isEmpty()) {
        // Kept so that the next attempt hands the summary back to the dialog and the user need not
        // lose it. The window stays open with all edits.
        UnsavedSummary = summary;
        platform::prompter().MsgBox(QStringLiteral("The document could not be saved") + LineBreak + error,
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return false;
    }
    UnsavedSummary.reset();
    // Cleared only after success; a failed first save remains a first save when it is tried again.
    newDocument_ = false;
    vrn_changes::RefreshApprovalList();
    // The controls now match the stored row, so a further close neither asks nor saves again.
    CHANGED = QStringLiteral("FALSE");
    return true;
}

} // namespace vrn_quality
