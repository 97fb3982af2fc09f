#pragma once
// Every message box, input box and file dialog of the program goes through one
// Prompter, so windows get real dialogs and tests get a scripted stand-in that
// never blocks.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

// The application's title, used when a box is given no title of its own.
QString AppTitle();

// The button a box answers with when the user only confirms it: the first of
// its set, except that a yes-or-no question leaves No as the safe answer.
Answer DefaultAnswer(Buttons buttons, Icon icon);

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK,
                          Icon icon = Icon::None, const QString& title = QString()) = 0;
    // Returns false when the user cancelled; `value` then holds an empty text.
    virtual bool InputBox(const QString& prompt, const QString& title,
                          const QString& defaultValue, QString& value) = 0;
    // File dialogs: an empty result means Cancel. `filter` uses Qt's form
    // ("Text files (*.txt);;All files (*)").
    virtual QString OpenFileName(const QString& title, const QString& startPath,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(const QString& title, const QString& proposedPath,
                                 const QString& filter) = 0;
    virtual QString ExistingFolder(const QString& title, const QString& startPath) = 0;
    // The printer set-up dialog; false when cancelled.
    virtual bool PrinterSetup() = 0;
};

// The prompter in force. Until a window installs one, boxes go to standard
// error and take their default answer (a "/p" run has no window).
// No box waits on the user while this program holds the database for a write
// (a Transaction is open): every other user's save would wait on it, and
// fail. A message box met then is kept and shown once the transaction has
// ended, committed or rolled back, in the order met. A box that needs its
// answer (a question, an input box, a dialog) cannot wait for the end: it is
// asked before the writes or between two runs of them (as data/shown.h asks);
// one met while the database is held is still shown at once, and told to the
// check of SetHeldBoxCheck.
Prompter& prompter();
// Installs a prompter and returns the previous one.
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p);

// While one lives, the boxes held back by a transaction that ends are kept,
// to be shown when this ends: for writes that may be undone and run again,
// whose boxes are told once, after the last run.
class BoxesKept {
public:
    BoxesKept();
    ~BoxesKept();
    BoxesKept(const BoxesKept&) = delete;
    BoxesKept& operator=(const BoxesKept&) = delete;
    // Forgets the boxes kept since this began: the writes that met them were
    // undone and meet them again when they run again.
    void Forget();

private:
    std::size_t mark_;
};

// Held by the outermost Transaction of a connection: boxes are held back
// while one is open, shown once none is (ShowHeldBoxes).
void HoldBoxes();
void FreeBoxes();
// Shows the boxes held back, in order, once nothing holds them any more.
void ShowHeldBoxes();
// Whether boxes are held back now: a write transaction is open.
bool BoxesHeld();

// Told of every box that is shown while the database is held (its text),
// before it is shown; the test programs fail the running test.
void SetHeldBoxCheck(std::function<void(const QString& text)> check);

// Short-hand for the most common box: one text, an OK button, the application's title.
void Message(const QString& text);

// For a run that no one watches: prints each box to standard error, with the
// answer it takes, and answers with the box's default button (DefaultAnswer);
// input boxes and dialogs are cancelled.
class ConsolePrompter : public Prompter {
public:
    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue,
                  QString& value) override;
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString ExistingFolder(const QString& title, const QString& startPath) override;
    bool PrinterSetup() override;
};

// For tests: records every request and answers from queues. A box with no
// queued answer gets the first button of its set; an input box or dialog with
// no queued answer is cancelled.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Box, Input, OpenFile, SaveFile, Folder, Printer };
    struct Request {
        Kind kind;
        QString text;   // message, prompt or dialog title
        QString title;  // box title (boxes and input boxes)
        Buttons buttons = Buttons::OK;
        Icon icon = Icon::None;
        QString detail; // default value, start path or filter
    };

    std::vector<Request> requests;
    std::deque<Answer> answers;
    std::deque<QString> inputs;   // for input boxes; a null QString means Cancel
    std::deque<QString> files;    // for file and folder dialogs; empty means Cancel
    std::deque<bool> printer;
    // Called with each request as it is recorded: a test acts at the moment
    // a box or dialog shows.
    std::function<void(const Request&)> onRequest;

    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue,
                  QString& value) override;
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString ExistingFolder(const QString& title, const QString& startPath) override;
    bool PrinterSetup() override;

    // The texts of the message boxes shown so far, in order.
    QStringList messages() const;
    void clear() { requests.clear(); }

private:
    void record(Request request);
};

// Installs a ScriptedPrompter for the lifetime of this object and puts the
// previous prompter back afterwards.
class ScopedScriptedPrompter {
public:
    ScopedScriptedPrompter();
    ~ScopedScriptedPrompter();
    ScriptedPrompter* operator->() { return p_; }
    ScriptedPrompter& operator*() { return *p_; }
private:
    ScriptedPrompter* p_;
    std::unique_ptr<Prompter> previous_;
};

} // namespace platform
