// The flow-chart parts a run names as not written are parts a good run
// writes: a fault that keeps a process's page from being whole, while its
// chart is drawn whole later in the run, names no part the drawing never
// makes; nor does a chart drawn whole whose pages cannot all be written.
#include "../publishfixture.h"
#include "changesfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace changesfixture;
} // namespace

class TestNamedParts : public QObject {
    Q_OBJECT
private slots:
    void partsNamedAreThoseAGoodRunWrites_data();
    void partsNamedAreThoseAGoodRunWrites();
};

void TestNamedParts::partsNamedAreThoseAGoodRunWrites_data()
{
    QTest::addColumn<QString>("fault");   // %1: the process
    QTest::addColumn<QString>("blocked"); // a page a folder stands in the way of; %1: the first step of its chart
    QTest::newRow("link that cannot be read")
        << "INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES (%1, 'P', 'x', 'P')"
        << "";
    QTest::newRow("next audit that cannot be read")
        << "UPDATE [Quality Procedures] SET [Next Audit]='yesterday' WHERE [ID]=%1" << "";
    QTest::newRow("chart page that cannot be written") << "" << "fcharts/ch%1.html";
}

void TestNamedParts::partsNamedAreThoseAGoodRunWrites()
{
    QFETCH(QString, fault);
    QFETCH(QString, blocked);
    QTemporaryDir work;
    const QString generated = work.filePath(QStringLiteral("generated.db"));
    const QString good = work.filePath(QStringLiteral("good"));
    GenerateSystem(generated, good, {});
    if (QTest::currentTestFailed())
        return;
    OpenCopy(generated, work.filePath(QStringLiteral("good.db")));
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Email System]=3"));
    PublishInto(good, true);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(), qPrintable(publish::PublishRun.PublishErrors.join(QLatin1Char('\n'))));
    const qint32 process = busyProcess();
    QVERIFY(process > 0);
    dba::DBAConnection->Close();

    // A value of the process that cannot be read: its page is not whole.
    OpenCopy(generated, work.filePath(QStringLiteral("faulty.db")));
    const QString fresh = work.filePath(QStringLiteral("fresh"));
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Email System]=3, [OnLine Files]='%1'").arg(fresh));
    vrn_main::Company.SysSettings.OnLineFiles = fresh;
    if (!fault.isEmpty())
        dba::DBAConnection->Execute(fault.arg(process));
    QString blockedPage;
    if (!blocked.isEmpty()) {
        const qint32 first = number(
            QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1").arg(process));
        QVERIFY(first > 0);
        blockedPage = blocked.arg(first);
        QVERIFY(QFileInfo::exists(good + QLatin1Char('/') + blockedPage));
        QVERIFY(QDir().mkpath(fresh + QLatin1Char('/') + blockedPage));
    }
    PublishInto(fresh, true);
    const QStringList errors = publish::PublishRun.PublishErrors;
    QVERIFY2(!errors.isEmpty(), "the fault went unnoticed");
    const QString notWritten = QStringLiteral("Could not write the page \"");
    QStringList madeUp;
    for (const QString& line : errors)
        if (line.startsWith(notWritten)) {
            const QString page = line.mid(notWritten.size()).section(QLatin1Char('"'), 0, 0);
            const QString below = QDir(fresh).relativeFilePath(page);
            if (!QFileInfo::exists(good + QLatin1Char('/') + below))
                madeUp << below;
        }
    if (!blockedPage.isEmpty())
        QVERIFY2(errors.filter(notWritten + fresh + QLatin1Char('/') + blockedPage + QLatin1Char('"')).size() == 1,
                 qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(madeUp.isEmpty(), qPrintable(madeUp.join(QLatin1Char(' ')) + QStringLiteral("\n---\n") + errors.join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

QTEST_MAIN(TestNamedParts)
#include "tst_namedparts.moc"
