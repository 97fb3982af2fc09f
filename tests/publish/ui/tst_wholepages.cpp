// A page is written whole or named: a process whose date cannot be read is
// read by pages of every kind (its own, its audit form, the indexes, the
// audit plan, its chart and the chart's parts, the pages that link to it),
// and each page that then differs from what a good run of the same data
// writes is named among the run's errors; none shows an empty table in
// place of its rows without a word. A row that its own pages' reads pass
// over (an issue of no issue type, an agenda item of no meeting) is named
// once as a note, and the run ends 0.
#include "../publishfixture.h"
#include "changesfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace changesfixture;

// A page as a reader sees its data: without the footer, which tells when it
// was written.
QByteArray footerless(const QString& path)
{
    static const QRegularExpression footer(QStringLiteral("<Small>Published on [^<]*</Small>"));
    return QString::fromUtf8(changesfixture::readAll(path)).remove(footer).toUtf8();
}

void publishToFolder(const QString& site)
{
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [OnLine Files]='%1'").arg(site));
    vrn_main::Company.SysSettings.OnLineFiles = site;
    publish::HTML_Init();
    PublishInto(site, true);
}

} // namespace

class TestWholePages : public QObject {
    Q_OBJECT
private slots:
    void everyPageThatDiffersIsNamed();
    void rowNoPageShowsIsNamed_data();
    void rowNoPageShowsIsNamed();
};

void TestWholePages::everyPageThatDiffersIsNamed()
{
    QTemporaryDir work;
    const QString generated = work.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, work.filePath(QStringLiteral("first")), {});
    if (QTest::currentTestFailed())
        return;
    OpenCopy(generated, work.filePath(QStringLiteral("system.db")));
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Email System]=3"));
    // The first run schedules the plan's audits; the next is the good run.
    publishToFolder(work.filePath(QStringLiteral("first")));
    const QString good = work.filePath(QStringLiteral("good"));
    publishToFolder(good);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(),
             qPrintable(publish::PublishRun.PublishErrors.join(QLatin1Char('\n'))));
    const qint32 process = busyProcess();
    QVERIFY(process > 0);

    dba::DBAConnection->Execute(
        QStringLiteral("UPDATE [Quality Procedures] SET [Next Audit]='yesterday' WHERE [ID]=%1").arg(process));
    const QString faulty = work.filePath(QStringLiteral("faulty"));
    publishToFolder(faulty);
    const QStringList errors = publish::PublishRun.PublishErrors;
    QVERIFY2(!errors.isEmpty(), "the fault went unnoticed");
    const auto named = [&](const QString& page) {
        const QString path = QDir::toNativeSeparators(faulty + QLatin1Char('/') + page);
        for (const QString& line : errors)
            if (line.startsWith(QStringLiteral("The page \"") + path + QStringLiteral("\" is incomplete"))
                || line.startsWith(QStringLiteral("Could not write the page \"") + path + QLatin1Char('"')))
                return true;
        return false;
    };

    QStringList pages = changesfixture::filesBelow(good) + changesfixture::filesBelow(faulty);
    pages.removeDuplicates();
    // The page of the run itself tells its time and folder.
    pages.removeAll(QStringLiteral("documents/publish.html"));
    QStringList differ;
    QStringList emptied;
    qsizetype compared = 0;
    for (const QString& page : std::as_const(pages)) {
        if (!page.endsWith(QLatin1String(".html")))
            continue;
        ++compared;
        const QString before = good + QLatin1Char('/') + page;
        const QString after = faulty + QLatin1Char('/') + page;
        if (QFileInfo::exists(before) && QFileInfo::exists(after) && footerless(before) == footerless(after))
            continue;
        if (named(page))
            continue;
        differ << page;
        if (changesfixture::readAll(after).contains("There are no Audits Scheduled for this month.")
            && !changesfixture::readAll(before).contains("There are no Audits Scheduled for this month."))
            emptied << page;
    }
    QVERIFY(compared > 50);
    QVERIFY2(emptied.isEmpty(), qPrintable(QStringLiteral("shown empty, unnamed: ") + emptied.join(QLatin1Char(' '))));
    QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("differ, unnamed: ") + differ.join(QLatin1Char(' '))
                                          + QStringLiteral("\n---\n") + errors.join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

// A row whose column, changed outside the program, keeps it out of every
// page that showed it: the pages read without an error and are written
// whole, and the run names the row once as a note with what to do, ending 0.
void TestWholePages::rowNoPageShowsIsNamed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("pick");   // the row's [ID]
    QTest::addColumn<QString>("shown");  // its text on the page that showed it
    QTest::addColumn<QString>("page");   // that page, by the row's [ID]
    // The change, by the row's [ID]: statements apart by "; ". A row without
    // actions, which the pages of actions would read and name.
    QTest::addColumn<QString>("fault");
    const QString issue = QStringLiteral("SELECT MIN([ID]) FROM [Audit Issues] WHERE [Cleared]=0");
    const QString issueText = QStringLiteral("SELECT [Details] FROM [Audit Issues] WHERE [ID]=%1");
    QTest::newRow("issue type text") << "Audit Issues" << issue << issueText
                                     << "SELECT 'documents/aissues.html'"
                                     << "DELETE FROM [Actions] WHERE [Audit Issue ID]=%1; "
                                        "UPDATE [Audit Issues] SET [Type]='x' WHERE [ID]=%1";
    QTest::newRow("issue type of another list")
        << "Audit Issues" << issue << issueText << "SELECT 'documents/aissues.html'"
        << "UPDATE [Audit Issues] SET [Type]=(SELECT MIN([ID]) FROM [Groups] WHERE [Group Type]<>'AIT') WHERE [ID]=%1";
    // As the list's window does: the issue type is deleted, its issues stay.
    QTest::newRow("issue type deleted")
        << "Audit Issues" << issue << issueText << "SELECT 'documents/aissues.html'"
        << "DELETE FROM [Groups] WHERE [ID]=(SELECT [Type] FROM [Audit Issues] WHERE [ID]=%1)";
    QTest::newRow("issue of a completed audit, type Null")
        << "Audit Issues"
        << "SELECT MIN(i.[ID]) FROM [Audit Issues] i JOIN [Audit] a ON a.[ID]=i.[Audit ID] WHERE a.[Audit Complete]<>0 "
           "AND a.[Auditor]<>'?'"
        << issueText << "SELECT 'audit/acp' || [Audit ID] || '.html' FROM [Audit Issues] WHERE [ID]=%1"
        << "DELETE FROM [Actions] WHERE [Audit Issue ID]=%1; UPDATE [Audit Issues] SET [Type]=NULL WHERE [ID]=%1";
    QTest::newRow("agenda item's meeting text")
        << "Agenda" << "SELECT MIN([ID]) FROM [Agenda] WHERE [Meeting ID] IN (SELECT [ID] FROM [Meeting])"
        << "SELECT [Title] FROM [Agenda] WHERE [ID]=%1"
        << "SELECT 'meetings/m' || [Meeting ID] || '.html' FROM [Agenda] WHERE [ID]=%1"
        << "DELETE FROM [Actions] WHERE [Agenda ID]=%1 AND [Audit]=0; "
           "UPDATE [Agenda] SET [Meeting ID]='x' WHERE [ID]=%1";
}

void TestWholePages::rowNoPageShowsIsNamed()
{
    QFETCH(QString, table);
    QFETCH(QString, pick);
    QFETCH(QString, shown);
    QFETCH(QString, page);
    QFETCH(QString, fault);
    QTemporaryDir work;
    const QString generated = work.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, work.filePath(QStringLiteral("good")), {});
    if (QTest::currentTestFailed())
        return;
    OpenCopy(generated, work.filePath(QStringLiteral("system.db")));
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Email System]=3"));
    const qint32 id = number(pick);
    QVERIFY2(id > 0, qPrintable(pick));
    const QString text = scalar(shown.arg(id)).toString();
    const QString file = scalar(page.arg(id)).toString();
    QVERIFY(!text.isEmpty() && !file.isEmpty());
    const QString good = work.filePath(QStringLiteral("good"));
    publishToFolder(good);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(),
             qPrintable(publish::PublishRun.PublishErrors.join(QLatin1Char('\n'))));
    QVERIFY2(QString::fromUtf8(readAll(good + QLatin1Char('/') + file)).contains(publish::HtmlEscape(text)),
             qPrintable(file));
    // The row among those a note names: "[table] ([ID] 1; [ID] 4 and 2 more)".
    const QString row = QStringLiteral("[%1] (").arg(table);
    const QRegularExpression key(QStringLiteral("\\[ID\\] %1[;) ]").arg(id));
    const auto naming = [&](const QStringList& notes) {
        qsizetype n = 0;
        for (const QString& note : notes)
            n += note.contains(row) && note.contains(key);
        return n;
    };
    QCOMPARE(naming(publish::PublishRun.PublishNotices), 0);

    for (const QString& statement : fault.arg(id).split(QStringLiteral("; ")))
        dba::DBAConnection->Execute(statement);
    const QString faulty = work.filePath(QStringLiteral("faulty"));
    publishToFolder(faulty);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(),
             qPrintable(publish::PublishRun.PublishErrors.join(QLatin1Char('\n'))));
    QVERIFY2(!QString::fromUtf8(readAll(faulty + QLatin1Char('/') + file)).contains(publish::HtmlEscape(text)),
             "the row is still shown");
    const QStringList notes = publish::PublishRun.PublishNotices;
    QVERIFY2(naming(notes) == 1, qPrintable(row + QStringLiteral("\n---\n") + notes.join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

QTEST_MAIN(TestWholePages)
#include "tst_wholepages.moc"
