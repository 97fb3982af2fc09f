#include "app/startup.h"
#include "app/ui/wiring.h"
#include "core/services.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QByteArray>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cron starts a job without a session, so without the runtime folder Qt
// expects: a private folder of the job's own in its home takes its place.
// One that is not a folder of this user with no rights for others is not
// used, and Qt then says so itself.
void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return;
    const QByteArray cache = home + "/.cache";
    const QByteArray own = cache + "/vorn-runtime";
    ::mkdir(cache.constData(), 0700);
    ::mkdir(own.constData(), 0700);
    struct stat st {};
    if (::lstat(own.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", own);
}

} // namespace

int main(int argc, char** argv)
{
    // The embedded browser's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A "/p" run shows no window, so it needs no display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool unattended = vrn_main::ParseCommandSwitches(args).publish;
    if (unattended && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (unattended)
        provideRuntimeFolder();

    // The embedded browser shares its drawing context with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The user's data folder (the debug log) is ~/.local/share/VORN.
    QCoreApplication::setApplicationName(QStringLiteral("VORN"));
    QCoreApplication::setApplicationVersion(vrn_main::ProgramVersion());

    // What the start hands over to: the first-run wizard, the login, the main
    // window and the quiet publish run (see app/startup.h).
    vrn_main::InstallUiServices();
    // Nobody answers a box in a "/p" run: each goes to standard error and
    // takes its default button.
    if (unattended)
        vrn_main::InstallPrompter(std::make_unique<platform::ConsolePrompter>());
    vrn_main::StartupHooks hooks;
    vrn_main::SetUiStartupHooks(hooks);

    const vrn_main::StartupOutcome outcome = vrn_main::Main(QCoreApplication::arguments(), hooks);
    if (!outcome.runEventLoop)
        return outcome.exitStatus;
    return QApplication::exec();
}
