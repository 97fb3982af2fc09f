#pragma once
// Approved forms and the lookup lists.
#include "data/engine.h"

namespace dba {

// [Forms]: the register of approved form files.
struct FormsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Title;
    qint32 Revision = 0;
    QString OldName;
    QString FileName;
    qint32 GroupID = 0;
    QDateTime FileDate = ZeroDate();
    bool Scalable = false;
    QString ImageFile;
    QString Description;
    bool Print = false;
    bool Discontinued = false;
    bool ContainsAddress = false;
    bool ContainsTelNo = false;
};

const Table<FormsRecord>& FormsTable();
DBA_COMMON_FAMILY(Forms)

// [Groups]: the items of the seven lookup lists, told apart by [Group Type]
// ("AIT", "FRM", "ACT", "KSF", "AST", "TNA", "FLO").
struct GroupsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString GroupName;
    QString GroupType;
    QString GraphicFile;
};

const Table<GroupsRecord>& GroupsTable();
DBA_COMMON_FAMILY(Groups)

} // namespace dba
