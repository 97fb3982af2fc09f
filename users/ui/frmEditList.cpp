/*
 * Shows one lookup list in a modal window and writes the changes when the window closes. EditList
 * loads the items into rows, and the buttons then change only those rows: the Status text records
 * what happened to a row and the Picture text a newly chosen file. On closing, EditList gathers
 * the rows and passes them to SaveListRows, showing the window again if the save did not go
 * through. The row selected at the end gives the result.
 */
#include "users/ui/frmEditList.h"

#include "core/helpers.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "data/engine.h"
#include "data/shown.h"
#include "platform/prompter.h"
#include "users/editlist.h"
#include "users/lists.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace vrn_users {

namespace {
// These are column indexes, so their order has to match both the header labels and the list of
// texts that addRow gives a new row.
enum Col { Item = 0, Status = 1, Id = 2, Picture = 3 };
// The item's [Graphic File] as the window showed it, under its Picture column.
constexpr int ShownPictureRole = vrn_main::ListKeyRole + 1;

QIcon loadPicture(QImageReader& reader)
{
    const QImage image = reader.read();
    // A file that cannot be decoded becomes an exception carrying the reader's reason, so a caller
    // never gets an empty icon by mistake.
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("Invalid picture (%1)").arg(reader.errorString()).toStdString());
    return QIcon(QPixmap::fromImage(image));
}

QIcon loadPicture(const QString& path)
{
    QImageReader reader(path);
    return loadPicture(reader);
}

QIcon loadPicture(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    return loadPicture(reader);
}

void showButtonError(const QString& description)
{
    vrn_main::ShowErrorBox(QStringLiteral("Command1_Click"), QStringLiteral("Form frmEditList"), 481,
                           description);
}
} // namespace

frmEditList::frmEditList(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmEditList"));
    setModal(true);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Status"), QStringLiteral("ID"),
                                QStringLiteral("Picture")});
    ListView1->setRootIsDecorated(false);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->header()->resizeSection(Item, 220);
    ListView1->header()->resizeSection(Status, 60);
    ListView1->header()->resizeSection(Id, 50);

    const char* captions[] = {"Add", "Delete", "&O.K.", "Select Graphics File"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // With no automatic default button, Enter presses none of the four by accident while the
        // list has the focus.
        Command1[i]->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    buttons->addStretch();
    buttons->addWidget(Command1[2]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addWidget(Command1[3]);
    layout->addLayout(buttons);
    resize(480, 360);
    setFixedSize(sizeHint().expandedTo(QSize(480, 360)));

    connect(Command1[0], &QPushButton::clicked, this, [this] { add(); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { markDeleted(); });
    // Hiding the window ends its modal loop, and the save then runs in EditList. A double-click on
    // an item takes the same way out, so it saves too.
    connect(Command1[2], &QPushButton::clicked, this, [this] { hide(); });
    connect(Command1[3], &QPushButton::clicked, this, [this] { selectPicture(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { hide(); });
}

frmEditList::~frmEditList()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmEditList::keyPressEvent(QKeyEvent* event)
{
    // No Cancel: Esc does not close the window, only O.K. and a double-click.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

int frmEditList::addRow(const QString& name, const QString& mark, const QString& id)
{
    // Counted before the row is made, since giving the item its tree appends it at once. With
    // three rows present the new one gets position 4 and key "x4", and stands at index 3; callers
    // subtract 1 to reach it.
    const int position = ListView1->topLevelItemCount() + 1;
    auto* row = new QTreeWidgetItem(ListView1, {name, mark, id, QString()});
    row->setData(Item, vrn_main::ListKeyRole, QStringLiteral("x") + QString::number(position));
    // The first row becomes the current one, so that Delete and Select Graphics File have a row to
    // work on without a click.
    if (!ListView1->currentItem())
        ListView1->setCurrentItem(row);
    return position;
}

void frmEditList::add()
{
    QString name;
    platform::prompter().InputBox(QStringLiteral("Enter a Description for the new Group / Category"),
                                  QStringLiteral("Add New Group / Category"), QString(), name);
    if (name.isEmpty())
        return;
    addRow(name, QStringLiteral("New"), QString());
}

void frmEditList::markDeleted()
{
    if (ListView1->topLevelItemCount() == 0) {
        platform::Message(QStringLiteral("There are no items to delete"));
        return;
    }
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row)
        return;
    // The row is only marked and coloured, not taken out. It has to stay, because SaveListRows
    // learns of the deletion from this mark.
    row->setText(Status, QStringLiteral("Del"));
    for (int c = 0; c < ListView1->columnCount(); ++c)
        row->setForeground(c, QColor(200, 0, 0));
}

void frmEditList::selectPicture()
{
    if (ListView1->topLevelItemCount() == 0) {
        platform::Message(QStringLiteral("Please add an item before selecting a Graphic File"));
        return;
    }
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row)
        return;
    const QString file = vrn_main::OpenFile(QStringLiteral("Select Picture File"),
                                            QStringLiteral("Gif Files|*.GIF|All Files|*.*"),
                                            vrn_main::OutputRoot() + QStringLiteral("grafix"));
    if (file.isEmpty())
        return;
    try {
        // The picture is loaded before the mark and path are touched, so a file that cannot be
        // read leaves the row as it was.
        row->setIcon(Item, loadPicture(file));
    } catch (const std::exception& e) {
        showButtonError(QString::fromUtf8(e.what()));
        return;
    }
    const QString mark = row->text(Status);
    // The mark has to keep the fact that a row is new: "New" becomes "N+I" and stays so when
    // another picture is chosen, while a stored row goes from "OK" to "Img".
    row->setText(Status, mark == QLatin1String("New") || mark == QLatin1String("N+I")
                             ? QStringLiteral("N+I")
                             : QStringLiteral("Img"));
    row->setText(Picture, StoredPicturePath(file));
}

QString EditList(int kind, QWidget* parent)
{
    QString result;
    frmEditList w(parent ? parent : QApplication::activeWindow());
    try {
        w.setWindowTitle(EditListTitle(kind));
        QString error;
        // A failed load is reported through error and turned into an exception, so it ends in the
        // same message and empty result as other failures.
        const std::vector<GroupItem> items = GroupItems(kind, &error);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        // The items as the window shows them: a save writes only what the
        // user changed of them.
        std::vector<dba::ShownRow> shown;
        for (const GroupItem& item : items) {
            const int position = w.addRow(item.name, QStringLiteral("OK"), QString::number(item.id));
            // The stored file goes under a role of its own, while the Picture text stays empty
            // until the user picks a file. The save can so tell an untouched picture from a new
            // one and still knows what was shown.
            w.ListView1->topLevelItem(position - 1)->setData(Picture, ShownPictureRole, item.graphicFile);
            shown.push_back(dba::KeepShown(dba::GroupsTable(),
                                           ShownListItem(kind, item.id, item.name, item.graphicFile),
                                           {QStringLiteral("Group Name"), QStringLiteral("Graphic File")}));
            if (item.graphicFile.isEmpty())
                continue;
            // A picture that is not there (or no file) shows none.
            const platform::ReadOutcome picture = ReadGroupImage(item.graphicFile);
            if (picture.kind == platform::EntryKind::File && picture.error.isEmpty())
                w.ListView1->topLevelItem(position - 1)->setIcon(0, loadPicture(picture.bytes));
        }
        // A save that meets another user's lock shows the list again as it
        // was left, so that it can be saved again. So does one that found
        // items deleted meanwhile; the window has no Cancel, so the next O.K.
        // leaves those out (nothing is made again) and saves the rest.
        QStringList toldGone;
        // The first function answers true each time, since the window has no Cancel: closing it
        // means saving.
        vrn_main::ExecUntilSaved(
            w, [] { return true; },
            [&] {
                // Gathered anew on each attempt, so that changes made after a failed save are
                // included.
                std::vector<ListRow> rows;
                for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* r = w.ListView1->topLevelItem(i);
                    rows.push_back({r->text(Item), r->text(Status), r->text(Id), r->text(Picture),
                                    r->data(Picture, ShownPictureRole).toString()});
                }
                QStringList gone;
                // SaveListRows gets the items already reported as gone in toldGone and returns
                // those it finds now in gone. Joining them after the call means that an item found
                // missing on the first attempt is known on the second.
                const bool saved = SaveListRows(kind, rows, &gone, toldGone);
                toldGone << gone;
                return saved;
            });
        // Read after the save, while the window still exists. The result is the name in the row,
        // so a newly added item can be returned as well.
        if (const QTreeWidgetItem* selected = w.ListView1->currentItem())
            result = selected->text(Item);
    } catch (const std::exception& e) {
        platform::Message(QStringLiteral("There was an error while trying to Edit List...\r\n")
                          + QString::fromUtf8(e.what()));
        return QString();
    }
    return result;
}

} // namespace vrn_users
