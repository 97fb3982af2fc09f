#pragma once
// The first-run wizard: shown when the database does not open at start-up.
// It makes a new database from the template (then asks for the output folder
// and the company details) or connects to an existing one.
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace vrn_main {

class wizStartup : public QDialog {
    Q_OBJECT
public:
    // The pages, in the order of the page stack.
    enum Page { Choice = 0, NewLocation, ExistingLocation, OutputFolder, Company, Complete };

    explicit wizStartup(QWidget* parent = nullptr);

    int CurrentPage() const { return curTab_; }

    // The button bar.
    QPushButton* Command1;    // Exit
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdFinish;
    QProgressBar* Animation1; // busy while Next works
    QStackedWidget* SSTab1;
    QLabel* lblStep;

    // Why the wizard runs: the cause the database did not open, on the first page.
    QLabel* lblReason;
    std::array<QRadioButton*, 2> opt;
    // The chosen folders: new database, output folder, existing database.
    QLineEdit* Dir1;
    QLineEdit* Dir2;
    QLineEdit* Dir3;
    std::array<QPushButton*, 3> cmdBrowse; // the folder choosers of Dir1, Dir2, Dir3
    QLabel* lblPath_1; // "Database file found"
    QLabel* lblPath_3; // shown while the output folder is seeded
    // Company details: contact, company name, address (several lines), email,
    // telephone, fax.
    QLineEdit* Text2_0;
    QLineEdit* Text2_1;
    QPlainTextEdit* Text2_2;
    QLineEdit* Text2_3;
    QLineEdit* Text2_4;
    QLineEdit* Text2_5;

    // The button handlers.
    void NextClick();
    void PreviousClick();
    void FinishClick();
    void ExitClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildPage(int page);
    void showPage(int page);
    void setUpPage(int page);
    void next();
    // After a save that failed: the page stays as typed, Next and Previous work again.
    void keepPage();
    void checkRequired();
    void testDatabaseFolder();
    void browse(int which);
    QString companyText(int index) const;

    int curTab_ = -1;
    bool ending_ = false;
};

// Shows the wizard modally. True after Finish (the start-up flags are then
// stored); false after Exit, when the program is to end.
bool RunFirstRunWizard();

} // namespace vrn_main
