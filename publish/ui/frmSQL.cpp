/*
 * Keeps the user's SQL reports: a list window to add, edit, delete and run them, and an editor for
 * one report. There is at most one window of each kind, found through listWindow() and
 * editorWindow(), and the free procedures at the end reach the windows that way instead of being
 * handed them. Adding inserts a record first and then opens it in the editor; saving compares the
 * boxes with what they showed when loaded, writes the record, closes the editor and refreshes the
 * list. Both windows store their position when they close and look it up when they are built.
 */
#include "publish/ui/frmSQL.h"

#include "core/helpers.h"
#include "core/shownas.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "data/records.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/outfolder.h"
#include "publish/sqlreports.h"
#include "publish/changes.h"
#include "data/newitem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

namespace publish {

namespace {

// Puts an empty line between a message and its details.
const QString Twice = QString(CrLf) + QString(CrLf);

// The one list window, or null. The QPointer also turns null by itself when the window is
// destroyed, so it never dangles.
QPointer<frmSQL>& listWindow()
{
    static QPointer<frmSQL> w;
    return w;
}

// The same for the one editor, which is used for whichever report is opened.
QPointer<frmSQLQuery>& editorWindow()
{
    static QPointer<frmSQLQuery> w;
    return w;
}

void box(const QString& text, platform::Icon icon = platform::Icon::Critical)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

// Takes the exception's text as being in the system's local 8-bit encoding.
QString describe(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

QLabel* label(const QString& caption, const char* name, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Whether a file would be overwritten at `path`: below the output folder
// looked at without following a link (a link there counts).
bool somethingAt(const QString& path)
{
    // An empty result stands for a path outside the output folder. There QFileInfo::exists()
    // follows links, so a link that leads nowhere counts as nothing there.
    if (OutputRelative(path).isEmpty())
        return QFileInfo::exists(path);
    const platform::EntryKind kind = LookInOutputFolder(path).kind;
    // Blocked counts as nothing there, just as Missing does, so the callers ask no question about
    // overwriting.
    return kind != platform::EntryKind::Missing && kind != platform::EntryKind::Blocked;
}

} // namespace

// ------------------------------------------------------------ placement

void LoadFormPosition(QWidget* window)
{
    try {
        // What gets moved is the frame around the window, which in the document area is the
        // sub-window and not the widget itself.
        QWidget* frame = vrn_main::DocumentFrame(window);
        // The object name is part of the setting's key, as in "frmSQLLeft" and "frmSQLTop". The
        // constructors therefore name the window before they call this, and a changed name loses
        // the stored position.
        const QString name = window->objectName();
        const QString app = platform::AppTitle();
        double left = 0;
        double top = 0;
        const bool okLeft = vrn_main::ReadSettingNumber(
            platform::GetSetting(app, QStringLiteral("Settings"), name + QStringLiteral("Left")), left);
        const bool okTop = vrn_main::ReadSettingNumber(
            platform::GetSetting(app, QStringLiteral("Settings"), name + QStringLiteral("Top")), top);
        // Both numbers are needed; if either is missing or cannot be read, the window is centred
        // as on first use.
        if (okLeft && okTop) {
            // Positions are stored in twips, 1440 to the inch. At 96 dots per inch a pixel is 15
            // twips, so a stored 1500 gives 100 pixels.
            const QPoint at(vrn_main::TwipsToPixels(frame, left), vrn_main::TwipsToPixels(frame, top));
            // A window of its own is brought back onto a screen by OnScreen(), as the screens may
            // have changed since. A sub-window is moved as stored.
            frame->move(frame->isWindow() ? vrn_main::OnScreen(frame, QRect(at, frame->size())).topLeft() : at);
            return;
        }
        // First use: centred in the document area (or on the screen).
        QSize inner;
        // If neither case applies, inner stays an invalid size of -1 by -1, and the limit of 0
        // below puts the window at the top left.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
            inner = sub->mdiArea()->viewport()->size();
        else if (frame->screen())
            inner = frame->screen()->availableSize();
        // In an area 1000 wide, a frame of 600 starts at 500 - 300 = 200; one of 1200 would start
        // at -100 and is put at 0.
        const QSize own = frame->frameGeometry().size();
        // A window larger than the area starts at its top left corner, so its
        // caption and left edge stay within reach.
        frame->move(std::max(0, int(std::lround(inner.width() / 2.0 - own.width() / 2.0))),
                    std::max(0, int(std::lround(inner.height() / 2.0 - own.height() / 2.0))));
    } catch (...) {
        // A window that cannot be placed opens where it is.
    }
}

// The counterpart of LoadFormPosition(), with the same keys and unit. It is called from the close
// events, so no exception may leave it: it would pass through Qt's event handling and keep the
// window from closing.
void SaveFormPosition(QWidget* window)
{
    try {
        const QWidget* frame = vrn_main::DocumentFrame(window);
        const QString name = window->objectName();
        const QString app = platform::AppTitle();
        platform::SaveSetting(app, QStringLiteral("Settings"), name + QStringLiteral("Left"),
                              vrn_main::SettingNumberText(std::lround(vrn_main::PixelsToTwips(frame, frame->x()))));
        platform::SaveSetting(app, QStringLiteral("Settings"), name + QStringLiteral("Top"),
                              vrn_main::SettingNumberText(std::lround(vrn_main::PixelsToTwips(frame, frame->y()))));
    } catch (...) {
        // The position is a convenience; a store that cannot be written loses it.
    }
}

// ------------------------------------------------------------ frmSQL

frmSQL::frmSQL()
{
    // Comes first because LoadFormPosition() at the end builds its keys from this name.
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(QStringLiteral("Create Report"));

    auto* all = new QVBoxLayout(this);
    Label4 = label(QStringLiteral("Exisiting SQL statements:"), "Label4", this);
    all->addWidget(Label4);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("Statment"),
                                QStringLiteral("Path")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setFixedSize(620, 240);
    ListView1->setColumnWidth(0, 50);
    ListView1->setColumnWidth(1, 180);
    ListView1->setColumnWidth(2, 260);
    all->addWidget(ListView1);

    auto* row = new QHBoxLayout;
    const QString captions[3] = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")};
    for (int i = 0; i < 3; ++i) {
        Command3[std::size_t(i)] = button(captions[i], QStringLiteral("Command3_%1").arg(i), this);
        row->addWidget(Command3[std::size_t(i)]);
        // The index is captured by value, as the loop variable is gone when the click comes. 0
        // adds, 1 edits and 2 deletes.
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command3Click(i); });
    }
    row->addStretch();
    Command2 = button(QStringLiteral("&Run Selected SQL statement"), QStringLiteral("Command2"), this);
    row->addWidget(Command2);
    Command1 = button(QStringLiteral("&Close"), QStringLiteral("Command1"), this);
    row->addWidget(Command1);
    all->addLayout(row);

    connect(Command2, &QPushButton::clicked, this, [] { RunSelectedSQLReport(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Unload(); });
    // A double click does the same as the Edit button. The clicked row is the current one by then,
    // so SelectedID() finds it.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { command3Click(1); });

    // The order matters: the frame that LoadFormPosition() moves is the one the window has after
    // it has been placed.
    vrn_main::PlaceDocumentWindow(this);
    LoadFormPosition(this);
}

// Null while no list window is open.
frmSQL* frmSQL::instance() { return listWindow(); }

// The ID in the first column of the current row, or of the first row when none is current. An
// empty list gives 0.
qint32 frmSQL::SelectedID() const
{
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (!item && ListView1->topLevelItemCount() > 0)
        item = ListView1->topLevelItem(0);
    return item ? item->text(0).toInt() : 0;
}

void frmSQL::Unload() { vrn_main::UnloadDocumentWindow(this); }

void frmSQL::closeEvent(QCloseEvent* event)
{
    // Done while the window still has its frame and its place.
    SaveFormPosition(this);
    // Unloaded: the next use loads a new window, never this one being deleted.
    if (listWindow() == this)
        listWindow() = nullptr;
    QWidget::closeEvent(event);
}

void frmSQL::command3Click(int index)
{
    const qint32 id = SelectedID();
    switch (index) {
    case 0:
        AddSQLReport();
        break;
    case 1:
        EditSQLReport(id, false);
        break;
    case 2:
        // A report deleted from the list may have been published; one
        // cancelled unsaved in its editor never was.
        if (vrn_main::Confirm(QString(), QStringLiteral("Are you sure you want to delete record %1?").arg(id))) {
            // The list is refreshed by DeleteSQLReport() itself.
            DeleteSQLReport(id);
        }
        break;
    }
}

// ------------------------------------------------------------ frmSQLQuery

frmSQLQuery::frmSQLQuery()
{
    setObjectName(QStringLiteral("frmSQLQuery"));
    setWindowTitle(QStringLiteral("Query"));

    auto* grid = new QGridLayout(this);
    Label3 = label(QStringLiteral("ID:"), "Label3", this);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    // Read-only because command1Click() takes the record's ID from this box.
    Text2->setReadOnly(true);
    Text2->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    Text2->setFixedWidth(80);

    Frame1 = new QGroupBox(QStringLiteral("Orientation"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* orientation = new QHBoxLayout(Frame1);
    const QString options[2] = {QStringLiteral("Vertical"), QStringLiteral("Horizontal")};
    for (int i = 0; i < 2; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(options[i], Frame1);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        orientation->addWidget(Option1[std::size_t(i)]);
    }
    // Horizontal until EditSQLReport() sets what the record says. The two buttons exclude each
    // other because they share Frame1 as their parent.
    Option1[1]->setChecked(true);
    Check2 = new QCheckBox(QStringLiteral("Show tables"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check1 = new QCheckBox(QStringLiteral("Publish"), this);
    Check1->setObjectName(QStringLiteral("Check1"));

    Label5 = label(QStringLiteral("Query description:"), "Label5", this);
    Text4 = new QPlainTextEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setFixedSize(480, 60);
    Label1 = label(QStringLiteral("SQL statement:"), "Label1", this);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedSize(480, 160);
    Label2 = label(QStringLiteral("Report path:"), "Label2", this);
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Command2 = button(QStringLiteral("..."), QStringLiteral("Command2"), this);
    Command2->setFixedWidth(32);
    Command1[0] = button(QStringLiteral("&OK"), QStringLiteral("Command1_0"), this);
    Command1[1] = button(QStringLiteral("&Cancel"), QStringLiteral("Command1_1"), this);
    Command1[0]->setDefault(true);
    // A hidden label used as a flag. "True" marks a record that AddSQLReport() inserted only to
    // have it edited, which Cancel offers to remove; EditSQLReport() sets it each time a report is
    // loaded.
    CancelDels = label(QStringLiteral("False"), "CancelDels", this);
    CancelDels->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Label3);
    top->addWidget(Text2);
    top->addStretch();
    top->addWidget(Check2);
    top->addWidget(Check1);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(Label5, 2, 0, 1, 2);
    grid->addWidget(Text4, 3, 0, 1, 2);
    grid->addWidget(Label1, 4, 0, 1, 2);
    grid->addWidget(Text1, 5, 0, 1, 2);
    grid->addWidget(Label2, 6, 0, 1, 2);
    grid->addWidget(Text3, 7, 0);
    grid->addWidget(Command2, 7, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    grid->addLayout(buttons, 8, 0, 1, 2);

    connect(Command1[0], &QPushButton::clicked, this, [this] { command1Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { command1Click(1); });
    connect(Command2, &QPushButton::clicked, this, [this] { command2Click(); });

    vrn_main::PlaceDocumentWindow(this);
    LoadFormPosition(this);
}

frmSQLQuery* frmSQLQuery::instance() { return editorWindow(); }

void frmSQLQuery::Unload() { vrn_main::UnloadDocumentWindow(this); }

void frmSQLQuery::closeEvent(QCloseEvent* event)
{
    SaveFormPosition(this);
    // What was kept of the loaded record goes with the closing, without waiting for the window to
    // be destroyed.
    Shown.reset();
    if (editorWindow() == this)
        editorWindow() = nullptr;
    QWidget::closeEvent(event);
}

// Index 0 is OK and 1 is Cancel, in the order of Command1.
void frmSQLQuery::command1Click(int index)
{
    try {
        const qint32 id = Text2->text().toInt();
        if (index == 0) {
            const QString path = Text3->text();
            // Compared in lower case, so the name "SQLReport.HTML" that command2Click() proposes
            // is accepted as well.
            if (!path.toLower().endsWith(QLatin1String(".html"))) {
                box(QStringLiteral("The pathname is invalid, please ensure it ends with \".html\""),
                    platform::Icon::Information);
                return;
            }
            if (somethingAt(path) && !path.contains(QString::number(id))
                && !vrn_main::Confirm(QString(), QStringLiteral("Do you wish to overwite the existing file?")))
                return;
            // SaveSQLReport() closes the editor itself when the save succeeds. Returning here, and
            // not going on to Unload(), keeps it open with its text after a failed one.
            SaveSQLReport(id);
            return;
        }
        if (CancelDels->text() == QLatin1String("True")
            && vrn_main::Confirm(QString(), QStringLiteral("Are you sure you want to cancel?"))) {
            // Not removed (the database refused): the editor stays with what was typed.
            if (!dba::RemoveNewItem(QStringLiteral("The new report"), dba::SQLReportsTable(), id))
                return;
            // Takes the removed record's row out of the list, if the list is open.
            FillSQLListView();
        }
        Unload();
    } catch (...) {
        // Nothing here may stop the editor from being left.
    }
}

void frmSQLQuery::command2Click()
{
    // Asks again until the user picks a free name, agrees to overwrite, or gives up. Giving up
    // returns an empty name and leaves the path in Text3 as it was.
    for (;;) {
        const QString file = platform::prompter().SaveFileName(
            QStringLiteral("Select path"), QStringLiteral("SQLReport.HTML"), QStringLiteral("HTML pages (*.html)"));
        if (file.isEmpty())
            return;
        if (somethingAt(file)
            && !vrn_main::Confirm(QString(), QStringLiteral("This file already exists") + Twice
                                                 + QStringLiteral("Do you want to overwrite it?")))
            continue;
        // Only the box changes here; the path reaches the record when the report is saved.
        Text3->setText(file);
        return;
    }
}

// ------------------------------------------------------------ procedures

void ShowSQLReports()
{
    try {
        // An open list is filled anew and brought up again, so a second one is not created.
        frmSQL* list = listWindow();
        if (!list) {
            list = new frmSQL;
            // Has to be set before FillSQLListView(), which finds the window through listWindow()
            // and does nothing while that is null.
            listWindow() = list;
        }
        FillSQLListView();
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        vrn_main::ShowDocumentWindow(list);
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while showing SQL statement") + Twice + describe(e));
    }
}

// Reads all reports again and rebuilds the rows. Afterwards the first row is the current one, so a
// caller that wants another row selected has to do so after this call.
void FillSQLListView()
{
    frmSQL* list = listWindow();
    // Lets the editor's procedures call this without asking whether the list is open.
    if (!list)
        return;
    try {
        QTreeWidget* view = list->ListView1;
        platform::RecordsetPtr rs;
        const qint32 total = dba::OpenSQLReports(rs, QStringLiteral("*"));
        // Cleared after the query was opened: if opening throws, the old rows are still there.
        view->clear();
        qint32 i = 0;
        // Without a recordset the loop is skipped and the list stays empty.
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const dba::SQLReportsRecord r = dba::FetchSQLReports(rs);
            // The view given as parent owns the new row. The ID has to stay in column 0, where
            // SelectedID() and SaveSQLReport() look for it.
            new QTreeWidgetItem(view, {QString::number(r.ID), r.Description, r.SQL, r.Path});
            vrn_main::UpdateStatus(QStringLiteral("Loading SQL queries..."), ++i, total, true, false, QString(), 0);
        }
        if (rs)
            rs->Close();
        if (view->topLevelItemCount() > 0)
            view->setCurrentItem(view->topLevelItem(0));
        const bool any = view->topLevelItemCount() > 0;
        // Editing, deleting and running need a row. Adding, Command3[0], stays possible with an
        // empty list.
        list->Command3[1]->setEnabled(any);
        list->Command3[2]->setEnabled(any);
        list->Command2->setEnabled(any);
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while filling the SQL listview ") + Twice + describe(e));
    }
    // Outside the try block, so the loading text also goes from the status line after an error.
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

// The record is inserted at once, so that the editor has an ID to show and to save to. The true
// passed to EditSQLReport() makes Cancel offer to take it out again.
void AddSQLReport()
{
    try {
        dba::SQLReportsRecord report;
        report.UserID = vrn_main::Session.CurrentUserName;
        const qint32 id = dba::InsertSQLReports(report, true);
        // Without a usable ID there is nothing to edit, and no editor is opened.
        if (id <= 0)
            return;
        EditSQLReport(id, true);
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while adding an SQL record") + Twice + describe(e));
    }
}

// Loads one report into the editor, creating the window if there is none and reusing an open one.
// Besides the boxes it fills the values that SaveSQLReport() later compares with, so both have to
// be kept in step when a field is added.
void EditSQLReport(qint32 reportId, bool cancelDeletes)
{
    try {
        dba::SystemSettingsRecord settings;
        settings.ID = 1;
        if (!dba::GetSystemSettings(settings))
            box(QStringLiteral("Could not find system setting"));
        dba::SQLReportsRecord report;
        report.ID = reportId;
        // Checked before the editor is looked for, so a record that has gone does not open an
        // empty window.
        if (!dba::GetSQLReports(report)) {
            box(QStringLiteral("The SQL statement: %1, could not be found in the database").arg(reportId));
            return;
        }
        frmSQLQuery* editor = editorWindow();
        if (!editor) {
            editor = new frmSQLQuery;
            editorWindow() = editor;
        }
        editor->CancelDels->setText(cancelDeletes ? QStringLiteral("True") : QStringLiteral("False"));
        editor->Text2->setText(QString::number(reportId));
        editor->Text1->setPlainText(report.SQL);
        editor->Text4->setPlainText(report.Description);
        QString path = report.Path;
        if (path.isEmpty()) {
            // The slashes at the end are taken off so that exactly one joins the parts:
            // "C:/site//" and report 7 give "C:/site/SQLReports/SQL_Report7.html".
            QString folder = settings.OnLineFiles.trimmed();
            while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
                folder.chop(1);
            path = folder + QStringLiteral("/SQLReports/SQL_Report%1.html").arg(reportId);
        }
        editor->Text3->setText(path);
        editor->Check1->setChecked(report.Publish);
        editor->Check2->setChecked(report.ShowTable);
        // Option1[0] is Vertical and Option1[1] Horizontal, so a true FieldVert selects index 0.
        editor->Option1[report.FieldVert ? 0 : 1]->setChecked(true);
        editor->ReportShown = report;
        // Read back from the boxes and not taken from the record: a QPlainTextEdit returns its
        // line breaks as plain newlines, so its text can differ from what was put in.
        editor->DescriptionShown = editor->Text4->toPlainText();
        editor->SqlShown = editor->Text1->toPlainText();
        editor->PathShown = editor->Text3->text();
        editor->Shown = dba::KeepShown(dba::SQLReportsTable(), report);
        // Pairs field names with the captions the editor gives them, as "Path" with "Report path".
        editor->Shown.ShowAs(QStringLiteral("Description"), QStringLiteral("Query description"))
            .ShowAs(QStringLiteral("SQL"), QStringLiteral("SQL statement"))
            .ShowAs(QStringLiteral("Path"), QStringLiteral("Report path"))
            .ShowAs(QStringLiteral("ShowTable"), QStringLiteral("Show tables"));
        vrn_main::ShowDocumentWindow(editor);
        // Makes a newly added record appear in the list behind the editor.
        FillSQLListView();
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while editing SQl report %1").arg(reportId) + Twice + describe(e));
    }
}

void DeleteSQLReport(qint32 reportId)
{
    try {
        // Taken before the delete. If no record went and the count is unchanged, the user has been
        // told nothing yet, and the box below does it; otherwise a second message would follow the
        // first.
        const quint64 told = dba::DbMessagesShown();
        // One deleted record is the normal case and passes without a message.
        const qint32 n = dba::DeleteSQLReports(reportId);
        if (n > 1)
            box(QStringLiteral("More than one records were deleted, this may result in missing data"));
        // A delete the database refused has said why; the row is still there.
        else if (n == 0 && dba::DbMessagesShown() == told)
            box(QStringLiteral("Record %1, could not be found to be deleted.").arg(reportId));
        FillSQLListView();
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while Deleting SQL record %1").arg(reportId) + Twice + describe(e));
    }
}

// Writes the boxes of the open editor to the record and, once that has worked, closes the editor
// and selects the report's row in the list. Each earlier return leaves the editor open.
void SaveSQLReport(qint32 reportId)
{
    try {
        frmSQLQuery* editor = editorWindow();
        if (!editor)
            return;
        dba::SQLReportsRecord report;
        report.ID = reportId;
        if (!dba::GetToChange(dba::SQLReportsTable(), report))
            return;
        // A copy from before the boxes are applied: UpdateChanged() is given the record both as it
        // was and as it is to be.
        const dba::SQLReportsRecord stored = report;
        // Refers into the editor, so it must not be used after Unload() below.
        const dba::SQLReportsRecord& shown = editor->ReportShown;
        // A box left as it showed keeps the value it showed: its text may
        // differ from the stored one in its line breaks alone.
        const auto typed = [](const QString& text, const QString& shownText, const QString& shownValue) {
            // A stored "a\r\nb" shows as "a\nb". Left alone, it compares equal to the shown text
            // and goes back as "a\r\nb", so opening and saving does not count as a change.
            return text == shownText ? shownValue : text;
        };
        report.Description = typed(editor->Text4->toPlainText(), editor->DescriptionShown, shown.Description);
        report.SQL = typed(editor->Text1->toPlainText(), editor->SqlShown, shown.SQL);
        // For a report without a path this gives the empty value that was stored; the next step
        // then fills in the path that was shown.
        report.Path = typed(editor->Text3->text(), editor->PathShown, shown.Path);
        // A report without a path showed where its page would go; left so,
        // that path is stored unless another user stored one meanwhile.
        if (shown.Path.isEmpty() && editor->Text3->text() == editor->PathShown)
            report.Path = stored.Path.isEmpty() ? editor->PathShown : stored.Path;
        report.FieldVert = editor->Option1[0]->isChecked();
        report.Publish = editor->Check1->isChecked();
        report.ShowTable = editor->Check2->isChecked();
        // A save that fails (another user's lock, a report gone) has said
        // why: the editor stays open with what was typed, to be saved again.
        if (!dba::SaveInOneTransaction(
                QStringLiteral("Record %1, could not be found in the database, to save to").arg(reportId),
                [&](platform::Connection&, const dba::Written& written) {
                    // Reports the result of the update to the transaction from inside it.
                    written(dba::UpdateChanged(dba::SQLReportsTable(), stored, report));
                }))
            return;
        // All boxes have been read by now, and the editor is not used again after this.
        editor->Unload();
        // Shows the new texts, but makes the first row current, which is why the saved row is
        // looked up again afterwards.
        FillSQLListView();
        if (frmSQL* list = listWindow()) {
            const QList<QTreeWidgetItem*> rows =
                list->ListView1->findItems(QString::number(reportId), Qt::MatchExactly, 0);
            // An exact match on the ID column, so 1 does not find 11. The row is missing if the
            // report has since been deleted.
            if (!rows.isEmpty()) {
                list->ListView1->scrollToItem(rows.front());
                list->ListView1->setCurrentItem(rows.front());
            }
        }
    } catch (const std::exception& e) {
        box(QStringLiteral("An error occured while Saving changes to SQL report %1").arg(reportId) + Twice
            + describe(e));
    }
}

void RunSelectedSQLReport()
{
    try {
        frmSQL* list = listWindow();
        // With the list closed or empty there is no report to run, and the command does nothing.
        if (list && list->ListView1->topLevelItemCount() > 0)
            RunSQLReport(list->SelectedID(), true);
    } catch (const std::exception&) {
        box(QStringLiteral("An error occured while running SQL query") + Twice);
    }
}

} // namespace publish
