#include "data/checklist.h"

namespace dba {

const Table<AuditChecklistRecord>& AuditChecklistTable()
{
    using R = AuditChecklistRecord;
    static const Table<R> t{QStringLiteral("Audit Checklist"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("AuditText"), &R::AuditText},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("Measurement Name"), &R::MeasurementName},
                             {QStringLiteral("Target Level"), &R::TargetLevel},
                             {QStringLiteral("High"), &R::High},
                             {QStringLiteral("Low"), &R::Low},
                             {QStringLiteral("Goal"), &R::Goal},
                             {QStringLiteral("KSF"), &R::KSF},
                             {QStringLiteral("High Target"), &R::HighTarget},
                             {QStringLiteral("Low Target"), &R::LowTarget},
                             {QStringLiteral("Critical Level"), &R::CriticalLevel},
                             {QStringLiteral("Breach"), &R::Breach},
                             {QStringLiteral("Audit Date"), &R::AuditDate}}};
    return t;
}

const Table<CheckListCompletionRecord>& CheckListCompletionTable()
{
    using R = CheckListCompletionRecord;
    static const Table<R> t{QStringLiteral("Check List Completion"),
                            {
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Check List ID"), &R::CheckListID},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("OK"), &R::OK},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("ID"), &R::ID}},
                            Keying::Plain,
                            0,
                            [](const R& r) {
                                return QStringLiteral("[Audit ID] = %1 AND [Check List ID] = %2")
                                    .arg(r.AuditID)
                                    .arg(r.CheckListID);
                            }};
    return t;
}

} // namespace dba
