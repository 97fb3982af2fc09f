// Tools > Options: every tab's columns written and read back, the style
// schemes, the flow-chart columns, the output folder and the right.
#include "app/runstate.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmOptions.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/systemsettings.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using vrn_main::frmOptions;

namespace {
// These tests work the options dialog through its own widgets and compare three places: the stored
// settings row, the program's copy in vrn_main::Company, and the republish flags. Most tests first
// load the stored row into Company.SysSettings, as the dialog and its checks work beside that
// copy. Then they type and click, apply or cancel, and read the row afresh through row(). A
// refused or failed save must leave the stored row as it was, while a good one must reach both the
// row and the copy.
dba::SystemSettingsRecord row()
{
    dba::SystemSettingsRecord s;
    // The same [ID] that the tests' own UPDATE statements name, so both speak of one row.
    s.ID = 1;
    dba::GetSystemSettings(s);
    return s;
}

void type(QLineEdit* box, const QString& text)
{
    // Sends key strokes rather than calling setText(), so the box's typing limits and its edited
    // signals take part. Selecting all first makes the text replace the old contents instead of
    // adding to them.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

int flagsSet()
{
    // Counts the raised flags: 0 means nothing is marked for publishing again, and
    // RepublishFlagCount means everything is.
    int n = 0;
    for (bool* f : publish::AllRepublishFlags())
        n += *f ? 1 : 0;
    return n;
}
} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        // Runs before every test function, so no run state is carried from one to the next. The
        // right is granted after the reset, so the reset cannot undo it; commandTestsTheRight()
        // withdraws it again.
        vrn_main::ResetRunState();
        vrn_users::AccessFlags.uOptions = true;
    }
    void everyTabRoundTrips();
    void emptyStyleStoresCorporateAndFlagsEverything();
    void refusals_data();
    void refusals();
    void largestGridAndStoredValuesBeyondIt();
    void folderChoiceWaitsForApply();
    void saveUnderALockKeepsMemoryAsStored();
    void commandTestsTheRight();
};

void TestOptions::everyTabRoundTrips()
{
    testsupport::TemplateCopy db;
    // The copy in memory and the snapshot come from the same row. The snapshot is needed because
    // the check boxes are toggled, and their expected values are the opposite of what was stored.
    vrn_main::Company.SysSettings = row();
    const dba::SystemSettingsRecord before = row();
    // An output folder that already holds a site needs no seeding; it lies
    // apart from the database's folder, as every output folder must.
    QTemporaryDir apart;
    const QString site = apart.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(site));
    QVERIFY(testsupport::WriteFile(site + QStringLiteral("/index.html"), "<html></html>"));
    platform::ScopedScriptedPrompter prompter;
    {
        frmOptions w;
        // Apply stays disabled until something changes, although loading the row has already
        // filled the boxes.
        QVERIFY(!w.cmdApply->isEnabled());
        QCOMPARE(w.SSTab1->count(), 7);
        QCOMPARE(w.SSTab1->tabText(6), QStringLiteral("Custom Lists"));
        // Company
        type(w.Text1[4], QStringLiteral("Pat O'Neil"));
        // The line break and the Polish letters must come back unchanged, which covers both a text
        // of several lines and characters outside Latin-1.
        w.Address->setPlainText(QStringLiteral("1 Main St\nŁódź"));
        type(w.Text1[2], QStringLiteral("555-1"));
        type(w.Text1[3], QStringLiteral("555-2"));
        type(w.Text1[5], QStringLiteral("qa@example.com"));
        type(w.Text1[6], QStringLiteral("ISO-77"));
        type(w.Text1[12], QStringLiteral("ACC123"));
        // General
        type(w.Text1[8], QStringLiteral("dbpw"));
        w.Check[4]->click();
        w.Check[1]->click();
        // Publishing
        w.Combo1->setCurrentText(QStringLiteral("classic"));
        type(w.Text1[10], site);
        type(w.Text1[11], QStringLiteral("http://intranet/qs"));
        w.Check[6]->click();
        w.Check[7]->click();
        w.Check[8]->click();
        // Mail System: a disabled frame keeps its values, and they are stored too.
        w.Option1[1]->click();
        // Typed while its own mail option is chosen, because a disabled box takes no key strokes.
        // The next click switches the option and disables the frame, yet "mapiuser" is still
        // expected in the row.
        type(w.Text2, QStringLiteral("mapiuser"));
        w.Option1[2]->click();
        QVERIFY(w.Frame3->isEnabled() && !w.Frame8->isEnabled() && !w.Check[5]->isEnabled());
        // The position of the chosen button is the stored number: Option1[2] gives EmailSystem 2
        // and Option2[2] gives Importance 2.
        w.Option2[2]->setChecked(true);
        type(w.Text4, QStringLiteral("smtp.example.com"));
        type(w.Text5, QStringLiteral("vorn@example.com"));
        w.Check[2]->click();
        // System
        type(w.Text6, QStringLiteral("12"));
        type(w.Text7, QStringLiteral("40"));
        w.Check[3]->click();
        w.Text8->setPlainText(QStringLiteral("Uncontrolled when printed"));
        type(w.Text1[9], QStringLiteral("6"));
        type(w.Text1[13], QStringLiteral("14"));
        type(w.Text1[14], QStringLiteral("3"));
        // Custom Headings
        for (int i = 0; i < 7; ++i)
            type(w.Text9[i], QStringLiteral("Heading %1").arg(i));
        QVERIFY(w.cmdApply->isEnabled());
        w.cmdOK->click();
        QVERIFY(!w.isVisible());
    }
    // Only the keyring may have a word to say (there is none in a test run).
    for (const QString& m : prompter->messages())
        QVERIFY2(m.startsWith(QStringLiteral("Your password cannot be remembered")), qPrintable(m));
    // Read from the database once the dialog is gone, so the values cannot come from its boxes.
    const dba::SystemSettingsRecord s = row();
    QCOMPARE((QStringList{s.Contact, s.Address, s.TelephoneNumber, s.FaxNumber, s.EmailAddress, s.ISORegistration,
                          s.TavrinAccount}),
             (QStringList{"Pat O'Neil", "1 Main St\nŁódź", "555-1", "555-2", "qa@example.com", "ISO-77", "ACC123"}));
    // No secret in the shared row.
    QVERIFY(s.DatabasePassword.isEmpty() && s.MAPIPassword.isEmpty());
    // The password typed in the dialog is held in the start-up state for this run, while the row's
    // own column stays empty.
    QCOMPARE(vrn_main::Startup.DatabasePassword, QStringLiteral("dbpw"));
    // Each check box was clicked once.
    QCOMPARE(s.DisableRememberPwd, !before.DisableRememberPwd);
    QCOMPARE(s.UseRevisions, !before.UseRevisions);
    QCOMPARE((QStringList{s.Scheme, s.OnLineFiles, s.PublishURL}),
             (QStringList{"classic", site, "http://intranet/qs"}));
    QCOMPARE(s.CustomPage, !before.CustomPage);
    QCOMPARE(s.CustomiseMenu, !before.CustomiseMenu);
    // The draft setting is kept twice in memory, in the settings record and as IncludeDraftItems,
    // and a save must bring both along.
    QVERIFY(s.IncludeDraft && vrn_main::Company.IncludeDraftItems);
    QCOMPARE(s.EmailSystem, qint16(2));
    QCOMPARE(s.Importance, qint16(2));
    QCOMPARE((QStringList{s.MAPIUserName, s.SMTPServer, s.SMTPEmail}),
             (QStringList{"mapiuser", "smtp.example.com", "vorn@example.com"}));
    QCOMPARE(s.HTMLFormat, !before.HTMLFormat);
    QCOMPARE((QList<int>{s.FCCols, s.FCRows, s.DefaultAuditFrequency, s.DefaultActionCompletion, s.DefaultRevision}),
             (QList<int>{12, 40, 6, 14, 3}));
    QCOMPARE(s.AttemptLoop, !before.AttemptLoop);
    QCOMPARE(s.PrintedMessage, QStringLiteral("Uncontrolled when printed"));
    QCOMPARE((QStringList{s.CustomTitle, s.CustomScope, s.CustomJustification, s.CustomMain, s.CustomLabel,
                          s.CustomOwnership, s.FormsRegister}),
             (QStringList{"Heading 0", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6"}));
    // Saving also refreshes the copy in memory, so the program need not read the row again to use
    // the new server.
    QCOMPARE(vrn_main::Company.SysSettings.SMTPServer, QStringLiteral("smtp.example.com"));
    // This choice is kept in the local settings store and not in the shared row, and is written as
    // the text "False".
    QCOMPARE(platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("Settings"), QStringLiteral("Email Notify")),
             QStringLiteral("False"));

    // Opened again, the dialog shows what was stored.
    frmOptions again;
    QCOMPARE(again.Text1[4]->text(), QStringLiteral("Pat O'Neil"));
    QCOMPARE(again.Address->toPlainText(), QStringLiteral("1 Main St\nŁódź"));
    QCOMPARE(again.Combo1->currentText(), QStringLiteral("classic"));
    QVERIFY(again.Option1[2]->isChecked() && again.Option2[2]->isChecked());
    QCOMPARE(again.Text6->text(), QStringLiteral("12"));
    QCOMPARE(again.Text9[6]->text(), QStringLiteral("Heading 6"));
    QCOMPARE(again.Text1[11]->text(), QStringLiteral("http://intranet/qs"));
    QCOMPARE(again.Check[8]->isChecked(), s.CustomiseMenu);
    // Filling the boxes from the row does not count as a change.
    QVERIFY(!again.cmdApply->isEnabled());
}

void TestOptions::emptyStyleStoresCorporateAndFlagsEverything()
{
    testsupport::TemplateCopy db;
    vrn_main::Company.SysSettings = row();
    platform::ScopedScriptedPrompter prompter;
    frmOptions w;
    w.Combo1->setCurrentText(QString());
    // Emptying the style box raises no flag by itself; the flags wait for apply().
    QCOMPARE(flagsSet(), 0);
    QVERIFY(w.apply());
    // The default is written back into the box as well as the row, so what is shown agrees with
    // what is stored.
    QCOMPARE(w.Combo1->currentText(), QStringLiteral("corporate"));
    QCOMPARE(row().Scheme, QStringLiteral("corporate"));
    // The style touches all published pages, so every flag must be up.
    QCOMPARE(flagsSet(), publish::RepublishFlagCount);
    QVERIFY(!w.cmdApply->isEnabled());
}

void TestOptions::refusals_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("message");
    // 9 lies within the range, so it is refused for being odd and for nothing else.
    QTest::newRow("odd columns") << "corporate" << "9" << "The number of flowchart columns should be an even number.";
    QTest::newRow("columns not a number") << "corporate" << "abc" << "Maximum Number of Columns is not a number";
    // An even number that still fits 16 bits, so neither the even-number check nor the size of the
    // column stops it; the limit of 100 does.
    QTest::newRow("columns beyond a page") << "corporate" << "32766"
                                           << "Maximum Number of Columns must be a whole number from 0 to 100";
    // Far too long for any integer type, yet made of digits, so it must be answered with the range
    // and not with "is not a number".
    QTest::newRow("columns of 10,000 digits") << "corporate" << QString(10000, QLatin1Char('9'))
                                              << "Maximum Number of Columns must be a whole number from 0 to 100";
    // The 8 columns are valid, which leaves the style as the one cause. It is matched against the
    // known scheme names, so a text shaped like a path is refused.
    QTest::newRow("no such style") << "../../etc" << "8"
                                   << "The style \"../../etc\" is not one of the style schemes of the published "
                                      "Quality System: classic, corporate.";
}

void TestOptions::refusals()
{
    QFETCH(QString, style);
    QFETCH(QString, columns);
    QFETCH(QString, message);
    testsupport::TemplateCopy db;
    vrn_main::Company.SysSettings = row();
    const dba::SystemSettingsRecord before = row();
    platform::ScopedScriptedPrompter prompter;
    frmOptions w;
    // Shown first, so that still being visible after O.K. means the dialog was refused and did not
    // close.
    w.show();
    w.Combo1->setCurrentText(style);
    type(w.Text6, columns);
    w.cmdOK->click();
    QVERIFY(w.isVisible());
    // Compares the last message, which leaves room for others before it.
    QCOMPARE(prompter->messages().last(), message);
    // Neither value is stored, even where one of the two was valid: the checks come before the
    // write.
    QCOMPARE(row().Scheme, before.Scheme);
    QCOMPARE(row().FCCols, before.FCCols);
}

// The largest grid the dialog takes is saved; a stored grid beyond it (a
// row mended by hand) shows whole, is refused until mended, and is read by
// the program as the largest grid.
void TestOptions::largestGridAndStoredValuesBeyondIt()
{
    testsupport::TemplateCopy db;
    vrn_main::Company.SysSettings = row();
    platform::ScopedScriptedPrompter prompter;
    {
        frmOptions w;
        w.show();
        // The limits are taken from the same ranges the program uses: 100 columns and 1000 rows,
        // as the messages below state them.
        type(w.Text6, QString::number(dba::FlowChartColumnsRange.most));
        type(w.Text7, QString::number(dba::FlowChartRowsRange.most));
        w.cmdOK->click();
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(row().FCCols, dba::FlowChartColumnsRange.most);
    QCOMPARE(row().FCRows, dba::FlowChartRowsRange.most);
    // The copy in memory must hold the limit too, not just the row.
    QCOMPARE(vrn_main::Company.SysSettings.FCRows, dba::FlowChartRowsRange.most);

    // Written straight into the table, past the dialog's checks, to make values that the dialog
    // itself would refuse.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [FC Cols] = 32766, [FC Rows] = 32767, "
                           "[Default Revision] = 12345 WHERE [ID] = 1"));
    frmOptions w;
    w.show();
    // The box shows the stored number and not the limit, so the user can see what has to be
    // mended.
    QCOMPARE(w.Text6->text(), QStringLiteral("32766"));
    QCOMPARE(w.Text1[14]->text(), QStringLiteral("12345"));
    // Each apply() reports the first box that fails, in the order columns, rows, revision. Mending
    // one box therefore brings up the message of the next.
    QVERIFY(!w.apply());
    QCOMPARE(prompter->messages().last(), QStringLiteral("Maximum Number of Columns must be a whole number from 0 to 100"));
    type(w.Text6, QStringLiteral("100"));
    QVERIFY(!w.apply());
    QCOMPARE(prompter->messages().last(), QStringLiteral("Maximun Number of Rows must be a whole number from 0 to 1000"));
    // Reads as 50, as the final comparison shows. It is set directly and not sent as key strokes.
    w.Text7->setText(QStringLiteral("٥٠")); // typed with Arabic-Indic digits
    QVERIFY(!w.apply());
    QCOMPARE(prompter->messages().last(),
             QStringLiteral("Initial revision number when created must be a whole number from 0 to 99"));
    // The rows box is valid by now, but the revision is still refused, so nothing has been written
    // and the old 32767 stands.
    QCOMPARE(row().FCRows, qint16(32767));
    type(w.Text1[14], QStringLiteral("2"));
    QVERIFY(w.apply());
    QCOMPARE((QList<int>{row().FCCols, row().FCRows, row().DefaultRevision}), (QList<int>{100, 50, 2}));

    // Read by the program, a stored value beyond its range is its bound.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [FC Cols] = 32766, [FC Rows] = -5, "
                           "[Default Action Completion] = 32000 WHERE [ID] = 1"));
    // Each value is moved to the nearer end of its range: 32766 columns become 100, -5 rows become
    // 0, and 32000 becomes 999. row() itself returns the stored numbers unchanged.
    const dba::SystemSettingsRecord read = dba::WithinRanges(row());
    QCOMPARE((QList<int>{read.FCCols, read.FCRows, read.DefaultActionCompletion}), (QList<int>{100, 0, 999}));
}

// O.K. under another user's write lock: the dialog stays as typed, and
// what the program holds in memory stays as the database holds it (so a
// Cancel now publishes where the stored row says); the next O.K. saves it.
void TestOptions::saveUnderALockKeepsMemoryAsStored()
{
    testsupport::TemplateCopy db;
    vrn_main::Company.SysSettings = row();
    const dba::SystemSettingsRecord stored = row();
    // Remembered apart from the record because the program keeps the draft choice in a second
    // variable, which must not run ahead of the row either.
    const bool drafts = vrn_main::Company.IncludeDraftItems;
    QTemporaryDir apart;
    const QString site = apart.filePath(QStringLiteral("OtherSite"));
    QVERIFY(QDir().mkpath(site));
    QVERIFY(testsupport::WriteFile(site + QStringLiteral("/index.html"), "<html></html>"));
    platform::ScopedScriptedPrompter prompter;
    frmOptions w;
    type(w.Text1[10], site);
    // Toggles the draft setting, so a check box is at stake as well as a text.
    w.Check[7]->click();
    {
        // The lock lasts as long as this object. The closing brace of the block ends it, and the
        // second O.K. depends on that.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), db.path());
        QVERIFY(lock.ok());
        w.cmdOK->click();
        // A dialog's result is Rejected until it is accepted, so this shows that O.K. did not
        // accept it. Apply stays enabled because the changes are still unsaved.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(w.cmdApply->isEnabled());
        QCOMPARE(w.Text1[10]->text(), site);
        QCOMPARE(prompter->messages(), QStringList{QString(dba::AnotherUserIsWriting)});
        QCOMPARE(vrn_main::Company.SysSettings.OnLineFiles, stored.OnLineFiles);
        QCOMPARE(vrn_main::Company.SysSettings.IncludeDraft, stored.IncludeDraft);
        QCOMPARE(vrn_main::Company.IncludeDraftItems, drafts);
        // No republish flag may go up for a change that did not reach the database.
        QCOMPARE(flagsSet(), 0);
    }
    QCOMPARE(row().OnLineFiles, stored.OnLineFiles);
    w.cmdOK->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Still the single message from the locked attempt: the second save has nothing to report.
    QCOMPARE(prompter->messages().size(), 1);
    QCOMPARE(row().OnLineFiles, site);
    QCOMPARE(vrn_main::Company.SysSettings.OnLineFiles, site);
    QCOMPARE(vrn_main::Company.IncludeDraftItems, !drafts);
    // The repeated save changes the existing row and does not add a second one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [System Settings]")), QStringLiteral("1"));
}

void TestOptions::folderChoiceWaitsForApply()
{
    testsupport::TemplateCopy db;
    vrn_main::Company.SysSettings = row();
    const QString before = row().OnLineFiles;
    platform::ScopedScriptedPrompter prompter;
    // The scripted answer to the file dialog that the folder button opens. A page is chosen, and
    // its folder is what ends up in the box.
    prompter->files = {db.folder() + QStringLiteral("/Site/index.html")};
    {
        frmOptions w;
        // Emptied beforehand, so that the folder choice fills the address box too.
        w.Text1[11]->clear();
        w.Command5->click();
        QCOMPARE(w.Text1[10]->text(), db.folder() + QStringLiteral("/Site"));
        QCOMPARE(w.Text1[11]->text(), db.folder() + QStringLiteral("/Site"));
        w.cmdCancel->click();
    }
    // The choice lived in the boxes alone: after Cancel the copy in memory, the row and the flags
    // are all as before.
    QCOMPARE(vrn_main::Company.SysSettings.OnLineFiles, before);
    QCOMPARE(row().OnLineFiles, before);
    QCOMPARE(flagsSet(), 0);
}

void TestOptions::commandTestsTheRight()
{
    testsupport::TemplateCopy db;
    vrn_users::AccessFlags.uOptions = false;
    platform::ScopedScriptedPrompter prompter;
    // With the right withdrawn, the call returns after the message and opens no modal dialog,
    // which nothing here would close.
    vrn_main::ShowOptions(nullptr);
    QCOMPARE(prompter->messages(), QStringList{"You do not have the access rights for this function."});
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
