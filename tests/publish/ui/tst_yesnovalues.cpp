// Yes is any value but 0: the generator's small system with its Yes/No
// columns holding -1 (as files of the desktop database world hold True), 7 or
// the word the pages show ('Yes') publishes the same site as with 1, page for page.
#include "app/ui/wiring.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every page below a folder by relative path, the footer's time of publishing
// and the run's times left out.
QMap<QString, QByteArray> pagesBelow(const QString& folder)
{
    static const QRegularExpression published(QStringLiteral("Published on .* at \\d\\d:\\d\\d by|\\d\\d:\\d\\d:\\d\\d|>\\d+ seconds<"));
    QMap<QString, QByteArray> pages;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArrayList lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!QString::fromUtf8(line).contains(published))
                lines << line;
        pages.insert(f.fileName().mid(folder.size() + 1), lines.join('\n'));
    }
    return pages;
}

} // namespace

class TestYesNoValues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void anyNonZeroIsYes_data();
    void anyNonZeroIsYes();

private:
    QMap<QString, QByteArray> publish(const QString& yes);
    QTemporaryDir work_;
    QString generated_;
};

void TestYesNoValues::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    vrn_main::InstallUiServices();
    vrn_main::InstallPrompter(std::make_unique<platform::ScriptedPrompter>());
    generated_ = work_.filePath(QStringLiteral("generated.db"));
    const QString failed = testsupport::GenerateDatabase(
        generated_, {QStringLiteral("--scale"), QStringLiteral("0.005"),
               QStringLiteral("--users"), QStringLiteral("6"), QStringLiteral("--auditors"), QStringLiteral("3"),
               QStringLiteral("--meetings"), QStringLiteral("3"), QStringLiteral("--processes"), QStringLiteral("6"),
               QStringLiteral("--audits"), QStringLiteral("40"), QStringLiteral("--updates"), QStringLiteral("100"),
               QStringLiteral("--actions"), QStringLiteral("30"), QStringLiteral("--site"),
               work_.filePath(QStringLiteral("site"))});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
}

// A copy of the generated system with every Yes of every Yes/No column
// (INTEGER NOT NULL in the schema) written as `yes`, published whole.
QMap<QString, QByteArray> TestYesNoValues::publish(const QString& yes)
{
    // One name for every copy: the publish information page names the database.
    const QString db = work_.filePath(QStringLiteral("system.db"));
    const QString site = work_.filePath(QStringLiteral("site"));
    QDir(site).removeRecursively();
    QFile::remove(db);
    if (!QFile::copy(generated_, db) || !QDir().mkpath(site))
        return {};
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    if (!dba::OpenConnection(QStringLiteral("DBQ=") + db, QString()))
        return {};
    const dba::RecordsetPtr columns = dba::DBAConnection->OpenRecordset(QStringLiteral(
        "SELECT T.name, C.name FROM sqlite_master AS T, pragma_table_info(T.name) AS C "
        "WHERE T.type = 'table' AND C.type = 'INTEGER' AND C.\"notnull\" = 1 AND C.pk = 0"));
    QStringList updates;
    for (; !columns->Eof(); columns->MoveNext())
        updates << QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [%2] = 1")
                       .arg(columns->Value(0).toString(), columns->Value(1).toString(), yes);
    for (const QString& u : updates)
        dba::DBAConnection->Execute(u);
    vrn_main::Company.SysSettings.ID = 1;
    dba::GetSystemSettings(vrn_main::Company.SysSettings);
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::Company.IncludeDraftItems = vrn_main::Company.SysSettings.IncludeDraft;
    publish::HTML_Init();
    publish::RepublishFlags = {};
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    const bool published = publish::EnsurePublishPathOK() && publish::PublishQualitySystem(true, false);
    dba::DBAConnection->Close();
    return published ? pagesBelow(site) : QMap<QString, QByteArray>();
}

void TestYesNoValues::anyNonZeroIsYes_data()
{
    QTest::addColumn<QString>("yes");
    QTest::newRow("-1") << QStringLiteral("-1");
    QTest::newRow("7") << QStringLiteral("7");
    // Typed by hand as the pages show it.
    QTest::newRow("'Yes'") << QStringLiteral("'Yes'");
}

void TestYesNoValues::anyNonZeroIsYes()
{
    QFETCH(QString, yes);
    static const QMap<QString, QByteArray> ones = publish(QStringLiteral("1"));
    QVERIFY(ones.size() > 100);
    const QMap<QString, QByteArray> pages = publish(yes);
    QCOMPARE(pages.keys(), ones.keys());
    QStringList differ;
    for (auto it = ones.cbegin(); it != ones.cend(); ++it) {
        if (pages.value(it.key()) == it.value())
            continue;
        // The page and its first line that differs.
        const QByteArrayList was = it.value().split('\n');
        const QByteArrayList is = pages.value(it.key()).split('\n');
        qsizetype i = 0;
        while (i < was.size() && i < is.size() && was[i] == is[i])
            ++i;
        differ << it.key() + QStringLiteral(": ") + QString::fromUtf8(was.value(i)) + QStringLiteral(" / ")
                      + QString::fromUtf8(is.value(i));
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestYesNoValues)
#include "tst_yesnovalues.moc"
