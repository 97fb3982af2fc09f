// Publishes a small quality system into the folder named on the command line,
// as "vorn /p" does, for the browser test of the published site.
#include "core/state.h"
#include "core/helpers.h"
#include "data/records.h"
#include "publish/writer.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: publish_browser_site OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    testsupport::IsolateEnvironment();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    testsupport::TemplateCopy db;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    db.exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1', "
                           "[Company Name] = 'Qualitätshandbuch Łódź & Söhne', [Contact] = 'Zoë Kowalczyk', "
                           "[Email Address] = 'qa@example.test', "
                           "[Printed Message] = 'Uncontrolled copy' WHERE [ID] = 1")
                .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''"))));
    db.exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Auditor], [Audit Date], [Audit Complete]) "
                           "VALUES (1, 'ADMIN', '%1', 0)")
                .arg(yesterday));

    vrn_main::Company.SysSettings.ID = 1;
    if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
        return 2;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::Startup.PublishOnStart = true;
    publish::HTML_Init();
    return publish::PublishFromCommandLine();
}
