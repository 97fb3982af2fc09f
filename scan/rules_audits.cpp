// Rules on audits, check-list items, audit issues, categories and check-list
// results: each finds rows whose reference points to a missing row, deletes
// or corrects them in fix mode, or lists them on the scan meeting.
#include "data/audit.h"
#include "data/categories.h"
#include "data/checklist.h"
#include "data/forms.h"
#include "data/qualityprocedures.h"
#include "scan/rules.h"

#include <set>

namespace vrn_scan {

namespace {

// The parent keys that need no row of their own: "bycat", which the repair
// gives, and the key of the tree's root, under which the top categories hang.
const QString ByCat = QStringLiteral("bycat");
const QString TreeRootKey = QStringLiteral("00");

// These two constants are table names, handed to IdExists and RowExists.
const QString Processes = QStringLiteral("Quality Procedures");
const QString Groups = QStringLiteral("Groups");

// Makes a text literal for an SQL condition: A1 becomes 'A1'. The text goes through SQLQuote
// first, so that a quote mark inside a key does not end the literal early.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + dba::SQLQuote(text) + QLatin1Char('\'');
}

// Category keys are text, so they are compared as a quoted literal: A1 gives [Cat ID]='A1'.
// IdExists, used for the numeric IDs, is not used for them.
QString CategoryKey(const QString& catId)
{
    return QStringLiteral("[Cat ID]=") + Quoted(catId);
}

} // namespace

// Fix mode deletes the audit itself. Issues and check-list results that still name it are found
// later in the same scan by ScanAuditIssueAudits and ScanChecklistCompletions, which is why this
// rule has to run before them.
QString ScanAuditProcedures(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Details"), QStringLiteral("QP ID")),
                QStringLiteral(" <U>Audit</U> records with non-existing Quality Procedures - Percentage effected: "));
    f.Walk(dba::AuditTable(), QString(), QString(), [&](const dba::AuditRecord& a) {
        if (!f.Missing(IdExists(Processes, a.QPID), a.ID))
            return;
        // The delete is handed over as a function, not as a result, so the frame decides whether
        // it runs; called directly here, it would also delete when the scan is only reporting.
        f.Row({Cell(a.ID), Markup(QStringLiteral("Quality process not found")), Cell(a.QPID)},
              f.Repair([&] { return dba::DeleteAudit(a.ID) > 0; }));
    });
    return f.Result();
}

// An auditor of "?" is accepted as it stands and filtered out. An empty text passes the filter and
// is shown as "(No Name)" if it is reported. The audit is not changed; fix mode lists the auditor
// with the process number.
QString ScanAuditAuditors(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Details"), QStringLiteral("Auditor")),
                QStringLiteral(" <U>Audit</U> records with non-existing Auditors - Percentage effected: "));
    f.Walk(dba::AuditTable(), QStringLiteral("[Auditor]<>'?'"), QString(), [&](const dba::AuditRecord& a) {
        if (!f.Missing(UserExists(a.Auditor), a.ID))
            return;
        const QString auditor = a.Auditor.isEmpty() ? QStringLiteral("(No Name)") : a.Auditor;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Auditor: ") + auditor + QStringLiteral(" not found for QPID: ")
                                + QString::number(a.QPID));
        f.Row({Cell(a.ID), Markup(QStringLiteral("[Auditor] Not in User Table")), Cell(auditor)}, fixed);
    });
    return f.Result(QStringLiteral(") Auditor names not found in the system"));
}

QString ScanAuditStatus(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Auditor Name"), QStringLiteral("Status")),
                QStringLiteral(" <U>Audit</U> records with non-existing Groups - Percentage effected: "));
    f.Walk(dba::AuditTable(), QString(), QString(), [&](const dba::AuditRecord& a) {
        // The ID alone is not enough: status 7 gives [ID]=7 AND [Group Type]='AST', so a group 7
        // of another type still counts as missing. There is no exception for status 0.
        const QString criteria = QStringLiteral("[ID]=%1 AND [Group Type]='AST'").arg(a.Status);
        if (!f.Missing(RowExists(Groups, criteria), a.ID))
            return;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Audit ID: %1 - Status: %2").arg(a.ID).arg(a.Status));
        f.Row({Cell(a.ID), Cell(a.Auditor, QStringLiteral("(No auditor name)")), Cell(a.Status)}, fixed);
    });
    return f.Result(QStringLiteral(") Audit Status not found in Groups"));
}

// Fix mode deletes the check-list item. Results that still refer to it are picked up later in the
// scan by ScanChecklistCompletionItems, so this rule must come first.
QString ScanChecklistProcedures(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60%><B>Audit Text</B></TD>"
                               "<TD WIDTH=20% ALIGN=CENTER><B>Procedure ID</B></TD>"
                               "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>Audit CheckList</U> records with non-existing Quality Procedures - Percentage "
                               "effected: "));
    f.Walk(dba::AuditChecklistTable(), QString(), QString(), [&](const dba::AuditChecklistRecord& c) {
        if (!f.Missing(IdExists(Processes, c.ProcedureID), c.ID))
            return;
        f.Row({Centred(c.ID), Cell(c.AuditText), Centred(c.ProcedureID)},
              f.Repair([&] { return dba::DeleteAuditChecklist(c.ID) > 0; }, YesCapsText));
    });
    return f.Result();
}

// The item is kept when its group is missing, and fix mode lists it for the scan meeting with its
// process number.
QString ScanChecklistKSF(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>Audit Text"
                               "</B></TD><TD WIDTH=10% ALIGN=CENTER><B>KSF</B></TD><TD ALIGN=CENTER WIDTH=5%><B>"
                               "Fixed</B></TD>"),
                QStringLiteral(" <U>Audit CheckList</U> records with non-existing Groups - Percentage effected: "));
    f.Walk(dba::AuditChecklistTable(), QString(), QString(), [&](const dba::AuditChecklistRecord& c) {
        // No key success factor: nothing to test, but the row counts in the total.
        if (c.KSF == 0)
            return;
        // The group must be of type KSF as well as have the right ID, so an item with KSF 12 is
        // reported even if a group 12 of another type exists.
        if (!f.Missing(RowExists(Groups, QStringLiteral("[Group Type]='KSF' AND [ID]=%1").arg(c.KSF)), c.ID))
            return;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("QP ID: %1 - KSF ID: %2").arg(c.ProcedureID).arg(c.KSF));
        f.Row({Centred(c.ID), Cell(c.AuditText), Centred(c.KSF)}, fixed);
    });
    return f.Result(QStringLiteral(") KSF not found in the groups table"));
}

// An issue is deleted in fix mode when its audit is gone. Audits deleted earlier in the same scan
// by ScanAuditProcedures count as gone too.
QString ScanAuditIssueAudits(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>Details</B>"
                               "</TD><TD WIDTH=20% ALIGN=CENTER><B>Audit ID</B></TD><TD ALIGN=CENTER WIDTH=5%><B>"
                               "Fixed</B></TD>"),
                QStringLiteral(" <U>Audit Issue</U> records with non-existing Audits - Percentage effected: "));
    f.Walk(dba::AuditIssuesTable(), QString(), QString(), [&](const dba::AuditIssuesRecord& i) {
        if (!f.Missing(IdExists(QStringLiteral("Audit"), i.AuditID), i.ID))
            return;
        f.Row({Centred(i.ID), Cell(i.Details, QStringLiteral("(No Details given)")), Centred(i.AuditID)},
              f.Repair([&] { return dba::DeleteAuditIssues(i.ID) > 0; }, YesCapsText));
    });
    return f.Result();
}

// Type 0 stands for no type and is filtered out. Fix mode does not pick another type; it lists the
// issue for the scan meeting.
QString ScanAuditIssueTypes(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=60%><B>Details</B>"
                               "</TD><TD WIDTH=20% ALIGN=CENTER><B>Type</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed"
                               "</B></TD>"),
                QStringLiteral(" <U>Audit Issue</U> records with non-existing Groups - Percentage effected: "));
    f.Walk(dba::AuditIssuesTable(), QStringLiteral("[Type]<>0"), QString(), [&](const dba::AuditIssuesRecord& i) {
        // A group of any list will do.
        if (!f.Missing(IdExists(Groups, i.Type), i.ID))
            return;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Audit Issue ID: %1 -  Type: %2").arg(i.ID).arg(i.Type));
        f.Row({Centred(i.ID), Cell(i.Details, QStringLiteral("(No Details given)")), Centred(i.Type)}, fixed);
    });
    return f.Result(QStringLiteral(") Type not found for Audit Issues"));
}

// A parent key must be the Cat ID of an existing category. Fix mode hangs a category with a lost
// parent under "bycat", which needs no row, so its own key and the links to it stay valid.
QString ScanCategoryParents(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>Cat ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>"
                               "Description</B></TD><TD WIDTH=20% ALIGN=CENTER><B>Parent Key</B></TD>"
                               "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>Category</U> records with non-existing Parent Keys - Percentage effected: "));
    f.Walk(dba::CategoriesTable(), QStringLiteral("[Parent Key]<>'bycat'"), QString(),
           [&](const dba::CategoriesRecord& c) {
               // Top categories come through the filter and are passed over here; without this
               // test they would be reported whenever the root key has no category row.
               if (c.ParentKey == TreeRootKey)
                   return;
               if (!f.Missing(RowExists(QStringLiteral("Categories"), CategoryKey(c.ParentKey)), c.CatID))
                   return;
               QString fixed;
               if (f.Fix()) {
                   // Only this row, addressed by its own key, gets the new
                   // parent; the agenda item lists the changes made.
                   dba::CategoriesRecord moved = c;
                   // The new value is the one the walk's filter leaves out, so a repaired category
                   // is not reported again by the next scan.
                   moved.ParentKey = ByCat;
                   // The meeting entry says the key was changed, so it is written only when
                   // exactly one row was updated. A parent key of X9 gives "Parent Key : X9
                   // changed to: bycat"; otherwise the row shows the not-fixed text and the
                   // meeting gets no entry.
                   fixed = dba::UpdateChanged(dba::CategoriesTable(), c, moved) == 1
                               ? f.ToMeeting(QStringLiteral("Parent Key : ") + c.ParentKey
                                             + QStringLiteral(" changed to: bycat"))
                               : NotFixedText;
               }
               f.Row({Centred(c.CatID), Cell(c.Description), Centred(c.ParentKey)}, fixed);
           });
    return f.Result(QStringLiteral(") Parent Key has been altered"));
}

namespace {

// Shared by the two rules on category items. A link is shown by its pair of keys, so there is no
// column for an ID of its own.
const QString CategoryItemHeader = QStringLiteral(
    "  <TD WIDTH=15% ALIGN=CENTER><B>Procedure ID</B></TD><TD WIDTH=15% ALIGN=CENTER><B>Category ID</B></TD>"
    "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");

// Deletes every row of `key` once; True when that delete, now or at an
// earlier row, removed rows.
template <class Delete>
bool DeleteAllOnce(std::set<qint32>& removed, qint32 key, Delete del)
{
    // With three rows of key 40, the first call deletes all three and remembers 40; the next two
    // find it there and return true without a delete. Without the set their deletes would remove 0
    // rows and they would look unrepaired. A key whose delete removed nothing is not remembered,
    // so the next row tries again.
    if (removed.count(key) == 0 && del(key) > 0)
        removed.insert(key);
    return removed.count(key) > 0;
}

} // namespace

// Works per process: when a process is gone, all its links go with one delete, whatever their
// categories. ScanCategoryItemCategories handles the opposite case and removes single links.
QString ScanCategoryItemProcedures(ScanState& scan)
{
    RuleFrame f(scan, CategoryItemHeader,
                QStringLiteral(" <U>Category Item</U> records with non-existing Quality Procedures - Percentage "
                               "effected: "));
    // The delete takes every link of the process: its first row shows "YES",
    // the rows that delete already took "Yes".
    std::set<qint32> removed;
    f.Walk(dba::CategoryItemTable(), QString(), QString(), [&](const dba::CategoryItemRecord& i) {
        if (!f.Missing(IdExists(Processes, i.ProcedureID), i.ProcedureID))
            return;
        // This has to be read before Repair runs the delete, which adds the key to the set; read
        // afterwards, the first row would look like one that was already taken.
        const bool earlier = removed.count(i.ProcedureID) > 0;
        f.Row({Centred(i.ProcedureID), Centred(i.CategoryID)},
              f.Repair([&] { return DeleteAllOnce(removed, i.ProcedureID, [](qint32 k) { return dba::DeleteCategoryItem(k); }); },
                       earlier ? YesText : YesCapsText));
    });
    return f.Result();
}

// Tests the other end of the link. In fix mode, links of missing processes were already removed by
// ScanCategoryItemProcedures, which comes earlier in the scan.
QString ScanCategoryItemCategories(ScanState& scan)
{
    RuleFrame f(scan, CategoryItemHeader,
                QStringLiteral(" <U>Category Item</U> records with non-existing Categories - Percentage effected: "));
    f.Walk(dba::CategoryItemTable(), QString(), QString(), [&](const dba::CategoryItemRecord& i) {
        if (!f.Missing(RowExists(QStringLiteral("Categories"), CategoryKey(i.CategoryID)), i.ProcedureID))
            return;
        // Only the faulty link goes; the process keeps its other categories.
        const QString link = QStringLiteral("[Procedure ID]=%1 AND [Category ID]=").arg(i.ProcedureID)
                             + Quoted(i.CategoryID);
        // The condition names both keys: process 40 and category A1 give [Procedure ID]=40 AND
        // [Category ID]='A1'. With the process number alone, the valid links of that process would
        // be deleted too. The category text is appended after arg has run, so a percent sign in it
        // is not taken for a placeholder.
        f.Row({Centred(i.ProcedureID), Cell(i.CategoryID)},
              f.Repair([&] { return dba::DeleteCategoryItem(i.ProcedureID, link) > 0; }, YesCapsText));
    });
    return f.Result();
}

// Checks the audit side of each result. It runs after ScanAuditProcedures, so results of audits
// deleted there are found in the same scan.
QString ScanChecklistCompletions(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER><B>Audit ID</B></TD>"
                               "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>Check List Completion</U> records with non-existing Audits - Percentage "
                               "effected: "));
    f.ShowCounter(true);
    // The delete takes every result of the audit at once.
    std::set<qint32> removed;
    f.Walk(dba::CheckListCompletionTable(), QString(), QString(), [&](const dba::CheckListCompletionRecord& r) {
        if (!f.Missing(IdExists(QStringLiteral("Audit"), r.AuditID), r.CheckListID))
            return;
        // Results are deleted by audit, not by item: the first row of a missing audit triggers the
        // delete, and its later rows count as repaired because DeleteAllOnce remembers the audit.
        // All of them show the same text, unlike the links in ScanCategoryItemProcedures.
        f.Row({Cell(r.CheckListID), Cell(r.AuditID)},
              f.Repair([&] { return DeleteAllOnce(removed, r.AuditID, [](qint32 k) { return dba::DeleteCheckListCompletion(k); }); },
                       YesCapsText));
    });
    return f.Result();
}

// Checks the item side of each result; an item ID of 0 is filtered out. In fix mode, results
// without an audit were already removed by ScanChecklistCompletions.
QString ScanChecklistCompletionItems(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER><B>Audit ID</B></TD>"
                               "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>Check List Completion</U> records with non-existing Check List items - "
                               "Percentage effected: "));
    // A result of a check-list item that was deleted (from the process's
    // check list, or with its process) belongs to no item any more: only
    // that result goes, its audit keeps the others.
    f.Walk(dba::CheckListCompletionTable(), QStringLiteral("[Check List ID]<>0"), QString(),
           [&](const dba::CheckListCompletionRecord& r) {
               if (!f.Missing(IdExists(QStringLiteral("Audit Checklist"), r.CheckListID), r.CheckListID))
                   return;
               // Both IDs are needed to single out the result: audit 5 and item 12 give [Audit
               // ID]=5 AND [Check List ID]=12. The audit alone would also take its valid results.
               const QString result =
                   QStringLiteral("[Audit ID]=%1 AND [Check List ID]=%2").arg(r.AuditID).arg(r.CheckListID);
               f.Row({Cell(r.CheckListID), Cell(r.AuditID)},
                     f.Repair([&] { return dba::DeleteCheckListCompletion(r.AuditID, result) > 0; }, YesCapsText));
           });
    return f.Result();
}

} // namespace vrn_scan
