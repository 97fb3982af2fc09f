#include "app/startup.h"

#include <QApplication>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The embedded browser's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    // The user's data folder (the debug log) is ~/.local/share/VORN.
    QCoreApplication::setApplicationName(QStringLiteral("VORN"));
    QCoreApplication::setApplicationVersion(vrn_main::ProgramVersion());

    // What the start hands over to: the first-run wizard, the login, the main
    // window and the quiet publish run. Each is installed here as it exists;
    // an empty hook takes its neutral road (see app/startup.h).
    vrn_main::StartupHooks hooks;

    const vrn_main::StartupOutcome outcome = vrn_main::Main(QCoreApplication::arguments(), hooks);
    if (!outcome.runEventLoop)
        return outcome.exitStatus;
    return QApplication::exec();
}
