#pragma once
// The lookup lists kept in [Groups] and the user names, as the selection
// boxes of every window list them.
#include "platform/files.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vrn_users {

// The seven lookup lists; the number is the list's kind.
enum GroupListKind : int {
    AuditIssueTypes = 0,
    FormGroups = 1,
    ActionTypes = 2,
    KeySuccessFactors = 3,
    AuditStatuses = 4,
    TrainingTypes = 5,
    FlowChartItemTypes = 6
};
// The [Group Type] code of a kind ("AIT", "FRM", ...); empty for an unknown kind.
QString GroupTypeCode(int kind);

struct GroupItem {
    qint32 id = 0;
    QString name;
    QString graphicFile;
};

// The items of one list in the database's row order. A failure ends the list
// where it happened and leaves its description in *error.
std::vector<GroupItem> GroupItems(int kind, QString* error = nullptr);

// The [Name] of the users that the criteria select (empty: every user), in
// the order asked for (empty: none). A failure ends the list where it
// happened and leaves its description in *error.
QStringList UserNames(const QString& criteria, const QString& order, QString* error = nullptr);

// The file of an item's picture: [Graphic File] below the output folder, or
// the file itself where it was stored with its full path.
QString GroupImagePath(const QString& graphicFile);

// The bytes of an item's picture (GroupImagePath), up to a bound; one below
// the output folder is read without following a link or blocking, as every
// file there is. `error` says why nothing was read.
platform::ReadOutcome ReadGroupImage(const QString& graphicFile);

} // namespace vrn_users
