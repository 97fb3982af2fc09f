// Pages go with their items, in every run, and only with them: a page error
// elsewhere in the run does not keep a deleted item's pages; a page of any
// number the program writes (0 and negative ones included) goes with its
// row; a row whose number cannot be read keeps the pages of its kind, each
// named, and makes no page of its own. The program knows its own pages
// however long an item's title.
#include "core/services.h"
#include "publish/written.h"
#include "changesfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace changesfixture;

namespace {

void exec(const QString& sql)
{
    dba::DBAConnection->Execute(sql);
}

// The table made anew with its [ID] a plain column rather than SQLite's row
// key, as a database moved from another engine may have it: then [ID] may
// hold NULL, text or any number. The views that read it are left as they are.
void idNotRowKey(const QString& table)
{
    QString create = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='%1'").arg(table))
                         .toString();
    static const QRegularExpression key(QStringLiteral("PRIMARY\\s+KEY(\\s+AUTOINCREMENT)?"),
                                        QRegularExpression::CaseInsensitiveOption);
    create.replace(key, QString());
    exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    exec(QStringLiteral("ALTER TABLE [%1] RENAME TO [%1 before]").arg(table));
    exec(create);
    exec(QStringLiteral("INSERT INTO [%1] SELECT * FROM [%1 before]").arg(table));
    exec(QStringLiteral("DROP TABLE [%1 before]").arg(table));
    exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

QString errors()
{
    return publish::PublishRun.PublishErrors.join(QLatin1Char('\n'));
}

} // namespace

class TestGoneItems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void goneItemsGoBesideAPageError();
    void pagesOfEveryNumberGoWithTheirRow_data();
    void pagesOfEveryNumberGoWithTheirRow();
    void unreadableNumberKeepsItsKind_data();
    void unreadableNumberKeepsItsKind();
    void longTitleLeavesThePageTheProgramsOwn_data();
    void longTitleLeavesThePageTheProgramsOwn();
    void cleanup();

private:
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    // A copy of the published system and its site.
    void startFromPublished();
    QTemporaryDir work_;
    QString base_;
    QString baseSite_;
};

void TestGoneItems::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(), {QStringLiteral("--audits"), QStringLiteral("10")});
    if (QTest::currentTestFailed())
        return;
    base_ = work_.filePath(QStringLiteral("published.db"));
    OpenCopy(generated, base_);
    PublishInto(site(), true);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(), qPrintable(errors()));
    dba::DBAConnection->Close();
    baseSite_ = work_.filePath(QStringLiteral("published"));
    QVERIFY(QDir().rename(site(), baseSite_));
}

void TestGoneItems::startFromPublished()
{
    QVERIFY(copyTree(baseSite_, site()));
    OpenCopy(base_, work_.filePath(QStringLiteral("case.db")));
}

// A document whose file name the run cannot write beside a process and a
// meeting deleted since the last run: the document is named, the run ends
// with errors, and the deleted items' pages go all the same.
void TestGoneItems::goneItemsGoBesideAPageError()
{
    startFromPublished();
    const qint32 process = number(QStringLiteral("SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    const qint32 meeting = number(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"));
    const QStringList gone = {QStringLiteral("process/qp%1.html").arg(process),
                              QStringLiteral("toolbars/tb_%1.html").arg(process),
                              QStringLiteral("meetings/m%1.html").arg(meeting)};
    for (const QString& page : gone)
        QVERIFY2(QFileInfo::exists(site() + QLatin1Char('/') + page), qPrintable(page));
    exec(QStringLiteral("DELETE FROM [Quality Procedures] WHERE [ID]=%1").arg(process));
    exec(QStringLiteral("DELETE FROM [Meeting] WHERE [ID]=%1").arg(meeting));
    exec(QStringLiteral("UPDATE [Documents] SET [FileName]='doc4?x.html' WHERE [ID]=(SELECT MIN([ID]) FROM [Documents] "
                        "WHERE [Draft]=0 AND [Include in Quality Tree]<>0)"));
    PublishInto(site(), true);
    QVERIFY2(errors().contains(QStringLiteral("doc4?x.html")), qPrintable(errors()));
    for (const QString& page : gone)
        QVERIFY2(!QFileInfo::exists(site() + QLatin1Char('/') + page), qPrintable(page + QLatin1Char('\n') + errors()));
}

void TestGoneItems::pagesOfEveryNumberGoWithTheirRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QStringList>("pages"); // "%1" for the number
    const QStringList meetingPages = {QStringLiteral("meetings/m%1.html"), QStringLiteral("toolbars/f_m%1.html")};
    const QStringList processPages = {QStringLiteral("process/qp%1.html"), QStringLiteral("toolbars/tb_%1.html"),
                                      QStringLiteral("toolbars/frame%1.html")};
    QTest::newRow("meeting 0") << "Meeting" << "1=1" << 0 << meetingPages;
    QTest::newRow("meeting -7") << "Meeting" << "1=1" << -7 << meetingPages;
    QTest::newRow("process 0") << "Quality Procedures" << "[Draft]=0" << 0 << processPages;
    QTest::newRow("process -7") << "Quality Procedures" << "[Draft]=0" << -7 << processPages;
}

// An item numbered 0 or below has its pages under its number, and they go
// when its row goes.
void TestGoneItems::pagesOfEveryNumberGoWithTheirRow()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(qint32, id);
    QFETCH(QStringList, pages);
    startFromPublished();
    exec(QStringLiteral("UPDATE [%1] SET [ID]=%2 WHERE [ID]=(SELECT MIN([ID]) FROM [%1] WHERE %3)")
             .arg(table)
             .arg(id)
             .arg(where));
    PublishInto(site(), true);
    for (const QString& page : pages)
        QVERIFY2(QFileInfo::exists(site() + QLatin1Char('/') + page.arg(id)), qPrintable(page.arg(id) + QLatin1Char('\n') + errors()));
    exec(QStringLiteral("DELETE FROM [%1] WHERE [ID]=%2").arg(table).arg(id));
    PublishInto(site(), true);
    for (const QString& page : pages)
        QVERIFY2(!QFileInfo::exists(site() + QLatin1Char('/') + page.arg(id)), qPrintable(page.arg(id)));
}

void TestGoneItems::unreadableNumberKeepsItsKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kind"); // a page of the kind, "%1" for the number
    const struct {
        const char* table;
        const char* kind;
    } tables[] = {{"Quality Procedures", "process/qp%1.html"},
                  {"Meeting", "meetings/m%1.html"},
                  {"Flow Chart", "fcharts/sl%1.html"}};
    const struct {
        const char* name;
        const char* value;
    } values[] = {{"NULL", "NULL"}, {"text", "'12a'"}, {"past 32 bits", "3000000000"}, {"past 64 bits", "1e20"}};
    for (const auto& t : tables)
        for (const auto& v : values)
            QTest::addRow("%s, %s", t.table, v.name) << t.table << v.value << t.kind;
}

// A row whose number cannot be read: the run names its table, ends with
// errors and removes no page; every page of its kind stays and is named as
// kept, and no page is written under a number the row does not have.
void TestGoneItems::unreadableNumberKeepsItsKind()
{
    QFETCH(QString, table);
    QFETCH(QString, value);
    QFETCH(QString, kind);
    startFromPublished();
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [%1]").arg(table));
    idNotRowKey(table);
    exec(QStringLiteral("UPDATE [%1] SET [ID]=%2 WHERE [ID]=%3").arg(table, value).arg(id));
    const QStringList before = filesBelow(site());
    PublishInto(site(), true);
    const QStringList after = filesBelow(site());
    QStringList removed;
    for (const QString& file : before)
        if (!after.contains(file))
            removed << file;
    QVERIFY2(removed.isEmpty(), qPrintable(removed.join(QLatin1Char(' ')) + QLatin1Char('\n') + errors()));
    QStringList added;
    for (const QString& file : after)
        if (!before.contains(file))
            added << file;
    QVERIFY2(added.isEmpty(), qPrintable(added.join(QLatin1Char(' '))));
    QVERIFY2(errors().contains(QLatin1Char('[') + table + QLatin1Char(']')), qPrintable(errors()));
    const QString keptPage = QDir::toNativeSeparators(site() + QLatin1Char('/') + kind.arg(id));
    QVERIFY2(errors().contains(QLatin1Char('"') + keptPage + QLatin1Char('"')), qPrintable(errors()));
}

void TestGoneItems::longTitleLeavesThePageTheProgramsOwn_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("page"); // "%1" for the number
    const QString title = QStringLiteral("'%1'").arg(QString(70000, QLatin1Char('T')));
    QTest::newRow("process")
        << QStringLiteral("UPDATE [Quality Procedures] SET [Title]=%1 WHERE [ID]=(SELECT MIN([ID]) FROM "
                          "[Quality Procedures] WHERE [Draft]=0)")
               .arg(title)
        << QStringLiteral("process/qp%1.html");
    QTest::newRow("meeting")
        << QStringLiteral("UPDATE [Meeting] SET [Title]=%1 WHERE [ID]=(SELECT MIN([ID]) FROM [Meeting])").arg(title)
        << QStringLiteral("meetings/m%1.html");
}

// A title of 70,000 characters: the next run still takes the page for the
// program's own and writes it again.
void TestGoneItems::longTitleLeavesThePageTheProgramsOwn()
{
    QFETCH(QString, sql);
    QFETCH(QString, page);
    startFromPublished();
    const QString table = sql.section(QLatin1Char('['), 1, 1).section(QLatin1Char(']'), 0, 0);
    const QString where = table == QLatin1String("Meeting") ? QStringLiteral("1=1") : QStringLiteral("[Draft]=0");
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [%1] WHERE %2").arg(table, where));
    exec(sql);
    PublishInto(site(), true);
    const QString file = site() + QLatin1Char('/') + page.arg(id);
    QVERIFY(readAll(file).size() > publish::PageMarkBytes);
    const QString first = errors();
    // The page of the run before, as a run stopped before its record was
    // saved would leave it: the program knows it by its mark alone.
    const QByteArray written = readAll(file);
    PublishInto(site(), true);
    QCOMPARE(errors(), first);
    QVERIFY(!errors().contains(QStringLiteral("did not write")));
    QVERIFY(publish::CarriesPageMark(page.arg(id), written.left(publish::PageMarkBytes)));
}

void TestGoneItems::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    QDir(site()).removeRecursively();
}

QTEST_MAIN(TestGoneItems)
#include "tst_goneitems.moc"
