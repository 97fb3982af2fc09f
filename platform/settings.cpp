#include "platform/settings.h"
#include "platform/prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QSet>
#include <QTemporaryFile>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {
// One INI file per application title: ~/.config/VORN/<title>.ini.
QString storeKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// What this run has learnt about the store: the files it cannot write (told
// once each), the values kept in memory instead, and what the user was told.
struct StoreState {
    QSet<QString> unwritable;
    QHash<QString, QString> unsaved; // file + '|' + section/key -> value
    QStringList told;
};

StoreState& state()
{
    static StoreState s;
    return s;
}

QString memoryKey(const QString& file, const QString& section, const QString& key)
{
    return file + QLatin1Char('|') + storeKey(section, key);
}

void tell(const QString& text)
{
    state().told << text;
    prompter().MsgBox(text, Buttons::OK, Icon::Exclamation, AppTitle());
}

// Why the store's file cannot be written, in plain words; empty when it can.
QString whyNotWritable(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    if (info.exists()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return f.errorString().toLower();
        return {};
    }
    QTemporaryFile probe(folder + QStringLiteral("/XXXXXX.probe"));
    if (!probe.open())
        return QStringLiteral("nothing can be written in the folder %1 (%2)")
            .arg(QDir::toNativeSeparators(folder), probe.errorString().toLower());
    return {};
}

void reportUnwritable(const QString& file, const QString& reason)
{
    if (state().unwritable.contains(file))
        return;
    state().unwritable.insert(file);
    tell(QStringLiteral("VORN cannot save its settings in %1: %2. Settings changed from now on "
                        "are kept only until VORN ends.")
             .arg(QDir::toNativeSeparators(file), reason));
}

// A section or value name as the store's file writes it: "%20" for a
// blank, "%U0142" for a character beyond Latin-1, "\\" for "/".
QString unescapedName(QByteArrayView name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name.at(i);
        bool ok = false;
        if (c == '%' && i + 5 < name.size() && name.at(i + 1) == 'U') {
            const ushort u = QByteArray(name.sliced(i + 2, 4).data(), 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(u);
                i += 5;
                continue;
            }
        }
        if (c == '%' && i + 2 < name.size()) {
            const ushort b = QByteArray(name.sliced(i + 1, 2).data(), 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(b);
                i += 2;
                continue;
            }
        }
        out += c == '\\' ? QLatin1Char('/') : QLatin1Char(c);
    }
    return out;
}

// The text of a value as its line in the file has it, after the "=": the
// store's own reading takes a text with a comma for a list and loses the
// blanks around each comma. Empty when no line holds the value.
std::optional<QString> writtenText(const QString& file, const QString& section, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString wanted = storeKey(section, key);
    QString current;
    std::optional<QString> found;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            current = unescapedName(QByteArrayView(line).sliced(1, (close < 0 ? line.size() : close) - 1));
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && current + QLatin1Char('/') + unescapedName(line.left(eq).trimmed()) == wanted)
            found = QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return found;
}

QString storeFile(const QString& appTitle)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), appTitle)
        .fileName();
}

} // namespace

QString GetSetting(const QString& appTitle, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), appTitle);
    const auto kept = state().unsaved.constFind(memoryKey(s.fileName(), section, key));
    if (kept != state().unsaved.constEnd())
        return *kept;
    const QVariant v = s.value(storeKey(section, key));
    if (!v.isValid())
        return defaultValue;
    // A hand-edited value with an unquoted comma reads as a list; it is
    // given back as written.
    if (v.typeId() == QMetaType::QStringList) {
        if (const std::optional<QString> written = writtenText(s.fileName(), section, key))
            return *written;
        return v.toStringList().join(QLatin1Char(','));
    }
    return v.toString();
}

void SaveSetting(const QString& appTitle, const QString& section, const QString& key,
                 const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        throw std::runtime_error("Invalid procedure call or argument");
    QString file;
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), appTitle);
        file = s.fileName();
        if (!state().unwritable.contains(file)) {
            s.setValue(storeKey(section, key), value);
            s.sync();
            if (s.status() == QSettings::NoError) {
                state().unsaved.remove(memoryKey(file, section, key));
                return;
            }
            QString reason = whyNotWritable(file);
            if (reason.isEmpty())
                reason = s.status() == QSettings::FormatError
                             ? QStringLiteral("the file cannot be read")
                             : QStringLiteral("the file cannot be written");
            reportUnwritable(file, reason);
        }
    }
    state().unsaved.insert(memoryKey(file, section, key), value);
}

void CheckSettingsStore(const QString& appTitle)
{
    const QString file = storeFile(appTitle);
    if (QFileInfo(file).isFile()) {
        QSettings::Status status = QSettings::NoError;
        {
            QSettings s(file, QSettings::IniFormat);
            s.allKeys(); // reads the file
            status = s.status();
        }
        if (status != QSettings::NoError) {
            // Kept for whoever wants to look into it; never read again.
            const QString aside = file + QStringLiteral(".unreadable-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QFile unreadable(file);
            if (unreadable.rename(aside)) {
                QFile fresh(file);
                if (fresh.open(QIODevice::WriteOnly))
                    fresh.close();
                tell(QStringLiteral("VORN could not read its settings file %1. It was moved to %2, "
                                    "and VORN starts with new settings.")
                         .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside)));
            } else {
                reportUnwritable(file, QStringLiteral("the file cannot be read, and it cannot be moved "
                                                      "aside (%1)")
                                           .arg(unreadable.errorString().toLower()));
                return;
            }
        }
    }
    const QString reason = whyNotWritable(file);
    if (!reason.isEmpty())
        reportUnwritable(file, reason);
}

QStringList SettingsStoreProblems() { return state().told; }

void ResetSettingsStore() { state() = StoreState(); }

bool SettingToBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    bool good = true;
    bool result = false;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        result = true;
    } else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        result = false;
    } else {
        // A number in the user's notation or in the plain one.
        double d = QLocale().toDouble(t, &good);
        if (!good)
            d = QLocale::c().toDouble(t, &good);
        result = good && d != 0.0;
    }
    if (ok)
        *ok = good;
    return result;
}

} // namespace platform
