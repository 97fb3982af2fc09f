// The fillers of the lookup-list and user boxes, and the pictures of a list.
#include "core/state.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/lists.h"
#include "users/ui/lists.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_users;

namespace {
// These tests drive the code that fills combo boxes with groups or users and loads a group list's
// pictures. A test puts rows into its own copy of the database with plain SQL, calls the filler on
// a box that may hold stale items, and compares the outcome. entries() flattens a box to
// "text=data" strings, so one comparison covers order, text and item data. Where a filler can
// report trouble, a scripted prompter collects the messages instead of showing them.
qint32 addItem(const testsupport::TemplateCopy& db, const QString& type, const QString& name,
               const QString& picture = QString())
{
    // The quote is doubled in the name alone: "Customer's complaint" goes in as 'Customer''s
    // complaint'. Type and picture are inserted as given, so callers must pass them without a
    // quote.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([Group Name], [Group Type], [Graphic File]) "
                           "VALUES ('%1', '%2', '%3')")
                .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")), type, picture));
    // Takes the highest [ID] for that of the row just added, so nothing else may insert groups in
    // between.
    return db.scalar(QStringLiteral("SELECT max([ID]) FROM [Groups]")).toInt();
}

QStringList entries(const QComboBox& box)
{
    // An item without data yields an empty string after the sign, which is why the user boxes
    // below compare as "ADMIN=".
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i) + QLatin1Char('=') + box.itemData(i).toString();
    return out;
}
} // namespace

class TestLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void groupBoxKeepsItsSelection_data();
    void groupBoxKeepsItsSelection();
    void userBoxListsTheChosenUsers();
    void userWithoutANameEndsTheList();
    void groupImages();
};

void TestLists::groupBoxKeepsItsSelection_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("still there") << false << "Preventive" << "Preventive";
    // The box does hold "preventive" before the fill, but the table has "Preventive" alone; the
    // selection is matched by exact letter case and so is lost.
    QTest::newRow("other letter case") << false << "preventive" << "";
    QTest::newRow("deleted meanwhile") << false << "Retired" << "";
    // findText() gives -1 for the empty text, so the box starts with no current item.
    QTest::newRow("nothing selected") << false << "" << "";
    QTest::newRow("editable box, still there") << true << "Customer's complaint" << "Customer's complaint";
    // Even in an editable box, text that matches no entry is cleared rather than kept.
    QTest::newRow("editable box, typed text not in the list") << true << "Typed" << "";
}

void TestLists::groupBoxKeepsItsSelection()
{
    QFETCH(bool, editable);
    QFETCH(QString, before);
    QFETCH(QString, after);
    testsupport::TemplateCopy db;
    // The two sorts of box use different kinds, so the fill is tried with two type codes.
    const int kind = editable ? FlowChartItemTypes : ActionTypes;
    const QString code = GroupTypeCode(kind);
    const qint32 a = addItem(db, code, QStringLiteral("Preventive"));
    addItem(db, QStringLiteral("AIT"), QStringLiteral("Not an action type"));
    const qint32 b = addItem(db, code, QStringLiteral("Customer's complaint"));
    const qint32 c = addItem(db, code, QStringLiteral("Preventive")); // a second of the same name

    QComboBox box;
    box.setEditable(editable);
    // These entries are the old contents. "Retired" has no row in the table, so it shows whether
    // the fill removes what is no longer stored.
    box.addItems({QStringLiteral("Retired"), QStringLiteral("Preventive"), QStringLiteral("preventive"),
                  QStringLiteral("Customer's complaint")});
    if (editable)
        box.setEditText(before);
    else
        box.setCurrentIndex(box.findText(before));
    QCOMPARE(box.currentText(), before);
    platform::ScopedScriptedPrompter prompter;
    FillGroupCombo(&box, kind);
    QVERIFY(prompter->messages().isEmpty());
    // Row order, each entry with its item's [ID].
    QCOMPARE(entries(box), (QStringList{QStringLiteral("Preventive=%1").arg(a),
                                        QStringLiteral("Customer's complaint=%1").arg(b),
                                        QStringLiteral("Preventive=%1").arg(c)}));
    QCOMPARE(box.currentText(), after);
    if (after.isEmpty())
        QCOMPARE(box.currentIndex(), -1);
    // Two items are named "Preventive"; the selection goes back by text and lands on the first, so
    // the data is a and not c.
    if (after == QLatin1String("Preventive"))
        QCOMPARE(box.currentData().toInt(), a);
}

void TestLists::userBoxListsTheChosenUsers()
{
    testsupport::TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [User] ([Name], [uLogin], [Auditor]) VALUES ('O''Brien', 1, 0)"));
    db.exec(QStringLiteral("INSERT INTO [User] ([Name], [uLogin], [Auditor]) VALUES ('jo', 0, 1)"));
    QComboBox box;
    // Must be gone after the first fill, as each fill replaces the contents.
    box.addItem(QStringLiteral("stale"));
    FillUserCombo(&box, QStringLiteral("uLogin=True"), QString());
    QCOMPARE(entries(box), (QStringList{"ADMIN=", "O'Brien="}));
    QCOMPARE(box.currentIndex(), -1);
    FillUserCombo(&box, QStringLiteral("Auditor=True"), QStringLiteral("[Name]"));
    QCOMPARE(entries(box), (QStringList{"ADMIN=", "jo="}));
    // Letter case is ignored in the order: compared by character code, "jo" would come before
    // "O'Brien" when descending.
    FillUserCombo(&box, QString(), QStringLiteral("[Name] DESC"));
    QCOMPARE(entries(box), (QStringList{"O'Brien=", "jo=", "ADMIN="}));
}

void TestLists::userWithoutANameEndsTheList()
{
    testsupport::TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [User] ([Name]) VALUES (NULL)"));
    db.exec(QStringLiteral("INSERT INTO [User] ([Name]) VALUES ('after')"));
    QComboBox box;
    platform::ScopedScriptedPrompter prompter;
    // Sorting by [ID] puts the nameless row between ADMIN and 'after'. The fill stops there, keeps
    // ADMIN, reports once and does not reach 'after'.
    FillUserCombo(&box, QString(), QStringLiteral("[ID]"));
    QCOMPARE(entries(box), QStringList{"ADMIN="});
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("The following error occurred when attempting to list the "
                                        "system's users:\r\nInvalid use of Null")});
}

void TestLists::groupImages()
{
    testsupport::TemplateCopy db;
    QTemporaryDir out;
    QDir(out.path()).mkpath(QStringLiteral("grafix"));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(out.filePath(QStringLiteral("grafix/red.png"))));
    QTemporaryDir elsewhere;
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(elsewhere.filePath(QStringLiteral("blue.png"))));
    // Relative picture paths are resolved against this shared setting, so it is set before the
    // load and cleared at the end.
    vrn_main::Company.SysSettings.OnLineFiles = out.path();

    // Relative to the output folder, or kept with its full path.
    const qint32 a = addItem(db, QStringLiteral("TNA"), QStringLiteral("Induction"), QStringLiteral("grafix\\red.png"));
    // A different size from the red picture, so the size alone tells which file was loaded.
    const qint32 b = addItem(db, QStringLiteral("TNA"), QStringLiteral("Refresher"), elsewhere.filePath(QStringLiteral("blue.png")));
    GroupImageList images;
    QString error;
    QVERIFY2(LoadGroupImages(images, TrainingTypes, &error), qPrintable(error));
    QCOMPARE(images.count(), 2);
    // Positions count from 1, and a key is "X" followed by the item's [ID].
    QCOMPARE(images.key(1), QStringLiteral("X%1").arg(a));
    QCOMPARE(images.image(QStringLiteral("X%1").arg(b)).size(), QSize(8, 8));

    // An item without a picture ends the list there.
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Corrective"), QStringLiteral("grafix/red.png"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Preventive"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Other"), QStringLiteral("grafix/red.png"));
    QVERIFY(!LoadGroupImages(images, ActionTypes, &error));
    // The list held two pictures from the load before; one remains, so a load starts afresh and
    // keeps what it read before it failed.
    QCOMPARE(images.count(), 1);
    QCOMPARE(images.image(1).size(), QSize(16, 16));
    QVERIFY(!error.isEmpty());
    // Flow-chart item types have no pictures.
    QVERIFY(!LoadGroupImages(images, FlowChartItemTypes, &error));
    QCOMPARE(images.count(), 0);
    vrn_main::Company.SysSettings.OnLineFiles.clear();
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
