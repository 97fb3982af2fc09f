// Every dialog and document window opens at least as large as its contents
// need: no label, button, check box or list header has less room than its
// text takes. At any font (the tests run again at a larger one) no window is
// larger than the area it opens in, the screen or the main window's document
// area, and lies wholly in it: what does not fit scrolls inside the window,
// and every button can be reached.
#include "../../publish/publishfixture.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmOptions.h"
#include "app/ui/wizStartup.h"
#include "audits/ui/checklist.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditIssue.h"
#include "audits/ui/frmAuditShd.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ui/frmOwner.h"
#include "changes/ui/frmSaveExit.h"
#include "changes/ui/frmUpdateLog.h"
#include "changes/ui/frmUpdateLogList.h"
#include "core/helpers.h"
#include "core/ui/docwindow.h"
#include "core/ui/pickers.h"
#include "core/ui/windowfit.h"
#include "meetings/ui/windows.h"
#include "meetings/ui/wizQMeet.h"
#include "platform/prompter.h"
#include "publish/ui/frmPublish.h"
#include "publish/ui/frmSQL.h"
#include "quality/ui/frmControl.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmFlow.h"
#include "quality/ui/frmForms.h"
#include "quality/ui/frmImport.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/frmPurposeItem.h"
#include "quality/ui/frmPurposeStandard.h"
#include "scan/ui/WizStatusCheck.h"
#include "data/records.h"
#include "quality/ui/documents.h"
#include "quality/ui/process.h"
#include "testsupport.h"
#include "users/ui/Password.h"
#include "users/ui/frmEditList.h"
#include "users/ui/frmUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace {

using Factory = std::function<QWidget*()>;

const std::map<QString, Factory>& windows()
{
    static const std::map<QString, Factory> all{
        {"frmLogin", [] { return new vrn_main::frmLogin; }},
        {"frmAbout", [] { return new vrn_main::frmAbout; }},
        {"wizStartup", [] { return new vrn_main::wizStartup; }},
        {"frmOptions", [] { return new vrn_main::frmOptions; }},
        {"frmAuditChk", [] { return new vrn_audits::frmAuditChk; }},
        {"frmAuditCompletion",
         [] {
             dba::AuditRecord audit;
             audit.ID = 1;
             dba::GetAudit(audit);
             vrn_audits::ShowAuditCompletion(audit);
             return static_cast<QWidget*>(vrn_audits::frmAuditCompletion::instance());
         }},
        {"frmAuditShd", [] { return static_cast<QWidget*>(vrn_audits::ShowAuditSchedule()); }},
        {"frmAuditIssue", [] { return new vrn_audits::frmAuditIssue(0); }},
        {"frmOwner", [] { return new vrn_changes::frmOwner; }},
        {"frmUpdateLog", [] { return new vrn_changes::frmUpdateLog; }},
        {"frmUpdateLogList", [] { return static_cast<QWidget*>(vrn_changes::frmUpdateLogList::ShowWindow()); }},
        {"frmApprovalList", [] { return static_cast<QWidget*>(vrn_changes::frmApprovalList::ShowWindow()); }},
        {"frmSaveExit", [] { return new vrn_changes::frmSaveExit; }},
        {"frmMatchList",
         [] {
             auto* w = new vrn_main::frmMatchList;
             new QTreeWidgetItem(w->ListView1, {QStringLiteral("QUALITYMANAGER"), QStringLiteral("Quality manager"),
                                                QString(), QString()});
             return static_cast<QWidget*>(w);
         }},
        {"frmGetProc", [] { return new vrn_main::frmGetProc; }},
        {"wizQMeet", [] { return new vrn_meetings::wizQMeet; }},
        {"frmMeeting",
         [] {
             vrn_meetings::ShowMeeting(1);
             return static_cast<QWidget*>(vrn_meetings::frmMeeting::instance());
         }},
        {"frmAgenda", [] { return new vrn_meetings::frmAgenda; }},
        {"frmAttendee", [] { return new vrn_meetings::frmAttendee; }},
        {"frmAction", [] { return new vrn_meetings::frmAction; }},
        {"frmPublish", [] { return new publish::frmPublish; }},
        {"frmFlow", [] { return new vrn_quality::frmFlow; }},
        {"frmPurposeStandard", [] { return new vrn_quality::frmPurposeStandard; }},
        {"frmPurposeItem", [] { return new vrn_quality::frmPurposeItem; }},
        {"frmControl", [] { return new vrn_quality::frmControl; }},
        {"frmProcedure",
         [] {
             dba::QualityProceduresRecord p;
             p.ID = 5;
             dba::GetQualityProcedures(p);
             vrn_quality::OpenProcedureForm(p, false);
             return static_cast<QWidget*>(vrn_quality::frmProcedure::instance());
         }},
        {"frmDocument",
         [] {
             vrn_quality::OpenDocumentForm(3, false);
             return static_cast<QWidget*>(vrn_quality::frmDocument::instance());
         }},
        {"frmSQLQuery",
         [] {
             publish::AddSQLReport();
             return static_cast<QWidget*>(publish::frmSQLQuery::instance());
         }},
        {"frmLinks", [] { return new vrn_quality::frmLinks; }},
        {"frmForms", [] { return new vrn_quality::frmForms; }},
        {"frmImport", [] { return new vrn_quality::frmImport; }},
        {"WizStatusCheck", [] { return new vrn_scan::WizStatusCheck; }},
        {"Password", [] { return new vrn_users::Password; }},
        {"frmUser", [] { return new vrn_users::frmUser; }},
        {"FrmAccess", [] { return new vrn_users::FrmAccess; }},
        {"frmEditList", [] { return new vrn_users::frmEditList; }},
    };
    return all;
}

QString plain(QString text)
{
    // "&&" shows one "&"; a single "&" marks the access key and takes no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a text.
int textWidth(const QFontMetrics& m, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, m.horizontalAdvance(line));
    return widest;
}

// The part of a rectangle of w (in w's coordinates) that the window shows or
// scrolls to: a scroll area's contents count whole, as long as the area
// itself shows in the window.
QRect reachable(const QWidget* w, QRect r, const QWidget* window)
{
    // r in the coordinates of p, clipped by p and every widget between.
    const QWidget* p = w;
    r &= w->rect();
    while (p != window && p->parentWidget()) {
        const QWidget* up = p->parentWidget();
        const auto* scroll = qobject_cast<const QScrollArea*>(up->parentWidget());
        if (scroll && scroll->viewport() == up && scroll->widget() == p) {
            const QRect area = reachable(scroll, scroll->rect(), window);
            if (area.width() < 20 || area.height() < 20)
                return {};
            break;
        }
        r = QRect(p->mapToParent(r.topLeft()), r.size()) & up->rect();
        p = up;
    }
    return QRect(w->mapFrom(p, r.topLeft()), r.size());
}

// What is cut in the window: "name: needs n, has m", one a line.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    const auto report = [&cut](const QWidget* w, const QString& what, int needs, int has) {
        if (needs > has)
            cut << QStringLiteral("%1 %2 \"%3\": needs %4, has %5")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), what)
                       .arg(needs)
                       .arg(has);
    };
    // The part of a child the window shows (a child may lie past its parent's edge).
    const auto shown = [window](const QWidget* w) { return reachable(w, w->contentsRect(), window).width(); };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText
            || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            continue;
        // Without a buddy a label shows its "&" as it is.
        const QString text = l->buddy() ? plain(l->text()) : l->text();
        report(l, text, textWidth(l->fontMetrics(), text) + 2 * l->margin() + std::max(0, l->indent()), shown(l));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        // A button that wraps its caption shows it whole at the height the
        // wrapped lines take.
        if (b->hasHeightForWidth()) {
            report(b, b->text() + QStringLiteral(" (lines)"), b->heightForWidth(b->width()), b->height());
            continue;
        }
        const QStyle* s = b->style();
        int needs = textWidth(b->fontMetrics(), plain(b->text()));
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            needs += s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                     + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        else if (qobject_cast<QPushButton*>(b))
            needs += 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        else
            continue;
        if (!b->icon().isNull())
            needs += b->iconSize().width() + 4;
        report(b, b->text(), needs, shown(b));
    }
    for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
        if (!h->isVisibleTo(window) || h->orientation() != Qt::Horizontal)
            continue;
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            // A list that scrolls sideways shows every column whole in turn;
            // one that cannot shows only what lies within it.
            int has = h->sectionSize(i);
            const auto* view = qobject_cast<const QAbstractScrollArea*>(h->parentWidget());
            if (view && view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                const int left = std::max(0, h->sectionViewportPosition(i));
                has = std::min(h->viewport()->width(), h->sectionViewportPosition(i) + h->sectionSize(i)) - left;
            }
            report(h, text, h->fontMetrics().horizontalAdvance(text) + margin, has);
        }
    }
    // A list column that cuts its rows while the list has room to spare (its
    // free end, or columns wider than they need).
    for (QTreeView* list : window->findChildren<QTreeView*>()) {
        if (!list->isVisibleTo(window) || list->header()->isHidden())
            continue;
        const QHeaderView* h = list->header();
        const QAbstractItemView* view = list;
        std::vector<int> need(std::size_t(h->count()), 0);
        int spare = list->viewport()->width() - h->length();
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            need[std::size_t(i)] = view->sizeHintForColumn(i);
            spare += std::max(0, h->sectionSize(i) - std::max(need[std::size_t(i)], h->sectionSizeHint(i)));
        }
        for (int i = 0; i < h->count(); ++i)
            if (!h->isSectionHidden(i) && need[std::size_t(i)] > h->sectionSize(i)
                && spare >= need[std::size_t(i)] - h->sectionSize(i))
                report(list, h->model()->headerData(i, Qt::Horizontal).toString() + QStringLiteral(" rows"),
                       need[std::size_t(i)], h->sectionSize(i));
    }
    return cut;
}

} // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
        vrn_main::InstallWindowHabits();
    }
    void init();
    void cleanup();
    void nothingIsCut_data();
    void nothingIsCut();
    void tabLeavesPlainBoxes_data();
    void tabLeavesPlainBoxes();

private:
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<platform::ScopedScriptedPrompter> boxes_;
};

void TestWindowSizes::init()
{
    site_ = std::make_unique<publishtest::Site>();
    // One of each item, with texts of an ordinary length, for the editors.
    for (const char* sql : {
             "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Purchasing of raw materials')",
             "INSERT INTO [Documents] ([ID], [Document Title]) VALUES (3, 'Supplier approval procedure')",
             "INSERT INTO [Meeting] ([ID], [Title], [Date]) VALUES (1, 'Quarterly review', '2026-03-02 00:00:00')",
             "INSERT INTO [Agenda] ([Meeting ID], [Title]) VALUES (1, 'Late deliveries of packaging in the first quarter')",
             "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date]) VALUES (1, 5, 'ADMIN', '2026-03-02 00:00:00')",
         })
        site_->db().exec(QString::fromLatin1(sql));
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    boxes_ = std::make_unique<platform::ScopedScriptedPrompter>();
}

void TestWindowSizes::cleanup()
{
    boxes_.reset();
    site_.reset();
}

void TestWindowSizes::nothingIsCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inArea");
    // The windows that open in the main window's document area when it is
    // loaded, and on their own when it is not.
    static const QStringList documents{
        "frmAuditCompletion", "frmAuditShd", "frmUpdateLogList", "frmApprovalList", "frmMeeting",
        "frmProcedure",       "frmDocument", "frmSQLQuery",
    };
    for (const auto& [name, make] : windows()) {
        QTest::newRow(qPrintable(name)) << name << false;
        if (documents.contains(name))
            QTest::newRow(qPrintable(name + " in the document area")) << name << true;
    }
}

void TestWindowSizes::nothingIsCut()
{
    QFETCH(QString, name);
    QFETCH(bool, inArea);
    // A main window as large as the screen lends its document area.
    std::unique_ptr<QMainWindow> main;
    QMdiArea* documents = nullptr;
    if (inArea) {
        main = std::make_unique<QMainWindow>();
        main->setObjectName(QStringLiteral("frmMain"));
        documents = new QMdiArea;
        main->setCentralWidget(documents);
        main->setGeometry(main->screen()->availableGeometry());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get(), testmain::HangMs));
    }
    QPointer<QWidget> w = windows().at(name)();
    w->show();
    QWidget* window = inArea ? vrn_main::DocumentFrame(w) : w->window();
    QVERIFY(!inArea || qobject_cast<QMdiSubWindow*>(window));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window->window(), testmain::HangMs));
    // The lists widen their columns once laid out; every page of the
    // window's tabs is looked at.
    QCoreApplication::processEvents();
    QStringList cut = cutTexts(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || i == tabs->currentIndex())
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& c : cutTexts(window))
                if (!cut.contains(c))
                    cut << c;
        }
    }
    QStringList unreachable;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window) && reachable(b, b->rect(), window).size() != b->size())
            unreachable << QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->text());
    const QRect area = inArea ? documents->viewport()->rect() : window->screen()->availableGeometry();
    const QRect placed = inArea ? window->geometry() : window->frameGeometry();
    delete w.data();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(unreachable.isEmpty(), qPrintable(QStringLiteral("out of reach: ") + unreachable.join(QStringLiteral(", "))));
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(area.contains(placed), qPrintable(text(placed) + QStringLiteral(" outside ") + text(area)));
}

// Tab in a plain multi-line box moves to the next field, as in the
// desktop's own windows, in dialogs and document windows alike; the box keeps
// its text. A revision-marked box keeps its tabs: they are part of the text.
void TestWindowSizes::tabLeavesPlainBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("a dialog's box") << "frmPurposeItem" << "Text1_4" << true;
    QTest::newRow("a document window's box") << "frmSQLQuery" << "Text4" << true;
    QTest::newRow("a revision-marked box") << "frmProcedure" << "TextReviser1" << false;
}

void TestWindowSizes::tabLeavesPlainBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(bool, leaves);
    QPointer<QWidget> w = windows().at(name)();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, testmain::HangMs));
    QWidget* holder = w->findChild<QWidget*>(box);
    QVERIFY(holder);
    auto* edit = qobject_cast<QPlainTextEdit*>(holder);
    if (!edit)
        edit = holder->findChild<QPlainTextEdit*>();
    QVERIFY(edit);
    // The page that holds it is shown.
    for (QWidget* p = edit; p && p != w; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(p);
    edit->setPlainText(QStringLiteral("Aim"));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Tab);
    const bool left = QApplication::focusWidget() != edit;
    const QString text = edit->toPlainText();
    delete w.data();
    QCOMPARE(left, leaves);
    QCOMPARE(text, leaves ? QStringLiteral("Aim") : QStringLiteral("Aim\t"));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
