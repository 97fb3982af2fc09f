// A page is written whole or named: a process whose date cannot be read is
// read by pages of every kind (its own, its audit form, the indexes, the
// audit plan, its chart and the chart's parts, the pages that link to it),
// and each page that then differs from what a good run of the same data
// writes is named among the run's errors; none shows an empty table in
// place of its rows without a word.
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

QTEST_MAIN(TestWholePages)
#include "tst_wholepages.moc"
