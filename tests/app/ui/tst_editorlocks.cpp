// Every editor that the program's menu commands open, found by running each
// registered command against a generated system, saved while another user
// holds the database's write lock: the window stays open with what was
// typed, nothing is written, what the program holds in memory stays as the
// database holds it, and the user is told; the next O.K., once the lock is
// gone, saves it once. An editor is any window with a field the user can
// change and an O.K., Save or keeping Exit button, so a new one joins the table as soon as
// a command opens it. Editors opened from a window's Add buttons (and the
// flow chart's First, If Yes and If No) are reached the same way, two levels
// down (a meeting's agenda item, its action, a flow chart instruction).
// What the test cannot change or save is listed, not failed: a window whose
// O.K. offers no change it makes (About), one that refuses what it entered and says why
// (a new process without an approving owner), and one that hands its edits to the window
// that opened it (the meeting wizard's agenda).
// The lock is held by the test's own thread, so the program's wait for it is
// counted, not slept (support/lockwait.h): each save is checked to have
// waited the whole of it before it said so.
#include "app/ui/wiring.h"
#include "changes/ui/frmSaveExit.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/dba.h"
#include "data/engine.h"
#include "data/records.h"
#include "data/systemsettings.h"
#include "lockwait.h"
#include "noteditors.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <set>

namespace {

QString databasePath;

// The first column of every row, read beside the program's connection.
QStringList rawColumn(const QString& sql) { return testsupport::RawColumn(databasePath, sql); }

// Every row of every table, as SQLite holds it.
QStringList everyRow() { return testsupport::EveryRow(databasePath); }

// The tables that hold the text, once for each row that holds it.
QStringList rowsHolding(const QString& text) { return testsupport::RowsHolding(databasePath, text); }

// What the program holds in memory of the shared rows: the settings row and
// what start-up copied out of it, and the signed-in user.
QString memory()
{
    QStringList held;
    const dba::SystemSettingsRecord& s = vrn_main::Company.SysSettings;
    for (const auto& column : dba::SystemSettingsTable().columns)
        held << column.name + QLatin1Char('=') + dba::detail::literal(s, column.field);
    held << vrn_main::Company.OrganisationName << QString::number(vrn_main::Company.IncludeDraftItems)
         << QString::number(vrn_main::Company.InternetEnabled)
         << QString::number(vrn_main::Company.DefaultAuditFrequency) << vrn_main::Session.CurrentUserName
         << vrn_main::Session.CurrentUserFullName;
    return held.join(QLatin1Char('\n'));
}

QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

QString className(const QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); }

// The button that saves: O.K., Save, or Exit where it keeps the changes.
QPushButton* saveButton(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QString text = plain(b->text());
        if ((text == QLatin1String("O.K.") || text == QLatin1String("OK") || text == QLatin1String("Save")
             || text == QLatin1String("Exit"))
            && b->isVisibleTo(window) && b->isEnabled())
            return b;
    }
    return nullptr;
}

// Brings the page that holds the widget to the front of every tab or stack
// above it; true when the widget then shows in its window.
bool reveal(QWidget* w, QWidget* window)
{
    for (QWidget* child = w; child && child != window; child = child->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
            stack->setCurrentWidget(child);
    return w->isVisibleTo(window) && w->isEnabled();
}

bool insideInputOfItsOwn(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget());
}

// The caption a form shows beside the field.
QString captionOf(const QWidget* field)
{
    for (const QWidget* p = field->parentWidget(); p; p = p->parentWidget())
        if (const auto* form = qobject_cast<const QFormLayout*>(p->layout()))
            if (const QWidget* label = form->labelForField(const_cast<QWidget*>(field)))
                if (const auto* l = qobject_cast<const QLabel*>(label))
                    return l->text();
    for (const QLabel* l : field->window()->findChildren<QLabel*>())
        if (l->buddy() == field)
            return l->text();
    return QString();
}

// A line of text a user types freely: no mask, no validator, no number or
// date in it.
bool freeText(const QLineEdit* e)
{
    bool number = false;
    e->text().trimmed().toDouble(&number);
    static const QRegularExpression date(QStringLiteral("^\\s*\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}"));
    return !date.match(e->text()).hasMatch() && !captionOf(e).contains(QLatin1String("Date"), Qt::CaseInsensitive) && !e->isReadOnly() && e->echoMode() == QLineEdit::Normal && !e->validator() && e->inputMask().isEmpty()
           && e->maxLength() >= 12 && !number && !insideInputOfItsOwn(e);
}

// Answers as a user who goes ahead but deletes nothing: Yes, except to a
// question about deleting or about a draft (it stays one); a name or title where one is asked for, an
// existing record's number where a number is.
class GoingAhead : public platform::ScriptedPrompter {
public:
    QString number;
    QString file;
    QString password; // the signed-in user's, as the last save left it
    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        const platform::Answer a = ScriptedPrompter::MsgBox(text, buttons, icon, title);
        if ((buttons == platform::Buttons::YesNo || buttons == platform::Buttons::YesNoCancel)
            && (text.contains(QLatin1String("delete"), Qt::CaseInsensitive)
                || title.contains(QLatin1String("delete"), Qt::CaseInsensitive)
                || title.contains(QLatin1String("Draft"))))
            return platform::Answer::No;
        return a;
    }
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue, QString& value) override
    {
        if (!inputs.empty())
            return ScriptedPrompter::InputBox(prompt, title, defaultValue, value);
        ScriptedPrompter::InputBox(prompt, title, defaultValue, value);
        if (prompt.contains(QLatin1String("ID"), Qt::CaseSensitive) || prompt.contains(QLatin1String("Number")))
            value = number;
        else if (!defaultValue.isEmpty())
            value = defaultValue;
        else
            value = QStringLiteral("LOCKTEST%1").arg(++names_);
        return true;
    }
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override
    {
        ScriptedPrompter::OpenFileName(title, startPath, filter);
        return file;
    }

private:
    int names_ = 0;
};

// One change made in an editor, as a user makes it, and what it shows then.
struct Change {
    QString what;                  // the field and what was done
    QString marker;                // the text typed, when it was typed
    QString expected;              // what the field shows after the change
    std::function<QString()> shown;
};

QString fieldName(const QWidget* w) { return className(w) + QLatin1Char(' ') + w->objectName(); }

int markers = 0;

QString nextMarker() { return QStringLiteral("Zqk%1w").arg(++markers, 4, 10, QLatin1Char('0')); }

// Types a marker into the first free-text line and into the first text box
// of the window; without either, ticks its first check box or steps its
// first number or selection box.
// Whether a row of a list in the window shows the text.
bool listShows(QWidget* window, const QString& text)
{
    for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->topLevelItem(i)->text(c) == text)
                    return true;
    return false;
}

// Whether the window shows the text in a field or a list.
bool windowShows(QWidget* window, const QString& text)
{
    for (const QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->text().contains(text))
            return true;
    for (const QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>())
        if (e->toPlainText().contains(text))
            return true;
    for (const QTextEdit* e : window->findChildren<QTextEdit*>())
        if (e->toPlainText().contains(text))
            return true;
    return listShows(window, text);
}

std::vector<Change> makeChanges(QWidget* window, GoingAhead& prompter)
{
    // A choice the save needs (an owner's name) is made first: from the
    // last row up, the first that no list of another open window names in
    // its first column (an owner the item has), as the first row is the
    // signed-in user.
    const QWidgetList open = QApplication::topLevelWidgets();
    const auto named = [&](const QString& text) {
        for (const QWidget* w : open)
            if (w != window && w->isVisible())
                for (const QTreeWidget* list : w->findChildren<QTreeWidget*>())
                    for (int i = 0; i < list->topLevelItemCount(); ++i)
                        if (list->topLevelItem(i)->text(0) == text)
                            return true;
        return false;
    };
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (c->currentIndex() >= 0 || c->count() == 0 || !reveal(c, window))
            continue;
        int row = c->count() - 1;
        for (int i = c->count() - 1; i >= 0; --i)
            if (!named(c->itemText(i))) {
                row = i;
                break;
            }
        c->setCurrentIndex(row);
    }
    std::vector<Change> changes;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!freeText(e) || !reveal(e, window))
            continue;
        const QString marker = nextMarker();
        // Typed before what the box holds, so that its end (".html") stays.
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClicks(e, marker);
        const QPointer<QLineEdit> field(e);
        changes.push_back({fieldName(e) + QStringLiteral(" typed"), marker, e->text(),
                           [field] { return field ? field->text() : QStringLiteral("<gone>"); }});
        break;
    }
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) {
        if (e->isReadOnly() || !reveal(e, window))
            continue;
        const QString marker = nextMarker();
        e->setFocus();
        QTest::keyClicks(e, marker);
        const QPointer<QPlainTextEdit> field(e);
        changes.push_back({fieldName(e) + QStringLiteral(" typed"), marker, e->toPlainText(),
                           [field] { return field ? field->toPlainText() : QStringLiteral("<gone>"); }});
        break;
    }
    if (changes.empty())
        for (QTextEdit* e : window->findChildren<QTextEdit*>()) {
            if (e->isReadOnly() || !reveal(e, window))
                continue;
            const QString marker = nextMarker();
            e->setFocus();
            QTest::keyClicks(e, marker);
            const QPointer<QTextEdit> field(e);
            changes.push_back({fieldName(e) + QStringLiteral(" typed"), marker, e->toPlainText(),
                               [field] { return field ? field->toPlainText() : QStringLiteral("<gone>"); }});
            break;
        }
    if (!changes.empty())
        return changes;
    // Password boxes: the first takes the signed-in user's password, the
    // others one new password.
    std::vector<QLineEdit*> secrets;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->echoMode() != QLineEdit::Normal && !e->isReadOnly() && reveal(e, window))
            secrets.push_back(e);
    if (secrets.size() >= 2) {
        const QString fresh = nextMarker();
        secrets.front()->setText(prompter.password);
        for (std::size_t i = 1; i < secrets.size(); ++i)
            secrets[i]->setText(fresh);
        const QPointer<QLineEdit> last(secrets.back());
        changes.push_back({fieldName(secrets.back()) + QStringLiteral(" and the other password boxes filled"),
                           QString(), fresh, [last] { return last ? last->text() : QStringLiteral("<gone>"); }});
        prompter.password = fresh;
        return changes;
    }
    for (QCheckBox* c : window->findChildren<QCheckBox*>()) {
        if (c->isTristate() || !reveal(c, window))
            continue;
        c->click();
        const QPointer<QCheckBox> box(c);
        changes.push_back({fieldName(c) + QStringLiteral(" ticked"), QString(), QString::number(c->isChecked()),
                           [box] { return box ? QString::number(box->isChecked()) : QStringLiteral("<gone>"); }});
        return changes;
    }
    for (QAbstractSpinBox* s : window->findChildren<QAbstractSpinBox*>()) {
        if (s->isReadOnly() || !reveal(s, window))
            continue;
        const QString before = s->text();
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Up);
        if (s->text() == before)
            QTest::keyClick(s, Qt::Key_Down);
        if (s->text() == before)
            continue;
        const QPointer<QAbstractSpinBox> box(s);
        changes.push_back({fieldName(s) + QStringLiteral(" stepped"), QString(), s->text(),
                           [box] { return box ? box->text() : QStringLiteral("<gone>"); }});
        return changes;
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (c->isEditable() || c->count() < 2 || !reveal(c, window))
            continue;
        c->setFocus();
        const int before = c->currentIndex();
        QTest::keyClick(c, before + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
        if (c->currentIndex() == before)
            continue;
        const QPointer<QComboBox> box(c);
        changes.push_back({fieldName(c) + QStringLiteral(" chosen"), QString(), c->currentText(),
                           [box] { return box ? box->currentText() : QStringLiteral("<gone>"); }});
        return changes;
    }
    // A list whose Add asks for the new item's name.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (plain(b->text()) != QLatin1String("Add") || !reveal(b, window))
            continue;
        const QString marker = nextMarker();
        prompter.inputs = {marker};
        b->click();
        prompter.inputs.clear();
        if (!listShows(window, marker))
            continue;
        const QPointer<QWidget> w(window);
        changes.push_back({QStringLiteral("a list item added"), marker, marker, [w, marker] {
                               return w && listShows(w, marker) ? marker : QStringLiteral("<not in the list>");
                           }});
        return changes;
    }
    return changes;
}

// A button that opens an editor for a new item: Add, the flow chart's
// First and its branches (If Yes, If No).
bool opensAnEditor(const QPushButton* b)
{
    const QString text = plain(b->text());
    return text == QLatin1String("Add") || text == QLatin1String("First") || text.startsWith(QLatin1String("If "));
}

// The outcome of one editor under the lock.
struct Tried {
    QString command;
    QString window;
    QStringList changes;
    QStringList faults;
};

class Driver : public QObject {
public:
    explicit Driver(GoingAhead& prompter) : prompter_(prompter)
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

    std::vector<Tried> tried;
    QStringList others; // "command: window" of the windows that are no editors
    QString command;
    QString processId;
    bool stuck = false;
    QStringList keptByOwner; // windows that save nothing themselves
    QStringList unchangeable; // windows with O.K. that offer no change this test makes
    QStringList refused;      // windows that refused what this test entered

    // Runs the command and every editor it opens.
    void run(const std::function<void()>& c)
    {
        answers_ = 0;
        // A window kept for the next record (one document editor) is met again.
        met_.clear();
        const std::set<QWidget*> before = shownWindows();
        c();
        // Windows that stay after the command (document windows).
        std::vector<QPointer<QWidget>> stayed;
        for (QWidget* w : shownWindows())
            if (!before.count(w))
                stayed.emplace_back(w);
        for (const QPointer<QWidget>& w : stayed)
            if (w && !seen(w))
                consider(w, 0);
        for (const QPointer<QWidget>& w : stayed)
            if (w && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settlePending(nullptr);
        finish();
    }

private:
    static std::set<QWidget*> shownWindows()
    {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown.insert(w);
        return shown;
    }

    // Answers the pickers and the summary of changes; tries a modal editor.
    void tick()
    {
        QWidget* m = QApplication::activeModalWidget();
        settlePending(m && m->isVisible() ? m : nullptr);
        if (!m || !m->isVisible() || busy_.count(m))
            return;
        // A timer does not fire again while its handler runs: a window that
        // this handler's work opens is answered by a timer of its own.
        QTimer nested;
        nested.setInterval(10);
        connect(&nested, &QTimer::timeout, this, [this] { tick(); });
        nested.start();
        if (pending_ && (m == pending_->window || (!seen(m) && className(m) == pending_->kind))) {
            if (m != pending_->window)
                met_.emplace_back(m);
            const std::shared_ptr<Attempt> a = pending_;
            afterTheLockedSave(a, m);
            return;
        }
        // A picker or summary that asks again for ever is closed and named.
        const bool helper = qobject_cast<vrn_main::frmGetProc*>(m) || qobject_cast<vrn_main::frmMatchList*>(m)
                            || qobject_cast<vrn_changes::frmSaveExit*>(m);
        if (helper && ++answers_ > 100) {
            others << command + QStringLiteral(": ") + className(m) + QStringLiteral(" asks again for ever");
            stuck = true;
            m->close();
            return;
        }
        if (auto* p = qobject_cast<vrn_main::frmGetProc*>(m)) {
            p->Text1->setText(processId);
            p->Command1[0]->click();
        } else if (auto* l = qobject_cast<vrn_main::frmMatchList*>(m)) {
            if (l->ListView1->topLevelItemCount() > 0) {
                l->ListView1->setCurrentItem(l->ListView1->topLevelItem(0));
                l->Command1[0]->click();
            } else {
                l->Command1[1]->click();
            }
        } else if (auto* s = qobject_cast<vrn_changes::frmSaveExit*>(m)) {
            if (s->Text1->toPlainText() == s->lblCompare)
                s->Text1->setPlainText(s->lblCompare + QStringLiteral("Saved again"));
            s->Command1[1]->click();
        } else if (!seen(m)) {
            const QPointer<QWidget> window(m);
            consider(m, depth_);
            if (window && window->isVisible() && !busy_.count(window))
                window->close();
        } else if (++answers_ > 100) {
            // Met before and shown again after it was closed.
            others << command + QStringLiteral(": ") + className(m) + QStringLiteral(" does not close");
            stuck = true;
            if (auto* d = qobject_cast<QDialog*>(m))
                d->done(QDialog::Rejected);
            m->hide();
        } else {
            m->close();
        }
    }

    void consider(QWidget* w, int depth)
    {
        met_.emplace_back(w);
        const QPointer<QWidget> window(w);
        busy_.insert(w);
        // Two levels down: what the window's Add buttons open (a modal editor
        // is tried as it shows), before the window itself is saved.
        if (depth < 2) {
            std::vector<QPointer<QPushButton>> adds;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (opensAnEditor(b))
                    adds.emplace_back(b);
            for (const QPointer<QPushButton>& b : adds) {
                if (!window)
                    break;
                if (!b || !reveal(b, w))
                    continue;
                // A branch is added to the selected row of the list beside it.
                for (QTreeWidget* list : b->parentWidget()->findChildren<QTreeWidget*>())
                    if (!list->currentItem() && list->topLevelItemCount() > 0)
                        list->setCurrentItem(list->topLevelItem(0));
                if (!b->isEnabled())
                    continue;
                const std::set<QWidget*> before = shownWindows();
                const int outer = depth_;
                depth_ = depth + 1;
                b->click();
                depth_ = outer;
                settlePending(QApplication::activeModalWidget());
                std::vector<QPointer<QWidget>> opened;
                for (QWidget* o : shownWindows())
                    if (!before.count(o) && !seen(o))
                        opened.emplace_back(o);
                for (const QPointer<QWidget>& o : opened) {
                    if (o)
                        consider(o, depth + 1);
                    if (o)
                        o->close();
                }
            }
        }
        busy_.erase(w);
        if (!window)
            return;
        const QString name = className(w);
        QPushButton* save = saveButton(w);
        if (!save || NotEditors().count(name)) {
            others << command + QStringLiteral(": ") + name;
            return;
        }
        busy_.insert(w);
        tryUnderLock(w, save, depth);
        busy_.erase(w);
    }

    // One editor's save under the lock. A modal editor saves once it has
    // hidden itself and its caller has it again: what follows its O.K. runs
    // when it shows again, and what was stored is read after the command.
    struct Attempt {
        Tried t;
        QPointer<QWidget> window;
        QString kind;
        QPointer<QPushButton> save;
        std::vector<Change> changes;
        QString held;
        QStringList stored;
        qsizetype told = 0;
        qint64 waitedBefore = 0; // the lock waits counted before the save
        bool shownAgain = false;
        int depth = 0;
        bool closed = false;      // closed under the lock, not shown again
        bool saidNothing = false; // then: no box
        bool wroteNothing = false; // then: no row written
        QStringList toldUnderLock;  // the boxes shown while the lock held
        bool lockTold = false;      // one of them said that another user is writing
        bool wroteUnderLock = false;
    };

    // The editor being saved under the lock has closed for good (its
    // caller did not show it again): the lock ends.
    void settlePending(QWidget* active)
    {
        const std::shared_ptr<Attempt> a = pending_;
        if (!a || (a->window && a->window->isVisible()) || (active && active == a->window))
            return;
        if (active && (qobject_cast<vrn_changes::frmSaveExit*>(active) || qobject_cast<vrn_main::frmGetProc*>(active)
                       || qobject_cast<vrn_main::frmMatchList*>(active)
                       || (!seen(active) && className(active) == a->kind)))
            return;
        pending_.reset();
        a->closed = true;
        a->saidNothing = prompter_.messages().size() == a->told;
        a->wroteNothing = everyRow() == a->stored;
        checkUnderTheLock(*a);
    }

    void tryUnderLock(QWidget* window, QPushButton* button, int depth)
    {
        auto a = std::make_shared<Attempt>();
        a->depth = depth;
        a->t = Tried{command, className(window), {}, {}};
        a->window = window;
        a->kind = className(window);
        a->save = button;
        a->changes = makeChanges(window, prompter_);
        for (const Change& c : a->changes)
            a->t.changes << c.what;
        if (a->changes.empty()) {
            unchangeable << command + QStringLiteral(": ") + a->kind;
            return;
        }
        a->held = memory();
        a->stored = everyRow();
        a->told = prompter_.messages().size();
        a->waitedBefore = testsupport::SkippedLockWaitMs();
        attempts_.push_back(a);
        lock_.emplace(QStringLiteral("write-locked"), databasePath);
        if (!lock_->ok())
            a->t.faults << QStringLiteral("the lock could not be taken");
        pending_ = a;
        a->save->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that saved in its own O.K. and stayed open.
        if (pending_ == a && a->window && a->window->isVisible())
            afterTheLockedSave(a, a->window);
    }

    // What the window shows, what the program holds and what is stored while
    // the lock holds; then the lock ends and O.K. is pressed again.
    void afterTheLockedSave(const std::shared_ptr<Attempt>& a, QWidget* shown)
    {
        pending_.reset();
        a->shownAgain = true;
        if (shown == a->window) {
            for (const Change& c : a->changes)
                if (c.shown() != c.expected)
                    a->t.faults << QStringLiteral("%1: shows \"%2\" under the lock, not \"%3\"")
                                       .arg(c.what, c.shown(), c.expected);
        } else {
            for (const Change& c : a->changes)
                if (c.marker.isEmpty() || !windowShows(shown, c.marker))
                    a->t.faults << c.what + QStringLiteral(": not shown again under the lock");
        }
        checkUnderTheLock(*a);
        if (QPushButton* b = shown == a->window && a->save ? a->save.data() : saveButton(shown))
            b->click();
    }

    void checkUnderTheLock(Attempt& a)
    {
        if (memory() != a.held)
            a.t.faults << QStringLiteral("memory no longer as stored under the lock");
        if (everyRow() != a.stored)
            a.t.faults << QStringLiteral("wrote under the lock");
        const QStringList messages = prompter_.messages().mid(a.told);
        a.toldUnderLock = messages;
        a.wroteUnderLock = everyRow() != a.stored;
        a.lockTold = std::any_of(messages.cbegin(), messages.cend(), [](const QString& m) {
            return m.endsWith(QString(dba::AnotherUserIsWriting));
        });
        if (!a.lockTold)
            a.t.faults << QStringLiteral("did not say that another user is writing: ")
                              + messages.join(QStringLiteral(" / "));
        else if (testsupport::SkippedLockWaitMs() - a.waitedBefore < platform::LockWaitMilliseconds)
            a.t.faults << QStringLiteral("said that another user is writing before the lock's wait ran out");
        lock_.reset();
    }

    // Once the command has ended: each editor's edits stored once.
    void finish()
    {
        for (const std::shared_ptr<Attempt>& a : attempts_) {
            if (!a->shownAgain && !a->closed) {
                pending_ = a;
                settlePending(nullptr);
            }
            // A window that refused what this test entered (an owner the
            // item has already, a process without an approver) and said why
            // was not saved, and the lock had no part in it.
            if (!a->lockTold && !a->wroteUnderLock && !a->toldUnderLock.isEmpty()) {
                refused << a->t.command + QStringLiteral(": ") + a->t.window + QStringLiteral(": ")
                               + a->toldUnderLock.join(QStringLiteral(" / "));
                continue;
            }
            if (!a->shownAgain) {
                // A window opened from another one that closed, wrote
                // nothing and said nothing under the lock hands its edits to
                // that window (the meeting wizard's agenda), which saves them.
                if (a->depth > 0 && a->saidNothing && a->wroteNothing) {
                    keptByOwner << a->t.command + QStringLiteral(": ") + a->t.window;
                    continue;
                }
                a->t.faults << QStringLiteral("closed under the lock");
            }
            bool typed = false;
            for (const Change& c : a->changes)
                if (!c.marker.isEmpty()) {
                    typed = true;
                    // Stored, and in no table twice (the amendment log may name it too).
                    QStringList rows = rowsHolding(c.marker);
                    if (rows.isEmpty() || rows.removeDuplicates() > 0)
                        a->t.faults << QStringLiteral("%1: stored in %2 after the lock (%3)")
                                           .arg(c.what, rows.isEmpty() ? QStringLiteral("no row") : rows.join(QStringLiteral(", ")),
                                                prompter_.messages().mid(a->told).join(QStringLiteral(" / ")));
                }
            if (!typed && everyRow() == a->stored)
                a->t.faults << QStringLiteral("the change was not stored after the lock");
            tried.push_back(a->t);
        }
        attempts_.clear();
        pending_.reset();
        lock_.reset();
    }

    std::vector<std::shared_ptr<Attempt>> attempts_;
    std::shared_ptr<Attempt> pending_;
    GoingAhead& prompter_;
    // The lock another user holds while a save is tried.
    std::optional<testsupport::SpoiltDatabase> lock_;
    QTimer timer_;
    // Windows already met, by guarded pointer: a window opened later may
    // take the address of one that has gone.
    std::vector<QPointer<QWidget>> met_;
    std::set<QWidget*> busy_;
    int answers_ = 0;
    int depth_ = 0; // how far below a window's Add the windows that show now are

    bool seen(QWidget* w) const
    {
        return std::any_of(met_.cbegin(), met_.cend(), [w](const QPointer<QWidget>& p) { return p == w; });
    }
};

} // namespace

class TestEditorLocks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyEditorKeepsItsEditsUnderALock();

private:
    QTemporaryDir work_;
};

void TestEditorLocks::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    vrn_main::InstallUiServices();
    // Help and published pages are not shown: no browser in this test.
    vrn_main::InstallBrowser([](const QString&) {});
    databasePath = work_.filePath(QStringLiteral("generated.db"));
    const QString failed = testsupport::GenerateDatabase(
        databasePath, {QStringLiteral("--scale"), QStringLiteral("0.005"), QStringLiteral("--users"),
                       QStringLiteral("4"), QStringLiteral("--auditors"), QStringLiteral("2"),
                       QStringLiteral("--meetings"), QStringLiteral("2"), QStringLiteral("--processes"),
                       QStringLiteral("4"), QStringLiteral("--audits"), QStringLiteral("10"),
                       QStringLiteral("--updates"), QStringLiteral("10"), QStringLiteral("--actions"),
                       QStringLiteral("6")});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(dba::OpenConnection(QStringLiteral("DBQ=") + databasePath, QString()));
    vrn_main::Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
    vrn_main::Company.SysSettingsLoaded = true;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.IncludeDraftItems = vrn_main::Company.SysSettings.IncludeDraft;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
    for (const vrn_users::RightColumn& r : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(r.right) = true;
}

void TestEditorLocks::everyEditorKeepsItsEditsUnderALock()
{
    auto owned = std::make_unique<GoingAhead>();
    GoingAhead& prompter = *owned;
    vrn_main::InstallPrompter(std::move(owned));
    prompter.number = rawColumn(QStringLiteral("SELECT min([ID]) FROM [Audit]")).value(0);
    const QString form = work_.filePath(QStringLiteral("Form.doc"));
    QVERIFY(testsupport::WriteFile(form, "a form"));
    prompter.file = form;
    // The template's administrator, signed in below the generated rows.
    prompter.password = QStringLiteral("VORN");

    Driver driver(prompter);
    driver.processId = rawColumn(QStringLiteral("SELECT min([ID]) FROM [Quality Procedures]")).value(0);
    QVERIFY(!driver.processId.isEmpty());

    const std::vector<QString> items = vrn_main::Features().CommandItems();
    // VORN_EDITOR_COMMANDS="a,b" runs those commands alone, to look into one.
    const QStringList only = qEnvironmentVariable("VORN_EDITOR_COMMANDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVERIFY(items.size() > 30);
    // Commands that leave the system rather than edit it.
    static const std::set<QString> leaving{QStringLiteral("mnuChangeDatabase")};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (leaving.count(items[i]) || (!only.isEmpty() && !only.contains(items[i])))
            continue;
        driver.command = items[i];
        qInfo().noquote() << "command" << items[i];
        driver.run(vrn_main::Features().Command(items[i]));
    }

    QStringList faults;
    QStringList covered;
    std::sort(driver.tried.begin(), driver.tried.end(), [](const Tried& a, const Tried& b) {
        return a.command + a.window < b.command + b.window;
    });
    for (const Tried& t : driver.tried) {
        covered << t.command + QStringLiteral(": ") + t.window + QStringLiteral(" (") + t.changes.join(QStringLiteral(", "))
                       + QLatin1Char(')');
        for (const QString& f : t.faults)
            faults << t.command + QStringLiteral(": ") + t.window + QStringLiteral(": ") + f;
    }
    qInfo().noquote() << "editors:" << Qt::endl << covered.join(QLatin1Char('\n'));
    qInfo().noquote() << "other windows:" << Qt::endl << driver.others.join(QLatin1Char('\n'));
    qInfo().noquote() << "windows with O.K. that offer no change this test makes:" << Qt::endl
                      << driver.unchangeable.join(QLatin1Char('\n'));
    qInfo().noquote() << "windows that refused what the test entered:" << Qt::endl
                      << driver.refused.join(QLatin1Char('\n'));
    qInfo().noquote() << "windows whose edits the window that opened them saves:" << Qt::endl
                      << driver.keptByOwner.join(QLatin1Char('\n'));
    QVERIFY(!driver.tried.empty());
    for (const QString& f : faults)
        qWarning().noquote() << f;
    QVERIFY2(faults.isEmpty(), "an editor lost its edits or its memory under the lock: see above");
    QVERIFY2(!driver.stuck, "a window asked again for ever");
}

QTEST_MAIN(TestEditorLocks)
#include "tst_editorlocks.moc"
