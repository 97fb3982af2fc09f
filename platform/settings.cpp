#include "platform/settings.h"

#include <QLocale>
#include <QSettings>
#include <stdexcept>

namespace platform {

namespace {
// One INI file per application title: ~/.config/VORN/<title>.ini.
QString storeKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

QString GetSetting(const QString& appTitle, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), appTitle);
    const QVariant v = s.value(storeKey(section, key));
    if (!v.isValid())
        return defaultValue;
    // A hand-edited value with an unquoted comma reads as a list; give it back as written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void SaveSetting(const QString& appTitle, const QString& section, const QString& key,
                 const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        throw std::runtime_error("Invalid procedure call or argument");
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), appTitle);
    if (!s.isWritable())
        throw std::runtime_error(
            QStringLiteral("The settings store %1 cannot be written").arg(s.fileName()).toStdString());
    s.setValue(storeKey(section, key), value);
    s.sync();
    if (s.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("The settings store %1 cannot be written").arg(s.fileName()).toStdString());
}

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
