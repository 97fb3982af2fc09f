#pragma once
// Fills the selection boxes of the lookup lists and of the users, and the
// picture lists of the lookup lists.
#include <QPixmap>
#include <QString>
#include <vector>

class QComboBox;

namespace vrn_users {

// Fills the box with the items of one lookup list (entry text: the item's
// name; item data: its [Groups].[ID]) and selects again the entry whose text
// equals the one shown before, when there is one.
void FillGroupCombo(QComboBox* box, int kind);

// Fills the box with the [Name] of the users the criteria select; nothing is
// selected.
void FillUserCombo(QComboBox* box, const QString& criteria, const QString& order);

// The pictures of a lookup list: one per item, at index 1, 2, ... in row
// order, each keyed "X" followed by the item's [ID].
class GroupImageList {
public:
    void clear() { images_.clear(); }
    int count() const { return int(images_.size()); }
    void add(const QString& key, const QPixmap& picture) { images_.push_back({key, picture}); }
    // 1-based; a null pixmap outside the list.
    QPixmap image(int index) const;
    QPixmap image(const QString& key) const;
    QString key(int index) const;
private:
    std::vector<std::pair<QString, QPixmap>> images_;
};

// Rebuilds the list from the pictures of a lookup list (kinds 0 to 5). The
// first picture that cannot be loaded ends the rebuild: false, with the
// reason in *error; the pictures before it stay.
bool LoadGroupImages(GroupImageList& images, int kind, QString* error = nullptr);

} // namespace vrn_users
