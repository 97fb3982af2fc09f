-- Rows that every new VORN database starts with.
--
-- The settings row ([ID] 1) with working defaults. The company details and
-- the output folder stay empty: the first-run wizard asks for them.
-- Mail goes nowhere until a mail system is chosen (3 = no mail system).

INSERT INTO [System Settings] (
    [ID], [New Record], [UserID], [DbVersion],
    [Company Name], [Address], [Contact], [ISO Registration],
    [Telephone Number], [Fax Number], [Email Address],
    [Database Connection], [Database Password], [Offline Files], [OnLine Files],
    [Scheme], [Default Audit Frequency], [StyleSheet], [Internet], [PublishURL],
    [Publish Option], [Email System], [Importance], [HTML Format],
    [MAPI UserName], [MAPI Password], [SMTP Server], [SMTP Email],
    [Printed Message], [FC Cols], [FC Rows], [Attempt Loop],
    [Default Action Completion], [Default Revision],
    [Custom Title], [Custom Scope], [Custom Justification], [Custom Main],
    [Custom Label], [Custom Ownership],
    [Use Revisions], [DisableRememberPwd], [Tavrin Account], [Forms Register],
    [Custom Page], [Compatibility], [IncludeDraft], [StyleSheetPrint],
    [CustomiseMenu], [DefaultHeading]
) VALUES (
    1, 0, '', 1,
    '', '', '', '',
    '', '', '',
    '', '', '', '',
    'corporate', 12, '', 0, '',
    0, 3, 0, 1,
    '', '', '', '',
    '', 10, 20, 0,
    14, 1,
    'Title', 'Scope', 'Reason', 'Method and Communication',
    'Label:', 'Ownership',
    1, 0, '', 'Forms Register',
    0, 0, 0, '',
    0, ''
);

-- The first administrator ([ID] 1): every right, may log in, is an auditor,
-- and must choose a new password at the first login. The build step writes
-- the configured login name and the password hash into this row.

INSERT INTO [User] (
    [ID], [New Record], [UserID], [Name], [Full Name], [Password], [Auditor],
    [Title], [Email Address],
    [uPublish Quality System],
    [aQuality Processes], [eQuality Processes], [dQuality Processes],
    [aQuality Documents], [eQuality Documents], [dQuality Documents],
    [uAudit Schedule],
    [aUnscheduled Audits], [eUnscheduled Audits],
    [aScheduled Audits], [eScheduled Audits],
    [uApproval List], [uQuality Tree], [uOptions], [uUser Management],
    [aOwnership], [eOwnership], [dOwnership],
    [aLinks], [eLinks], [dLinks],
    [uFlow Charting],
    [aAudit Checklists], [eAudit Checklists], [dAudit Checklists],
    [eAudit Frequency], [eAuditor], [uLogin],
    [ChangePW], [DefaultApprove], [No Auditing], [AllComplete],
    [EscalationUser], [EscalationTime]
) VALUES (
    1, 0, '', 'ADMIN', 'Administrator', '', 1,
    '', '',
    1,
    1, 1, 1,
    1, 1, 1,
    1,
    1, 1,
    1, 1,
    1, 1, 1, 1,
    1, 1, 1,
    1, 1, 1,
    1,
    1, 1, 1,
    1, 1, 1,
    1, 0, 0, 0,
    '', 0
);
