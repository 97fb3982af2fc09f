#pragma once
// Rows the process tests share.
#include "testsupport.h"

namespace qualitytest {

// An approving owner "BEA" of the process who has approved its changes.
inline void AddApprover(const testsupport::TemplateCopy& db, int processId)
{
    db.exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], [Changes Approved], "
                           "[Type]) VALUES (%1, 'BEA', 1, 1, 'P')")
                .arg(processId));
}

// Every later update of a process row fails, as a database that refuses
// the write would.
inline void RefuseProcessUpdates(const testsupport::TemplateCopy& db)
{
    db.exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON [Quality Procedures] "
                           "BEGIN SELECT RAISE(ABORT, 'process row refused'); END"));
}

} // namespace qualitytest
