// Runs one measured action of the program on the database of the data
// source and prints how long it took, for bench/run.sh:
//
//   vorn_bench full          every section published, as "/p" does
//   vorn_bench one ID        process ID's title changed and saved as the
//                            editor saves it, then the flagged sections published
//   vorn_bench scan          the status scan in report-only mode
//   vorn_bench startup       start-up to the shown main window, signed in as
//                            VORN_BENCH_USER (ADMIN) with VORN_BENCH_PASSWORD
//
// Output: one line "<action> <milliseconds> ms <peak memory> KB". The start-up is the same as
// the program's own: the same services, features and start-up steps.
#include "app/login.h"
#include "app/startup.h"
#include "app/ui/wiring.h"
#include "changes/changecontrol.h"
#include "core/registry.h"
#include "core/services.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/run.h"
#include "quality/processes.h"
#include "scan/run.h"

#include <QApplication>
#include "platform/database.h"
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QElapsedTimer clock_;

// The action's time and the process's peak memory so far.
void report(const char* action, qint64 ms)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %lld ms %ld KB\n", action, static_cast<long long>(ms), usage.ru_maxrss);
    std::fflush(stdout);
}

// The change of one process as the editor saves it: a new title.
int changeOneProcess(qint32 id)
{
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    if (!dba::GetQualityProcedures(stored)) {
        std::fprintf(stderr, "vorn_bench: no process %d\n", id);
        return 1;
    }
    vrn_quality::ProcessEdits edits = vrn_quality::EditsAsStored(stored);
    edits.title += QStringLiteral(" (changed)");
    const QDateTime now = QDateTime::currentDateTime();
    vrn_changes::ChangeSummary summary;
    summary.revision = vrn_quality::RevisionOnSave(stored);
    summary.itemId = id;
    summary.processFlag = 1;
    summary.details = QStringLiteral("Title changed for the benchmark. ");
    summary.stampedAt = now;
    const auto outcome = vrn_quality::SaveChanged(stored, edits, summary, QStringLiteral("ADMIN"), now);
    if (!outcome.saved) {
        std::fprintf(stderr, "vorn_bench: %s\n", qPrintable(outcome.error));
        return 1;
    }
    clock_.restart();
    const bool ok = publish::PublishQualitySystem(false, false);
    report("one", clock_.elapsed());
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    clock_.start();
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString action = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool startup = action == QLatin1String("startup");
    if (!startup && action != QLatin1String("full") && action != QLatin1String("one")
        && action != QLatin1String("scan")) {
        std::fprintf(stderr, "usage: vorn_bench full | one ID | scan | startup\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VORN"));
    vrn_main::InstallUiServices();
    vrn_main::InstallPrompter(std::make_unique<platform::ConsolePrompter>());
    vrn_main::StartupHooks hooks;
    vrn_main::SetUiStartupHooks(hooks);

    // The publishing actions and the scan ride the "/p" road (no login, no
    // window) with their own run in place of the full publish.
    int status = 0;
    // VORN_SQL_LOG=file: every statement of the run, one a line, for finding
    // the queries that a run repeats.
    static FILE* sqlLog =
        qEnvironmentVariableIsSet("VORN_SQL_LOG") ? std::fopen(qgetenv("VORN_SQL_LOG").constData(), "w") : nullptr;
    if (sqlLog)
        platform::Connection::SetStatementLog([](const QString& sql) {
            std::fprintf(sqlLog, "%s\n", sql.simplified().toUtf8().constData());
        });
    if (!startup) {
        const qint32 id = argc > 2 ? qint32(QByteArray(argv[2]).toInt()) : 1;
        vrn_main::Features().SetUnattendedPublish([&]() -> int {
            if (action == QLatin1String("one"))
                return changeOneProcess(id);
            if (action == QLatin1String("scan")) {
                clock_.restart();
                qint32 meetingId = 0;
                vrn_scan::RunStatusScan(false, meetingId, nullptr, nullptr);
                report("scan", clock_.elapsed());
                return 0;
            }
            clock_.restart();
            const int result = publish::PublishFromCommandLine();
            report("full", clock_.elapsed());
            return result;
        });
        const auto outcome = vrn_main::Main({QStringLiteral("vorn_bench"), QStringLiteral("/p")}, hooks);
        return outcome.exitStatus;
    }

    // Start-up: the login answered at once, the clock stopped when the start
    // has handed over to the event loop and the events it queued have run.
    const QString user = qEnvironmentVariable("VORN_BENCH_USER", QStringLiteral("ADMIN"));
    const QString password = qEnvironmentVariable("VORN_BENCH_PASSWORD", QStringLiteral("VORN"));
    hooks.login = [&] {
        if (vrn_main::StartLogin(user, password, false, {}) != vrn_main::LoginOutcome::SignedIn) {
            status = 1;
            return false;
        }
        return true;
    };
    const auto outcome = vrn_main::Main({QStringLiteral("vorn_bench")}, hooks);
    if (status != 0 || !outcome.runEventLoop) {
        std::fprintf(stderr, "vorn_bench: the start-up did not reach the main window\n");
        return 1;
    }
    QTimer::singleShot(0, [] {
        report("startup", clock_.elapsed());
        // exit, not quit: quit would ask the main window to close first.
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}
