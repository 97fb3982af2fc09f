// The approved-forms dialog and the form commands, driven as a user drives them.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/ui/docregister.h"
#include "quality/ui/frmForms.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

class TestFrmForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void newFormFromAFile_data();
    void newFormFromAFile();
    void cancelOfANewFormDeletesItsRow();
    void changedFileAsksOnce_data();
    void changedFileAsksOnce();
    void missingFileFillsFromTheRowAndWarns();
    void okWithoutTitleAsksForAFile();
    void deleteLeavesFileAndOwners();
    void screenshots();

private:
    QString forms() const { return db_->folder() + QStringLiteral("/site/forms/"); }
    QString writeForm(const QString& name, const QString& touchDate = QStringLiteral("2026-01-02 03:04:05"));
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestFrmForms::init()
{
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.flag) = true;
    vrn_main::Company.SysSettings.OnLineFiles = db_->folder() + QStringLiteral("/site");
    QDir().mkpath(forms());
    db_->exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                             "(7, 'Personnel', 'FRM'), (8, 'Stores', 'FRM')"));
    vrn_main::Features().Clear();
    RegisterDocumentsAndForms(vrn_main::Features());
}

void TestFrmForms::cleanup()
{
    vrn_main::Features().Clear();
    db_.reset();
}

QString TestFrmForms::writeForm(const QString& name, const QString& touchDate)
{
    const QString path = forms() + name;
    testsupport::WriteFile(path, QByteArrayLiteral("form"));
    QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), touchDate, path});
    return path;
}

void TestFrmForms::newFormFromAFile_data()
{
    QTest::addColumn<QString>("revision");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("saved");
    QTest::newRow("7.5 saves 8") << "7.5" << true << "leave|leave.request.pdf|8|7";
    QTest::newRow("abc saves 0") << "abc" << true << "leave|leave.request.pdf|0|7";
    QTest::newRow("no group saves 0") << "2" << false << "leave|leave.request.pdf|2|0";
}

void TestFrmForms::newFormFromAFile()
{
    QFETCH(QString, revision);
    QFETCH(bool, group);
    QFETCH(QString, saved);
    const QString path = writeForm(QStringLiteral("leave.request.pdf"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(path);
    bool shown = false;
    testsupport::onModal<frmForms>([&](frmForms* d) {
        shown = true;
        QCOMPARE(d->Text2->text(), QStringLiteral("leave"));
        QCOMPARE(d->Text3->text(), QStringLiteral("leave.request.pdf"));
        QCOMPARE(d->Text1->text(), QStringLiteral("0"));
        QCOMPARE(d->Text4->text(), QStringLiteral("2026-01-02 03:04:05"));
        QCOMPARE(d->Combo1->currentIndex(), -1);
        d->Text1->setText(revision);
        if (group)
            d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Personnel")));
        d->Command2[0]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QVERIFY(shown);
    QCOMPARE(boxes->requests.front().kind, platform::ScriptedPrompter::Kind::OpenFile);
    QCOMPARE(boxes->requests.front().text, QStringLiteral("Select form file"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [File Name] || '|' || [Revision] || '|' || [GroupID] "
                                   "FROM [Forms]")),
             saved);
    QCOMPARE(scalar(QStringLiteral("SELECT [FileDate] FROM [Forms]")), QStringLiteral("2026-01-02 03:04:05"));
    QVERIFY(boxes->messages().isEmpty());
}

void TestFrmForms::cancelOfANewFormDeletesItsRow()
{
    const QString path = writeForm(QStringLiteral("leave.pdf"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(path);
    testsupport::onModal<frmForms>([this](frmForms* d) {
        // Owners are written at once and stay.
        db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type]) VALUES (%1, 'BEA', 'R')")
                      .arg(d->FormID()));
        d->Command2[1]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Forms]")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("1"));
}

void TestFrmForms::changedFileAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("revision");
    QTest::newRow("yes raises") << int(Answer::Yes) << "4";
    QTest::newRow("no keeps") << int(Answer::No) << "3";
}

void TestFrmForms::changedFileAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(QString, revision);
    writeForm(QStringLiteral("leave.pdf"), QStringLiteral("2026-05-06 07:08:09"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate]) "
                             "VALUES (3, 'Leave', 3, 'leave.pdf', 7, '2026-01-02 03:04:05')"));
    platform::ScopedScriptedPrompter boxes;
    boxes->answers.push_back(Answer(answer));
    testsupport::onModal<frmForms>([&](frmForms* d) {
        QCOMPARE(d->Text1->text(), revision);
        QCOMPARE(d->Combo1->currentText(), QStringLiteral("Personnel"));
        d->Command2[0]->click();
    });
    QVERIFY(OpenModal_Forms(3, true, false));
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests.front().title, QStringLiteral("Leave Updated!"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Revision] || '|' || [FileDate] FROM [Forms]")),
             revision + QStringLiteral("|2026-05-06 07:08:09"));
    // Seen and saved: opening again asks nothing.
    boxes->clear();
    testsupport::onModal<frmForms>([](frmForms* d) { d->Command2[1]->click(); });
    QVERIFY(!OpenModal_Forms(3, true, false));
    QVERIFY(boxes->requests.empty());
}

void TestFrmForms::missingFileFillsFromTheRowAndWarns()
{
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate], "
                             "[Description]) VALUES (3, 'Leave', 3, 'gone.pdf', 8, '2026-01-02 03:04:05', 'Holidays')"));
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<frmForms>([](frmForms* d) {
        QCOMPARE(d->Text2->text(), QStringLiteral("Leave"));
        QCOMPARE(d->Text3->text(), QStringLiteral("gone.pdf"));
        QCOMPARE(d->Text1->text(), QStringLiteral("3"));
        QCOMPARE(d->Combo1->currentText(), QStringLiteral("Stores"));
        QCOMPARE(d->Text5->toPlainText(), QStringLiteral("Holidays"));
        d->Command2[0]->click();
    });
    QVERIFY(OpenModal_Forms(3, true, false));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages().first().contains(QStringLiteral("gone.pdf")));
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [Revision] || '|' || [Description] FROM [Forms]")),
             QStringLiteral("Leave|3|Holidays"));
}

void TestFrmForms::okWithoutTitleAsksForAFile()
{
    const QString readme = writeForm(QStringLiteral("README"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(readme);
    testsupport::onModal<frmForms>([&boxes](frmForms* d) {
        QCOMPARE(d->Text2->text(), QString());
        d->Command2[0]->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxes->messages().last(), QStringLiteral("Please select a file"));
        d->Text2->setText(QStringLiteral("Read me"));
        d->Command2[0]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [File Name] FROM [Forms]")),
             QStringLiteral("Read me|README"));
}

void TestFrmForms::deleteLeavesFileAndOwners()
{
    const QString path = writeForm(QStringLiteral("leave.pdf"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (3, 'Leave', 'leave.pdf')"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type]) VALUES (3, 'BEA', 'R')"));
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* d) { d->choose(QStringLiteral("SEARCH")); });
    vrn_main::Features().Command(QStringLiteral("mnu_delform"))();
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Delete Form"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Forms]")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(publish::RepublishFlags.RepublishFormsRegister);
}

void TestFrmForms::screenshots()
{
    writeForm(QStringLiteral("leave.pdf"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate], "
                             "[Description], [Scalable]) VALUES (3, 'Leave request', 3, 'leave.pdf', 7, "
                             "'2026-01-02 03:04:05', 'Asks for days off.', 1)"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Scope], [Type]) VALUES "
                             "(3, 'BEA', 'Keeps the form', 'R')"));
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<frmForms>([&folder](frmForms* d) {
        for (int tab = 0; tab < 2; ++tab) {
            d->SSTab1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            const QPixmap shot = d->grab();
            QVERIFY(!shot.isNull());
            if (!folder.isEmpty())
                shot.save(QStringLiteral("%1/frmForms_tab%2.png").arg(folder).arg(tab));
        }
        QCOMPARE(d->ListView1->topLevelItemCount(), 1);
        d->Command2[1]->click();
    });
    OpenModal_Forms(3, true, false);
}

QTEST_MAIN(TestFrmForms)
#include "tst_frmforms.moc"
