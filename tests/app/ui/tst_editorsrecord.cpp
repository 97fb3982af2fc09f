// The record of a change in a shared database. While the process or
// document editor waits for its summary of changes, another program approves
// the item or adds its own line to the amendment log: the save leaves the
// new content unapproved at the next revision with the owners' approvals
// reset, and keeps the other line before its own in one log row. A save that
// keeps nothing of the user's (the other user's value kept) changes nothing
// else: no revision, no approval reset, no log line.
#include "../../publish/publishfixture.h"
#include "../../quality/ui/editorfixture.h"
#include "otherprogram.h"
#include "app/ui/wiring.h"
#include "changes/ui/frmSaveExit.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "quality/ui/documents.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>

#include <functional>

namespace editorsrecord {

const QString Mine = QStringLiteral("Typed by the user");

// The process or the document as its editor reaches it.
struct Item {
    QString table;
    qint32 id = 0;
    QString type; // of its owner and log rows
    QString titleColumn;
};

const Item Process{QStringLiteral("Quality Procedures"), 5, QStringLiteral("P"), QStringLiteral("Title")};
const Item Document{QStringLiteral("Documents"), 4, QStringLiteral("D"), QStringLiteral("Document Title")};

const Item& itemNamed(const QString& name)
{
    return name == QLatin1String("process") ? Process : Document;
}

// The editor's title box.
QLineEdit* titleBox(const Item& item)
{
    if (&item == &Process)
        return vrn_quality::frmProcedure::instance() ? vrn_quality::frmProcedure::instance()->Text1 : nullptr;
    return vrn_quality::frmDocument::instance() ? vrn_quality::frmDocument::instance()->Text1 : nullptr;
}

void open(const Item& item)
{
    if (&item == &Process) {
        dba::QualityProceduresRecord p;
        p.ID = item.id;
        if (dba::GetQualityProcedures(p))
            vrn_quality::OpenProcedureForm(p, false);
    } else {
        vrn_quality::OpenDocumentForm(item.id, false);
    }
}

void pressOk(const Item& item)
{
    if (&item == &Process)
        vrn_quality::frmProcedure::instance()->Command1[1]->click();
    else
        vrn_quality::frmDocument::instance()->Command1[0]->click();
}

} // namespace editorsrecord

using namespace editorsrecord;

class TestEditorsRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void summaryAfterAnotherWriter_data();
    void summaryAfterAnotherWriter();
    void saveThatKeepsNothingOfTheUsers_data();
    void saveThatKeepsNothingOfTheUsers();

private:
    // Runs statements separated by ";" as another program would.
    void other(const QString& sql)
    {
        for (const QString& one : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            OtherProgramWrites(site_->db().path(), one);
    }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // The item's title, revision and approval, and its owners' approvals.
    QString state(const Item& item) const
    {
        return scalar(QStringLiteral("SELECT [%1] || '|' || [Revision] || '|' || [Approved] FROM [%2] WHERE [ID]=%3")
                          .arg(item.titleColumn, item.table)
                          .arg(item.id))
               + QLatin1Char('|')
               + scalar(QStringLiteral("SELECT group_concat([Changes Approved]) FROM [Ownership] WHERE "
                                       "[Procedure ID]=%1 AND [Type]='%2'")
                            .arg(item.id)
                            .arg(item.type));
    }
    // The item's log rows: revision and details, in [ID] order.
    QStringList log(const Item& item) const
    {
        return testsupport::RawColumn(site_->db().path(),
                                      QStringLiteral("SELECT [Revision] || ':' || [Details] FROM [Updates] WHERE "
                                                     "[QP ID]=%1 AND [Type]='%2' ORDER BY [ID]")
                                          .arg(item.id)
                                          .arg(item.type));
    }
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<QMainWindow> main_;
};

void TestEditorsRecord::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    vrn_main::InstallUiServices();
    vrn_main::InstallBrowser([](const QString&) {});
}

void TestEditorsRecord::init()
{
    site_ = std::make_unique<publishtest::Site>();
    // Both wait for approval at revision 1, with a log row of that revision.
    for (const char* sql :
         {"INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Audit Frequency], [CreationDate], [Revision], "
          "[Approved], [Draft]) VALUES (5, 'Purchasing', 'Buying', 12, '2022-01-03 00:00:00', 1, 0, 0)",
          "INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], [Details], "
          "[Revision], [Approved], [Draft]) VALUES (4, 'Policy', 'policy.html', 1, 'Our policy', 1, 0, 0)",
          "INSERT INTO [Ownership] ([ID], [Procedure ID], [User], [Approves Changes], [Changes Approved], [Type]) "
          "VALUES (60, 5, 'ADMIN', 1, 0, 'P'), (61, 5, 'QM', 1, 0, 'P'), (62, 4, 'ADMIN', 1, 0, 'D'), "
          "(63, 4, 'QM', 1, 0, 'D')",
          "INSERT INTO [Updates] ([ID], [Type], [Date], [QP ID], [Revision], [Details]) VALUES "
          "(30, 'P', '2022-06-14 00:00:00', 5, 1, 'First issue'), (31, 'D', '2022-06-14 00:00:00', 4, 1, "
          "'First issue')"})
        site_->db().exec(QString::fromLatin1(sql));
    main_ = qualitytest::ShowMainWindow();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    for (const vrn_users::RightColumn& r : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(r.right) = true;
}

void TestEditorsRecord::cleanup()
{
    qualitytest::DiscardProcessEditor();
    {
        platform::ScopedScriptedPrompter quiet;
        if (vrn_quality::frmDocument* w = vrn_quality::frmDocument::instance()) {
            w->ACTION = QStringLiteral("0");
            w->CHANGED = QStringLiteral("FALSE");
            w->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    main_.reset();
    site_.reset();
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
}

void TestEditorsRecord::summaryAfterAnotherWriter_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("theirs");  // what the other program writes while the summary is asked
    QTest::addColumn<QString>("expectedState"); // title | revision | approved | owners' approvals
    QTest::addColumn<QStringList>("expectedLog"); // the item's log rows
    const QString approve = QStringLiteral(
        "UPDATE [%1] SET [Approved]=1 WHERE [ID]=%2; UPDATE [Ownership] SET [Changes Approved]=1 WHERE [Procedure ID]=%2");
    const QString addLine =
        QStringLiteral("UPDATE [Updates] SET [Details]=[Details] || char(13, 10) || 'QM 14/06/2022 10:00:00: theirs' "
                       "WHERE [QP ID]=%1 AND [Type]='%2'");
    const QString addRow = QStringLiteral("DELETE FROM [Updates]; INSERT INTO [Updates] ([Type], [QP ID], [Revision], "
                                          "[Details]) VALUES ('%2', %1, 1, 'QM 14/06/2022 10:00:00: theirs')");
    for (const char* name : {"process", "document"}) {
        const Item& item = itemNamed(QLatin1String(name));
        const QString id = QString::number(item.id);
        // Approved meanwhile: the new content waits for approval at the next revision.
        QTest::newRow(qPrintable(QLatin1String(name) + QStringLiteral(": approved meanwhile")))
            << QString::fromLatin1(name) << approve.arg(item.table, id) << Mine + QStringLiteral("|2|0|0,0")
            << QStringList{QStringLiteral("1:First issue"), QStringLiteral("2:ADMIN <stamp>: a5 ")};
        // Another user's line stays, and this save's follows it in the same row.
        QTest::newRow(qPrintable(QLatin1String(name) + QStringLiteral(": log line added meanwhile")))
            << QString::fromLatin1(name) << addLine.arg(id, item.type) << Mine + QStringLiteral("|1|0|0,0")
            << QStringList{QStringLiteral(
                   "1:First issue\r\nQM 14/06/2022 10:00:00: theirs\r\nADMIN <stamp>: a5 ")};
        // The revision's row made by another user meanwhile: still one row.
        QTest::newRow(qPrintable(QLatin1String(name) + QStringLiteral(": log row made meanwhile")))
            << QString::fromLatin1(name) << addRow.arg(id, item.type) << Mine + QStringLiteral("|1|0|0,0")
            << QStringList{QStringLiteral("1:QM 14/06/2022 10:00:00: theirs\r\nADMIN <stamp>: a5 ")};
    }
}

void TestEditorsRecord::summaryAfterAnotherWriter()
{
    QFETCH(QString, item);
    QFETCH(QString, theirs);
    QFETCH(QString, expectedState);
    QFETCH(QStringList, expectedLog);
    const Item& it = itemNamed(item);
    platform::ScopedScriptedPrompter boxes;
    open(it);
    QLineEdit* title = titleBox(it);
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, Mine);
    bool asked = false;
    testsupport::onModal<vrn_changes::frmSaveExit>([&](vrn_changes::frmSaveExit* d) {
        asked = true;
        // The other program writes while the dialog shows the log row as it was.
        other(theirs);
        d->Text1->moveCursor(QTextCursor::End);
        d->Text1->insertPlainText(QStringLiteral("a5"));
        d->Command1[1]->click();
    });
    pressOk(it);
    MODAL_CHECKS_HELD();
    QVERIFY(asked);
    QVERIFY2(boxes->messages().isEmpty(), qPrintable(boxes->messages().join(QStringLiteral(" / "))));
    QCOMPARE(state(it), expectedState);
    QStringList stored = log(it);
    // The save's own stamp names its user and the moment it was written.
    static const QRegularExpression stamp(QStringLiteral("ADMIN [^\r\n]*?: a5"));
    for (QString& row : stored)
        row.replace(stamp, QStringLiteral("ADMIN <stamp>: a5"));
    QCOMPARE(stored, expectedLog);
}

void TestEditorsRecord::saveThatKeepsNothingOfTheUsers_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("process") << QStringLiteral("process");
    QTest::newRow("document") << QStringLiteral("document");
}

// Approved at revision 6; another program and the user both change the
// title, and the user keeps theirs: nothing of the user's is written, so the
// item stays approved at revision 6 with no new log line.
void TestEditorsRecord::saveThatKeepsNothingOfTheUsers()
{
    QFETCH(QString, item);
    const Item& it = itemNamed(item);
    site_->db().exec(QStringLiteral("UPDATE [%1] SET [Approved]=1, [Revision]=6 WHERE [ID]=%2").arg(it.table).arg(it.id));
    site_->db().exec(QStringLiteral("UPDATE [Ownership] SET [Changes Approved]=1"));
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {platform::Answer::No};
    open(it);
    QLineEdit* title = titleBox(it);
    QVERIFY(title);
    other(QStringLiteral("UPDATE [%1] SET [%2]='Their title' WHERE [ID]=%3").arg(it.table, it.titleColumn).arg(it.id));
    title->selectAll();
    QTest::keyClicks(title, Mine);
    testsupport::onModal<vrn_changes::frmSaveExit>([](vrn_changes::frmSaveExit* d) {
        d->Text1->moveCursor(QTextCursor::End);
        d->Text1->insertPlainText(QStringLiteral("a5"));
        d->Command1[1]->click();
    });
    pressOk(it);
    MODAL_CHECKS_HELD();
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests.front().title, QStringLiteral("Changed by another user"));
    QCOMPARE(state(it), QStringLiteral("Their title|6|1|1,1"));
    QCOMPARE(log(it), QStringList{QStringLiteral("1:First issue")});
}

QTEST_MAIN(TestEditorsRecord)
#include "tst_editorsrecord.moc"
