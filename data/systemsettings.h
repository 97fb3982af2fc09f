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

const Table<SystemSettingsRecord>& SystemSettingsTable();
DBA_GET(SystemSettings) DBA_UPDATE(SystemSettings)

} // namespace dba
