#include "core/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace vrn_main {


QString DebugLogPath()
{
    // The application's data folder (~/.local/share/VORN), whatever name the
    // running executable has.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/VORN/Debug.html");
}

QString DebugLogLine(const QDateTime& when, const QString& source, const QString& message)
{
    const QLocale loc;
    // The log is shown as a page: what was logged must not turn into markup.
    return loc.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + loc.toString(when.time(), QLocale::LongFormat) + QLatin1Char(' ')
           + source.toHtmlEscaped() + QLatin1Char(' ') + message.toHtmlEscaped()
           + QStringLiteral("<BR>");
}

void WriteDebugLog(const QString& source, const QString& message)
{
    if (!Startup.DebugMode)
        return;
    const QString path = DebugLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A log that cannot be written loses the line; the list still gets it.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write((DebugLogLine(QDateTime::currentDateTime(), source, message)
                 + QStringLiteral("\r\n"))
                    .toUtf8());
        f.close();
    }
    Startup.DebugLogList << message + QStringLiteral(" | ") + source;
}

void ClearDebugLog()
{
    QFile::remove(DebugLogPath());
}

QString CheckForUnloadedForms()
{
    static const QString loaded = QStringLiteral("Loaded | ");
    static const QString unloaded = QStringLiteral("UnLoaded | ");
    QString result;
    for (qsizetype i = 0; i < Startup.DebugLogList.size(); ++i) {
        if (!Startup.DebugLogList[i].startsWith(loaded))
            continue;
        const QString name = Startup.DebugLogList[i].mid(loaded.size());
        // Only an unload of this very window, after its load, counts.
        bool found = false;
        for (qsizetype j = i + 1; j < Startup.DebugLogList.size() && !found; ++j)
            found = Startup.DebugLogList[j] == unloaded + name;
        if (!found)
            result += QStringLiteral("<BR>") + name;
    }
    return result;
}

} // namespace vrn_main
