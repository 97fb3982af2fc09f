#pragma once
// The editor of one lookup list: add items, mark them for deletion, give them
// a picture; nothing is written before the window closes.
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace vrn_users {

class frmEditList : public QDialog {
    Q_OBJECT
public:
    explicit frmEditList(QWidget* parent = nullptr);
    ~frmEditList() override;

    // Columns "Item", "Status", "ID", "Picture"; rows keyed "x" and their
    // position under vrn_main::ListKeyRole.
    QTreeWidget* ListView1 = nullptr;
    // "Add", "Delete", "&O.K.", "Select Graphics File".
    QPushButton* Command1[4] = {};

    // Appends a row; its position from 1.
    int addRow(const QString& name, const QString& mark, const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void add();
    void markDeleted();
    void selectPicture();
};

// Edits the list of the kind and writes its changes when the window closes;
// the name of the row selected then ("" for an empty list or after an error).
QString EditList(int kind, QWidget* parent = nullptr);

} // namespace vrn_users
