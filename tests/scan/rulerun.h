#pragma once
// Runs one rule by name on a fresh copy of the template, signed in as the
// template's administrator, with boxes answered by a script.
#include "app/runstate.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "rulecase.h"
#include "scan/rules.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

namespace scantest {

inline void InitRuleTests()
{
    testsupport::IsolateEnvironment();
}

struct RuleDatabase {
    RuleDatabase()
    {
        vrn_main::ResetRunState();
        vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
        dba::SetSignedInUser(QStringLiteral("ADMIN"));
    }
    QString folder() const { return db.folder(); }
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
};

// The rule bar's values and tool tips, in order.
class RecordingBar : public vrn_scan::RuleProgress {
public:
    void SetValue(qint32 v) override { values.push_back(v); }
    void SetToolTip(const QString& text) override { tips << text; }
    void LetEventsRun() override {}
    std::vector<qint32> values;
    QStringList tips;
};

struct RuleOutcome {
    QString section;
    qint32 meetingId = 0;
    std::vector<qint32> bar;
    QStringList tips;
};

using RuleFn = vrn_scan::RuleFunction;

inline RuleFn RuleByName(const QString& name)
{
    static const std::map<QString, RuleFn> rules{
        {QStringLiteral("ScanAuditProcedures"), &vrn_scan::ScanAuditProcedures},
        {QStringLiteral("ScanAuditAuditors"), &vrn_scan::ScanAuditAuditors},
        {QStringLiteral("ScanAuditStatus"), &vrn_scan::ScanAuditStatus},
        {QStringLiteral("ScanChecklistProcedures"), &vrn_scan::ScanChecklistProcedures},
        {QStringLiteral("ScanChecklistKSF"), &vrn_scan::ScanChecklistKSF},
        {QStringLiteral("ScanAuditIssueAudits"), &vrn_scan::ScanAuditIssueAudits},
        {QStringLiteral("ScanAuditIssueTypes"), &vrn_scan::ScanAuditIssueTypes},
        {QStringLiteral("ScanCategoryParents"), &vrn_scan::ScanCategoryParents},
        {QStringLiteral("ScanCategoryItemProcedures"), &vrn_scan::ScanCategoryItemProcedures},
        {QStringLiteral("ScanCategoryItemCategories"), &vrn_scan::ScanCategoryItemCategories},
        {QStringLiteral("ScanChecklistCompletions"), &vrn_scan::ScanChecklistCompletions},
        {QStringLiteral("ScanChecklistCompletionItems"), &vrn_scan::ScanChecklistCompletionItems},
        {QStringLiteral("ScanFlowChartReferences"), &vrn_scan::ScanFlowChartReferences},
        {QStringLiteral("ScanFlowChartProcedures"), &vrn_scan::ScanFlowChartProcedures},
        {QStringLiteral("ScanFlowChartItemTypes"), &vrn_scan::ScanFlowChartItemTypes},
        {QStringLiteral("ScanFormFiles"), &vrn_scan::ScanFormFiles},
        {QStringLiteral("ScanFormGroups"), &vrn_scan::ScanFormGroups},
        {QStringLiteral("ScanLinkProcedures"), &vrn_scan::ScanLinkProcedures},
        {QStringLiteral("ScanLinkDocuments"), &vrn_scan::ScanLinkDocuments},
        {QStringLiteral("ScanLinkFiles"), &vrn_scan::ScanLinkFiles},
        {QStringLiteral("ScanPurposeItemPurposes"), &vrn_scan::ScanPurposeItemPurposes},
        {QStringLiteral("ScanLinkPurposeItems"), &vrn_scan::ScanLinkPurposeItems},
        {QStringLiteral("ScanLinkForms"), &vrn_scan::ScanLinkForms},
    };
    const auto it = rules.find(name);
    return it == rules.end() ? nullptr : it->second;
}

inline RuleOutcome RunRule(const QString& name, bool fix)
{
    RuleOutcome out;
    const RuleFn rule = RuleByName(name);
    if (!rule) {
        QTest::qFail(qPrintable(QStringLiteral("no rule ") + name), __FILE__, __LINE__);
        return out;
    }
    RecordingBar bar;
    vrn_scan::ScanState scan;
    scan.Fix = fix;
    scan.RuleBar = &bar;
    out.section = rule(scan);
    out.meetingId = scan.MeetingID;
    out.bar = bar.values;
    out.tips = bar.tips;
    return out;
}

// What a section says of rows whose reference could not be read.
inline QString NotCheckedText() { return QStringLiteral("records could not be checked (database error)"); }

// The columns of a table of rule cases.
inline void AddRuleColumns()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("fix");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("changes");
}

// Seeds the fixture, runs the rule, and compares its section and what it
// changed in the database; a scan meeting exists exactly when one was added.
inline RuleOutcome CheckRule(const QString& rule, const QString& fixture, bool fix, const QString& section,
                             const QStringList& changes)
{
    Seed(fixture);
    const Picture before = TakePicture();
    const RuleOutcome out = RunRule(rule, fix);
    [&] {
        QCOMPARE(out.section, section);
        QCOMPARE(Changes(before, TakePicture()), changes);
        QCOMPARE(out.meetingId != 0, changes.contains(QStringLiteral("+Meeting#1")));
    }();
    return out;
}

// A rule whose lookups fail with a database error: the rows show as not
// checked, none as repaired, and nothing is written.
inline void CheckNotChecked(const QString& rule, const QString& fixture)
{
    Seed(fixture);
    const Picture before = TakePicture();
    const RuleOutcome out = RunRule(rule, true);
    QVERIFY2(out.section.contains(NotCheckedText()), qPrintable(out.section));
    QVERIFY2(!out.section.contains(Fixed(QStringLiteral("Yes")), Qt::CaseInsensitive), qPrintable(out.section));
    QCOMPARE(Changes(before, TakePicture()), QStringList());
    QCOMPARE(out.meetingId, 0);
}

} // namespace scantest
