#pragma once
// The links tab of the process and document editors: the link-type chooser
// and the operations behind the tab's buttons, double-click and pop-up menu.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vrn_quality {

// The link-type chooser. Opens with the kind the user chose last (kept per
// user under "Settings"/"LastLinkType") and keeps the choice when it closes.
class frmLinks : public QDialog {
    Q_OBJECT
public:
    explicit frmLinks(QWidget* parent = nullptr);
    ~frmLinks() override;

    QLabel* Label1 = nullptr;         // "Select Link Type..."
    QRadioButton* Option1[5] = {};    // "Process", "Documents", "Form", "Extended File ...", "Purpose"
    QPushButton* Command1[2] = {};    // "&Select", "&Cancel"
    QString ACTION = QStringLiteral("1");

    // The selected option, 0 to 4.
    int selected() const;
    // Command1_0 (and a double-click on an option) "1", Command1_1 and Esc "0"; hides the window.
    void choose(const QString& action);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The link kind of each option of the chooser, in order.
QString LinkKindOfOption(int option);

// The process picker for a link: the chosen [ID], -1 when cancelled.
qint32 GetQPID();

// Asks for the kind and the target and adds the link.
void AddLink(const QString& sourceKind, qint32 sourceId);
// Points an existing link at another target of its kind.
void EditLink(qint32 linkId, const QString& sourceKind, qint32 sourceId);
// Asks, then deletes the link.
void DeleteLink(qint32 linkId, const QString& kindCode, const QString& title);

// Fills an editor's link list with the links of the source and sets the
// editor's link buttons ("&Edit" and "&Delete" by the rows and rights,
// "&Add" only ever disabled); true when the list has rows.
bool FillLinksListview(QTreeWidget* list, const QString& sourceKind, qint32 sourceId, QWidget* window);

// Runs operation 0 (add), 1 (edit) or 2 (delete, on the list's selected row)
// when the user holds its right, then refills the list.
void AddEditDeleteLinks(int operation, const QString& sourceKind, qint32 sourceId, QTreeWidget* list,
                        QWidget* window);

} // namespace vrn_quality
