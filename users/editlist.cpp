/*
 * Turns the rows of a closed list editor into changes of [Groups]. SaveListRows works in two
 * passes: the first picks the rows to write and shows the refusals, the second writes them inside
 * one transaction and repeats the use check there. Both passes rest on the same count of referring
 * rows; outside the transaction a failed count becomes InUse::Unknown, inside it the exception
 * leaves the transaction body. Picture paths take their stored form through a separate function
 * that cuts off the output folder.
 */
#include "users/editlist.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "data/forms.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "users/lists.h"

#include <QDir>

namespace vrn_users {

namespace {
// The table and column of every row that names an item of a list.
struct Reference {
    const char* table;
    const char* column;
};

// A new list kind needs a case here: without one there is nothing to count, and its items pass as
// unused and can be deleted. Training types are named by two tables, and a hit in either keeps the
// item.
std::vector<Reference> references(int kind)
{
    switch (kind) {
    case AuditIssueTypes: return {{"Audit Issues", "Type"}};
    case FormGroups: return {{"Forms", "GroupID"}};
    case ActionTypes: return {{"Actions", "ActionType"}};
    case KeySuccessFactors: return {{"Audit Checklist", "KSF"}};
    case AuditStatuses: return {{"Audit", "Status"}};
    case TrainingTypes: return {{"Ownership", "TrainingGroup"}, {"Training", "Level ID"}};
    case FlowChartItemTypes: return {{"Flow Chart", "FlowChart Item Type"}};
    default: return {};
    }
}

QString comparable(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One replace pass only halves a run of slashes, so it repeats until none is left: "a////b"
    // becomes "a//b", then "a/b".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}
} // namespace

QString EditListTitle(int kind)
{
    // Indexed by kind, so the order must follow GroupListKind; a new kind also moves the bound of
    // 6 below.
    static const char* const titles[] = {"Edit Audit Issue Types",   "Edit Form Types",
                                         "Edit Action Types",        "Edit Key Success Factors",
                                         "Edit Audit Status types",  "Edit Training Types",
                                         "Edit Flowchart Item Types"};
    if (kind < 0 || kind > 6)
        return {};
    return QLatin1String(titles[kind]);
}

namespace {
// Whether a row of the system names the item; throws when that cannot be read.
bool usedBySomeRow(int kind, qint32 id)
{
    // Thrown as a DbError so that ItemInUse reports a closed connection as Unknown instead of
    // using a null pointer.
    if (!dba::DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    for (const Reference& r : references(kind)) {
        // For action types and id 7 this reads SELECT COUNT(*) AS [n] FROM [Actions] WHERE
        // [ActionType]=7.
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS [n] FROM [%1] WHERE [%2]=%3")
                .arg(QLatin1String(r.table), QLatin1String(r.column), QString::number(id)));
        if (rs->Value(QStringLiteral("n")).toLongLong() > 0)
            return true;
    }
    return false;
}

QString inUseText(const QStringList& names)
{
    return QStringLiteral("The following item is in use in the Quality System and could therefore not be "
                          "deleted: \r\n")
           + names.join(QStringLiteral("\r\n"));
}
} // namespace

InUse ItemInUse(int kind, qint32 id)
{
    try {
        return usedBySomeRow(kind, id) ? InUse::Yes : InUse::No;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return InUse::Unknown;
    }
}

dba::GroupsRecord ShownListItem(int kind, qint32 id, const QString& name, const QString& picture)
{
    dba::GroupsRecord g;
    g.ID = id;
    g.GroupName = name;
    g.GroupType = GroupTypeCode(kind);
    g.GraphicFile = picture;
    return g;
}

// Refused deletions do not make the result false; that is kept for a failed transaction. When no
// row is left to write, it returns early and does not touch *gone.
bool SaveListRows(int kind, const std::vector<ListRow>& rows, QStringList* gone, const QStringList& passBy)
{
    const QString code = GroupTypeCode(kind);
    // The deletions are looked at first, with their messages, so that no
    // message waits for the user while the database is held.
    std::vector<const ListRow*> writes;
    for (const ListRow& row : rows) {
        if (row.mark == QLatin1String("Del")) {
            // Without an [ID] the row was added and deleted in the same window, so [Groups] holds
            // nothing to remove.
            if (row.id.isEmpty())
                continue;
            const InUse use = ItemInUse(kind, row.id.toInt());
            if (use == InUse::Yes) {
                platform::Message(inUseText({row.name}));
                continue;
            }
            // A lookup that failed proves nothing: keep the item.
            if (use == InUse::Unknown) {
                platform::Message(QStringLiteral("The following item could not be checked for use "
                                                 "and was therefore not deleted: \r\n")
                                  + row.name);
                continue;
            }
        } else if (row.mark != QLatin1String("New") && row.mark != QLatin1String("N+I")
                   && row.mark != QLatin1String("Img")) {
            continue;
        } else if (row.mark == QLatin1String("Img") && passBy.contains(row.id)) {
            continue;
        }
        // These pointers refer to the caller's vector, which must stay unchanged until the
        // transaction has ended.
        writes.push_back(&row);
    }
    if (writes.empty())
        return true;

    // All the list's changes or none: a save that meets another user's lock
    // leaves the list as it was, and the same rows can be saved again.
    QStringList goneIds;
    bool goneTold = false;
    QStringList usedNow;
    const bool saved = dba::SaveInOneTransaction(QStringLiteral("The list could not be written."),
                                                 [&](platform::Connection& c, const dba::Written& written) {
        // The results start empty here, so that a repeated run of this body would not report an
        // item twice.
        goneIds.clear();
        goneTold = false;
        usedNow.clear();
        QStringList goneNames;
        for (const ListRow* row : writes) {
            if (row->mark == QLatin1String("Del")) {
                // Under the write lock: another user may have given the item
                // to a row since it was looked at; it then stays.
                if (usedBySomeRow(kind, row->id.toInt())) {
                    usedNow << row->name;
                    continue;
                }
                // One another user deleted meanwhile is gone as asked.
                c.Execute(QStringLiteral("DELETE FROM [Groups] WHERE [ID] = ?"), nullptr, {row->id.toInt()});
            } else if (row->mark == QLatin1String("Img")) {
                // The two records can differ in the picture and the user name alone, so the name
                // shown in the window is not written as a change.
                const dba::GroupsRecord shown = ShownListItem(kind, row->id.toInt(), row->name, row->shownPicture);
                dba::GroupsRecord g = shown;
                g.GraphicFile = row->picture;
                g.UserID = vrn_main::Session.CurrentUserName;
                try {
                    dba::WriteChanged(c, dba::GroupsTable(), shown, g);
                } catch (const platform::DbError& e) {
                    // The vanished row is recognised by its exact text; any other database error
                    // ends the save at once.
                    if (e.description() != dba::RowGoneText)
                        throw;
                    // Told once for all, after the rest was looked at.
                    goneIds << row->id;
                    goneNames << row->name;
                }
            } else {
                dba::GroupsRecord g;
                g.GroupName = row->name;
                g.GroupType = code;
                // The mark decides, not the field: a "New" row is stored without a picture even if
                // row.picture is filled.
                g.GraphicFile = row->mark == QLatin1String("N+I") ? row->picture : QString();
                written(dba::InsertGroups(g, true));
            }
        }
        // Set before the throws below, which end the body; it later tells this failure from other
        // causes.
        goneTold = !goneNames.isEmpty();
        if (goneNames.size() == 1)
            throw platform::DbError(QString(dba::RowGoneText));
        if (!goneNames.isEmpty())
            throw platform::DbError(QString(dba::RowsGoneText).arg(goneNames.join(QStringLiteral("\r\n"))));
    });
    // If the pictures of items 4 and 9 met deleted rows, the caller gets both ids and can hand
    // them back as passBy. After a failure of another kind the list is emptied, since ids gathered
    // so far were never told to the user.
    if (gone)
        *gone = !saved && goneTold ? goneIds : QStringList();
    if (!saved)
        return false;
    // Shown after the transaction, so the database is not held while the user reads it.
    if (!usedNow.isEmpty())
        platform::Message(inUseText(usedNow));
    return true;
}

QString StoredPicturePath(const QString& path)
{
    if (vrn_main::Company.SysSettings.OnLineFiles.trimmed().isEmpty())
        return path;
    const QString root = comparable(vrn_main::OutputRoot());
    const QString p = comparable(path);
    // Case is ignored, and a path no longer than the root has nothing below it to store. With a
    // root of D:/Out/ the path d:\out\pics\a.png matches, and dropping 7 characters leaves
    // pics/a.png. The shortened form has forward slashes, while a path returned unchanged keeps
    // its own.
    if (root.isEmpty() || root.size() >= p.size() || !p.startsWith(root, Qt::CaseInsensitive))
        return path;
    return p.mid(root.size());
}

} // namespace vrn_users
