/*
 * Describes the [Notification Log] table, pairing each column with its record member, as a single
 * object built on first use and shared by its callers.
 */
#include "data/notificationlog.h"

namespace dba {

const Table<NotificationLogRecord>& NotificationLogTable()
{
    using R = NotificationLogRecord;
    // [MsgType] and [Attempts] are held in 16 signed bits, so their values must not pass 32767,
    // while [Item ID] has 32 bits like the other row numbers.
    static const Table<R> t{QStringLiteral("Notification Log"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Recipient"), &R::Recipient},
                             {QStringLiteral("Msg"), &R::Msg},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("Success"), &R::Success},
                             {QStringLiteral("MsgType"), &R::MsgType},
                             {QStringLiteral("Item ID"), &R::ItemID},
                             {QStringLiteral("Attempts"), &R::Attempts},
                             {QStringLiteral("Attachment"), &R::Attachment}}};
    return t;
}

} // namespace dba
