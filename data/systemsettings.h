#pragma once
// [System Settings]: the one row of company-wide settings, [ID] 1.
#include "data/engine.h"

namespace dba {

struct SystemSettingsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint16 DbVersion = 0;
    QString CompanyName;
    QString Address;
    QString Contact;
    QString ISORegistration;
    QString TelephoneNumber;
    QString FaxNumber;
    QString EmailAddress;
    QString DatabaseConnection;
    QString DatabasePassword;
    QString OfflineFiles;
    QString OnLineFiles;
    QString Scheme;
    qint16 DefaultAuditFrequency = 0;
    QString StyleSheet;
    bool Internet = false;
    QString PublishURL;
    qint16 PublishOption = 0;
    qint16 EmailSystem = 0;
    qint16 Importance = 0;
    bool HTMLFormat = false;
    QString MAPIUserName;
    QString MAPIPassword;
    QString SMTPServer;
    QString SMTPEmail;
    QString PrintedMessage;
    qint16 FCCols = 0;
    qint16 FCRows = 0;
    bool AttemptLoop = false;
    qint16 DefaultActionCompletion = 0;
    qint16 DefaultRevision = 0;
    QString CustomTitle;
    QString CustomScope;
    QString CustomJustification;
    QString CustomMain;
    QString CustomLabel;
    QString CustomOwnership;
    bool UseRevisions = false;
    bool DisableRememberPwd = false;
    QString TavrinAccount;
    QString FormsRegister;
    bool CustomPage = false;
    qint32 Compatibility = 0;
    bool IncludeDraft = false;
    QString StyleSheetPrint;
    bool CustomiseMenu = false;
    QString DefaultHeading;
};

// What each number setting may hold. The Options dialog takes nothing
// outside its range, and the program reads a stored value outside it (a row
// mended by hand, an older program's) as the nearest bound.
struct SettingRange {
    qint16 least;
    qint16 most;
};
// A chart part is written as one table on one page, each column at least
// as wide as its arrow picture: 100 columns are some ten screens across
// and 1,000 rows some hundred screens down, more than anyone scrolls to
// read a chart; a larger chart continues in linked parts. 0 is no chart.
inline constexpr SettingRange FlowChartColumnsRange{0, 100};
inline constexpr SettingRange FlowChartRowsRange{0, 1000};
inline constexpr SettingRange AuditFrequencyRange{0, 12};    // months
inline constexpr SettingRange ActionCompletionRange{0, 999}; // days
inline constexpr SettingRange DefaultRevisionRange{0, 99};
qint16 Bounded(qint16 value, SettingRange range);
// The row with each number setting brought within its range.
SystemSettingsRecord WithinRanges(SystemSettingsRecord settings);

const Table<SystemSettingsRecord>& SystemSettingsTable();
DBA_GET(SystemSettings) DBA_UPDATE(SystemSettings)

} // namespace dba
