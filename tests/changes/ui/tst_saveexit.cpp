// The summary-of-changes dialog: its refusals, what an accepted summary
// writes, and that Cancel writes nothing.
#include "changes/changecontrol.h"
#include "changes/ui/changecontrol.h"
#include "changes/ui/frmSaveExit.h"
#include "core/services.h"
#include "core/state.h"
#include "data/audit.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vrn_changes;

namespace {

// Compared whole with what the prompter recorded, so the CR LF pairs and the blank line between
// the two sentences count as much as the words.
const QString kRefusal = QStringLiteral(
    "You cannot save changes to a Quality Process or Document without entering a summary of the changes.\r\n\r\n"
    "Please type a brief description of the changes.");

// Puts one audit on the given process. The callers create their TemplateCopy first, so the row
// goes into that copy, where the audit counts start from zero.
qint32 addAudit(qint32 process)
{
    dba::AuditRecord a;
    a.QPID = process;
    return dba::InsertAudit(a, true);
}

} // namespace

// The dialog runs modally inside PromptChanges or AskChangeSummary, so each test hands onModal its
// handler before it makes the call that opens the window. The handler plays the user and has to
// leave the dialog closed, since the modal call does not return before that. Database checks
// follow once the call is back.
class TestSaveExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Qt Test runs this before each test function. The name signed in here is the one that the
    // stamps are expected to start with, as in "ADMIN ".
    void init() { vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Administrator")); }
    void refusalsThenSave();
    void secondSaveKeepsEarlierEntries();
    void documentsAndNewItems();
    void summaryOfAFailedSaveIsTakenLater();
};

// Takes one dialog through three refusals and then an accepted summary. The refusals have to leave
// the window usable, as the last click is made in the same window.
void TestSaveExit::refusalsThenSave()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    addAudit(3);
    QStringList seen;
    // Results are gathered in seen and compared after the call. A failing QCOMPARE returns from
    // the function it stands in, which here would be the lambda, with the dialog still open.
    testsupport::onModal<frmSaveExit>([&](frmSaveExit* w) {
        // The offered text, which ends in a fresh stamp. What the user types has to follow it
        // unchanged, so the handler keeps it to build good and bad answers from. The caret is
        // expected at its end.
        const QString prefill = w->Text1->toPlainText();
        seen << w->windowTitle() << QString::number(w->Check1->isEnabled())
             << QString::number(w->Text1->textCursor().position() == prefill.size());
        w->Command1[1]->click(); // untouched
        w->Text1->setPlainText(prefill + QStringLiteral("   \n "));
        w->Command1[1]->click(); // blanks only
        // There is text here, but it does not begin with the offered text, so it is refused with
        // the same message as an empty summary.
        w->Text1->setPlainText(QStringLiteral("Rewritten"));
        w->Command1[1]->click(); // the stamp is gone
        // A refusal puts the offered text back: Text1 held "Rewritten" before the click and equals
        // prefill after it.
        seen << QString::number(w->isVisible()) << QString::number(w->Text1->toPlainText() == prefill);
        // The line feed and the two blanks at the end are there for the check on [Details]: the
        // break is stored as CR LF and the two blanks come out as one.
        w->Text1->setPlainText(prefill + QStringLiteral("Fixed the order\nof steps  "));
        // Ticked for the accepted save, which is then expected to remove the audit added above.
        w->Check1->setChecked(true);
        w->Command1[1]->click();
    });
    // The 4 and the 3 are looked up below as [Revision] and [QP ID], and the row is of [Type] 'P'.
    QVERIFY(PromptChanges(4, 3, 1, QString()));
    QCOMPARE(seen, (QStringList{"Save Changes to Quality Process", "1", "1", "1", "1"}));
    QCOMPARE(prompter->messages(), (QStringList{kRefusal, kRefusal, kRefusal}));
    QCOMPARE(prompter->requests[0].icon, platform::Icon::Information);
    const QString details = db.scalar(QStringLiteral("SELECT [Details] FROM [Updates] WHERE [QP ID] = 3 AND "
                                                     "[Type] = 'P' AND [Revision] = 4"));
    QVERIFY2(details.startsWith(QStringLiteral("ADMIN ")), qPrintable(details));
    // The colon closes the stamp. Matching from there to the end shows that nothing but one blank
    // follows the summary.
    QVERIFY(details.endsWith(QStringLiteral(": Fixed the order\r\nof steps ")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("0"));
}

// Saves the same revision twice with a cancelled attempt in between. Earlier entries may be
// neither changed nor lost, and both saves share one row.
void TestSaveExit::secondSaveKeepsEarlierEntries()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    addAudit(3);
    testsupport::onModal<frmSaveExit>([](frmSaveExit* w) {
        w->Text1->setPlainText(w->Text1->toPlainText() + QStringLiteral("first"));
        w->Command1[1]->click();
    });
    QVERIFY(PromptChanges(4, 3, 1, QString()));
    // No WHERE is needed, because the copy starts without rows in [Updates] and this is the first
    // save.
    const QString first = db.scalar(QStringLiteral("SELECT [Details] FROM [Updates]"));

    QStringList seen;
    testsupport::onModal<frmSaveExit>([&](frmSaveExit* w) {
        const QString prefill = w->Text1->toPlainText();
        // The editor gives its line breaks as LF, so the stored CR LF is converted before
        // comparing. QString(first) makes a copy, since replace works in place and first is needed
        // again below.
        seen << QString::number(prefill.startsWith(QString(first).replace("\r\n", "\n") + QStringLiteral("\nADMIN ")));
        // New text is added, yet the answer must be refused, because the earlier entry was changed
        // from "first" to "First".
        w->Text1->setPlainText(QString(prefill).replace(QStringLiteral("first"), QStringLiteral("First")) + "more");
        w->Command1[1]->click();
        seen << QString::number(w->Text1->toPlainText() == prefill);
        // Ticked just before leaving, so the audit count of 1 below shows that Cancel ignores the
        // box as well as the text.
        w->Check1->setChecked(true);
        // Escape counts as Cancel, and PromptChanges returns false for it.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!PromptChanges(4, 3, 1, QString()));
    QCOMPARE(seen, (QStringList{"1", "1"}));
    QCOMPARE(prompter->messages(), QStringList{kRefusal});
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Details] FROM [Updates]")), first);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("1"));

    testsupport::onModal<frmSaveExit>([](frmSaveExit* w) {
        w->Text1->setPlainText(w->Text1->toPlainText() + QStringLiteral("second"));
        w->Command1[1]->click();
    });
    QVERIFY(PromptChanges(4, 3, 1, QString()));
    // Still one row: a second save of revision 4 extends the entry already there.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("1"));
    const QString both = db.scalar(QStringLiteral("SELECT [Details] FROM [Updates]"));
    QVERIFY(both.startsWith(first + QStringLiteral("\r\nADMIN ")));
    // "second" was typed without a blank after it and is stored with one, the same ending that two
    // typed blanks gave in refusalsThenSave.
    QVERIFY(both.endsWith(QStringLiteral(": second ")));
}

// Revision 0 is a new item. Its offered text already holds a summary, so O.K. is accepted at once,
// and the box for removing audits is disabled.
void TestSaveExit::documentsAndNewItems()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    QStringList seen;
    testsupport::onModal<frmSaveExit>([&](frmSaveExit* w) {
        seen << w->windowTitle() << QString::number(w->Check1->isEnabled()) << w->Label1->text();
        w->Command1[1]->click(); // the offered text of a new item is enough
    });
    // AskChangeSummary hands the answer back to its caller and writes no row, unlike PromptChanges
    // in the tests above.
    const std::optional<ChangeSummary> s = AskChangeSummary(0, 8, 0, QStringLiteral("manual.pdf"));
    QVERIFY(s);
    // The label is left out of this comparison because just its opening words are checked, in the
    // next line.
    QCOMPARE(seen.mid(0, 2), (QStringList{"Save Changes to Document", "0"}));
    QVERIFY(seen[2].startsWith(QStringLiteral("This document has been changed.  In order to save the changes")));
    QVERIFY(s->details.endsWith(QStringLiteral(": New document added to Quality System. ")));
    QCOMPARE(s->fileTitle, QStringLiteral("manual.pdf"));
    QVERIFY(!s->removeAudits);
    // Asking writes nothing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
    QVERIFY(prompter->requests.empty());
}

// The summary of a save that failed, offered again a minute later: O.K.
// takes it as typed, under the stamp it was typed with.
void TestSaveExit::summaryOfAFailedSaveIsTakenLater()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    QDateTime clock(QDate(2026, 3, 10), QTime(9, 30, 5));
    // The lambda holds clock by reference, so assigning to clock below moves the time the program
    // sees.
    vrn_main::InstallClock([&clock] { return clock; });
    testsupport::onModal<frmSaveExit>([](frmSaveExit* w) {
        w->Text1->setPlainText(w->Text1->toPlainText() + QStringLiteral("Stores added."));
        w->Command1[1]->click();
    });
    const std::optional<ChangeSummary> typed = AskChangeSummary(2, 8, 1, QString());
    QVERIFY(typed);
    // From 09:30:05 to 09:31:06. Minute and second both change, so a newly made stamp could not
    // pass for the old one.
    clock = clock.addSecs(61);
    QString offered;
    testsupport::onModal<frmSaveExit>([&](frmSaveExit* w) {
        offered = w->Text1->toPlainText();
        w->Command1[1]->click();
        // If O.K. were refused the modal call would never return. Leaving through Cancel turns
        // that case into a failed check on again.
        if (w->isVisible()) // refused: left with Cancel
            w->Command1[0]->click();
    });
    const std::optional<ChangeSummary> again = AskChangeSummary(2, 8, 1, QString(), nullptr, typed);
    // The installed lambda refers to a local variable, so it is replaced here, ahead of the final
    // checks.
    vrn_main::InstallClock({});
    QVERIFY(again);
    // The text is offered without its closing blank, and accepting it puts the blank back, so the
    // details below match exactly.
    QCOMPARE(offered, typed->details.trimmed());
    QCOMPARE(again->details, typed->details);
    QCOMPARE(again->stampedAt, typed->stampedAt);
    QVERIFY(prompter->messages().isEmpty());
}

// The dialog is made of widgets, which need the QApplication that this macro creates. The moc file
// is included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSaveExit)
#include "tst_saveexit.moc"
