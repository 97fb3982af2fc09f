#pragma once
// Quality standards served and their clauses.
#include "data/engine.h"

namespace dba {

// [Purpose]: a quality standard and the organisation's certificate for it.
struct PurposeRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Title;
    QString CertificateNo;
};

const Table<PurposeRecord>& PurposeTable();
DBA_COMMON_FAMILY(Purpose)

// [Purpose Item]: a clause of a standard.
struct PurposeItemRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Clause;
    QString Title;
    QString Explanantion;
    QString Notes;
    qint32 PurposeID = 0;
};

const Table<PurposeItemRecord>& PurposeItemTable();
DBA_COMMON_FAMILY(PurposeItem)

} // namespace dba
