/*
 * Fills combo boxes with lookup items or user names, and builds the keyed picture list of a lookup
 * list. Both the group combo and the picture list take their rows from GroupItems, which reports a
 * failure through an error string beside the rows it returns. The combo fillers show that error
 * themselves, while LoadGroupImages hands it to its caller.
 */
#include "users/ui/lists.h"

#include "platform/prompter.h"
#include "users/lists.h"

#include <QBuffer>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>

namespace vrn_users {

void FillGroupCombo(QComboBox* box, int kind)
{
    // Read before clear(), which would lose the text needed to find the entry again.
    const QString before = box->currentText();
    box->clear();
    if (box->isEditable())
        box->clearEditText();
    QString error;
    for (const GroupItem& item : GroupItems(kind, &error))
        box->addItem(item.name, item.id);
    // Qt selects the first entry added to an empty box, so the selection is taken back here.
    box->setCurrentIndex(-1);
    if (!error.isEmpty()) {
        platform::Message(error);
        return;
    }
    if (before.isEmpty())
        return;
    // The same name in the same letter case; the first of two equal names.
    const int i = box->findText(before, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
}

void FillUserCombo(QComboBox* box, const QString& criteria, const QString& order)
{
    box->clear();
    QString error;
    box->addItems(UserNames(criteria, order, &error));
    box->setCurrentIndex(-1);
    if (!error.isEmpty())
        platform::Message(
            QStringLiteral("The following error occurred when attempting to list the system's users:\r\n")
            + error);
}

QPixmap GroupImageList::image(int index) const
{
    // Index 1 reads images_[0]; 0 and count() + 1 both give a null pixmap.
    if (index < 1 || index > count())
        return {};
    return images_[std::size_t(index - 1)].second;
}

QPixmap GroupImageList::image(const QString& key) const
{
    for (const auto& [k, p] : images_)
        if (k == key)
            return p;
    return {};
}

QString GroupImageList::key(int index) const
{
    if (index < 1 || index > count())
        return {};
    return images_[std::size_t(index - 1)].first;
}

bool LoadGroupImages(GroupImageList& images, int kind, QString* error)
{
    images.clear();
    // The list is already empty here, so a refused kind leaves no old pictures behind.
    if (kind < 0 || kind > 5) {
        if (error)
            *error = QStringLiteral("Invalid procedure call or argument");
        return false;
    }
    QString why;
    const std::vector<GroupItem> items = GroupItems(kind, &why);
    for (const GroupItem& item : items) {
        const QString path = GroupImagePath(item.graphicFile);
        platform::ReadOutcome file = ReadGroupImage(item.graphicFile);
        // The buffer reads file.bytes in place, so file must outlive the reader.
        QBuffer buffer(&file.bytes);
        QImageReader reader(&buffer);
        const QImage picture = file.error.isEmpty() ? reader.read() : QImage();
        if (picture.isNull()) {
            if (error)
                *error = QStringLiteral("Cannot load the picture \"%1\": %2")
                             .arg(path, file.error.isEmpty() ? reader.errorString() : file.error);
            return false;
        }
        images.add(QStringLiteral("X") + QString::number(item.id), QPixmap::fromImage(picture));
    }
    // Tested after the loop, so a picture that fails to load is reported ahead of a failed row
    // read.
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

} // namespace vrn_users
