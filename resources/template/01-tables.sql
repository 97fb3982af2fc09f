-- Tables and indexes of the VORN template database (VORN.STR).
--
-- Column names keep their historic spelling, blanks and case.
-- Conventions, so that every table reads and writes alike:
--   [ID] INTEGER PRIMARY KEY AUTOINCREMENT   the engine numbers new rows
--   Yes/No columns   INTEGER NOT NULL DEFAULT 0   (True is 1, never Null)
--   Long, Integer    INTEGER DEFAULT 0
--   Single           REAL DEFAULT 0
--   Date-time        TEXT DEFAULT 1899-12-30 00:00:00, stored as yyyy-mm-dd hh:nn:ss
--   Text, memo       TEXT COLLATE NOCASE DEFAULT the empty text (compared without case)
-- No other column is required: the access layer writes every column itself
-- and reads a Null as an empty text, as 0 or as the time of the read.
-- No relation between tables is enforced: the status scan finds broken ones.

-- Meetings, agenda items, attendees and the action points raised at them or
-- against audit issues.

CREATE TABLE [Actions] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Completion Date]    TEXT DEFAULT '1899-12-30 00:00:00',
    [Person Actioned]    TEXT COLLATE NOCASE DEFAULT '',
    [Action Details]     TEXT COLLATE NOCASE DEFAULT '',
    [Agenda ID]          INTEGER DEFAULT 0,
    [Complete]           INTEGER NOT NULL DEFAULT 0,
    [Audit Issue ID]     INTEGER DEFAULT 0,
    [ActionType]         INTEGER DEFAULT 0,
    [Audit]              INTEGER NOT NULL DEFAULT 0,
    [Outcome]            TEXT COLLATE NOCASE DEFAULT '',
    [Closed]             TEXT DEFAULT '1899-12-30 00:00:00'
);

CREATE TABLE [Meeting] (
    [ID]                   INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]           INTEGER NOT NULL DEFAULT 0,
    [UserID]               TEXT COLLATE NOCASE DEFAULT '',
    [Date]                 TEXT DEFAULT '1899-12-30 00:00:00',
    [Venue]                TEXT COLLATE NOCASE DEFAULT '',
    [Title]                TEXT COLLATE NOCASE DEFAULT '',
    [Chair Person]         TEXT COLLATE NOCASE DEFAULT '',
    [Next Meeting]         TEXT DEFAULT '1899-12-30 00:00:00',
    [Publish]              INTEGER NOT NULL DEFAULT 0,
    [Previous Meeting]     INTEGER DEFAULT 0,
    [Made By Wizard]       INTEGER NOT NULL DEFAULT 0,
    [Meeting Complete]     INTEGER NOT NULL DEFAULT 0,
    [Date of Next Meeting] TEXT DEFAULT '1899-12-30 00:00:00'
);

CREATE TABLE [Agenda] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Meeting ID]         INTEGER DEFAULT 0,
    [Title]              TEXT COLLATE NOCASE DEFAULT '',
    [Contributor]        TEXT COLLATE NOCASE DEFAULT '',
    [Details]            TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE [Attendees] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Meeting ID]         INTEGER DEFAULT 0,
    [Name]               TEXT COLLATE NOCASE DEFAULT '',
    [Appologies]         INTEGER NOT NULL DEFAULT 0,
    [CFI]                INTEGER NOT NULL DEFAULT 0,
    [Attended]           INTEGER NOT NULL DEFAULT 0,
    [Chairperson]        INTEGER NOT NULL DEFAULT 0
);

-- Audits, their issues, the check-list items of processes and the results of
-- each audit per item.

CREATE TABLE [Audit] (
    [ID]                     INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]             INTEGER NOT NULL DEFAULT 0,
    [UserID]                 TEXT COLLATE NOCASE DEFAULT '',
    [QP ID]                  INTEGER DEFAULT 0,
    [Auditor]                TEXT COLLATE NOCASE DEFAULT '',
    [Audit Date]             TEXT DEFAULT '1899-12-30 00:00:00',
    [Observations]           TEXT COLLATE NOCASE DEFAULT '',
    [Minor Nonconformances]  TEXT COLLATE NOCASE DEFAULT '',
    [Major Nonconformances]  TEXT COLLATE NOCASE DEFAULT '',
    [Suggested Changes]      TEXT COLLATE NOCASE DEFAULT '',
    [CorrectiveActionReqd]   INTEGER NOT NULL DEFAULT 0,
    [CorrectiveActionDate]   TEXT DEFAULT '1899-12-30 00:00:00',
    [CorrectiiveActionText]  TEXT COLLATE NOCASE DEFAULT '',
    [Audit Complete]         INTEGER NOT NULL DEFAULT 0,
    [Outstanding Issue]      INTEGER NOT NULL DEFAULT 0,
    [Issued]                 INTEGER NOT NULL DEFAULT 0,
    [Status]                 INTEGER DEFAULT 0
);

CREATE TABLE [Audit Issues] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Audit ID]           INTEGER DEFAULT 0,
    [Cleared]            INTEGER NOT NULL DEFAULT 0,
    [Type]               INTEGER DEFAULT 0,
    [Details]            TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE [Audit Checklist] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Procedure ID]       INTEGER DEFAULT 0,
    [AuditText]          TEXT COLLATE NOCASE DEFAULT '',
    [Measurement]        REAL DEFAULT 0,
    [Measurement Name]   TEXT COLLATE NOCASE DEFAULT '',
    [Target Level]       REAL DEFAULT 0,
    [High]               REAL DEFAULT 0,
    [Low]                REAL DEFAULT 0,
    [Goal]               TEXT COLLATE NOCASE DEFAULT '',
    [KSF]                INTEGER DEFAULT 0,
    [High Target]        INTEGER NOT NULL DEFAULT 0,
    [Low Target]         INTEGER NOT NULL DEFAULT 0,
    [Critical Level]     REAL DEFAULT 0,
    [Breach]             INTEGER NOT NULL DEFAULT 0,
    [Audit Date]         TEXT DEFAULT '1899-12-30 00:00:00'
);

-- A result row is found by the pair ([Audit ID], [Check List ID]). [ID] is a
-- carried number (0 in every row), not a key.
CREATE TABLE [Check List Completion] (
    [Audit ID]           INTEGER DEFAULT 0,
    [Check List ID]      INTEGER DEFAULT 0,
    [Measurement]        REAL DEFAULT 0,
    [OK]                 INTEGER NOT NULL DEFAULT 0,
    [Date]               TEXT DEFAULT '1899-12-30 00:00:00',
    [ID]                 INTEGER DEFAULT 0
);

-- Quality processes, documents and the instructions of the flow charts of
-- the processes.

CREATE TABLE [Quality Procedures] (
    [ID]                       INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]               INTEGER NOT NULL DEFAULT 0,
    [UserID]                   TEXT COLLATE NOCASE DEFAULT '',
    [Title]                    TEXT COLLATE NOCASE DEFAULT '',
    [Scope]                    TEXT COLLATE NOCASE DEFAULT '',
    [Reason]                   TEXT COLLATE NOCASE DEFAULT '',
    [Method And Communication] TEXT COLLATE NOCASE DEFAULT '',
    [CreationDate]             TEXT DEFAULT '1899-12-30 00:00:00',
    [CreationAuthor]           TEXT COLLATE NOCASE DEFAULT '',
    [Approved]                 INTEGER NOT NULL DEFAULT 0,
    [Revision]                 INTEGER DEFAULT 0,
    [Audit Frequency]          INTEGER DEFAULT 0,
    [Draft]                    INTEGER NOT NULL DEFAULT 0,
    [Next Audit]               TEXT DEFAULT '1899-12-30 00:00:00',
    [Changes]                  TEXT COLLATE NOCASE DEFAULT '',
    [Date Changed]             TEXT DEFAULT '1899-12-30 00:00:00',
    [Label]                    TEXT COLLATE NOCASE DEFAULT '',
    [Quality Procedures]       TEXT COLLATE NOCASE DEFAULT '',
    [Purpose]                  TEXT COLLATE NOCASE DEFAULT '',
    [Heading]                  TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE [Documents] (
    [ID]                      INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]              INTEGER NOT NULL DEFAULT 0,
    [UserID]                  TEXT COLLATE NOCASE DEFAULT '',
    [Document Title]          TEXT COLLATE NOCASE DEFAULT '',
    [FileName]                TEXT COLLATE NOCASE DEFAULT '',
    [Include in Quality Tree] INTEGER NOT NULL DEFAULT 0,
    [Details]                 TEXT COLLATE NOCASE DEFAULT '',
    [Creation Date]           TEXT DEFAULT '1899-12-30 00:00:00',
    [Last Edited]             TEXT DEFAULT '1899-12-30 00:00:00',
    [User Edited]             TEXT COLLATE NOCASE DEFAULT '',
    [Revision]                INTEGER DEFAULT 0,
    [Approved]                INTEGER NOT NULL DEFAULT 0,
    [Changes]                 TEXT COLLATE NOCASE DEFAULT '',
    [Draft]                   INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE [Flow Chart] (
    [ID]                  INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]          INTEGER NOT NULL DEFAULT 0,
    [UserID]              TEXT COLLATE NOCASE DEFAULT '',
    [Procedure ID]        INTEGER DEFAULT 0,
    [Text]                TEXT COLLATE NOCASE DEFAULT '',
    [YesRef]              INTEGER DEFAULT 0,
    [NoRef]               INTEGER DEFAULT 0,
    [NextRef]             INTEGER DEFAULT 0,
    [Start]               INTEGER NOT NULL DEFAULT 0,
    [Note]                TEXT COLLATE NOCASE DEFAULT '',
    [FlowChart Item Type] INTEGER DEFAULT 0
);

-- The category tree and the filing of processes under categories. A
-- category is keyed by its code, which spells its place in the tree. [ID] of
-- both tables is a carried number (0 in every row), not a key.

CREATE TABLE [Categories] (
    [Cat ID]             TEXT COLLATE NOCASE NOT NULL DEFAULT '' PRIMARY KEY,
    [Description]        TEXT COLLATE NOCASE DEFAULT '',
    [Parent Key]         TEXT COLLATE NOCASE DEFAULT '',
    [ID]                 INTEGER DEFAULT 0
);

CREATE TABLE [Category Item] (
    [Procedure ID]       INTEGER DEFAULT 0,
    [Category ID]        TEXT COLLATE NOCASE DEFAULT '',
    [ID]                 INTEGER DEFAULT 0
);

-- Approved forms and the seven lookup lists (told apart by [Group Type]).

CREATE TABLE [Forms] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Title]              TEXT COLLATE NOCASE DEFAULT '',
    [Revision]           INTEGER DEFAULT 0,
    [OldName]            TEXT COLLATE NOCASE DEFAULT '',
    [File Name]          TEXT COLLATE NOCASE DEFAULT '',
    [GroupID]            INTEGER DEFAULT 0,
    [FileDate]           TEXT DEFAULT '1899-12-30 00:00:00',
    [Scalable]           INTEGER NOT NULL DEFAULT 0,
    [ImageFile]          TEXT COLLATE NOCASE DEFAULT '',
    [Description]        TEXT COLLATE NOCASE DEFAULT '',
    [Print]              INTEGER NOT NULL DEFAULT 0,
    [Discontinued]       INTEGER NOT NULL DEFAULT 0,
    [ContainsAddress]    INTEGER NOT NULL DEFAULT 0,
    [ContainsTelNo]      INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE [Groups] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Group Name]         TEXT COLLATE NOCASE DEFAULT '',
    [Group Type]         TEXT COLLATE NOCASE DEFAULT '',
    [Graphic File]       TEXT COLLATE NOCASE DEFAULT ''
);

-- Links from a process or document to other items.

CREATE TABLE [Links] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Procedure ID]       INTEGER DEFAULT 0,
    [Type]               TEXT COLLATE NOCASE DEFAULT '',
    [Related ID]         INTEGER DEFAULT 0,
    [Related Std]        TEXT COLLATE NOCASE DEFAULT '',
    [File Name]          TEXT COLLATE NOCASE DEFAULT '',
    [Path]               TEXT COLLATE NOCASE DEFAULT '',
    [Source Type]        TEXT COLLATE NOCASE DEFAULT ''
);

-- Change control: owners of items, the amendment log and completed training.

CREATE TABLE [Ownership] (
    [ID]                  INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]          INTEGER NOT NULL DEFAULT 0,
    [UserID]              TEXT COLLATE NOCASE DEFAULT '',
    [Procedure ID]        INTEGER DEFAULT 0,
    [Scope]               TEXT COLLATE NOCASE DEFAULT '',
    [User]                TEXT COLLATE NOCASE DEFAULT '',
    [Approves Changes]    INTEGER NOT NULL DEFAULT 0,
    [Notified of Changes] INTEGER NOT NULL DEFAULT 0,
    [Changes Approved]    INTEGER NOT NULL DEFAULT 0,
    [Type]                TEXT COLLATE NOCASE DEFAULT '',
    [No Auditing]         INTEGER NOT NULL DEFAULT 0,
    [Training Need]       INTEGER NOT NULL DEFAULT 0,
    [Trained]             INTEGER NOT NULL DEFAULT 0,
    [TrainingGroup]       INTEGER DEFAULT 0
);

CREATE TABLE [Updates] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Type]               TEXT COLLATE NOCASE DEFAULT '',
    [QP ID]              INTEGER DEFAULT 0,
    [File Title]         TEXT COLLATE NOCASE DEFAULT '',
    [Details]            TEXT COLLATE NOCASE DEFAULT '',
    [Revision]           INTEGER DEFAULT 0,
    [Date]               TEXT DEFAULT '1899-12-30 00:00:00'
);

CREATE TABLE [Training] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [QPID]               INTEGER DEFAULT 0,
    [Type]               TEXT COLLATE NOCASE DEFAULT '',
    [Date]               TEXT DEFAULT '1899-12-30 00:00:00',
    [User]               TEXT COLLATE NOCASE DEFAULT '',
    [Level ID]           INTEGER DEFAULT 0,
    [Revision]           INTEGER DEFAULT 0,
    [Completed]          INTEGER NOT NULL DEFAULT 0,
    [Completed By]       TEXT COLLATE NOCASE DEFAULT ''
);

-- Outgoing notices: the mail queue and its history.

CREATE TABLE [Notification Log] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Recipient]          TEXT COLLATE NOCASE DEFAULT '',
    [Msg]                TEXT COLLATE NOCASE DEFAULT '',
    [Date]               TEXT DEFAULT '1899-12-30 00:00:00',
    [Success]            INTEGER NOT NULL DEFAULT 0,
    [MsgType]            INTEGER DEFAULT 0,
    [Item ID]            INTEGER DEFAULT 0,
    [Attempts]           INTEGER DEFAULT 0,
    [Attachment]         TEXT COLLATE NOCASE DEFAULT ''
);

-- Quality standards served and their clauses.

CREATE TABLE [Purpose] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Title]              TEXT COLLATE NOCASE DEFAULT '',
    [Certificate No]     TEXT COLLATE NOCASE DEFAULT ''
);

CREATE TABLE [Purpose Item] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Clause]             TEXT COLLATE NOCASE DEFAULT '',
    [Title]              TEXT COLLATE NOCASE DEFAULT '',
    [Explanantion]       TEXT COLLATE NOCASE DEFAULT '',
    [Notes]              TEXT COLLATE NOCASE DEFAULT '',
    [PurposeID]          INTEGER DEFAULT 0
);

-- The one row of organisation-wide settings ([ID] 1).

CREATE TABLE [System Settings] (
    [ID]                        INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]                INTEGER NOT NULL DEFAULT 0,
    [UserID]                    TEXT COLLATE NOCASE DEFAULT '',
    [DbVersion]                 INTEGER DEFAULT 0,
    [Company Name]              TEXT COLLATE NOCASE DEFAULT '',
    [Address]                   TEXT COLLATE NOCASE DEFAULT '',
    [Contact]                   TEXT COLLATE NOCASE DEFAULT '',
    [ISO Registration]          TEXT COLLATE NOCASE DEFAULT '',
    [Telephone Number]          TEXT COLLATE NOCASE DEFAULT '',
    [Fax Number]                TEXT COLLATE NOCASE DEFAULT '',
    [Email Address]             TEXT COLLATE NOCASE DEFAULT '',
    [Database Connection]       TEXT COLLATE NOCASE DEFAULT '',
    [Database Password]         TEXT COLLATE NOCASE DEFAULT '',
    [Offline Files]             TEXT COLLATE NOCASE DEFAULT '',
    [OnLine Files]              TEXT COLLATE NOCASE DEFAULT '',
    [Scheme]                    TEXT COLLATE NOCASE DEFAULT '',
    [Default Audit Frequency]   INTEGER DEFAULT 0,
    [StyleSheet]                TEXT COLLATE NOCASE DEFAULT '',
    [Internet]                  INTEGER NOT NULL DEFAULT 0,
    [PublishURL]                TEXT COLLATE NOCASE DEFAULT '',
    [Publish Option]            INTEGER DEFAULT 0,
    [Email System]              INTEGER DEFAULT 0,
    [Importance]                INTEGER DEFAULT 0,
    [HTML Format]               INTEGER NOT NULL DEFAULT 0,
    [MAPI UserName]             TEXT COLLATE NOCASE DEFAULT '',
    [MAPI Password]             TEXT COLLATE NOCASE DEFAULT '',
    [SMTP Server]               TEXT COLLATE NOCASE DEFAULT '',
    [SMTP Email]                TEXT COLLATE NOCASE DEFAULT '',
    [Printed Message]           TEXT COLLATE NOCASE DEFAULT '',
    [FC Cols]                   INTEGER DEFAULT 0,
    [FC Rows]                   INTEGER DEFAULT 0,
    [Attempt Loop]              INTEGER NOT NULL DEFAULT 0,
    [Default Action Completion] INTEGER DEFAULT 0,
    [Default Revision]          INTEGER DEFAULT 0,
    [Custom Title]              TEXT COLLATE NOCASE DEFAULT '',
    [Custom Scope]              TEXT COLLATE NOCASE DEFAULT '',
    [Custom Justification]      TEXT COLLATE NOCASE DEFAULT '',
    [Custom Main]               TEXT COLLATE NOCASE DEFAULT '',
    [Custom Label]              TEXT COLLATE NOCASE DEFAULT '',
    [Custom Ownership]          TEXT COLLATE NOCASE DEFAULT '',
    [Use Revisions]             INTEGER NOT NULL DEFAULT 0,
    [DisableRememberPwd]        INTEGER NOT NULL DEFAULT 0,
    [Tavrin Account]            TEXT COLLATE NOCASE DEFAULT '',
    [Forms Register]            TEXT COLLATE NOCASE DEFAULT '',
    [Custom Page]               INTEGER NOT NULL DEFAULT 0,
    [Compatibility]             INTEGER DEFAULT 0,
    [IncludeDraft]              INTEGER NOT NULL DEFAULT 0,
    [StyleSheetPrint]           TEXT COLLATE NOCASE DEFAULT '',
    [CustomiseMenu]             INTEGER NOT NULL DEFAULT 0,
    [DefaultHeading]            TEXT COLLATE NOCASE DEFAULT ''
);

-- Stored reports of the report tool.

CREATE TABLE [SQLReports] (
    [ID]                 INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]         INTEGER NOT NULL DEFAULT 0,
    [UserID]             TEXT COLLATE NOCASE DEFAULT '',
    [Description]        TEXT COLLATE NOCASE DEFAULT '',
    [SQL]                TEXT COLLATE NOCASE DEFAULT '',
    [Path]               TEXT COLLATE NOCASE DEFAULT '',
    [FieldVert]          INTEGER NOT NULL DEFAULT 0,
    [Publish]            INTEGER NOT NULL DEFAULT 0,
    [ShowTable]          INTEGER NOT NULL DEFAULT 0
);

-- Users: login name, password hash, rights (u use, a add, e edit, d delete)
-- and per-user options. [Password] holds an Argon2id hash string.

CREATE TABLE [User] (
    [ID]                      INTEGER PRIMARY KEY AUTOINCREMENT,
    [New Record]              INTEGER NOT NULL DEFAULT 0,
    [UserID]                  TEXT COLLATE NOCASE DEFAULT '',
    [Name]                    TEXT COLLATE NOCASE DEFAULT '',
    [Full Name]               TEXT COLLATE NOCASE DEFAULT '',
    [Password]                TEXT COLLATE NOCASE DEFAULT '',
    [Auditor]                 INTEGER NOT NULL DEFAULT 0,
    [Title]                   TEXT COLLATE NOCASE DEFAULT '',
    [Email Address]           TEXT COLLATE NOCASE DEFAULT '',
    [uPublish Quality System] INTEGER NOT NULL DEFAULT 0,
    [aQuality Processes]      INTEGER NOT NULL DEFAULT 0,
    [eQuality Processes]      INTEGER NOT NULL DEFAULT 0,
    [dQuality Processes]      INTEGER NOT NULL DEFAULT 0,
    [aQuality Documents]      INTEGER NOT NULL DEFAULT 0,
    [eQuality Documents]      INTEGER NOT NULL DEFAULT 0,
    [dQuality Documents]      INTEGER NOT NULL DEFAULT 0,
    [uAudit Schedule]         INTEGER NOT NULL DEFAULT 0,
    [aUnscheduled Audits]     INTEGER NOT NULL DEFAULT 0,
    [eUnscheduled Audits]     INTEGER NOT NULL DEFAULT 0,
    [aScheduled Audits]       INTEGER NOT NULL DEFAULT 0,
    [eScheduled Audits]       INTEGER NOT NULL DEFAULT 0,
    [uApproval List]          INTEGER NOT NULL DEFAULT 0,
    [uQuality Tree]           INTEGER NOT NULL DEFAULT 0,
    [uOptions]                INTEGER NOT NULL DEFAULT 0,
    [uUser Management]        INTEGER NOT NULL DEFAULT 0,
    [aOwnership]              INTEGER NOT NULL DEFAULT 0,
    [eOwnership]              INTEGER NOT NULL DEFAULT 0,
    [dOwnership]              INTEGER NOT NULL DEFAULT 0,
    [aLinks]                  INTEGER NOT NULL DEFAULT 0,
    [eLinks]                  INTEGER NOT NULL DEFAULT 0,
    [dLinks]                  INTEGER NOT NULL DEFAULT 0,
    [uFlow Charting]          INTEGER NOT NULL DEFAULT 0,
    [aAudit Checklists]       INTEGER NOT NULL DEFAULT 0,
    [eAudit Checklists]       INTEGER NOT NULL DEFAULT 0,
    [dAudit Checklists]       INTEGER NOT NULL DEFAULT 0,
    [eAudit Frequency]        INTEGER NOT NULL DEFAULT 0,
    [eAuditor]                INTEGER NOT NULL DEFAULT 0,
    [uLogin]                  INTEGER NOT NULL DEFAULT 0,
    [ChangePW]                INTEGER NOT NULL DEFAULT 0,
    [DefaultApprove]          INTEGER NOT NULL DEFAULT 0,
    [No Auditing]             INTEGER NOT NULL DEFAULT 0,
    [AllComplete]             INTEGER NOT NULL DEFAULT 0,
    [EscalationUser]          TEXT COLLATE NOCASE DEFAULT '',
    [EscalationTime]          INTEGER DEFAULT 0
);

-- Indexes for the lookups the program makes by something other than [ID].

CREATE INDEX IF NOT EXISTS idx_Actions_AgendaID      ON [Actions] ([Agenda ID]);
CREATE INDEX IF NOT EXISTS idx_Actions_AuditIssueID  ON [Actions] ([Audit Issue ID]);
CREATE INDEX IF NOT EXISTS idx_Actions_PersonActioned ON [Actions] ([Person Actioned]);
CREATE INDEX IF NOT EXISTS idx_Actions_ActionType    ON [Actions] ([ActionType]);

CREATE INDEX IF NOT EXISTS idx_Agenda_MeetingID      ON [Agenda] ([Meeting ID]);
CREATE INDEX IF NOT EXISTS idx_Attendees_MeetingID   ON [Attendees] ([Meeting ID]);

CREATE INDEX IF NOT EXISTS idx_Audit_QPID            ON [Audit] ([QP ID]);
CREATE INDEX IF NOT EXISTS idx_Audit_AuditDate       ON [Audit] ([Audit Date]);
CREATE INDEX IF NOT EXISTS idx_Audit_Auditor         ON [Audit] ([Auditor]);
CREATE INDEX IF NOT EXISTS idx_AuditIssues_AuditID   ON [Audit Issues] ([Audit ID]);
CREATE INDEX IF NOT EXISTS idx_AuditIssues_Type      ON [Audit Issues] ([Type]);
CREATE INDEX IF NOT EXISTS idx_AuditChecklist_ProcedureID ON [Audit Checklist] ([Procedure ID]);
CREATE INDEX IF NOT EXISTS idx_CheckListCompletion_AuditID
    ON [Check List Completion] ([Audit ID], [Check List ID]);
CREATE INDEX IF NOT EXISTS idx_CheckListCompletion_CheckListID
    ON [Check List Completion] ([Check List ID]);

CREATE INDEX IF NOT EXISTS idx_FlowChart_ProcedureID ON [Flow Chart] ([Procedure ID]);
CREATE INDEX IF NOT EXISTS idx_FlowChart_YesRef      ON [Flow Chart] ([YesRef]);
CREATE INDEX IF NOT EXISTS idx_FlowChart_NoRef       ON [Flow Chart] ([NoRef]);
CREATE INDEX IF NOT EXISTS idx_FlowChart_NextRef     ON [Flow Chart] ([NextRef]);

CREATE INDEX IF NOT EXISTS idx_Categories_ParentKey  ON [Categories] ([Parent Key]);
CREATE INDEX IF NOT EXISTS idx_CategoryItem_ProcedureID
    ON [Category Item] ([Procedure ID], [Category ID]);
CREATE INDEX IF NOT EXISTS idx_CategoryItem_CategoryID ON [Category Item] ([Category ID]);

CREATE INDEX IF NOT EXISTS idx_Forms_GroupID         ON [Forms] ([GroupID]);
CREATE INDEX IF NOT EXISTS idx_Groups_GroupType      ON [Groups] ([Group Type]);

CREATE INDEX IF NOT EXISTS idx_Links_ProcedureID
    ON [Links] ([Procedure ID], [Source Type], [Type]);
CREATE INDEX IF NOT EXISTS idx_Links_RelatedID       ON [Links] ([Related ID]);

CREATE INDEX IF NOT EXISTS idx_Ownership_ProcedureID
    ON [Ownership] ([Procedure ID], [Type], [User]);
CREATE INDEX IF NOT EXISTS idx_Updates_QPID          ON [Updates] ([QP ID], [Type], [Revision]);
CREATE INDEX IF NOT EXISTS idx_Updates_Date          ON [Updates] ([Date]);

CREATE INDEX IF NOT EXISTS idx_NotificationLog_Success
    ON [Notification Log] ([Success], [Attempts]);
CREATE INDEX IF NOT EXISTS idx_NotificationLog_ItemID
    ON [Notification Log] ([Item ID], [MsgType], [Recipient]);

CREATE INDEX IF NOT EXISTS idx_Purpose_Title         ON [Purpose] ([Title]);
CREATE INDEX IF NOT EXISTS idx_PurposeItem_PurposeID ON [Purpose Item] ([PurposeID]);

CREATE INDEX IF NOT EXISTS idx_User_Name             ON [User] ([Name]);
