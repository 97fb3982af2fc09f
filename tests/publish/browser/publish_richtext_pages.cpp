// Publishes a quality system whose controlled documents hold the given rich
// texts, as "vorn /p" does, for the browser test that compares each text read
// on its own with the document page made from it:
//
//   publish_richtext_pages TEXTS.json OUTPUT-FOLDER
//
// TEXTS.json is an array of strings. Text k becomes the body of an approved
// document published as documents/rt<k>.html; nothing else is on the site.
#include "core/helpers.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/records.h"
#include "pages/publishsteps.h"
#include "publish/writer.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cstdio>

namespace {

// An SQL literal of any text: its UTF-8 bytes in hex, so that no quote,
// control character or invalid sequence changes the statement.
QString textLiteral(const QString& text)
{
    return QStringLiteral("CAST(X'") + QString::fromLatin1(text.toUtf8().toHex()) + QStringLiteral("' AS TEXT)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: publish_richtext_pages TEXTS.json OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    testsupport::IsolateEnvironment();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs("publish_richtext_pages: cannot read the texts\n", stderr);
        return 2;
    }
    const QJsonArray texts = QJsonDocument::fromJson(file.readAll()).array();
    if (texts.isEmpty()) {
        std::fputs("publish_richtext_pages: no texts\n", stderr);
        return 2;
    }
    testsupport::TemplateCopy db;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    db.exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = %1 WHERE [ID] = 1").arg(textLiteral(folder)));
    // A statement for each hundred texts: each exec is a transaction of its own.
    for (qsizetype first = 0; first < texts.size(); first += 100) {
        QStringList rows;
        for (qsizetype k = first; k < std::min(first + 100, texts.size()); ++k)
            rows << QStringLiteral("(%1, 'Text %1', 'rt%1.html', 1, %2, 1, 1, 0)").arg(k).arg(textLiteral(texts.at(k).toString()));
        db.exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], "
                               "[Details], [Revision], [Approved], [Draft]) VALUES ")
                + rows.join(QLatin1Char(',')));
    }
    vrn_pages::RegisterPublishSteps(vrn_main::Features());

    vrn_main::Company.SysSettings.ID = 1;
    if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
        return 2;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Startup.PublishOnStart = true;
    publish::HTML_Init();
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    return publish::PublishFromCommandLine();
}
