#pragma once
// Quality documents and the instructions of the processes' flow charts.
#include "data/engine.h"

namespace dba {

// [Documents]: the controlled quality documents.
struct DocumentsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString DocumentTitle;
    QString FileName;
    bool IncludeinQualityTree = false;
    QString Details;
    QDateTime CreationDate = ZeroDate();
    QDateTime LastEdited = ZeroDate();
    QString UserEdited;
    qint32 Revision = 0;
    bool Approved = false;
    QString Changes;
    bool Draft = false;
};

const Table<DocumentsRecord>& DocumentsTable();
DBA_COMMON_FAMILY(Documents)

// [Flow Chart]: one instruction of a process's flow chart, chained by
// [YesRef], [NoRef] and [NextRef].
struct FlowChartRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 ProcedureID = 0;
    QString Text;
    qint32 YesRef = 0;
    qint32 NoRef = 0;
    qint32 NextRef = 0;
    bool Start = false;
    QString Note;
    qint16 FlowChartItemType = 0;
};

const Table<FlowChartRecord>& FlowChartTable();
DBA_COMMON_FAMILY(FlowChart)

} // namespace dba
