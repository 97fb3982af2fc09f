#pragma once
// The stored SQL reports' two document windows: the report list frmSQL
// (Tools > Queries), from which a report is added, edited, deleted or run,
// and the report editor frmSQLQuery. Each exists at most once; opening
// another report reloads the one editor.
#include "data/shown.h"
#include "data/sqlreports.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace publish {

class frmSQL : public QWidget {
    Q_OBJECT
public:
    // The open list, or nullptr.
    static frmSQL* instance();

    QLabel* Label4 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 3> Command3{}; // 0 Add, 1 Edit, 2 Delete
    QPushButton* Command2 = nullptr;        // run the selected report
    QPushButton* Command1 = nullptr;        // close

    // The number in the selected row's text; 0 when the list is empty.
    qint32 SelectedID() const;
    // Closes the window (and its frame in the document area).
    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmSQL();
    void command3Click(int index);
    friend void ShowSQLReports();
};

class frmSQLQuery : public QWidget {
    Q_OBJECT
public:
    static frmSQLQuery* instance();

    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr; // [ID], locked
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{}; // 0 Vertical, 1 Horizontal
    QCheckBox* Check2 = nullptr;            // Show tables
    QCheckBox* Check1 = nullptr;            // Publish
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Text4 = nullptr;        // description
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;        // statement
    QLabel* Label2 = nullptr;
    QLineEdit* Text3 = nullptr;             // report path
    QPushButton* Command2 = nullptr;        // "..."
    std::array<QPushButton*, 2> Command1{}; // 0 OK, 1 Cancel
    QLabel* CancelDels = nullptr;           // hidden: "True" for a row added for this editing

    // The report as the editor showed it when it opened, and the texts its
    // boxes showed: a save writes only the fields the user changed, and
    // keeps another user's change of any other.
    dba::SQLReportsRecord ReportShown;
    QString DescriptionShown;
    QString SqlShown;
    QString PathShown;
    dba::ShownRow Shown;

    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmSQLQuery();
    void command1Click(int index);
    void command2Click();
    friend void EditSQLReport(qint32, bool);
};

// Tools > Queries: opens the report list, filled.
void ShowSQLReports();
// Refills the open list from every stored report and sets its buttons.
void FillSQLListView();
// A new empty report, opened in the editor.
void AddSQLReport();
void EditSQLReport(qint32 reportId, bool cancelDeletes);
void DeleteSQLReport(qint32 reportId);
// Writes the editor into the report, closes the editor and selects the
// report in the list; a write that fails leaves the editor open as typed.
void SaveSQLReport(qint32 reportId);
// Runs the list's selected report and shows its page.
void RunSelectedSQLReport();

// A window's left and top in the settings store ("Settings", the window's
// name followed by "Left" and "Top", in twips); without them the window is
// centred in the document area. Errors are ignored.
void LoadFormPosition(QWidget* window);
void SaveFormPosition(QWidget* window);

} // namespace publish
