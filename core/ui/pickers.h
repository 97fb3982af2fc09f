#pragma once
// The two record pickers that every step which lets the user choose one
// record goes through: the process search window and the match list.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vrn_main {

// The list of candidate records. The caller fills ListView1 (row text: the
// value wanted back; key "x" and a number under ListKeyRole; sub-item 1 the
// title; sub-item 2 optional), may replace the heading, shows it modally and
// reads ACTION ("SEARCH" after O.K. or a double-click, "CANCEL" after Cancel)
// and the selected row once it has hidden itself.
class frmMatchList : public QDialog {
    Q_OBJECT
public:
    explicit frmMatchList(QWidget* parent = nullptr);
    ~frmMatchList() override;

    QLabel* Label2 = nullptr;       // the heading, "Select record..."
    QTreeWidget* ListView1 = nullptr; // columns "ID", "Title", "Spare", "SpareTwo"
    QPushButton* Command1[2] = {};  // "&O.K.", "&Cancel"
    QString ACTION = QStringLiteral("ACTION");

    // Sets ACTION and hides the window (Command1_0: "SEARCH", Command1_1 and Esc: "CANCEL").
    void choose(const QString& action);
    void reject() override;

private:
    void sortBy(int column);
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// How to find a quality process: by ID, or by a text in one of the five
// headed fields (Combo1 index 0..4: [Title], [Scope], [Reason],
// [Method And Communication], [Label]).
class frmGetProc : public QDialog {
    Q_OBJECT
public:
    explicit frmGetProc(QWidget* parent = nullptr);
    ~frmGetProc() override;

    QLineEdit* Text1 = nullptr;    // "Process ID:"
    QComboBox* Combo1 = nullptr;   // the headings
    QLineEdit* Text2 = nullptr;    // "Containing:"
    QPushButton* Command1[2] = {}; // "&Search", "&Cancel"
    QString ACTION = QStringLiteral("ACTION");

    // Sets ACTION and hides the window (Command1_0: "SEARCH", Command1_1 and Esc: "CANCEL").
    void choose(const QString& action);
    void reject() override;
};

// One candidate row of the match list.
struct MatchRow {
    QString text;     // the value the caller wants back (as a rule the ID)
    QString title;    // sub-item 1
    QString spare;    // sub-item 2 (optional)
    QString spareTwo; // sub-item 3 (optional)
};

// Shows the rows (keyed "x1", "x2", ... in this order) in the match list
// under the heading (empty: the window's own) and waits. True with the chosen
// row's text, and its sub-items 1..3 in *subItems when asked, after O.K. or a
// double-click; false when cancelled or when no row was selected. The first
// row starts selected.
bool PickFromMatchList(const std::vector<MatchRow>& rows, QString& choice,
                       QStringList* subItems = nullptr, const QString& heading = QString());

// The process picker: -1 when cancelled, 0 after a failure or when the ID box
// held no number; an ID typed into the box is returned without a lookup. The
// title is not shown.
qint32 GetProcedureID(const QString& title = QString());

// The user picker: the chosen user's login name, with its [ID] and
// [Full Name] in the out parameters; "" when cancelled, the out parameters
// untouched.
QString GetUserName(qint32& userId, QString& fullName);

} // namespace vrn_main
