#include "data/systemsettings.h"

#include <algorithm>

namespace dba {

const Table<SystemSettingsRecord>& SystemSettingsTable()
{
    using R = SystemSettingsRecord;
    static const Table<R> t{QStringLiteral("System Settings"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("DbVersion"), &R::DbVersion},
                             {QStringLiteral("Company Name"), &R::CompanyName},
                             {QStringLiteral("Address"), &R::Address},
                             {QStringLiteral("Contact"), &R::Contact},
                             {QStringLiteral("ISO Registration"), &R::ISORegistration},
                             {QStringLiteral("Telephone Number"), &R::TelephoneNumber},
                             {QStringLiteral("Fax Number"), &R::FaxNumber},
                             {QStringLiteral("Email Address"), &R::EmailAddress},
                             {QStringLiteral("Database Connection"), &R::DatabaseConnection},
                             {QStringLiteral("Database Password"), &R::DatabasePassword},
                             {QStringLiteral("Offline Files"), &R::OfflineFiles},
                             {QStringLiteral("OnLine Files"), &R::OnLineFiles},
                             {QStringLiteral("Scheme"), &R::Scheme},
                             {QStringLiteral("Default Audit Frequency"), &R::DefaultAuditFrequency},
                             {QStringLiteral("StyleSheet"), &R::StyleSheet},
                             {QStringLiteral("Internet"), &R::Internet},
                             {QStringLiteral("PublishURL"), &R::PublishURL},
                             {QStringLiteral("Publish Option"), &R::PublishOption},
                             {QStringLiteral("Email System"), &R::EmailSystem},
                             {QStringLiteral("Importance"), &R::Importance},
                             {QStringLiteral("HTML Format"), &R::HTMLFormat},
                             {QStringLiteral("MAPI UserName"), &R::MAPIUserName},
                             {QStringLiteral("MAPI Password"), &R::MAPIPassword},
                             {QStringLiteral("SMTP Server"), &R::SMTPServer},
                             {QStringLiteral("SMTP Email"), &R::SMTPEmail},
                             {QStringLiteral("Printed Message"), &R::PrintedMessage},
                             {QStringLiteral("FC Cols"), &R::FCCols},
                             {QStringLiteral("FC Rows"), &R::FCRows},
                             {QStringLiteral("Attempt Loop"), &R::AttemptLoop},
                             {QStringLiteral("Default Action Completion"), &R::DefaultActionCompletion},
                             {QStringLiteral("Default Revision"), &R::DefaultRevision},
                             {QStringLiteral("Custom Title"), &R::CustomTitle},
                             {QStringLiteral("Custom Scope"), &R::CustomScope},
                             {QStringLiteral("Custom Justification"), &R::CustomJustification},
                             {QStringLiteral("Custom Main"), &R::CustomMain},
                             {QStringLiteral("Custom Label"), &R::CustomLabel},
                             {QStringLiteral("Custom Ownership"), &R::CustomOwnership},
                             {QStringLiteral("Use Revisions"), &R::UseRevisions},
                             {QStringLiteral("DisableRememberPwd"), &R::DisableRememberPwd},
                             {QStringLiteral("Tavrin Account"), &R::TavrinAccount},
                             {QStringLiteral("Forms Register"), &R::FormsRegister},
                             {QStringLiteral("Custom Page"), &R::CustomPage},
                             {QStringLiteral("Compatibility"), &R::Compatibility},
                             {QStringLiteral("IncludeDraft"), &R::IncludeDraft},
                             {QStringLiteral("StyleSheetPrint"), &R::StyleSheetPrint},
                             {QStringLiteral("CustomiseMenu"), &R::CustomiseMenu},
                             {QStringLiteral("DefaultHeading"), &R::DefaultHeading}}};
    return t;
}

qint16 Bounded(qint16 value, SettingRange range)
{
    return std::clamp(value, range.least, range.most);
}

SystemSettingsRecord WithinRanges(SystemSettingsRecord settings)
{
    settings.FCCols = Bounded(settings.FCCols, FlowChartColumnsRange);
    settings.FCRows = Bounded(settings.FCRows, FlowChartRowsRange);
    settings.DefaultAuditFrequency = Bounded(settings.DefaultAuditFrequency, AuditFrequencyRange);
    settings.DefaultActionCompletion = Bounded(settings.DefaultActionCompletion, ActionCompletionRange);
    settings.DefaultRevision = Bounded(settings.DefaultRevision, DefaultRevisionRange);
    return settings;
}

} // namespace dba
