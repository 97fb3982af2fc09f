#pragma once
// The quality-system tree: the organisation, its processes by category and
// its documents on the left, the items of the node last clicked on the right,
// and the buttons that add, rename and delete categories.
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vrn_quality {

class frmControl : public QWidget {
    Q_OBJECT
public:
    explicit frmControl(QWidget* parent = nullptr);
    ~frmControl() override;

    // The one window; nullptr when none is open.
    static frmControl* instance();

    QPushButton* Command1[3] = {}; // "&Add", "&Edit", "&Delete"
    // Nodes keyed under vrn_main::ListKeyRole: "ISO", "qprocess", "qpdocs",
    // "q00" and "q" followed by a category's [Cat ID]. Dragging starts from
    // here; the drop target reads the selected node.
    QTreeWidget* TreeView1 = nullptr;
    // "ID", "Title", "Label", "Purpose", "Status"; rows keyed "qp" or "qd" and the ID.
    QTreeWidget* ListView1 = nullptr;
    QWidget* Sizer = nullptr;

    // The node of a key; nullptr when the tree has none.
    QTreeWidgetItem* node(const QString& key) const;
    void rebuild();
    void nodeClicked(QTreeWidgetItem* node);
    void addCategory();
    void renameCategory();
    void deleteCategory();
    void openItem();
    // Moves the splitter to a left edge in twips, as dragging it does.
    void moveSizer(int leftTwips);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text);
    void addRow(const QString& key, qint32 id, const QString& title, const QString& label,
                const QString& purpose, const QString& status);
    void layoutPanes(bool panes);
    int sizerLeft_ = 5000; // twips
    int pressX_ = 0;
};

// Rebuilds the tree, opening the window first when it is not open.
void FillQSTree();

// Deletes a category with every category below it and their assignments of
// processes, in one transaction. False (after the database's error text)
// when nothing was deleted.
bool DeleteCategoryBranch(const QString& catId);

} // namespace vrn_quality
