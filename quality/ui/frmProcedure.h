#pragma once
// The process editor: one quality process with its texts, owners, links,
// flow chart, audit checklist, categories and audit history. One window,
// filled again for each process opened.
#include "data/qualityprocedures.h"
#include "quality/processes.h"
#include "changes/changecontrol.h"
#include "quality/ui/editorwindow.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace platform {
class TextReviser;
}

namespace vrn_quality {

// The spinner beside the audit-frequency box: two arrow buttons over a value.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    int value() const { return value_; }
    void setValue(int v); // raises no Change
    int minimum = 0;
    int maximum = 12;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
signals:
    void Change();
private:
    void step(int by);
    int value_ = 0;
};

class frmProcedure : public EditorWindow {
    Q_OBJECT
public:
    // The open editor, or nullptr.
    static frmProcedure* instance();
    // Loads the editor (running its load step) when it is not open.
    static frmProcedure* load();

    // Fills the window from the row; false when an unsaved process shown
    // before refused to close.
    bool Fill(const dba::QualityProceduresRecord& process, bool isNew);


    // The categories of the process into the two lists.
    void FillProcessCategories(qint32 processId);
    // A drop of a category from the quality-system tree.
    void DropCategory(const QString& categoryId, const QString& nodeText);

    // The process shown (the ID label).
    qint32 ProcessID() const;
    // What the boxes hold, as typed.
    ProcessEdits Edits() const;

    // The buttons' handlers.
    void Command1_Click(int index);
    void Command2_Click(int index);
    void Command3_Click(int index);
    void Command5_Click(int index);
    void Command6_Click(int index);
    void List1_DblClick();
    void ListView5_DblClick();
    void Text4_LostFocus();
    void UpDown1_Change();
    void Check2_Click();

    // The pop-up menus of the four lists: the items are set and the chosen
    // one runs. `menu` is "proc_own", "pop_links_", "pop_proc_flow" or
    // "pop_proc_auditc"; PrepareMenu only sets the items.
    void PrepareMenu(const QString& menu);
    void ShowMenu(const QString& menu, const QPoint& globalPos);

    // Top.
    QLabel* Label1 = nullptr; // "Process ID:"
    QLabel* Label2 = nullptr; // the ID
    QLabel* lblTitle = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Image1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    // Summary.
    QLabel* lblScope = nullptr;
    QLabel* lblReason = nullptr;
    QLabel* lblOwnership = nullptr;
    platform::TextReviser* TextReviser1 = nullptr;
    platform::TextReviser* TextReviser2 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    std::array<QPushButton*, 3> Command2{};
    // Details.
    QLabel* lblMain = nullptr;
    platform::TextReviser* TextReviser3 = nullptr;
    // Links.
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 3> Command6{};
    // Flow.
    QTreeWidget* ListView3 = nullptr;
    std::array<QPushButton*, 6> Command3{};
    // Checklist.
    QTreeWidget* ListView4 = nullptr;
    std::array<QPushButton*, 4> Command5{};
    // Audit history and status.
    QLineEdit* MaskEdBox1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    UpDown* UpDown1 = nullptr;
    QLabel* lblLabel = nullptr;
    QLineEdit* Text5 = nullptr;
    QCheckBox* Check2 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QTreeWidget* ListView5 = nullptr;
    // Bottom.
    std::array<QPushButton*, 3> Command1{};
    // Renders the preview only.
    platform::TextReviser* TextReviser4 = nullptr;

    // The markers.
    QString Action = QStringLiteral("ACTION");
    QString CHANGED = QStringLiteral("FALSE");
    // The change summary of a save that failed, offered again by the next.
    std::optional<vrn_changes::ChangeSummary> UnsavedSummary;
    QString CancelDels = QStringLiteral("FALSE");

    // The status pictures: draft, approved, unapproved.
    static QIcon StatusIcon(int image);
    // The audit-history pictures: complete, not complete.
    static QIcon AuditIcon(int image);

protected:
    bool closeDecision() override;
    void formUnload() override;
    void forget() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmProcedure();
    ~frmProcedure() override;
    void buildSummary(QWidget* tab);
    void buildDetails(QWidget* tab);
    void buildLinks(QWidget* tab);
    void buildFlow(QWidget* tab);
    void buildChecklist(QWidget* tab);
    void buildHistory(QWidget* tab);
    void formLoad();
    void markChanged();
    void refillOwners();
    void setOwnerButtons();
    void fillLinks();
    bool savePath(dba::QualityProceduresRecord& row);
    bool cancelPath();
    void preview();
    // False, after telling why, when the audit-frequency box holds no month count.
    bool numberBoxesRead();
    bool filling_ = false;
};

} // namespace vrn_quality
