// Every editor saved while the database cannot take the write: its disk is
// full (the file-size limit of the process), it is read-only, or another
// program holds its write lock. Each fault is one the program meets at once:
// the test never waits out the lock's time-out. The user is told in plain
// words that nothing was saved; nothing was written; the window shows again
// with every field as typed, and so does every dialog on the save's road (the
// summary of changes, a new document's title, an action's date and outcome);
// the next O.K., the fault gone, stores what was typed once.
//
// VORN_FAULT_SHARD="k/n" runs the k-th of n shares of the editors' cases;
// the other checks run in the first share.
#include "../../quality/ui/editorfixture.h"
#include "noteditors.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmOptions.h"
#include "app/ui/wiring.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditIssue.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ownership.h"
#include "changes/ui/frmSaveExit.h"
#include "changes/ui/frmUpdateLog.h"
#include "changes/ui/ownership.h"
#include "core/ui/pickers.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/records.h"
#include "data/systemsettings.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/windows.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/ui/frmSQL.h"
#include "quality/ui/documents.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmForms.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/frmPurposeStandard.h"
#include "quality/ui/process.h"
#include "testsupport.h"
#include "users/rights.h"
#include "users/ui/Password.h"
#include "users/ui/frmEditList.h"
#include "users/ui/frmUser.h"
#include "users/lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>

namespace {

QString databasePath;

QStringList rawColumn(const QString& sql) { return testsupport::RawColumn(databasePath, sql); }

QString firstId(const QString& sql) { return rawColumn(sql).value(0); }

QStringList everyRow() { return testsupport::EveryRow(databasePath); }

QStringList rowsHolding(const QString& text) { return testsupport::RowsHolding(databasePath, text); }

// How far the program's clock runs ahead of the real one.
qint64 clockAhead = 0;

QString className(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

int markers = 0;
QString nextMarker() { return QStringLiteral("Qzv%1k").arg(++markers, 4, 10, QLatin1Char('0')); }

// A fault of the database that the program meets at its next write, until it
// is lifted.
class Fault {
public:
    explicit Fault(QString kind) : kind_(std::move(kind)) {}
    ~Fault() { lift(); }
    bool on() const { return on_; }
    void begin()
    {
        on_ = true;
        if (kind_ == QLatin1String("full disk")) {
            // A write past the limit fails as one past the end of a full disk.
            oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
            rlimit small = oldLimit_;
            small.rlim_cur = 1024;
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else if (kind_ == QLatin1String("read-only")) {
            // Root may write any file: the connection itself is made read-only.
            dba::DBAConnection->Execute(QStringLiteral("PRAGMA query_only = 1"));
        } else {
            // Another program's write lock, met at once rather than after the wait.
            dba::DBAConnection->Execute(QStringLiteral("PRAGMA busy_timeout = 0"));
            lock_.emplace(QStringLiteral("write-locked"), databasePath);
        }
    }
    void lift()
    {
        if (!on_)
            return;
        on_ = false;
        if (kind_ == QLatin1String("full disk")) {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldSignal_);
        } else if (kind_ == QLatin1String("read-only")) {
            dba::DBAConnection->Execute(QStringLiteral("PRAGMA query_only = 0"));
        } else {
            lock_.reset();
            dba::DBAConnection->Execute(
                QStringLiteral("PRAGMA busy_timeout = %1").arg(platform::LockWaitMilliseconds));
        }
    }

private:
    QString kind_;
    bool on_ = false;
    rlimit oldLimit_{};
    void (*oldSignal_)(int) = SIG_DFL;
    std::optional<testsupport::SpoiltDatabase> lock_;
};

// One thing typed in a window, and what the window shows of it now.
struct Typed {
    QString what;
    QString marker;   // the text typed, to be found stored afterwards
    QString expected; // what the field showed once typed
    std::function<QString()> shown;
};

// Types a marker at the end of the first text box of its kind that takes it.
template <class Box>
void typeAtEnd(QWidget* window, std::vector<Typed>& typed)
{
    for (Box* e : window->findChildren<Box*>()) {
        if (e->isReadOnly() || !e->isEnabled())
            continue;
        const QString marker = nextMarker();
        e->setFocus();
        e->moveCursor(QTextCursor::End);
        QTest::keyClicks(e, marker);
        const QPointer<Box> field(e);
        typed.push_back({QStringLiteral("text ") + e->objectName(), marker, e->toPlainText(),
                         [field] { return field ? field->toPlainText() : QStringLiteral("<gone>"); }});
        return;
    }
}

// Types a marker into the first line a user fills freely and into the first
// text box; without either, ticks the first check box.
std::vector<Typed> typeInto(QWidget* window)
{
    std::vector<Typed> typed;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        bool number = false;
        e->text().trimmed().toDouble(&number);
        if (e->isReadOnly() || !e->isEnabled() || e->echoMode() != QLineEdit::Normal || e->validator()
            || !e->inputMask().isEmpty() || e->maxLength() < 12 || number || e->text().contains(QLatin1Char('/'))
            || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        const QString marker = nextMarker();
        e->setCursorPosition(0);
        e->insert(marker);
        const QPointer<QLineEdit> field(e);
        typed.push_back({QStringLiteral("line ") + e->objectName(), marker, e->text(),
                         [field] { return field ? field->text() : QStringLiteral("<gone>"); }});
        break;
    }
    typeAtEnd<QPlainTextEdit>(window, typed);
    if (typed.empty())
        typeAtEnd<QTextEdit>(window, typed);
    if (typed.empty())
        for (QCheckBox* c : window->findChildren<QCheckBox*>()) {
            if (!c->isEnabled() || c->isTristate())
                continue;
            c->click();
            const QPointer<QCheckBox> box(c);
            typed.push_back({QStringLiteral("box ") + c->objectName(), QString(), QString::number(c->isChecked()),
                             [box] { return box ? QString::number(box->isChecked()) : QStringLiteral("<gone>"); }});
            break;
        }
    return typed;
}

QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

QPushButton* buttonCaptioned(QWidget* window, const QStringList& captions)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (captions.contains(plain(b->text())) && b->isEnabled())
            return b;
    return nullptr;
}

QPushButton* okButton(QWidget* window)
{
    return buttonCaptioned(window, {QStringLiteral("O.K."), QStringLiteral("OK"), QStringLiteral("Save")});
}

// One editor: how a user reaches it, how its typing is done and what saves it.
struct Editor {
    QString name;
    QString window; // its class
    std::function<void()> open;
    std::function<std::vector<Typed>(QWidget*)> type = typeInto;
    std::function<QPushButton*(QWidget*)> save = okButton;
};

// Answers as a user who goes ahead: Yes to questions but those about deleting
// or keeping a draft; a marker where a name or text is asked for, a date where
// a date is; the same answer again where the same question is asked again,
// noting what the box offered. The fault ends with the first box that tells
// the user something went wrong.
class User : public platform::ScriptedPrompter {
public:
    std::function<void(const QString&)> told;
    std::map<QString, QString> answered;  // prompt -> what was typed
    QStringList offeredWrong;             // boxes that did not offer again what was typed
    QStringList typedMarkers;             // answers to be found stored
    bool typing = true;                   // before the failed save: answers are new

    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        platform::Answer a = ScriptedPrompter::MsgBox(text, buttons, icon, title);
        if (buttons == platform::Buttons::OK || buttons == platform::Buttons::OKCancel
            || buttons == platform::Buttons::RetryCancel) {
            if (told)
                told(text);
            return a;
        }
        if (text.contains(QLatin1String("delete"), Qt::CaseInsensitive) || title.contains(QLatin1String("Draft")))
            return platform::Answer::No;
        return a;
    }
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue, QString& value) override
    {
        ScriptedPrompter::InputBox(prompt, title, defaultValue, value);
        if (const auto it = answered.find(prompt); it != answered.end()) {
            if (defaultValue != it->second)
                offeredWrong << QStringLiteral("\"%1\" offered \"%2\", not \"%3\" as typed")
                                    .arg(prompt, defaultValue, it->second);
            value = it->second;
            return true;
        }
        value = prompt.contains(QLatin1String("date"), Qt::CaseInsensitive) ? vrn_main::DateText(QDate(2026, 3, 2))
                                                                             : nextMarker();
        if (!prompt.contains(QLatin1String("date"), Qt::CaseInsensitive))
            typedMarkers << value;
        answered[prompt] = value;
        return true;
    }
};

// Drives one editor through a save under the fault and the save after it.
class Driver : public QObject {
public:
    Driver(const Editor& editor, Fault& fault, User& user) : editor_(editor), fault_(fault), user_(user)
    {
        user_.told = [this](const QString& text) { told(text); };
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    ~Driver() override { user_.told = nullptr; }

    QStringList faults;
    std::vector<Typed> typed;
    QStringList before;
    int phase = 0; // 0 not saved yet, 1 saved under the fault, 2 saved again
    QString picked; // the row last picked from a list
    QStringList messages;

    // The first save: what is typed, then O.K. under the fault.
    void first(QWidget* w)
    {
        typed = editor_.type(w);
        QPushButton* b = editor_.save(w);
        if (!b) {
            faults << QStringLiteral("no button saves it");
            return;
        }
        before = everyRow();
        user_.typing = false;
        phase = 1;
        fault_.begin();
        b->click();
    }

    // The save after the fault was told: the window shows what was typed.
    void again(QWidget* w)
    {
        for (const Typed& t : typed)
            if (t.shown() != t.expected)
                faults << QStringLiteral("%1 shows \"%2\" after the fault, not \"%3\"").arg(t.what, t.shown(), t.expected);
        phase = 2;
        if (QPushButton* b = editor_.save(w))
            b->click();
        else
            faults << QStringLiteral("no button saves it again");
    }

    // A window of the editor's kind shown now, modal or not.
    QWidget* editorWindow() const
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() && className(w) == editor_.window)
                return w;
        return nullptr;
    }

private:
    void told(const QString& text)
    {
        // A full disk refuses the settings file too, which is said apart.
        if (!fault_.on() || text.contains(QLatin1String("cannot save its settings")))
            return;
        messages << text;
        if (everyRow() != before)
            faults << QStringLiteral("written under the fault");
        fault_.lift();
        // The user reads the box and makes room before saving again.
        clockAhead += 90;
    }

    void tick()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || busy_)
            return;
        busy_ = true;
        QPointer<QWidget> modal(m);
        if (auto* summary = qobject_cast<vrn_changes::frmSaveExit*>(m)) {
            if (++summaries_ > 3) {
                faults << QStringLiteral("the summary of changes asked for again and again: ") + user_.messages().join(QStringLiteral(" / "));
                summary->Command1[0]->click();
                busy_ = false;
                return;
            }
            if (summaryTyped_.isEmpty()) {
                summaryTyped_ = nextMarker();
                summary->Text1->moveCursor(QTextCursor::End);
                summary->Text1->insertPlainText(summaryTyped_);
                user_.typedMarkers << summaryTyped_;
            } else if (!summary->Text1->toPlainText().contains(summaryTyped_)) {
                faults << QStringLiteral("the summary of changes offered \"%1\", not what was typed")
                              .arg(summary->Text1->toPlainText());
            }
            later(summary->Command1[1]);
        } else if (auto* match = qobject_cast<vrn_main::frmMatchList*>(m)) {
            // A pick that differs from what the item names now: the last row.
            QTreeWidget* rows = match->ListView1;
            if (rows->topLevelItemCount() > 0) {
                rows->setCurrentItem(rows->topLevelItem(rows->topLevelItemCount() - 1));
                picked = rows->currentItem()->text(0);
            }
            later(match->Command1[0]);
        } else if (className(m) == editor_.window && ++shows_ <= 3) {
            if (phase == 0)
                QTimer::singleShot(0, this, [this, modal] {
                    if (modal)
                        first(modal);
                });
            else if (phase == 1 && !fault_.on())
                QTimer::singleShot(0, this, [this, modal] {
                    if (modal)
                        again(modal);
                });
            else {
                faults << QStringLiteral("shown again before any word of the fault");
                fault_.lift();
                later(editor_.save(m));
            }
        } else {
            faults << QStringLiteral("unexpected window %1 \"%2\"").arg(className(m), m->windowTitle());
            m->close();
        }
        busy_ = false;
    }

    void later(QPushButton* b)
    {
        if (!b)
            return;
        QTimer::singleShot(0, b, [b] { b->click(); });
    }

    const Editor& editor_;
    Fault& fault_;
    User& user_;
    QTimer timer_;
    QString summaryTyped_;
    bool busy_ = false;
    int shows_ = 0;
    int summaries_ = 0;
};

vrn_quality::frmProcedure* openProcess()
{
    dba::QualityProceduresRecord p;
    p.ID = firstId(QStringLiteral("SELECT min([Procedure ID]) FROM [Ownership] WHERE [Type]='P' AND [Approves Changes]=1"))
               .toInt();
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    vrn_quality::OpenProcedureForm(p, false);
    return vrn_quality::frmProcedure::instance();
}

// The process editor's list on its tab, its first row chosen.
void chooseFirstRow(vrn_quality::frmProcedure* w, QTreeWidget* list)
{
    w->SSTab1->setCurrentWidget(list->parentWidget());
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

// The audit window on the first audit the query names.
vrn_audits::frmAuditCompletion* openAudit(const QString& which)
{
    dba::AuditRecord audit;
    audit.ID = firstId(which).toInt();
    if (!dba::GetAudit(audit) || !vrn_audits::ShowAuditCompletion(audit))
        return nullptr;
    return vrn_audits::frmAuditCompletion::instance();
}

// The editors of the program's settings, users, processes, documents and forms.
std::vector<Editor> settingsAndQualityEditors()
{
    using namespace vrn_quality;
    return {
        {QStringLiteral("options"), QStringLiteral("vrn_main::frmOptions"), [] { vrn_main::ShowOptions(nullptr); }},
        {QStringLiteral("user"), QStringLiteral("vrn_users::frmUser"),
         [] { vrn_users::EditUser(firstId(QStringLiteral("SELECT min([Name]) FROM [User] WHERE [Name]<>'ADMIN'"))); }},
        {QStringLiteral("password"), QStringLiteral("vrn_users::Password"), [] { vrn_users::RunPasswordDialog(nullptr); },
         [](QWidget* w) {
             // The administrator's password as the template gives it, and a new one twice.
             auto* d = static_cast<vrn_users::Password*>(w);
             const QString fresh = nextMarker();
             d->Text1->setText(QStringLiteral("VORN"));
             d->Text2->setText(fresh);
             d->Text3->setText(fresh);
             const QPointer<vrn_users::Password> p(d);
             return std::vector<Typed>{{QStringLiteral("the new password, twice"), QString(), fresh + fresh, [p] {
                                            return p ? p->Text2->text() + p->Text3->text() : QStringLiteral("<gone>");
                                        }}};
         },
         [](QWidget* w) { return static_cast<vrn_users::Password*>(w)->Command1; }},
        {QStringLiteral("process"), QStringLiteral("vrn_quality::frmProcedure"), [] { openProcess(); }},
        {QStringLiteral("document"), QStringLiteral("vrn_quality::frmDocument"),
         [] { OpenDocumentForm(firstId(QStringLiteral("SELECT min([ID]) FROM [Documents]")).toInt(), false); }},
        {QStringLiteral("new document"), QStringLiteral("vrn_quality::frmDocument"), [] { AddNewDocument(); },
         [](QWidget*) { return std::vector<Typed>(); }},
        {QStringLiteral("form"), QStringLiteral("vrn_quality::frmForms"),
         [] { OpenModal_Forms(firstId(QStringLiteral("SELECT min([ID]) FROM [Forms]")).toInt(), true, false); }},
    };
}

// The editors of meetings, reports, lists, audits, purposes, actions, owners,
// links and the amendment log.
std::vector<Editor> otherEditors()
{
    using namespace vrn_quality;
    return {
        {QStringLiteral("meeting"), QStringLiteral("vrn_meetings::frmMeeting"),
         [] { vrn_meetings::ShowMeeting(firstId(QStringLiteral("SELECT min([ID]) FROM [Meeting]")).toInt()); }},
        {QStringLiteral("agenda item"), QStringLiteral("vrn_meetings::frmAgenda"),
         [] { vrn_meetings::EditAgendaItem(firstId(QStringLiteral("SELECT min([ID]) FROM [Agenda]")).toInt(), false); }},
        {QStringLiteral("attendee"), QStringLiteral("vrn_meetings::frmAttendee"),
         [] {
             const QStringList a = rawColumn(QStringLiteral("SELECT [ID] || ' ' || [Meeting ID] FROM [Attendees] "
                                                            "ORDER BY [ID] LIMIT 1"))
                                       .value(0)
                                       .split(QLatin1Char(' '));
             vrn_meetings::EditAttendee(a.value(0).toInt(), a.value(1).toInt(), false);
         }},
        {QStringLiteral("SQL report"), QStringLiteral("publish::frmSQLQuery"), [] { publish::AddSQLReport(); }},
        {QStringLiteral("list"), QStringLiteral("vrn_users::frmEditList"),
         [] { vrn_users::EditList(vrn_users::ActionTypes); },
         [](QWidget* w) {
             // A list's typing is a new entry, named in the box Add asks with.
             std::vector<Typed> typed;
             if (QPushButton* add = buttonCaptioned(w, {QStringLiteral("Add")})) {
                 add->click();
                 auto* list = w->findChild<QTreeWidget*>();
                 const QPointer<QTreeWidget> l(list);
                 const QString count = QString::number(list ? list->topLevelItemCount() : -1);
                 typed.push_back({QStringLiteral("a new entry"), QString(), count, [l] {
                                      return l ? QString::number(l->topLevelItemCount()) : QStringLiteral("<gone>");
                                  }});
             }
             return typed;
         }},
        {QStringLiteral("audit completion"), QStringLiteral("vrn_audits::frmAuditCompletion"), [] { openAudit(QStringLiteral("SELECT min([ID]) FROM [Audit] WHERE [Audit Complete]=0")); }},
        {QStringLiteral("audit issue"), QStringLiteral("vrn_audits::frmAuditIssue"),
         [] {
             vrn_audits::frmAuditCompletion* w = openAudit(QStringLiteral("SELECT min([Audit ID]) FROM [Audit Issues]"));
             if (w && w->ListView2->topLevelItemCount() > 0)
                 vrn_audits::EditAuditIssue(w->AuditID(), w->ListView2->topLevelItem(0), w);
         }},
        {QStringLiteral("purpose"), QStringLiteral("vrn_quality::frmPurposeStandard"),
         [] { DisplayPurposeStandard(firstId(QStringLiteral("SELECT min([ID]) FROM [Purpose]")).toInt(), false); }},
        {QStringLiteral("purpose clause"), QStringLiteral("vrn_quality::frmPurposeItem"),
         [] {
             const QStringList c = rawColumn(QStringLiteral("SELECT [ID] || ' ' || [PurposeID] FROM [Purpose Item] "
                                                            "ORDER BY [ID] LIMIT 1"))
                                       .value(0)
                                       .split(QLatin1Char(' '));
             ChangePurposeItem(c.value(0).toInt(), c.value(1).toInt());
         }},
        {QStringLiteral("action"), QStringLiteral("vrn_meetings::frmAction"),
         [] { vrn_meetings::EditAction(firstId(QStringLiteral("SELECT min([ID]) FROM [Actions]")).toInt(), false); }},
        {QStringLiteral("action completion"), QString(),
         [] {
             vrn_meetings::CompleteAction(
                 firstId(QStringLiteral("SELECT min([ID]) FROM [Actions] WHERE [Complete]=0")).toInt());
         }},
        {QStringLiteral("checklist item"), QStringLiteral("vrn_audits::frmAuditChk"),
         [] {
             if (frmProcedure* w = openProcess()) {
                 chooseFirstRow(w, w->ListView4);
                 w->Command5[2]->click();
             }
         }},
        {QStringLiteral("flow-chart instruction"), QStringLiteral("vrn_quality::frmFlow"),
         [] {
             if (frmProcedure* w = openProcess()) {
                 chooseFirstRow(w, w->ListView3);
                 EditorHooks().FlowCommand(-1, w);
             }
         }},
        {QStringLiteral("owner"), QStringLiteral("vrn_changes::frmOwner"),
         [] {
             const QStringList o = rawColumn(QStringLiteral("SELECT [ID] || ' ' || [Procedure ID] FROM [Ownership] "
                                                            "WHERE [Type]='P' ORDER BY [ID] LIMIT 1"))
                                       .value(0)
                                       .split(QLatin1Char(' '));
             vrn_changes::EditOwnership(vrn_changes::ProcessItem, o.value(1).toInt(), o.value(0).toInt(), false);
         }},
        {QStringLiteral("link"), QString(),
         [] {
             const QStringList l = rawColumn(QStringLiteral("SELECT [ID] || ' ' || [Procedure ID] FROM [Links] "
                                                            "WHERE [Type]='S' ORDER BY [ID] LIMIT 1"))
                                       .value(0)
                                       .split(QLatin1Char(' '));
             EditLink(l.value(0).toInt(), QStringLiteral("P"), l.value(1).toInt());
         }},
        {QStringLiteral("amendment log entry"), QStringLiteral("vrn_changes::frmUpdateLog"),
         [] { vrn_changes::EditUpdateLogEntry(firstId(QStringLiteral("SELECT min([ID]) FROM [Updates]")).toInt(), false); },
         typeInto, [](QWidget* w) { return static_cast<vrn_changes::frmUpdateLog*>(w)->Command1[1]; }}, // Exit keeps it
        {QStringLiteral("training completion"), QString(),
         [] {
             auto* w = vrn_changes::frmApprovalList::ShowWindow();
             if (!w || w->ListView3->topLevelItemCount() == 0)
                 return;
             w->ListView3->setCurrentItem(w->ListView3->topLevelItem(0));
             w->Command1[5]->click();
         }},
    };
}

// Every editor the test tries, by name.
const std::vector<Editor>& editors()
{
    static const std::vector<Editor> list = [] {
        std::vector<Editor> all = settingsAndQualityEditors();
        for (Editor& e : otherEditors())
            all.push_back(std::move(e));
        return all;
    }();
    return list;
}

// Whether the window takes typing and keeps it with an O.K. or Save.
bool isEditor(QWidget* w)
{
    return okButton(w) && TakesEntries(w);
}

// Runs menu commands as a user who looks at each window they open and leaves
// it: a list's first row is picked where one is asked for.
class Visitor : public QObject {
public:
    Visitor()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    std::map<QString, QString> editors; // class -> the command that opened it

    void run(const QString& command)
    {
        command_ = command;
        const std::set<QWidget*> before = FormsShown();
        vrn_main::Features().Command(command)();
        std::vector<QPointer<QWidget>> opened;
        for (QWidget* w : FormsShown())
            if (!before.count(w))
                opened.emplace_back(w);
        for (const QPointer<QWidget>& w : opened)
            if (w) {
                note(w);
                w->close();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    void note(QWidget* w)
    {
        if (isEditor(w))
            editors.emplace(className(w), command_);
    }
    void tick()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (auto* match = qobject_cast<vrn_main::frmMatchList*>(m)) {
            if (match->ListView1->topLevelItemCount() > 0)
                match->ListView1->setCurrentItem(match->ListView1->topLevelItem(0));
            QTimer::singleShot(0, match->Command1[0], &QPushButton::click);
            return;
        }
        note(m);
        QTimer::singleShot(0, m, &QWidget::close);
    }
    QString command_;
    QTimer timer_;
};

} // namespace

class TestEditorFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failedSaveKeepsWhatWasTyped_data();
    void failedSaveKeepsWhatWasTyped();
    void everyEditorTheMenusOpenIsTried();
    void auditOpenedUnderAFaultIsNotCompleted_data();
    void auditOpenedUnderAFaultIsNotCompleted();

private:
    QTemporaryDir work_;
    QString generated_;
    std::unique_ptr<QMainWindow> main_;
};

void TestEditorFaults::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    vrn_main::InstallUiServices();
    vrn_main::InstallBrowser([](const QString&) {});
    generated_ = work_.filePath(QStringLiteral("generated.db"));
    const QString failed = testsupport::GenerateDatabase(
        generated_, {QStringLiteral("--scale"), QStringLiteral("0.005"), QStringLiteral("--users"), QStringLiteral("4"),
                     QStringLiteral("--auditors"), QStringLiteral("2"), QStringLiteral("--meetings"),
                     QStringLiteral("2"), QStringLiteral("--processes"), QStringLiteral("4"),
                     QStringLiteral("--audits"), QStringLiteral("10"), QStringLiteral("--updates"),
                     QStringLiteral("10"), QStringLiteral("--actions"), QStringLiteral("6")});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestEditorFaults::init()
{
    databasePath = work_.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QFile::remove(databasePath);
    QVERIFY(QFile::copy(generated_, databasePath));
    QVERIFY(dba::OpenConnection(QStringLiteral("DBQ=") + databasePath, QString()));
    vrn_main::Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
    vrn_main::Company.SysSettingsLoaded = true;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    for (const vrn_users::RightColumn& r : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(r.right) = true;
    main_ = qualitytest::ShowMainWindow();
}

void TestEditorFaults::cleanup()
{
    platform::ScopedScriptedPrompter quiet;
    qualitytest::DiscardProcessEditor();
    if (vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance())
        w->Command1[1]->click();
    if (vrn_quality::frmDocument* w = vrn_quality::frmDocument::instance()) {
        w->ACTION = QStringLiteral("0");
        w->CHANGED = QStringLiteral("FALSE");
        w->close();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main_.get() && w->isVisible())
            w->close();
    // The user editor loads the program's own main window to set the menus'
    // rights; the next row's document windows open in the test's.
    delete vrn_main::frmMain::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
}

void TestEditorFaults::failedSaveKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("fault");
    const auto [share, shares] = testsupport::FaultShard();
    int row = 0;
    for (const Editor& e : editors())
        for (const char* fault : {"full disk", "read-only", "write lock"})
            if (row++ % shares == share)
                QTest::newRow(qPrintable(e.name + QLatin1Char(' ') + QLatin1String(fault)))
                    << e.name << QString::fromLatin1(fault);
}

void TestEditorFaults::failedSaveKeepsWhatWasTyped()
{
    QFETCH(QString, editor);
    QFETCH(QString, fault);
    const auto e = std::find_if(editors().cbegin(), editors().cend(), [&](const Editor& x) { return x.name == editor; });
    QVERIFY(e != editors().cend());
    auto owned = std::make_unique<User>();
    User& user = *owned;
    vrn_main::InstallPrompter(std::move(owned));
    Fault f(fault);
    Driver d(*e, f, user);
    clockAhead = 0;
    vrn_main::InstallClock([] { return QDateTime::currentDateTime().addSecs(clockAhead); });
    const QStringList stored = everyRow();
    if (e->window.isEmpty()) {
        // No window of its own: the fault is on from the first box on.
        d.before = stored;
        d.phase = 1;
        f.begin();
        e->open();
        // One that asks nothing again is done again by the user.
        if (!f.on() && everyRow() == stored)
            e->open();
        d.phase = 2;
    } else {
        e->open();
        // A document window stays open: its saves are made here.
        if (d.phase == 0) {
            if (QWidget* w = d.editorWindow()) {
                d.first(w);
            } else {
                QStringList shown;
                for (QWidget* w : QApplication::allWidgets())
                    if (className(w).startsWith(QLatin1String("vrn_")) || className(w).startsWith(QLatin1String("publish")))
                        shown << className(w) + (w->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
                d.faults << QStringLiteral("no window opened; windows: ") + shown.join(QStringLiteral(", "))
                                + QStringLiteral("; boxes: ") + user.messages().join(QStringLiteral(" / "));
            }
        }
        if (d.phase == 1 && !f.on())
            if (QWidget* w = d.editorWindow())
                d.again(w);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.lift();
    vrn_main::InstallClock({});
    QStringList faults = d.faults;
    if (e->name == QLatin1String("link")) {
        const QString stored = firstId(QStringLiteral("SELECT [Related ID] FROM [Links] WHERE [Type]='S' ORDER BY [ID] LIMIT 1"));
        if (d.picked.isEmpty() || stored != d.picked)
            faults << QStringLiteral("the link names %1, not %2 as picked").arg(stored, d.picked);
    }
    faults << user.offeredWrong;
    if (d.messages.isEmpty())
        faults << QStringLiteral("nothing said of the fault");
    for (const QString& m : d.messages)
        if (!m.contains(QLatin1String("nothing was saved")))
            faults << QStringLiteral("told \"%1\"").arg(m);
    if (d.phase < 2)
        faults << QStringLiteral("not saved again (phase %1)").arg(d.phase);
    QStringList markers = user.typedMarkers;
    for (const Typed& t : d.typed)
        if (!t.marker.isEmpty())
            markers << t.marker;
    for (const QString& m : markers) {
        QStringList rows = rowsHolding(m);
        if (rows.isEmpty() || rows.removeDuplicates() > 0)
            faults << QStringLiteral("\"%1\" stored in %2").arg(m, rows.isEmpty() ? QStringLiteral("no row")
                                                                                  : rows.join(QStringLiteral(", ")));
    }
    if (markers.isEmpty() && everyRow() == stored)
        faults << QStringLiteral("nothing stored once the fault was gone");
    qInfo().noquote() << "told:" << d.messages.join(QStringLiteral(" / "));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

// The editors above are those the program's menus open, and those opened
// from them: a window with an O.K. and a field that a command opens and the
// table does not name fails here.
void TestEditorFaults::everyEditorTheMenusOpenIsTried()
{
    if (testsupport::FaultShard().first != 0)
        QSKIP("checked in the first share");
    platform::ScopedScriptedPrompter boxes;
    std::set<QString> tried;
    for (const Editor& e : editors())
        tried.insert(e.window);
    // Commands that leave the program or its database.
    static const std::set<QString> leaving{QStringLiteral("mnuChangeDatabase"), QStringLiteral("mnuFileExit")};
    Visitor v;
    const std::vector<QString> commands = vrn_main::Features().CommandItems();
    QVERIFY(commands.size() > 30);
    for (const QString& c : commands)
        if (!leaving.count(c))
            v.run(c);
    QStringList missing;
    QStringList found;
    for (const auto& [window, command] : v.editors) {
        found << window;
        if (!tried.count(window) && !NotEditors().count(window))
            missing << QStringLiteral("%1 (opened by %2)").arg(window, command);
    }
    qInfo().noquote() << "editors the menus open:" << found.join(QStringLiteral(", "));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not tried under the faults: ") + missing.join(QStringLiteral(", "))));
}

void TestEditorFaults::auditOpenedUnderAFaultIsNotCompleted_data()
{
    QTest::addColumn<QString>("fault");
    for (const char* fault : {"full disk", "read-only", "write lock"})
        QTest::newRow(fault) << QString::fromLatin1(fault);
}

// An audit opened while the database cannot be written has no checklist rows
// to show: the window says so, and the audit is not completed from it.
void TestEditorFaults::auditOpenedUnderAFaultIsNotCompleted()
{
    if (testsupport::FaultShard().first != 0)
        QSKIP("checked in the first share");
    QFETCH(QString, fault);
    platform::ScopedScriptedPrompter boxes;
    const QString process = firstId(QStringLiteral("SELECT min([Procedure ID]) FROM [Audit Checklist]"));
    QVERIFY(!process.isEmpty());
    dba::DBAConnection->Execute(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Status]) "
                                               "VALUES (900, %1, 'ADMIN', '2026-03-10 00:00:00', 40)")
                                    .arg(process));
    dba::AuditRecord audit;
    audit.ID = 900;
    QVERIFY(dba::GetAudit(audit));
    const QStringList before = everyRow();
    {
        Fault f(fault);
        f.begin();
        QVERIFY(vrn_audits::ShowAuditCompletion(audit));
    }
    vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance();
    QVERIFY(w);
    QCOMPARE(everyRow(), before);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QVERIFY(!w->Check1->isEnabled());
    const QStringList told = boxes->messages();
    QVERIFY2(std::any_of(told.cbegin(), told.cend(),
                         [](const QString& m) { return m.contains(QLatin1String("nothing was saved")); }),
             qPrintable(told.join(QStringLiteral(" / "))));
    QVERIFY2(told.last().startsWith(QStringLiteral("The checklist of this audit could not be read or made")),
             qPrintable(told.join(QStringLiteral(" / "))));
    w->Check1->setChecked(true);
    w->Command1[0]->click();
    QCOMPARE(firstId(QStringLiteral("SELECT [Audit Complete] || '/' || (SELECT COUNT(*) FROM [Check List Completion] "
                                    "WHERE [Audit ID] = 900) FROM [Audit] WHERE [ID] = 900")),
             QStringLiteral("0/0"));
}

QTEST_MAIN(TestEditorFaults)
#include "tst_editorfaults.moc"
