-- Saved queries of the VORN template database, read by the program like tables.
--
-- Every view names its output columns itself, so that two columns of the same
-- name in the joined tables never clash and the names the program reads stay
-- fixed. Yes/No columns come straight from their tables and stay 0 or 1. Where a
-- left join finds no partner, the partner columns are Null.
-- A lookup list item joins only when it belongs to the list the column refers
-- to (AIT issue types, ACT action types, TNA training groups, FLO item types).

-- Processes: their standards, audits and owners.

-- The standards served by a process or document, through its links of kind S
-- to clauses, one row per item and standard. A clause or standard that no
-- longer exists gives a row with a Null title. Process and document numbers
-- overlap, so [Source Type] (P or D) tells the two apart.
CREATE VIEW [PurposeForQP] AS
SELECT L.[Procedure ID]  AS [QPID],
       P.[Title]         AS [Title],
       L.[Source Type]   AS [Source Type]
FROM [Links] AS L
LEFT JOIN [Purpose Item] AS C ON C.[ID] = L.[Related ID]
LEFT JOIN [Purpose] AS P ON P.[ID] = C.[PurposeID]
WHERE L.[Type] = 'S'
GROUP BY L.[Procedure ID], L.[Source Type], P.[ID];

CREATE VIEW [QP_IJ_Audits] AS
SELECT Q.[ID]              AS [ID],
       A.[ID]              AS [AuditID],
       Q.[Title]           AS [Title],
       A.[Audit Date]      AS [Audit Date],
       A.[Auditor]         AS [Auditor],
       A.[Audit Complete]  AS [Audit Complete],
       A.[Status]          AS [status]
FROM [Quality Procedures] AS Q
INNER JOIN [Audit] AS A ON A.[QP ID] = Q.[ID];

-- Owner rows of processes only: documents and forms share the numbers. An
-- owner without a training group is kept, with the group columns Null.
CREATE VIEW [QP_IJ_Ownership] AS
SELECT Q.[ID]                   AS [ID],
       Q.[Title]                AS [Title],
       O.[Scope]                AS [Scope],
       O.[User]                 AS [User],
       Q.[Approved]             AS [Approved],
       Q.[Draft]                AS [Draft],
       O.[Changes Approved]     AS [Changes Approved],
       O.[Approves Changes]     AS [Approves Changes],
       O.[Type]                 AS [Type],
       O.[Notified of Changes]  AS [Notified of Changes],
       Q.[Changes]              AS [Changes],
       Q.[Revision]             AS [Revision],
       Q.[Date Changed]         AS [Date Changed],
       O.[Training Need]        AS [Training Need],
       O.[Trained]              AS [Trained],
       G.[Group Name]           AS [Group Name],
       G.[Graphic File]         AS [Graphic File]
FROM [Quality Procedures] AS Q
INNER JOIN [Ownership] AS O ON O.[Procedure ID] = Q.[ID] AND O.[Type] = 'P'
LEFT JOIN [Groups] AS G ON G.[ID] = O.[TrainingGroup] AND G.[Group Type] = 'TNA';

-- Check lists, audits, actions and issues.

-- Results of every audit, complete or not, with their item and audit.
CREATE VIEW [ACL_IJ_CLC_IJ_AUDIT] AS
SELECT A.[ID]              AS [AuditID],
       A.[QP ID]           AS [QP ID],
       A.[Auditor]         AS [Auditor],
       C.[ID]              AS [AuditCheckListID],
       A.[Audit Complete]  AS [Audit Complete],
       A.[Audit Date]      AS [Audit Date],
       C.[AuditText]       AS [AuditText],
       C.[Measurement Name] AS [Measurement Name],
       C.[Target Level]    AS [Target Level],
       C.[Goal]            AS [Goal],
       C.[KSF]             AS [KSF],
       C.[High Target]     AS [High Target],
       C.[Low Target]      AS [Low Target],
       C.[Critical Level]  AS [Critical Level],
       R.[Measurement]     AS [Measurement],
       R.[Date]            AS [Date],
       R.[OK]              AS [OK]
FROM [Check List Completion] AS R
INNER JOIN [Audit Checklist] AS C ON C.[ID] = R.[Check List ID]
INNER JOIN [Audit] AS A ON A.[ID] = R.[Audit ID];

CREATE VIEW [ACL_IJ_CLComp] AS
SELECT C.[ID]               AS [ID],
       R.[Audit ID]         AS [Audit ID],
       C.[Procedure ID]     AS [Procedure ID],
       C.[Measurement Name] AS [Measurement Name],
       R.[Measurement]      AS [MeasurementCLC],
       C.[Target Level]     AS [Target Level],
       C.[High Target]      AS [High Target],
       C.[Low Target]       AS [Low Target],
       C.[Critical Level]   AS [Critical Level],
       R.[Date]             AS [DateCLC],
       R.[OK]               AS [OK],
       C.[AuditText]        AS [AuditText],
       C.[Breach]           AS [Breach],
       C.[Measurement]      AS [Measurement],
       C.[Audit Date]       AS [Audit Date]
FROM [Check List Completion] AS R
INNER JOIN [Audit Checklist] AS C ON C.[ID] = R.[Check List ID];

CREATE VIEW [ACL_OLJ_CLComp] AS
SELECT C.[ID]               AS [ID],
       R.[Audit ID]         AS [Audit ID],
       C.[Measurement Name] AS [Measurement Name],
       C.[Measurement]      AS [Measurement],
       C.[Target Level]     AS [Target Level],
       C.[High Target]      AS [High Target],
       C.[Low Target]       AS [Low Target],
       C.[Critical Level]   AS [Critical Level],
       R.[OK]               AS [OK],
       C.[AuditText]        AS [AuditText],
       C.[Goal]             AS [Goal],
       C.[KSF]              AS [KSF]
FROM [Audit Checklist] AS C
LEFT JOIN [Check List Completion] AS R ON R.[Check List ID] = C.[ID];

CREATE VIEW [Actions_IJ_Groups] AS
SELECT X.[ID]               AS [ID],
       X.[Completion Date]  AS [Completion Date],
       X.[Person Actioned]  AS [Person Actioned],
       X.[Action Details]   AS [Action Details],
       X.[Agenda ID]        AS [Agenda ID],
       X.[Complete]         AS [Complete],
       X.[ActionType]       AS [ActionType],
       X.[Audit]            AS [Audit],
       X.[Audit Issue ID]   AS [Audit Issue ID],
       G.[Group Name]       AS [Group Name],
       G.[Graphic File]     AS [Graphic File],
       X.[Outcome]          AS [Outcome],
       X.[Closed]           AS [Closed]
FROM [Actions] AS X
INNER JOIN [Groups] AS G ON G.[ID] = X.[ActionType] AND G.[Group Type] = 'ACT';

-- Actions counted per year and month of their due or completion date and per
-- action type. Actions without a valid action type are left out: the action
-- chart reads every type it is given from the list of action types.
CREATE VIEW [ActionsByMonth] AS
SELECT CAST(strftime('%Y', X.[Completion Date]) AS INTEGER) AS [Yr],
       CAST(strftime('%m', X.[Completion Date]) AS INTEGER) AS [Mth],
       X.[ActionType]                                       AS [ActionType],
       COUNT(*)                                             AS [Instances]
FROM [Actions] AS X
INNER JOIN [Groups] AS G ON G.[ID] = X.[ActionType] AND G.[Group Type] = 'ACT'
GROUP BY 1, 2, 3;

CREATE VIEW [AuditIssues_IJ_Groups] AS
SELECT I.[ID]            AS [ID],
       I.[Audit ID]      AS [Audit ID],
       I.[Cleared]       AS [Cleared],
       I.[Details]       AS [Details],
       G.[Group Name]    AS [Group Name],
       G.[Group Type]    AS [Group Type],
       G.[Graphic File]  AS [Graphic File]
FROM [Audit Issues] AS I
INNER JOIN [Groups] AS G ON G.[ID] = I.[Type] AND G.[Group Type] = 'AIT';

-- Categories, documents, flow charts and ownership.

-- Every category, once per process filed under it or once alone. A child code
-- extends its parent code, so the order of [Cat ID] is the tree depth-first.
-- The program adds this order to every read, as a view keeps no order.
CREATE VIEW [Cat_OLJ_Item] AS
SELECT C.[Cat ID]        AS [Cat ID],
       C.[Description]   AS [Description],
       C.[Parent Key]    AS [Parent Key],
       I.[Procedure ID]  AS [Procedure ID],
       I.[Category ID]   AS [Category ID]
FROM [Categories] AS C
LEFT JOIN [Category Item] AS I ON I.[Category ID] = C.[Cat ID]
ORDER BY C.[Cat ID], I.[Procedure ID];

CREATE VIEW [Category_IJ_CatItem] AS
SELECT I.[Procedure ID]  AS [Procedure ID],
       C.[Cat ID]        AS [Cat ID],
       C.[Description]   AS [Description]
FROM [Category Item] AS I
INNER JOIN [Categories] AS C ON C.[Cat ID] = I.[Category ID];

-- Owner rows of documents only: processes and forms share the numbers.
CREATE VIEW [Docs_IJ_Ownership] AS
SELECT D.[ID]                AS [ID],
       D.[Document Title]    AS [Title],
       O.[Scope]             AS [Scope],
       O.[User]              AS [User],
       D.[Approved]          AS [Approved],
       D.[Draft]             AS [Draft],
       O.[Changes Approved]  AS [Changes Approved],
       O.[Approves Changes]  AS [Approves Changes],
       O.[Type]              AS [Type],
       D.[Revision]          AS [Revision],
       D.[Last Edited]       AS [Date Changed],
       D.[FileName]          AS [FileName]
FROM [Documents] AS D
INNER JOIN [Ownership] AS O ON O.[Procedure ID] = D.[ID] AND O.[Type] = 'D';

CREATE VIEW [FlowChart_OLJ_Groups] AS
SELECT F.[ID]            AS [ID],
       F.[Procedure ID]  AS [Procedure ID],
       F.[Text]          AS [Text],
       F.[YesRef]        AS [YesRef],
       F.[NoRef]         AS [NoRef],
       F.[NextRef]       AS [NextRef],
       F.[Start]         AS [Start],
       F.[Note]          AS [Note],
       G.[Group Name]    AS [Group Name],
       G.[Graphic File]  AS [Graphic File]
FROM [Flow Chart] AS F
LEFT JOIN [Groups] AS G ON G.[ID] = F.[FlowChart Item Type] AND G.[Group Type] = 'FLO';

CREATE VIEW [Ownership_IJ_Groups] AS
SELECT O.[Procedure ID]         AS [Procedure ID],
       O.[Scope]                AS [Scope],
       O.[User]                 AS [User],
       O.[Approves Changes]     AS [Approves Changes],
       O.[Notified of Changes]  AS [Notified of Changes],
       O.[Changes Approved]     AS [Changes Approved],
       O.[Type]                 AS [Type],
       O.[No Auditing]          AS [No Auditing],
       O.[Training Need]        AS [Training Need],
       O.[Trained]              AS [Trained],
       O.[TrainingGroup]        AS [TrainingGroup],
       G.[Group Name]           AS [Group Name],
       G.[Group Type]           AS [Group Type],
       G.[Graphic File]         AS [Graphic File]
FROM [Ownership] AS O
INNER JOIN [Groups] AS G ON G.[ID] = O.[TrainingGroup] AND G.[Group Type] = 'TNA';
