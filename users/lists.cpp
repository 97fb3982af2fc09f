/*
 * Reads the lookup lists and user names from the database and finds or loads the pictures of list
 * items. The two list readers share one pattern: collect rows until the end or the first
 * exception, pass its text to the caller, then close the recordset. Picture names are taken as
 * absolute paths or as relative to the output folder, after their backslashes are turned.
 */
#include "users/lists.h"

#include "core/helpers.h"
#include "data/forms.h"
#include "data/user.h"

#include <QDir>
#include <QFile>
#include <exception>

namespace vrn_users {

QString GroupTypeCode(int kind)
{
    // SaveListRows stores these codes and GroupItems filters by them, so a changed code would hide
    // the rows already stored.
    static const char* const codes[] = {"AIT", "FRM", "ACT", "KSF", "AST", "TNA", "FLO"};
    if (kind < 0 || kind > 6)
        return {};
    return QLatin1String(codes[kind]);
}

std::vector<GroupItem> GroupItems(int kind, QString* error)
{
    std::vector<GroupItem> items;
    dba::RecordsetPtr rs;
    try {
        if (dba::OpenGroups(rs, QStringLiteral("*"),
                            QStringLiteral("[Group Type]='") + dba::SQLQuote(GroupTypeCode(kind))
                                + QLatin1Char('\''))
            > 0) {
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                const dba::GroupsRecord g = dba::FetchGroups(rs);
                items.push_back({g.ID, g.GroupName, g.GraphicFile});
            }
        }
    } catch (const std::exception& e) {
        // Written on failure alone, so the caller should pass an empty string; the items read
        // before the failure are still returned.
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    // Placed after the catch so that it also runs when reading broke off; the pointer is null if
    // the open failed.
    if (rs)
        rs->Close();
    return items;
}

QStringList UserNames(const QString& criteria, const QString& order, QString* error)
{
    QStringList names;
    dba::RecordsetPtr rs;
    try {
        if (dba::OpenUser(rs, QStringLiteral("Name"), criteria, order) > 0) {
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                const QVariant v = rs->Value(QStringLiteral("Name"));
                // A null name ends the list: Ann, null, Bob returns just Ann, with the error text
                // set.
                if (v.isNull())
                    throw std::runtime_error("Invalid use of Null");
                names << v.toString();
            }
        }
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    if (rs)
        rs->Close();
    return names;
}

QString GroupImagePath(const QString& graphicFile)
{
    QString file = graphicFile;
    // With an output folder of D:\Out, icons\a.png becomes D:/Out/icons/a.png. Whether the file
    // exists is not looked at.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A picture chosen outside the output folder is kept with its full path.
    if (!file.isEmpty() && QDir::isAbsolutePath(file))
        return file;
    QString root = vrn_main::Company.SysSettings.OnLineFiles;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + file;
}

platform::ReadOutcome ReadGroupImage(const QString& graphicFile)
{
    // A list's pictures are small; this bounds what a misplaced file costs.
    constexpr qint64 MaxPictureBytes = 16 * 1024 * 1024;
    QString file = graphicFile;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (file.isEmpty() || QDir::isAbsolutePath(file)) {
        platform::ReadOutcome out;
        QFile in(file);
        if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
            out.error = file.isEmpty() ? QStringLiteral("no file") : in.errorString();
            return out;
        }
        out.kind = platform::EntryKind::File;
        // One byte beyond the bound is asked for: 16777216 bytes are accepted, while 16777217
        // prove the file too large without reading the rest.
        out.bytes = in.read(MaxPictureBytes + 1);
        if (out.bytes.size() > MaxPictureBytes) {
            // Dropped so that no cut-off picture is used. The kind is already File by then, so
            // callers must look at the error.
            out.bytes.clear();
            out.error = QStringLiteral("it is larger than %1 bytes: it was not read").arg(MaxPictureBytes);
        }
        return out;
    }
    return platform::ReadBelow(vrn_main::Company.SysSettings.OnLineFiles.trimmed(), QDir::cleanPath(file),
                               MaxPictureBytes);
}

} // namespace vrn_users
