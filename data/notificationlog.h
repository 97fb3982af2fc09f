#pragma once
// The queue of outgoing notices, kept as their history.
#include "data/engine.h"

namespace dba {

// [Notification Log]: one notice to one user; rows are never deleted.
struct NotificationLogRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Recipient;
    QString Msg;
    QDateTime Date = ZeroDate();
    bool Success = false;
    qint16 MsgType = 0;
    qint32 ItemID = 0;
    qint16 Attempts = 0;
    QString Attachment;
};

const Table<NotificationLogRecord>& NotificationLogTable();
DBA_GET(NotificationLog) DBA_OPEN(NotificationLog) DBA_UPDATE(NotificationLog)
DBA_INSERT(NotificationLog)

} // namespace dba
